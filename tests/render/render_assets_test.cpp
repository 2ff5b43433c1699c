/*
 * Checks how pellets, skins and sprites look, from single figures up to the shader that must agree
 * with them. The tests declared with plain TEST work on numbers and on images painted in memory;
 * those on RenderAssetsGl go on to textures and drawing. The pellet look has two implementations,
 * one in C++ and one in food_look.glsl, and the last test renders the shader's answers as bytes
 * and compares them point by point. The hash cases are shared by both ends, so a change to either
 * side shows up.
 */
#include "render/render_assets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/game_config.h"
#include "core/palette.h"
#include "platform/gfx/pixel_helpers.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx/resources.h"
#include "render_fixture.h"

namespace zibble::test {
namespace {

using gfx::test::pixel;
using gfx::test::Rgba;

// A position with its expected hash and its cell at value 1. In each row the cell is the hash
// modulo 10: 1009009388 gives 8.
struct HashCase {
    Vec2 p;
    uint32_t hash;
    int cell;
};

// Figures worked out by hand from the hash's definition.
const std::vector<HashCase> kHashCases = {
    {{0.0f, 0.0f}, 0u, 0},
    {{1.0f, 2.0f}, 1009009388u, 8},
    {{-1.0f, -1.0f}, 1409587119u, 9},
    {{100.7f, -250.2f}, 4145890357u, 7},
};

TEST(PelletLook, FoodHashAndCellTable) {
    for (const HashCase& c : kHashCases) {
        EXPECT_EQ(RenderAssets::food_hash(c.p), c.hash) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(RenderAssets::food_cell(c.p, 1.0), c.cell) << c.p.x << ", " << c.p.y;
    }
    // One unit square, one food; the golden value always shows the star.
    EXPECT_EQ(RenderAssets::food_hash({1.2f, 2.9f}), RenderAssets::food_hash({1.9f, 2.0f}));
    EXPECT_EQ(RenderAssets::food_cell({1.0f, 2.0f}, 5.0), RenderAssets::STAR_CELL);
}

// Converting a NaN or an out-of-range float to an integer is undefined in C++, so such a
// coordinate is set to count as 0. Keeping y at 7 shows that only the bad coordinate is replaced,
// not the whole position.
TEST(PelletLook, CoordinatesThatFitNoIntegerHashAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const uint32_t zero_x = RenderAssets::food_hash({0.0f, 7.0f});
    EXPECT_EQ(RenderAssets::food_hash({nan, 7.0f}), zero_x);
    EXPECT_EQ(RenderAssets::food_hash({inf, 7.0f}), zero_x);
    EXPECT_EQ(RenderAssets::food_hash({-3e9f, 7.0f}), zero_x);
    EXPECT_EQ(RenderAssets::food_hash({nan, nan}), 0u);
    // The largest floats that do fit still hash as themselves.
    EXPECT_NE(RenderAssets::food_hash({2147483520.0f, 7.0f}), zero_x);
    // This is exactly the smallest 32-bit integer, so it must be accepted; the upper limit
    // differs, since 2147483520 is the last float below 2 to the power 31.
    EXPECT_NE(RenderAssets::food_hash({-2147483648.0f, 7.0f}), zero_x);
}

// Overrides are shared by the whole process, so they are reset before the default figures are
// compared.
TEST(PelletLook, PelletSizeTableWithDefaultSizes) {
    GameConfig::reset_overrides();
    const std::vector<std::pair<double, double>> cases = {
        {0.0, 16.12},   {1.0, 26.0}, {1.5, 28.0},    {2.0, 30.0}, {3.0, 31.525},
        {4.9, 34.4225}, {5.0, 38.0}, {5.1, 34.7275}, {6.0, 36.1}, {40.0, 36.1}};
    // From value 1 to 2 the size runs from 26 to 30, then rises by 1.525 per unit up to 36.1 at 6,
    // where it stops. Value 3 gives 30 + 1.525 = 31.525. Value 5 leaves that line and jumps to 38.
    for (auto [value, size] : cases)
        EXPECT_NEAR(RenderAssets::pellet_size(value), size, 1e-9) << value;
    // Golden is matched with a small tolerance rather than by equality: 4.995 counts, 4.98 does
    // not.
    EXPECT_TRUE(RenderAssets::is_golden(4.995));
    EXPECT_FALSE(RenderAssets::is_golden(4.98));
    EXPECT_GT(RenderAssets::pellet_size(5.0), RenderAssets::pellet_size(4.9));
    EXPECT_GT(RenderAssets::pellet_size(5.0), RenderAssets::pellet_size(5.1));
    // NaN takes the size of value 0, so a bad value still gives a finite pellet.
    EXPECT_NEAR(RenderAssets::pellet_size(std::nan("")), 16.12, 1e-9);
}

// Skin indices wrap, so -1 is the last skin. Points along the body clamp to 0 to 319, the width of
// the table, so point 400 reads column 319.
TEST(RenderTables, SegmentColourWrapsSkinsAndClampsPoints) {
    auto same = [](const Color& a, const Color& b) {
        return std::abs(a.r - b.r) < 1e-6 && std::abs(a.g - b.g) < 1e-6 &&
               std::abs(a.b - b.b) < 1e-6 && std::abs(a.a - b.a) < 1e-6;
    };
    const int last = Palette::skin_count() - 1;
    EXPECT_TRUE(same(RenderAssets::segment_color(-1, 0), RenderAssets::segment_color(last, 0)));
    EXPECT_TRUE(same(RenderAssets::segment_color(-1, 0), Palette::skin(last).a));
    EXPECT_TRUE(same(RenderAssets::segment_color(3, 400), RenderAssets::segment_color(3, 319)));
    EXPECT_TRUE(same(RenderAssets::segment_color(3, -5), RenderAssets::segment_color(3, 0)));
    // The table holds 8 bits per channel: a gradient skin's colour is quantised.
    const Color g = RenderAssets::segment_color(9, 7);
    // A channel times 255 must come out as a whole number, or the colour was not read from 8-bit
    // storage.
    EXPECT_NEAR(g.g * 255.0f, std::round(g.g * 255.0f), 1e-3);
    EXPECT_EQ(RenderAssets::skin_table().width(), 320);
    EXPECT_EQ(RenderAssets::skin_table().height(), Palette::skin_count());
}

// The texels hold shading terms rather than a colour: red and green vary with the light, blue is 0
// at the centre, and alpha is the coverage of the disc.
TEST(RenderTables, SphereTableShadesTheUnitDisc) {
    const gfx::Image t = RenderAssets::paint_sphere_table();
    ASSERT_EQ(t.width(), 128);
    Rgba centre = pixel(t, 64, 64), corner = pixel(t, 0, 0), lit = pixel(t, 40, 30),
         shade = pixel(t, 92, 100);
    EXPECT_EQ(centre.a, 255);
    EXPECT_EQ(corner.a, 0);
    EXPECT_EQ(centre.b, 0);
    // Light comes from the upper left: brighter and glossier there.
    EXPECT_GT(lit.r, shade.r);
    EXPECT_GT(lit.g, shade.g);
    // The edge fades over about one texel at the unit circle (radius 61.5 texels).
    Rgba edge_in = pixel(t, 64 + 59, 64), edge_out = pixel(t, 64 + 63, 64);
    // These texels lie 59.5 and 63.5 from the centre, on either side of the 61.5 radius and clear
    // of the fade.
    EXPECT_EQ(edge_in.a, 255);
    EXPECT_EQ(edge_out.a, 0);
}

TEST(RenderTables, ProceduralTexturesTable) {
    struct Case {
        const char* name;
        int w, h;
        int x, y;  // a texel and what it holds
        Rgba want;
    };
    const Rgba outline{0x1b, 0x2a, 0x7a, 255};
    const std::vector<Case> cases = {
        {"soft", 64, 64, 0, 0, {255, 255, 255, 0}},
        {"soft", 64, 64, 32, 32, {255, 255, 255, 255}},
        {"ring", 128, 128, 64, 64, {255, 255, 255, 0}},
        {"ring", 128, 128, 64 + 56, 64, {255, 255, 255, 237}},
        {"disc", 64, 64, 32, 32, {255, 255, 255, 255}},
        {"disc", 64, 64, 32 + 29, 32, outline},
        {"confetti", 12, 20, 6, 10, {255, 255, 255, 255}},
        {"sparkle", 64, 64, 32, 20, {255, 255, 255, 123}},
        {"sparkle", 64, 64, 12, 12, {255, 255, 255, 0}},
        {"arrow_w", 64, 64, 38, 31, {255, 255, 255, 255}},
        {"arrow_w", 64, 64, 63, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        gfx::Image img = RenderAssets::paint_procedural(c.name);
        ASSERT_EQ(img.width(), c.w) << c.name;
        ASSERT_EQ(img.height(), c.h) << c.name;
        Rgba got = pixel(img, c.x, c.y);
        EXPECT_NEAR(got.a, c.want.a, 3) << c.name;
        // Where the texel should be fully transparent its colour does not show, so only alpha is
        // compared.
        if (c.want.a > 0) {
            EXPECT_TRUE(near_rgb(got, c.want, 3)) << c.name;
        }
    }
    gfx::Image ball = RenderAssets::paint_procedural("ball");
    EXPECT_EQ(ball.width(), 48);
    EXPECT_GT(pixel(ball, 16, 14).r, pixel(ball, 34, 36).r);  // lit from the upper left
    // An unknown name gives an empty image, which callers can test for.
    EXPECT_TRUE(RenderAssets::paint_procedural("nothing").empty());
}

// A copy of the project's item images without one of them.
class ItemsWithout {
  public:
    // The process id keeps runs at the same time in separate folders. The resource root is
    // switched last, once the copy is complete, and from then on it applies to all loading in the
    // process.
    explicit ItemsWithout(const std::string& missing) {
        namespace fs = std::filesystem;
        root_ = fs::temp_directory_path() / ("zibble_items_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "assets/items");
        for (const auto& e : fs::directory_iterator(fs::path(ZIBBLE_SOURCE_DIR) / "assets/items"))
            if (e.path().filename() != missing)
                fs::copy(e.path(), root_ / "assets/items" / e.path().filename());
        gfx::set_resource_root(root_.string());
    }
    // The root goes back to the source tree before the folder is deleted, so it does not point at
    // a folder that is gone.
    ~ItemsWithout() {
        gfx::set_resource_root(ZIBBLE_SOURCE_DIR);
        std::filesystem::remove_all(root_);
    }

  private:
    std::filesystem::path root_;
};

TEST(RenderTables, FoodAtlasKeepsAMissingSpritesCellEmpty) {
    gfx::Image atlas;
    std::string warnings;
    {
        // Lives only in this block: the checks below run with the normal root restored, on an
        // atlas already painted.
        ItemsWithout items("cookie.png");
        testing::internal::CaptureStderr();
        atlas = RenderAssets::paint_food_atlas();
        warnings = testing::internal::GetCapturedStderr();
    }
    ASSERT_EQ(atlas.width(), 576);
    ASSERT_EQ(atlas.height(), 432);
    const std::string line = "render_assets: missing assets/items/cookie.png\n";
    EXPECT_EQ(warnings, line);
    // Adds up the alpha of one 144-pixel cell in a grid of four columns and three rows. Cell 9
    // starts at x = 144, y = 288. A sum of 0 means that nothing was painted there.
    auto cell_alpha = [&](int cell) {
        int sum = 0;
        const int x0 = (cell % 4) * 144, y0 = (cell / 4) * 144;
        for (int y = y0; y < y0 + 144; ++y)
            for (int x = x0; x < x0 + 144; ++x)
                sum += pixel(atlas, x, y).a;
        return sum;
    };
    EXPECT_EQ(cell_alpha(9), 0);   // the cookie's cell
    EXPECT_EQ(cell_alpha(11), 0);  // the unused cell
    // The bound asks for an average alpha above 40, so a few stray pixels would not pass.
    for (int cell : {0, 8, 10})
        EXPECT_GT(cell_alpha(cell), 144 * 144 * 40) << cell;
    // Every sprite keeps its 8-pixel transparent border.
    for (int x = 0; x < 144; ++x)
        EXPECT_EQ(pixel(atlas, x, 3).a, 0);
}

TEST(RenderTables, EveryItemImageAskedForIsPainted) {
    // The renderer's markers, icons and effects, and the interface's images.
    gfx::set_resource_root(ZIBBLE_SOURCE_DIR);
    for (const char* name : {"crown", "target", "hunter", "shield", "magnet", "boost", "punch",
                             "kaboom", "star", "trophy", "timer", "nuke", "coin"}) {
        const std::string path = std::string("assets/items/") + name + ".png";
        std::optional<gfx::Image> img = gfx::Image::load(path);
        ASSERT_TRUE(img) << path;
        EXPECT_EQ(img->width(), 256) << path;
        EXPECT_EQ(img->height(), 256) << path;
        int opaque = 0;
        for (int y = 0; y < img->height(); ++y)
            for (int x = 0; x < img->width(); ++x)
                opaque += pixel(*img, x, y).a == 255 ? 1 : 0;
        // At least a fifth of the image, 13107 pixels, must be exceeded by fully opaque ones.
        EXPECT_GT(opaque, 256 * 256 / 5) << path;   // a drawing, not a blank
        EXPECT_EQ(pixel(*img, 0, 0).a, 0) << path;  // on a transparent ground
    }
}

class RenderAssetsGl : public RenderTest {};

TEST_F(RenderAssetsGl, SpritesAreCachedAndAMissingOneWarnsOnce) {
    testing::internal::CaptureStderr();
    const auto& a = RenderAssets::sprite("assets/items/nowhere.png");
    const auto& b = RenderAssets::sprite("assets/items/nowhere.png");
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings, "render_assets: missing assets/items/nowhere.png\n");
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->width(), 4);
    EXPECT_TRUE(a->premultiplied());
    const auto& star = RenderAssets::item("star");
    EXPECT_EQ(star->width(), 256);
    // A short name and its full path must reach the same cached texture, or the image would be
    // loaded twice.
    EXPECT_EQ(star.get(), RenderAssets::sprite("assets/items/star.png").get());
    EXPECT_EQ(RenderAssets::head(Palette::skin(0).head)->width(), 256);
    EXPECT_EQ(RenderAssets::head_atlas()->width(), 1000);
    EXPECT_EQ(RenderAssets::head_atlas()->height(), 800);
    EXPECT_EQ(RenderAssets::food_atlas()->width(), 576);
    EXPECT_FALSE(RenderAssets::ball()->has_mipmaps());
    EXPECT_TRUE(RenderAssets::sphere_lut()->has_mipmaps());
    // Mipmaps average neighbouring texels, which in this table would mix the row of one skin with
    // the next.
    EXPECT_FALSE(RenderAssets::skin_lut()->has_mipmaps());
    EXPECT_EQ(RenderAssets::ring().get(), RenderAssets::ring().get());
}

// The pellet shader's hash, cell and size, rendered for a row of points and
// read back, against the C++ functions.
TEST_F(RenderAssetsGl, ShaderAgreesWithTheCppPelletLook) {
    auto frag = gfx::ShaderLibrary::shared().source("food_look.glsl");
    ASSERT_TRUE(frag);
    // The library source gets a main() that answers one question per pixel row: row 0 the hash,
    // row 1 the cell, row 2 the size times 65536. Each 32-bit answer is split into four bytes,
    // lowest in red, so an 8-bit target carries it without loss.
    const std::string body = *frag + R"(
uniform sampler2D points;
uniform vec3 draw_size;
out vec4 o_color;
void main() {
    ivec2 px = ivec2(gl_FragCoord.xy);
    vec4 t = texelFetch(points, ivec2(px.x, 0), 0);
    uint h;
    if (px.y == 0) h = food_hash(t.xy);
    else if (px.y == 1) h = uint(food_cell(t.xy, t.z, 10, 10));
    else h = uint(food_size(t.z, draw_size) * 65536.0 + 0.5);
    o_color = vec4(float(h & 255u), float((h >> 8u) & 255u), float((h >> 16u) & 255u),
                   float(h >> 24u)) / 255.0;
}
)";
    auto prog = gfx::ShaderProgram::build_fragment(body, "food_look_test");
    ASSERT_TRUE(prog) << gfx::ShaderProgram::last_error();

    struct Point {
        float x, y, value;
    };
    std::vector<Point> pts;
    for (const HashCase& c : kHashCases)
        pts.push_back({c.p.x, c.p.y, 1.0f});
    const float values[] = {0.0f, 0.5f,   1.0f, 1.5f, 2.0f, 3.0f,
                            4.9f, 4.995f, 5.0f, 5.1f, 6.0f, 9.0f};
    // Spreads 60 points over positive and negative coordinates, using each of the 12 values five
    // times. For i = 1, x is 3918 - 2000.5 + 0.37 = 1917.87.
    for (int i = 0; i < 60; ++i) {
        const float x = (i * 7919 % 4001) - 2000.5f + i * 0.37f;
        const float y = (i * 104729 % 3001) - 1500.25f - i * 0.11f;
        pts.push_back({x, y, values[i % 12]});
    }
    // These two cover the shader's own handling of NaN and of coordinates beyond the integer
    // range.
    pts.push_back({std::numeric_limits<float>::quiet_NaN(), 3.0f, 2.0f});
    pts.push_back({-3e9f, 5e9f, 1.0f});
    const int n = static_cast<int>(pts.size());
    auto tex = gfx::DataTexture::create(n, 1, 4);
    std::vector<float> data;
    for (const Point& p : pts)
        data.insert(data.end(), {p.x, p.y, p.value, 0.0f});
    tex->upload(data);

    // Blending must be off: alpha holds the top byte of the answer, not an opacity.
    gfx::Material mat(prog, gfx::BlendMode::Opaque);
    mat.set("points", std::static_pointer_cast<gfx::TextureBase>(tex));
    const auto& s = GameConfig::PELLET_DRAW_SIZE;
    mat.set_vec3("draw_size", static_cast<float>(s[0]), static_cast<float>(s[1]),
                 static_cast<float>(s[2]));
    auto rt = gfx::RenderTarget::create(n, 3);
    ASSERT_TRUE(rt);
    rt->bind();
    gfx::Canvas canvas;
    canvas.begin(rt->size());
    // Centred at (n / 2, 1.5) and n by 3 in size, the quad covers each pixel of the target once.
    canvas.draw_quad(mat, gfx::Transform2D::make({n * 0.5f, 1.5f}, 0, {float(n), 3.0f}));
    canvas.end();
    rt->unbind();
    const gfx::Image img = rt->read_image(false);
    // Puts the four bytes back together; hash 1009009388 comes back with 236 in red. The shader
    // counts rows from the bottom and the image from the top, so row 0 is read at y = 2.
    auto word = [&](int x, int row_from_bottom) {
        Rgba p = pixel(img, x, 2 - row_from_bottom);
        return static_cast<uint32_t>(p.r) | (static_cast<uint32_t>(p.g) << 8) |
               (static_cast<uint32_t>(p.b) << 16) | (static_cast<uint32_t>(p.a) << 24);
    };
    for (int i = 0; i < n; ++i) {
        const Vec2 p{pts[i].x, pts[i].y};
        EXPECT_EQ(word(i, 0), RenderAssets::food_hash(p)) << i;
        EXPECT_EQ(static_cast<int>(word(i, 1)), RenderAssets::food_cell(p, pts[i].value)) << i;
        // The stored size has steps of 1 / 65536, about 0.000015. The wider tolerance also takes
        // in the gap between the shader's 32-bit floats and the doubles used here.
        EXPECT_NEAR(word(i, 2) / 65536.0, RenderAssets::pellet_size(pts[i].value), 2e-4) << i;
    }
}

}  // namespace
}  // namespace zibble::test
