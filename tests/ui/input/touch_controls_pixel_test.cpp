/*
 * Draws the boost button and the joystick through the real renderer and checks single pixels of
 * the picture. Touches go into the scene tree, the controller turns them into button and joystick
 * state, and frame() renders that tree on black, so a black pixel means nothing was drawn there.
 * Fades advance with the tree's iterations, which must therefore run before a picture that depends
 * on them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/input_event.h"
#include "platform/engine/scene_tree.h"
#include "platform/gfx/frame_renderer.h"
#include "platform/gfx/gl_fixture.h"
#include "platform/gfx/pixel_helpers.h"
#include "ui/input/input_controller.h"
#include "ui/input/touch_controls.h"

namespace zibble::ui {
namespace {

using gfx::test::near_pixel;
using gfx::test::pixel;

class TouchControlPixels : public gfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        tree.viewport().set_window_size(W, H);
        controller = tree.root()->add_child(std::make_unique<InputController>());
        // The clock stands still, so no result here depends on real time.
        controller->set_clock([] { return int64_t{100000}; });
    }
    gfx::Image frame() { return gfx::test::render_tree(renderer, tree, W, H, Color::black()); }
    void send(InputEvent e) { tree.dispatch_input(e); }

    static constexpr int W = 640, H = 360;
    SceneTree tree;
    InputController* controller = nullptr;
    gfx::FrameRenderer renderer;
};

TEST_F(TouchControlPixels, TheBoostButtonSinksWhenHeld) {
    send(InputEvent::touch(0, true, {600, 20}));  // switches the touch controls on
    // The point lies in the right half, where a finger boosts; lifting it lets the first picture
    // show the button at rest.
    send(InputEvent::touch(0, false, {600, 20}));
    controller->poll(0.016);
    const gfx::Vec2 c = InputController::boost_rect(&tree.viewport()).center();
    const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
    gfx::Image img = frame();
    EXPECT_TRUE(near_pixel(img, x, y, {255, 255, 255, 255}));
    EXPECT_TRUE(near_pixel(img, x, y + 74, {0xb9, 0xd3, 0xf7, 255}));  // the lip below the face
    EXPECT_TRUE(near_pixel(img, x, y + 84, {0x1b, 0x2a, 0x7a, 255}));  // the base

    send(InputEvent::touch(1, true, {c.x, c.y}));
    ASSERT_TRUE(controller->poll(0.016).boost);
    img = frame();
    EXPECT_TRUE(near_pixel(img, x, y, {0xff, 0xf6, 0xcf, 255}));
    EXPECT_TRUE(near_pixel(img, x, y + 74, {0xff, 0xf6, 0xcf, 255}));  // the face moved down 5
    // The glow around a held button.
    EXPECT_GT(pixel(img, x - 92, y).r, 60);
}

TEST_F(TouchControlPixels, TheJoystickFadesInWhereTheFingerLandsAndOut) {
    send(InputEvent::touch(0, true, {150, 200}));
    ASSERT_TRUE(controller->joystick_active());
    tree.iteration(0.1);  // the fade-in takes 0.08 s
    gfx::Image img = frame();
    EXPECT_GT(pixel(img, 150, 200).g, 230);                             // the knob's white centre
    EXPECT_TRUE(near_pixel(img, 150 + 75, 200, {61, 63, 78, 255}, 6));  // inside the ring
    EXPECT_GT(pixel(img, 150 + 105, 200).r, 180);                       // the rim
    EXPECT_TRUE(near_pixel(img, 150 + 130, 200, {0, 0, 0, 255}));
    // Dragged right: the knob follows and an arrow points the way.
    send(InputEvent::drag(0, {250, 200}, {100, 0}));
    img = frame();
    // The origin trails a long drag, so the pixels below are measured from where it is now and not
    // from the landing point at 150.
    const int ox = static_cast<int>(controller->joystick_origin().x);
    EXPECT_GT(pixel(img, ox + 83, 200).g, 230);
    // Opposite the knob the ring is dim: brighter than the empty background but far from the
    // knob's white.
    EXPECT_GT(pixel(img, ox - 83, 200).r, 40);
    EXPECT_LT(pixel(img, ox - 83, 200).r, 90);

    send(InputEvent::touch(0, false, {250, 200}));
    tree.iteration(0.3);
    img = frame();
    // The spot where the knob was brightest is black again, so the joystick has faded out
    // completely.
    EXPECT_TRUE(near_pixel(img, ox + 83, 200, {0, 0, 0, 255}));
}

}  // namespace
}  // namespace zibble::ui
