#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/controls/button.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"
#include "platform/gfx/frame_renderer.h"
#include "platform/gfx/gl_fixture.h"
#include "platform/gfx/pixel_helpers.h"
#include "ui/kit/ui_icon.h"

namespace zibble::ui {
namespace {

using gfx::test::near_pixel;
using Kind = UiIcon::Kind;

class Icons : public gfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        tree.viewport().set_window_size(S, S);
        layer = tree.root()->add_child(std::make_unique<ScreenLayer>("Ui", 10));
    }
    UiIcon* icon(Kind kind, Color color = Color::white(), float outline = 6.0f) {
        auto* i = layer->add_child(UiIcon::make(kind, S, color, outline));
        i->set_rect({0, 0, S, S});
        return i;
    }
    gfx::Image frame() { return gfx::test::render_tree(renderer, tree, S, S, Color::black()); }
    // A point of the icon in its units (multiples of its size, from the centre).
    static int px(float u) { return static_cast<int>(std::lround(S * 0.5f + u * S)); }

    static constexpr int S = 200;
    SceneTree tree;
    ScreenLayer* layer = nullptr;
    gfx::FrameRenderer renderer;
};

constexpr gfx::test::Rgba kFill{255, 255, 255, 255};
constexpr gfx::test::Rgba kNavy{0x1b, 0x2a, 0x7a, 255};
constexpr gfx::test::Rgba kBlack{0, 0, 0, 255};

// The house's walls stand in from its eaves: the notch under the eaves stays
// empty, as a concave shape's fill must leave it.
TEST_F(Icons, TheHouseIsFilledWithoutItsNotches) {
    icon(Kind::HOME);
    gfx::Image img = frame();
    EXPECT_TRUE(near_pixel(img, px(0), px(0.2f), kFill));
    EXPECT_TRUE(near_pixel(img, px(0), px(-0.3f), kFill));      // under the roof's peak
    EXPECT_TRUE(near_pixel(img, px(0.38f), px(0.2f), kBlack));  // under the right eave
    EXPECT_TRUE(near_pixel(img, px(-0.38f), px(0.2f), kBlack));
    EXPECT_TRUE(near_pixel(img, px(0.32f), px(0.2f), kNavy));  // the outline beside the wall
    EXPECT_TRUE(near_pixel(img, px(0), px(0.38f) + 3, kNavy));
}

// Eight teeth around a hub: gaps between them are empty; spin turns them.
TEST_F(Icons, TheGearHasTeethGapsAndAHubAndTurns) {
    UiIcon* gear = icon(Kind::GEAR);
    auto polar = [](float r, float a) {
        return std::pair<int, int>{px(r * std::cos(a)), px(r * std::sin(a))};
    };
    const float pi = 3.14159265f;
    const float tooth = pi / 16, gap = 3 * pi / 16;
    gfx::Image img = frame();
    auto [tx, ty] = polar(0.40f, tooth);
    auto [gx, gy] = polar(0.40f, gap);
    EXPECT_TRUE(near_pixel(img, tx, ty, kFill));
    EXPECT_TRUE(near_pixel(img, gx, gy, kBlack));
    EXPECT_TRUE(near_pixel(img, px(0), px(0), {0xdb, 0xe8, 0xff, 255}));  // a light fill's hub
    EXPECT_TRUE(near_pixel(img, px(0.147f), px(0), kNavy));

    gear->spin = 90;  // a quarter turn clockwise
    img = frame();
    auto [rx, ry] = polar(0.40f, tooth + pi / 2);
    auto [qx, qy] = polar(0.40f, gap + pi / 2);
    EXPECT_TRUE(near_pixel(img, rx, ry, kFill));
    EXPECT_TRUE(near_pixel(img, qx, qy, kBlack));

    gear->color = Color::from_rgba8(0x20, 0x30, 0x90);
    img = frame();
    EXPECT_TRUE(near_pixel(img, px(0), px(0), kFill));  // a dark fill's hub is white
}

TEST_F(Icons, TheBackspaceCrossTakesTheColourThatShows) {
    icon(Kind::BACKSPACE);
    gfx::Image img = frame();
    EXPECT_TRUE(near_pixel(img, px(0.14f), px(0), kNavy));  // the cross's middle
    layer->remove_child(layer->child(0));
    icon(Kind::BACKSPACE, Color::from_rgba8(0x20, 0x30, 0x90));
    img = frame();
    EXPECT_TRUE(near_pixel(img, px(0.14f), px(0), kFill));
}

TEST_F(Icons, AWideIconUsesItsHeightAndStaysCentred) {
    auto* i = layer->add_child(UiIcon::make(Kind::PLAY, 50, Color::white(), 0.0f));
    i->set_rect({0, 50, S, 100});  // 200 × 100: s = 100
    gfx::Image img = frame();
    EXPECT_TRUE(near_pixel(img, 100 + 30, 100, kFill));   // 0.3 of 100 right of the centre
    EXPECT_TRUE(near_pixel(img, 100 + 45, 100, kBlack));  // past the tip at 0.38
    EXPECT_TRUE(near_pixel(img, 100 - 30, 100 - 40, kBlack));
}

TEST(IconLayout, AttachedIconsSitAtTheCentreAndLetTapsThrough) {
    SceneTree tree;
    auto* layer = tree.root()->add_child(std::make_unique<ScreenLayer>("Ui", 10));
    auto* b = layer->add_child(std::make_unique<controls::Button>(""));
    b->set_rect({100, 100, 120, 80});
    UiIcon* i = UiIcon::attach_center(b, Kind::COPY, 40, Color::white(), 6, {0, -4});
    b->layout({800, 600});
    EXPECT_EQ(i->global_rect(), gfx::Rect2(140, 116, 40, 40));
    b->set_rect({100, 100, 200, 200});
    b->layout({800, 600});
    EXPECT_EQ(i->global_rect(), gfx::Rect2(180, 176, 40, 40));
    int presses = 0;
    b->pressed.connect([&] { ++presses; });
    InputEvent down = InputEvent::mouse_button(MouseButton::Left, true, {200, 196});
    tree.dispatch_input(down);
    InputEvent up = InputEvent::mouse_button(MouseButton::Left, false, {200, 196});
    tree.dispatch_input(up);
    EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace zibble::ui
