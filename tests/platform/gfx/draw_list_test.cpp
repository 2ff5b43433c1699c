// The draw list on its own: geometry, fringes, triangles, batches and clips,
// with no GL context.
#include "platform/gfx/draw_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace zibble::gfx {
namespace {

// A texture name without a GL texture behind it.
class FakeTexture : public TextureBase {
  public:
    explicit FakeTexture(uint32_t id) {
        id_ = id;
        width_ = height_ = 8;
    }
    ~FakeTexture() override { id_ = 0; }
};

uint8_t alpha_of(uint32_t packed) {
    uint8_t bytes[4];
    std::memcpy(bytes, &packed, 4);
    return bytes[3];
}

Vec2 pos(const DrawVertex& v) {
    return {v.x, v.y};
}

// The area the list's triangles cover, in target pixels, counting only
// triangles whose corners are all at least this opaque.
float covered_area(const DrawList& list, uint8_t min_alpha = 255) {
    const auto& v = list.vertices();
    const auto& idx = list.indices();
    float area = 0.0f;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const DrawVertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        if (alpha_of(a.color) < min_alpha || alpha_of(b.color) < min_alpha ||
            alpha_of(c.color) < min_alpha)
            continue;
        area += std::fabs((pos(b) - pos(a)).cross(pos(c) - pos(a))) * 0.5f;
    }
    return area;
}

TEST(DrawList, ShapesGoThroughTheModelAndViewIntoTargetPixels) {
    DrawList list;
    list.reset({200, 100});
    list.set_view(Transform2D::scaling({2, 2}));
    list.set_model(Transform2D::translation({10, 5}));
    list.set_modulate(Color(1, 1, 1, 0.5f));
    list.draw_rect(Rect2(0, 0, 20, 10), Color::rgb(0xff0000));
    list.draw_rect(Rect2(0, 0, 0, 10), Color::white());  // no area: nothing
    ASSERT_EQ(list.vertices().size(), 4u);
    EXPECT_EQ(pos(list.vertices()[0]), (Vec2{20, 10}));
    EXPECT_EQ(pos(list.vertices()[2]), (Vec2{60, 30}));
    EXPECT_EQ(list.indices(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(list.vertices()[0].color, Color(1, 0, 0, 0.5f).to_rgba8());
    EXPECT_FLOAT_EQ(covered_area(list, 0), 40.0f * 20.0f);

    // A circle is one quad grown by the fade, carrying its radius for the
    // fragment stage; the fade is one target pixel in the shape's units.
    list.clear();
    list.draw_circle({0, 0}, 4, Color::white());
    ASSERT_EQ(list.vertices().size(), 4u);
    const DrawVertex& c = list.vertices()[0];
    EXPECT_EQ(c.mode, static_cast<float>(kRadial));
    EXPECT_FLOAT_EQ(c.size_x, 4.0f);
    EXPECT_FLOAT_EQ(c.aa, 0.5f);
    EXPECT_EQ(pos(c), (Vec2{20 - 9, 10 - 9}));  // (10 - 4.5) * 2
}

// Polygons and polylines fade over one target pixel whatever the scale: the
// opaque part is inset by half a pixel and a transparent ring lies half a
// pixel outside.
TEST(DrawList, FringesAreOneTargetPixelWideAtAnyScale) {
    for (float scale : {1.0f, 4.0f}) {
        DrawList list;
        list.reset({400, 400});
        list.set_view(Transform2D::scaling({scale, scale}));
        const std::vector<Vec2> square = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
        list.draw_polygon(square, Color::white());
        const auto& v = list.vertices();
        ASSERT_EQ(v.size(), 8u) << scale;  // the outline, then its fringe
        EXPECT_NEAR(v[0].x, 10 * scale + 0.5f, 1e-4f) << scale;
        EXPECT_NEAR(v[0].y, 10 * scale + 0.5f, 1e-4f) << scale;
        EXPECT_NEAR(v[4].x, 10 * scale - 0.5f, 1e-4f) << scale;
        EXPECT_EQ(alpha_of(v[0].color), 255);
        EXPECT_EQ(alpha_of(v[4].color), 0);
        const float side = 20 * scale;
        EXPECT_NEAR(covered_area(list), (side - 1) * (side - 1), 1e-2f) << scale;
        EXPECT_NEAR(covered_area(list, 0), (side + 1) * (side + 1), 1e-2f) << scale;
    }

    // Without anti-aliasing the outline is used as it is.
    DrawList hard;
    hard.reset({100, 100});
    hard.draw_polygon(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}}, Color::white(), false);
    EXPECT_EQ(hard.vertices().size(), 3u);

    // A line thinner than the fade keeps the full fringe and gets fainter.
    DrawList thin;
    thin.reset({100, 100});
    thin.draw_polyline(std::vector<Vec2>{{10, 10}, {50, 10}}, Color::white(), 0.5f);
    ASSERT_EQ(thin.vertices().size(), 8u);
    EXPECT_EQ(alpha_of(thin.vertices()[1].color), 128);
    EXPECT_NEAR(thin.vertices()[0].y - thin.vertices()[3].y, 2.0f, 1e-4f);
}

TEST(DrawList, ConcavePolygonsAreCoveredExactlyOnceInEitherWinding) {
    // A U shape: 4 x 4 less the 2 x 3 notch.
    std::vector<Vec2> u = {{0, 0}, {1, 0}, {1, 3}, {3, 3}, {3, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (bool reversed : {false, true}) {
        std::vector<Vec2> pts = u;
        if (reversed) std::reverse(pts.begin(), pts.end());
        pts.insert(pts.begin() + 2, pts[2]);  // a repeated point is dropped
        DrawList list;
        list.reset({100, 100});
        list.set_view(Transform2D::scaling({10, 10}));
        list.draw_polygon(pts, Color::white(), false);
        EXPECT_EQ(list.vertices().size(), 8u);
        EXPECT_EQ(list.indices().size(), 6u * 3u);
        EXPECT_FLOAT_EQ(covered_area(list), 1000.0f) << reversed;
    }

    // Per-point colours stay with their points when repeats are dropped.
    DrawList list;
    list.reset({100, 100});
    const std::vector<Vec2> tri = {{0, 0}, {0, 0}, {10, 0}, {0, 10}};
    const std::vector<Color> colors = {Color::white(), Color::black(), Color::rgb(0xff0000),
                                       Color::rgb(0x0000ff)};
    list.draw_polygon_colors(tri, colors, false);
    ASSERT_EQ(list.vertices().size(), 3u);
    EXPECT_EQ(list.vertices()[0].color, Color::white().to_rgba8());
    EXPECT_EQ(list.vertices()[1].color, Color::rgb(0xff0000).to_rgba8());
}

// Draws share a command until the texture, the blend or the clip changes;
// untextured shapes fit any texture.
TEST(DrawList, CommandsSplitOnTextureBlendAndClip) {
    FakeTexture a(11), b(12);
    DrawList list;
    list.reset({100, 100});
    const Rect2 r(0, 0, 10, 10);
    const Transform2D quad = Transform2D::make({5, 5}, 0.0f, {10, 10});
    list.draw_rect(r, Color::white());                       // 6 indices
    list.draw_texture_quad(a, false, quad, Color::white());  // joins: 12
    list.draw_rect(r, Color::white());                       // joins: 18
    list.draw_texture_quad(b, false, quad, Color::white());  // another texture
    list.set_additive(true);
    list.draw_rect(r, Color::white());  // another blend
    list.set_additive(false);
    list.push_clip(Rect2(10, 20, 30, 40));
    list.draw_rect(r, Color::white());
    list.push_clip(Rect2(0, 0, 20, 30));  // a clip with nothing drawn in it adds nothing
    list.pop_clip();
    list.pop_clip();
    list.draw_texture_quad(b, false, quad, Color::white());
    list.close_batch();

    struct Expected {
        uint32_t first, count, texture;
        bool additive, clipped;
    };
    const Expected expected[] = {
        {0, 18, 11, false, false}, {18, 6, 12, false, false}, {24, 6, 12, true, false},
        {30, 6, 12, false, true},  {36, 6, 12, false, false},
    };
    const auto& cmds = list.commands();
    ASSERT_EQ(cmds.size(), std::size(expected));
    for (size_t i = 0; i < cmds.size(); ++i) {
        EXPECT_EQ(cmds[i].first_index, expected[i].first) << i;
        EXPECT_EQ(cmds[i].index_count, expected[i].count) << i;
        EXPECT_EQ(cmds[i].texture, expected[i].texture) << i;
        EXPECT_EQ(cmds[i].additive, expected[i].additive) << i;
        EXPECT_EQ(cmds[i].clipped, expected[i].clipped) << i;
    }
    EXPECT_EQ(cmds[3].clip, Rect2(10, 20, 30, 40));
    EXPECT_EQ(list.indices().size(), 42u);
}

TEST(DrawList, ClipsAreBoundingBoxesInTargetPixelsInsideTheClipAround) {
    DrawList list;
    list.reset({100, 80});
    EXPECT_FALSE(list.clipped());
    EXPECT_EQ(list.clip_rect(), Rect2(0, 0, 100, 80));

    // A square turned by 45 degrees about its centre (50, 40) clips to its
    // bounding box, cut to the target.
    list.set_model(Transform2D::translation({50, 40}) * Transform2D::rotation(kPi / 4));
    list.push_clip(Rect2(-20, -20, 40, 40));
    const float half = 20.0f * std::sqrt(2.0f);
    const Rect2 turned = list.clip_rect();
    EXPECT_NEAR(turned.left(), 50 - half, 1e-3f);
    EXPECT_NEAR(turned.right(), 50 + half, 1e-3f);
    EXPECT_NEAR(turned.top(), 40 - half, 1e-3f);
    EXPECT_NEAR(turned.bottom(), 40 + half, 1e-3f);

    list.set_model(Transform2D());
    list.push_clip(Rect2(-10, -10, 200, 40));  // reaches outside both
    EXPECT_NEAR(list.clip_rect().left(), 50 - half, 1e-3f);
    EXPECT_NEAR(list.clip_rect().bottom(), 30, 1e-3f);
    list.push_clip(Rect2(0, 0, 5, 5));  // outside the clip around: empty
    EXPECT_FALSE(list.clip_rect().has_area());
    list.pop_clip();
    list.pop_clip();
    EXPECT_EQ(list.clip_rect(), turned);
    list.pop_clip();
    list.pop_clip();  // one pop too many changes nothing
    EXPECT_FALSE(list.clipped());
}

}  // namespace
}  // namespace zibble::gfx
