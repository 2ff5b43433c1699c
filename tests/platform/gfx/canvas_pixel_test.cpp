#include <vector>

#include "gl_fixture.h"
#include "pixel_helpers.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/canvas.h"

namespace zibble::gfx::test {
namespace {

class CanvasPixels : public GlTest {};

TEST_F(CanvasPixels, RoundedBoxCornersInsideAndOut) {
    // 48 by 48 box at (8, 8) with corner radius 16: the corner arc centre is (24, 24).
    Image img = render(64, 64, Color::white(), [](Canvas& c) {
        c.draw_rounded_rect(Rect2(8, 8, 48, 48), CornerRadii(16), Color(1, 0, 0), true);
    });
    EXPECT_TRUE(near_pixel(img, 32, 32, kRed));
    EXPECT_TRUE(near_pixel(img, 32, 8, kRed));   // top edge, between the corners
    EXPECT_TRUE(near_pixel(img, 8, 32, kRed));   // left edge
    EXPECT_TRUE(near_pixel(img, 9, 9, kWhite));  // cut away by the top-left corner
    EXPECT_TRUE(near_pixel(img, 54, 54, kWhite));
    EXPECT_TRUE(near_pixel(img, 14, 14, kRed));   // inside the arc (distance 13.4 from its centre)
    EXPECT_TRUE(near_pixel(img, 6, 32, kWhite));  // outside the box
    // The anti-aliased edge: a pixel straddling the arc is a blend, neither colour.
    Rgba edge = pixel(img, 12, 12);  // pixel centre 16.26 from the arc centre
    EXPECT_GT(edge.g, 20);
    EXPECT_LT(edge.g, 235);
}

TEST_F(CanvasPixels, PerCornerRadiiAndBorderInside) {
    Image img = render(64, 64, Color::white(), [](Canvas& c) {
        // Only the top-right corner is round; a 4-unit blue border inside the box.
        c.draw_rounded_rect(Rect2(8, 8, 48, 48), CornerRadii(0, 20, 0, 0), Color(1, 0, 0));
        c.draw_rounded_rect_border(Rect2(8, 8, 48, 48), CornerRadii(0, 20, 0, 0), 4,
                                   Color(0, 0, 1));
    });
    EXPECT_TRUE(near_pixel(img, 9, 9, {0, 0, 255, 255}));    // square corner, in the border
    EXPECT_TRUE(near_pixel(img, 54, 9, kWhite));             // rounded corner, cut away
    EXPECT_TRUE(near_pixel(img, 54, 54, {0, 0, 255, 255}));  // square corner
    EXPECT_TRUE(near_pixel(img, 32, 32, kRed));              // inside the border
    EXPECT_TRUE(near_pixel(img, 13, 32, kRed));              // just inside the 4-unit border
    EXPECT_TRUE(near_pixel(img, 10, 32, {0, 0, 255, 255}));  // within the border
}

TEST_F(CanvasPixels, ConcavePolygonLeavesItsNotchEmpty) {
    // A "U": the notch between the arms must stay background.
    const std::vector<Vec2> u = {{8, 8},  {24, 8}, {24, 40}, {40, 40},
                                 {40, 8}, {56, 8}, {56, 56}, {8, 56}};
    for (bool reversed : {false, true}) {
        std::vector<Vec2> pts = u;
        if (reversed) std::reverse(pts.begin(), pts.end());
        Image img = render(64, 64, Color::white(),
                           [&](Canvas& c) { c.draw_polygon(pts, Color(0, 0, 0), true); });
        EXPECT_TRUE(near_pixel(img, 32, 20, kWhite)) << "reversed=" << reversed;  // the notch
        EXPECT_TRUE(near_pixel(img, 16, 20, kBlack)) << "reversed=" << reversed;  // left arm
        EXPECT_TRUE(near_pixel(img, 48, 20, kBlack)) << "reversed=" << reversed;  // right arm
        EXPECT_TRUE(near_pixel(img, 32, 48, kBlack)) << "reversed=" << reversed;  // the base
        EXPECT_TRUE(near_pixel(img, 4, 4, kWhite)) << "reversed=" << reversed;
    }
}

TEST_F(CanvasPixels, PremultipliedAndStraightBlending) {
    // Half-covered red: as a premultiplied texel (128, 0, 0, 128) and as a
    // straight one (255, 0, 0, 128); both composite to the same pink over white.
    Image premul_img(1, 1), straight_img(1, 1);
    premul_img.set_pixel(0, 0, Color(128 / 255.0f, 0, 0, 128 / 255.0f));
    straight_img.set_pixel(0, 0, Color(1, 0, 0, 128 / 255.0f));
    auto premul = Texture::create(premul_img, {true, false, TextureFilter::Nearest, false});
    auto straight = Texture::create(straight_img, {false, false, TextureFilter::Nearest, false});
    Image img = render(32, 16, Color::white(), [&](Canvas& c) {
        c.draw_texture_rect(*premul, Rect2(0, 0, 16, 16));
        c.draw_texture_rect(*straight, Rect2(16, 0, 16, 16));
    });
    const Rgba pink{255, 127, 127, 255};
    EXPECT_TRUE(near_pixel(img, 8, 8, pink));
    EXPECT_TRUE(near_pixel(img, 24, 8, pink));

    // A premultiplied texel with zero alpha but colour adds light (the additive
    // part of premultiplied blending) over black.
    Image glow(1, 1);
    glow.set_pixel(0, 0, Color(0, 0.5f, 0, 0));
    auto glow_tex = Texture::create(glow, {true, false, TextureFilter::Nearest, false});
    Image img2 = render(8, 8, Color::black(),
                        [&](Canvas& c) { c.draw_texture_rect(*glow_tex, Rect2(0, 0, 8, 8)); });
    EXPECT_TRUE(near_pixel(img2, 4, 4, {0, 128, 0, 255}));
}

TEST_F(CanvasPixels, AdditiveBlendingAddsWeightedColour) {
    Image img = render(8, 8, Color(0.2f, 0.2f, 0.2f), [](Canvas& c) {
        c.set_additive(true);
        c.draw_rect(Rect2(0, 0, 8, 8), Color(1, 0, 0, 0.5f));
    });
    EXPECT_TRUE(near_pixel(img, 4, 4, {179, 51, 51, 255}));
}

TEST_F(CanvasPixels, ModulateAndGradient) {
    Image img = render(64, 8, Color::black(), [](Canvas& c) {
        c.draw_rect_gradient(Rect2(0, 0, 64, 8), Color(0, 0, 0), Color(1, 1, 1), Color(1, 1, 1),
                             Color(0, 0, 0));
    });
    Rgba left = pixel(img, 1, 4), mid = pixel(img, 32, 4), right = pixel(img, 62, 4);
    EXPECT_LT(left.r, 16);
    EXPECT_NEAR(mid.r, 130, 6);
    EXPECT_GT(right.r, 240);

    Image faded = render(8, 8, Color::white(), [](Canvas& c) {
        c.set_modulate(Color(1, 1, 1, 0.5f));
        c.draw_rect(Rect2(0, 0, 8, 8), Color(0, 0, 0));
    });
    EXPECT_TRUE(near_pixel(faded, 4, 4, {128, 128, 128, 255}));
}

TEST_F(CanvasPixels, ThickPolylineHasRoundJoinsAndCircleIsRound) {
    // An L-shaped line of width 12 turning at (40, 16): the round join fills
    // the outer corner near the joint but not the square corner's tip.
    Image img = render(64, 64, Color::white(), [](Canvas& c) {
        const Vec2 pts[] = {{8, 16}, {40, 16}, {40, 56}};
        c.draw_polyline(pts, Color(0, 0, 0), 12.0f);
    });
    EXPECT_TRUE(near_pixel(img, 24, 16, kBlack));
    EXPECT_TRUE(near_pixel(img, 40, 40, kBlack));
    EXPECT_TRUE(near_pixel(img, 43, 13, kBlack));  // 4.3 from the joint: only the round join
    EXPECT_TRUE(near_pixel(img, 45, 11, kWhite));  // the mitred tip (7.1 away) is not drawn
    EXPECT_TRUE(near_pixel(img, 24, 24, kWhite));

    Image circle = render(64, 64, Color::white(),
                          [](Canvas& c) { c.draw_circle(Vec2(32, 32), 20, Color(1, 0, 0)); });
    EXPECT_TRUE(near_pixel(circle, 32, 32, kRed));
    EXPECT_TRUE(near_pixel(circle, 32, 13, kRed));
    EXPECT_TRUE(near_pixel(circle, 17, 17, kWhite));  // 21.2 from the centre
}

TEST_F(CanvasPixels, ArcsKeepToTheirSpan) {
    // Radius 20, 6 wide, around (32, 32); angles run clockwise on screen.
    auto arc = [](float a0, float a1) {
        return render(64, 64, Color::white(),
                      [=](Canvas& c) { c.draw_arc(Vec2(32, 32), 20, a0, a1, 6, Color(1, 0, 0)); });
    };
    Image quarter = arc(0, kPi * 0.5f);  // from (52, 32) round to (32, 52)
    EXPECT_TRUE(near_pixel(quarter, 46, 46, kRed));
    EXPECT_TRUE(near_pixel(quarter, 51, 34, kRed));
    EXPECT_TRUE(near_pixel(quarter, 12, 32, kWhite));
    EXPECT_TRUE(near_pixel(quarter, 46, 18, kWhite));
    EXPECT_TRUE(near_pixel(quarter, 32, 32, kWhite));  // the hole in the middle
    Image most = arc(0, kPi * 1.5f);                   // three quarters: ends at (32, 12)
    EXPECT_TRUE(near_pixel(most, 12, 32, kRed));
    EXPECT_TRUE(near_pixel(most, 46, 46, kRed));
    EXPECT_TRUE(near_pixel(most, 40, 14, kWhite));  // past the end, toward the start
    Image ring = arc(1.0f, 1.0f + kTau);
    EXPECT_TRUE(near_pixel(ring, 40, 13, kRed));
    EXPECT_TRUE(near_pixel(ring, 32, 32, kWhite));
}

TEST_F(CanvasPixels, NestedClipsShowOnlyTheirOverlap) {
    Image img = render(64, 64, Color::white(), [](Canvas& c) {
        c.push_clip(Rect2(8, 8, 32, 32));
        c.push_clip(Rect2(24, 24, 32, 32));
        EXPECT_EQ(c.clip_rect(), Rect2(24, 24, 16, 16));
        c.draw_rect(Rect2(0, 0, 64, 64), Color(1, 0, 0));
        c.pop_clip();
        c.draw_rect(Rect2(0, 0, 16, 16), Color(0, 0, 1));
        c.pop_clip();
        c.draw_rect(Rect2(56, 56, 8, 8), Color(0, 0, 0));
        c.push_clip(Rect2(0, 0, 4, 4));  // left pushed: end drops it
    });
    EXPECT_TRUE(near_pixel(img, 30, 30, kRed));
    EXPECT_TRUE(near_pixel(img, 20, 20, kWhite));
    EXPECT_TRUE(near_pixel(img, 44, 44, kWhite));
    EXPECT_TRUE(near_pixel(img, 12, 12, {0, 0, 255, 255}));
    EXPECT_TRUE(near_pixel(img, 4, 4, kWhite));
    EXPECT_TRUE(near_pixel(img, 60, 60, kBlack));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(CanvasPixels, CameraPlacesWorldPoints) {
    Camera2D cam;
    cam.position = {1000, -500};
    cam.zoom = 2.0f;
    const Vec2 vp{64, 64};
    EXPECT_EQ(cam.world_to_screen_point({1000, -500}, vp), Vec2(32, 32));
    EXPECT_EQ(cam.screen_to_world({0, 0}, vp), Vec2(984, -516));
    EXPECT_EQ(cam.visible_rect(vp), Rect2(984, -516, 32, 32));
    Image img = render(64, 64, Color::white(), [&](Canvas& c) {
        c.set_view(cam.world_to_screen(vp));
        c.draw_rect(Rect2(1000, -500, 8, 8), Color(0, 0, 0));  // 16 by 16 pixels at (32, 32)
    });
    EXPECT_TRUE(near_pixel(img, 33, 33, kBlack));
    EXPECT_TRUE(near_pixel(img, 46, 46, kBlack));
    EXPECT_TRUE(near_pixel(img, 49, 40, kWhite));
    EXPECT_TRUE(near_pixel(img, 30, 40, kWhite));
}

TEST_F(CanvasPixels, BatchesShapesTextureChangesBreak) {
    auto a = Texture::white();
    Image px(1, 1);
    px.fill(Color(0, 1, 0));
    auto b = Texture::create(px, {});
    auto rt = RenderTarget::create(16, 16);
    ASSERT_TRUE(rt);
    rt->bind();
    Canvas c;
    c.begin(rt->size());
    for (int i = 0; i < 50; ++i)
        c.draw_circle({8, 8}, 3, Color(1, 0, 0));
    c.draw_texture_rect(*a, Rect2(0, 0, 4, 4));
    c.draw_rect(Rect2(0, 0, 2, 2), Color(0, 0, 1));
    c.draw_texture_rect(*b, Rect2(4, 4, 4, 4));
    c.end();
    rt->unbind();
    EXPECT_EQ(c.stats().draw_calls, 2);  // shapes join any batch; the second texture breaks it
}

}  // namespace
}  // namespace zibble::gfx::test
