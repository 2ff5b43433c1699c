/*
 * Checks the badges, labels, floaters and gloves that an OverlayLayer places over the world.
 * Badges, labels and gloves are asked for again in each frame between begin(zoom) and end(), and a
 * badge not asked for is hidden; floaters live on their own clock, moved by update_floaters().
 * Sizes meant in screen pixels are divided by the zoom, which begin() sets. The last test draws a
 * real frame and reads its pixels.
 */
#include "render/overlay_layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gfx/pixel_helpers.h"
#include "render/render_assets.h"
#include "render/text_node.h"
#include "render_fixture.h"
#include "world_fixture.h"

namespace zibble::test {
namespace {

using gfx::test::pixel;
using gfx::test::Rgba;

// Gives -99 when the uniform is unset or holds another type, so a comparison with 0 or 1 fails
// instead of reading a wrong value.
float uniform_f(const gfx::Material& m, const char* name) {
    const gfx::UniformValue* v = m.get(name);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : -99.0f;
}

class OverlayTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        ov_.setup(&top_, &floor_);
        ov_.prewarm(8, 6, 6, 3);
    }
    // One frame with one badge.
    void one_badge(double age, double left, double time, int hits, PowerUp p = PowerUp::PUNCH) {
        // At zoom 1 a world unit is a pixel. Each call is a full frame with a single badge, so
        // that badge lands in slot 0; hits of -1 means no number.
        ov_.begin(1.0);
        ov_.badge({0.0f, 0.0f}, 20.0, 0.0, p, 0.5, age, left, time, 0.0, hits);
        ov_.end();
    }
    gfx::Node2D top_, floor_;
    OverlayLayer ov_;
};

TEST_F(OverlayTest, PrewarmMakesThePoolsAndHidesThem) {
    EXPECT_EQ(ov_.made().badges, 8);
    EXPECT_EQ(ov_.made().gloves, 4);
    EXPECT_EQ(ov_.made().markers, 6);
    EXPECT_EQ(ov_.made().labels, 6);
    EXPECT_EQ(ov_.made().rings, 3);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(ov_.badge_quad(i)->visible());
    // A zoom of 0.01 is raised to 0.05, which keeps the division in px() bounded: 10 / 0.05 = 200.
    ov_.begin(0.01);
    EXPECT_EQ(ov_.zoom, 0.05);
    EXPECT_EQ(ov_.px(10.0), 200.0);
    ov_.end();
}

TEST_F(OverlayTest, BadgesSpringInAndBlinkNearTheirEnd) {
    one_badge(0.0, 5.0, 0.0, -1);
    // For a snake of radius 20 the clamp gives 19, and the floor lifts it to 27. The settled quad
    // is 2.5 * 27 = 67.5 wide, and at age 0 it starts at a twentieth of that, 3.375.
    const double big = std::max(std::clamp(0.95 * 20.0, 19.0, 30.0), 27.0);
    EXPECT_NEAR(ov_.badge_quad(0)->scale.x, 2.5 * big * 0.05, 1e-4);
    one_badge(0.2, 5.0, 0.0, -1);
    EXPECT_GT(ov_.badge_quad(0)->scale.x, 2.5 * big);  // overshooting
    one_badge(1.0, 5.0, 0.0, -1);
    EXPECT_NEAR(ov_.badge_quad(0)->scale.x, 2.5 * big, 1e-4);
    struct Case {
        double left, time;
        float flash;
    };
    // With 1.7 s left the badge stays steady at both times. With 1.5 s left it flashes at 0.05 and
    // is off again at 0.1.
    for (Case c : {Case{1.7, 0.0, 0.0f}, Case{1.7, 0.05, 0.0f}, Case{1.5, 0.05, 1.0f},
                   Case{1.5, 0.1, 0.0f}}) {
        one_badge(1.0, c.left, c.time, -1);
        EXPECT_EQ(uniform_f(ov_.badge_material(0), "flash"), c.flash) << c.left << " " << c.time;
    }
}

TEST_F(OverlayTest, TheHitNumberComesAndGoesWithItsBacking) {
    one_badge(1.0, 5.0, 0.0, 3);
    EXPECT_TRUE(ov_.badge_number(0)->visible());
    EXPECT_EQ(ov_.badge_number(0)->text(), "3");
    EXPECT_EQ(uniform_f(ov_.badge_material(0), "pip"), 1.0f);
    one_badge(1.0, 5.0, 0.0, -1);
    EXPECT_FALSE(ov_.badge_number(0)->visible());
    EXPECT_EQ(uniform_f(ov_.badge_material(0), "pip"), 0.0f);
    // Zero is a number to show; it must not be treated like the -1 above.
    one_badge(1.0, 5.0, 0.0, 0);
    EXPECT_TRUE(ov_.badge_number(0)->visible());
    EXPECT_EQ(ov_.badge_number(0)->text(), "0");
    // A frame without the badge hides it, its icon and its number.
    ov_.begin(1.0);
    ov_.end();
    EXPECT_FALSE(ov_.badge_quad(0)->visible());
    EXPECT_FALSE(ov_.badge_icon(0)->visible());
    EXPECT_FALSE(ov_.badge_number(0)->visible());
    EXPECT_EQ(uniform_f(ov_.badge_material(0), "pip"), 0.0f);
}

TEST_F(OverlayTest, FloatersMergeNearbyAmountsAndTakeOverTheOldest) {
    // An empty frame sets the zoom to 1, so the floater distances below read as pixels.
    ov_.begin(1.0);
    ov_.end();
    ov_.floater(3, {0.0f, 0.0f});
    ov_.update_floaters(0.3);
    ov_.floater(2, {50.0f, 0.0f});  // within 0.7 s and 170 pixels: one floater
    EXPECT_EQ(ov_.floaters_running(), 1);
    EXPECT_EQ(ov_.floater_sum(0), 5);
    EXPECT_EQ(ov_.floater_node(0)->text(), "+5");
    // A merge winds the clock back to 0.04 rather than 0, which makes the floater last longer
    // without starting over.
    EXPECT_NEAR(ov_.floater_time(0), 0.04, 1e-12);
    ov_.update_floaters(0.6);  // 0.64 s on its clock: it still takes amounts
    ov_.floater(1, {0.0f, 100.0f});
    EXPECT_EQ(ov_.floater_sum(0), 6);
    ov_.floater(1, {170.0f, 0.0f});  // 170 pixels away: a new one
    EXPECT_EQ(ov_.floaters_running(), 2);
    EXPECT_EQ(ov_.last_floater(), 1);
    // These points lie 1000 apart, too far to merge. Four of them fill slots 2 to 5 and the fifth
    // reuses slot 0, whose sum restarts at 1.
    for (int i = 0; i < 5; ++i)
        ov_.floater(1, Vec2::of(1000.0 * (i + 1), 0.0));
    EXPECT_EQ(ov_.floaters_running(), 6);
    EXPECT_EQ(ov_.last_floater(), 0);  // the seventh took over the oldest
    EXPECT_EQ(ov_.floater_sum(0), 1);
    ov_.update_floaters(0.96);
    EXPECT_EQ(ov_.floaters_running(), 0);
    EXPECT_FALSE(ov_.floater_node(0)->visible());
}

TEST_F(OverlayTest, ScreenSizesHoldAcrossZooms) {
    // The node's scale times the zoom must stay fixed: a label's 0.9 on screen needs a scale of
    // 1.8 at zoom 0.5.
    for (double zoom : {0.5, 1.0, 1.6}) {
        ov_.begin(zoom);
        ov_.label("[b]%s{name}", {0.0f, 0.0f});
        ov_.badge({0.0f, 0.0f}, 5.0, 0.0, PowerUp::SHIELD, 1.0, 1.0, 5.0, 0.0, 0.0, -1);
        ov_.end();
        EXPECT_NEAR(ov_.label_node(0)->scale.x * zoom, 0.9, 1e-4) << zoom;
        EXPECT_EQ(ov_.label_node(0)->text(), "[b]%s{name}");  // shown as it is
        // A small snake's badge keeps at least 27 pixels of radius.
        EXPECT_GE(ov_.badge_quad(0)->scale.x * zoom, 2.5 * 27.0 - 1e-3) << zoom;
    }
}

TEST_F(OverlayTest, GlovesSitBesideTheHeadAndTheLeftOneIsMirrored) {
    ov_.begin(1.0);
    // The last two arguments are the left and right jabs. Here only the right glove is out, so its
    // x is 30: 0.3 r at rest plus 1.2 r.
    ov_.gloves({0.0f, 0.0f}, 0.0, 20.0, 0.0, 1.0);
    ov_.end();
    const gfx::Sprite2D* left = ov_.glove_node(0);
    const gfx::Sprite2D* right = ov_.glove_node(1);
    EXPECT_NEAR(left->position.y, -35.0f, 1e-4);  // right of +x is +y
    EXPECT_NEAR(right->position.y, 35.0f, 1e-4);
    EXPECT_NEAR(right->position.x, 20.0f * 1.5f, 1e-4);  // jabbed forward by 1.2 r
    EXPECT_LT(left->scale.y, 0.0f);
    EXPECT_GT(right->scale.x, left->scale.x);  // a jab enlarges by a fifth
}

class OverlayPixels : public WorldFixture {};

TEST_F(OverlayPixels, ABadgeIsDrawnAboveAPoweredHead) {
    ScriptedView& view = new_view();
    view.local_id = 1;
    auto me = view.add(1, {0.0f, 20.0f}, 3, 14.0, 10.0);
    me->power = PowerUp::SPEED;
    me->power_time_left = 9.0;
    me->power_duration = 12.0;
    me->powers = {{PowerUp::SPEED, 9.0, 12.0}};
    renderer_->bind(std::shared_ptr<WorldView>(&view, [](WorldView*) {}));
    frames(view, 40);
    const gfx::MaterialQuad* badge = renderer_->overlay().badge_quad(0);
    ASSERT_TRUE(badge->visible());
    const gfx::Image img = draw();
    // The badge's disc centre (0.225 of the badge radius above the quad's centre)
    // shows the boost icon; its timer ring (three quarters of it, clockwise
    // from the top) the power's colour at an eighth of a turn.
    const float rr = badge->scale.x / 2.5f;
    const Vec2 centre = gfx::to_sim(badge->position) - Vec2{0.0f, 0.225f * rr};
    // With 9 of 12 seconds left, the ring covers three quarters of a turn, so a point 45 degrees
    // clockwise from the top is lit. Its offset is about 0.76 of the badge radius; y grows
    // downward, hence the minus.
    const gfx::Vec2 top = screen(centre + Vec2{0.537f * rr, -0.537f * rr});
    const Rgba ring = pixel(img, static_cast<int>(top.x), static_cast<int>(top.y));
    EXPECT_TRUE(near_rgb(ring, rgb_of(GameConfig::power_color(PowerUp::SPEED)), 40));
    const gfx::Image icon = *gfx::Image::load("assets/items/boost.png");
    const Rgba want = pixel(icon, 128, 128);
    const gfx::Vec2 mid = screen(centre);
    const Rgba got = pixel(img, static_cast<int>(mid.x), static_cast<int>(mid.y));
    EXPECT_TRUE(near_rgb(got, want, 60));
}

}  // namespace
}  // namespace zibble::test
