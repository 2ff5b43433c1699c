/*
 * Checks the CPU-side image operations and then the paths that join them to OpenGL. The ImageOps
 * tests are plain TESTs and need no context; the ImagePixels tests run on GlTest, which fails them
 * in SetUp when no context could be made. Canvas output comes back through render as an Image, so
 * the same pixel checks serve both kinds.
 */
#include "platform/gfx/image.h"

#include <cstdio>
#include <filesystem>

#include "gl_fixture.h"
#include "pixel_helpers.h"
#include "platform/gfx/resources.h"

namespace zibble::gfx::test {
namespace {

TEST(ImageOps, PremultiplyRegionBlitAndBounds) {
    Image img(4, 4);
    img.fill(Color(1, 0.5f, 0, 0.5f));
    img.premultiply();
    Rgba p = pixel(img, 1, 1);
    // Red 1.0 and green 0.5 are both multiplied by alpha 0.5, giving 0.5 and 0.25, stored as 128
    // and 64; alpha itself stays as it was.
    EXPECT_EQ(p.r, 128);
    EXPECT_EQ(p.g, 64);
    EXPECT_EQ(p.a, 128);
    EXPECT_EQ(img.get_rgba8(-1, 0), 0u);    // outside reads as transparent
    img.set_pixel(10, 10, Color::white());  // outside writes are ignored

    Image dst(8, 8);
    dst.blit(img, 6, 6);  // clipped to a 2 by 2 corner
    EXPECT_EQ(pixel(dst, 7, 7).a, 128);
    EXPECT_EQ(pixel(dst, 5, 5).a, 0);
    // The 10 by 10 request is cut to the 8 - 6 = 2 pixels left on each axis, not padded.
    Image cut = dst.region(6, 6, 10, 10);
    EXPECT_EQ(cut.width(), 2);
    EXPECT_EQ(cut.height(), 2);
    EXPECT_TRUE(dst.region(20, 20, 4, 4).empty());
}

TEST(ImageOps, LanczosResizeKeepsFlatColourAndStaysInRange) {
    Image flat(40, 30);
    flat.fill(Color(0.2f, 0.4f, 0.6f, 1.0f));
    // One size enlarges, one shrinks and one keeps the size. The fill is 0.2, 0.4 and 0.6 of 255,
    // so 51, 102 and 153, and it has to hold at the corner too, where the filter reaches past the
    // image.
    for (auto [w, h] : {std::pair{128, 128}, std::pair{7, 5}, std::pair{40, 30}}) {
        Image r = flat.resized(w, h);
        ASSERT_EQ(r.width(), w);
        ASSERT_EQ(r.height(), h);
        EXPECT_TRUE(near_pixel(r, w / 2, h / 2, {51, 102, 153, 255}, 1));
        EXPECT_TRUE(near_pixel(r, 0, 0, {51, 102, 153, 255}, 1));
    }
    // A hard edge rings a little with Lanczos, but never beyond 0..255.
    Image edge(16, 1);
    for (int x = 8; x < 16; ++x)
        edge.set_pixel(x, 0, Color::white());
    Image up = edge.resized(64, 1);
    EXPECT_EQ(pixel(up, 0, 0).r, 0);
    EXPECT_EQ(pixel(up, 63, 0).r, 255);
    EXPECT_TRUE(flat.resized(0, 10).empty());
}

TEST(ImageOps, DecodeRejectsGarbage) {
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(Image::decode(junk));
    EXPECT_FALSE(Image::decode({}));
    EXPECT_FALSE(Image::load("no/such/image.png"));
}

class ImagePixels : public GlTest {};

TEST_F(ImagePixels, OffscreenImageWrittenAsPngReadsBack) {
    // Blue fills only the upper right quarter, so a readback turned upside down would swap the
    // results at y 5 and y 15.
    Image img = render(40, 20, Color(0, 0, 0, 0), [](Canvas& c) {
        c.draw_rect(Rect2(0, 0, 20, 20), Color(1, 0, 0));
        c.draw_rect(Rect2(20, 0, 20, 10), Color(0, 0, 1, 0.5f));
    });
    // Top row first; straight colour restored from the premultiplied target.
    EXPECT_TRUE(near_pixel(img, 5, 5, kRed));
    EXPECT_TRUE(near_pixel(img, 30, 5, {0, 0, 255, 128}));
    EXPECT_TRUE(near_pixel(img, 30, 15, {0, 0, 0, 0}));

    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    auto dir =
        std::filesystem::temp_directory_path() / ("zibble_png_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "card.png").string();
    ASSERT_TRUE(img.save_png(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    auto back = Image::load(path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width(), 40);
    ASSERT_EQ(back->height(), 20);
    // PNG is lossless, so the comparison is exact, the half-transparent blue included.
    for (int y = 0; y < 20; y += 3)
        for (int x = 0; x < 40; x += 3)
            ASSERT_EQ(back->get_rgba8(x, y), img.get_rgba8(x, y)) << x << "," << y;
    // A missing parent folder makes the save return false; it is not created on the way.
    EXPECT_FALSE(img.save_png((dir / "missing" / "x.png").string()));
    std::filesystem::remove_all(dir);
}

TEST_F(ImagePixels, MipmappedTextureFromImage) {
    Image img(64, 64);
    img.fill(Color(0, 1, 0));
    auto tex = Texture::create(img, {true, true, TextureFilter::LinearMipmap, false});
    ASSERT_TRUE(tex);
    EXPECT_TRUE(tex->has_mipmaps());
    // Drawn at an eighth of its size, the smaller levels keep the colour.
    Image out = render(16, 16, Color::black(),
                       [&](Canvas& c) { c.draw_texture_rect(*tex, Rect2(4, 4, 8, 8)); });
    EXPECT_TRUE(near_pixel(out, 8, 8, {0, 255, 0, 255}));
    // Rebuilt at run time with another size.
    Image small(2, 2);
    small.fill(Color(0, 0, 1));
    tex->update(small);
    EXPECT_EQ(tex->width(), 2);
}

}  // namespace
}  // namespace zibble::gfx::test
