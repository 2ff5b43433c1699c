#include "ui/input/input_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/controls/control.h"
#include "platform/engine/input_event.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"
#include "platform/gfx/node2d.h"
#include "platform/sys/bridges.h"
#include "ui/input/touch_controls.h"
#include "view/world_view.h"

namespace zibble::ui {
namespace {

using Device = InputController::Device;
constexpr double kPi = 3.14159265358979323846;

// A match with one snake of ours, whose heading and place the test sets.
class OneSnakeView : public WorldView {
  public:
    OneSnakeView() {
        snake_ = std::make_shared<SnakeView>();
        snake_->id = 7;
        snake_->radius = 20.0;
        local_id = 7;
    }
    std::shared_ptr<const SnakeView> get_snake(int64_t id) override {
        return id == 7 ? snake_ : nullptr;
    }
    std::shared_ptr<SnakeView> snake_;
};

class Steering : public ::testing::Test {
  protected:
    void SetUp() override {
        tree.viewport().set_window_size(1280, 720);
        controller = tree.root()->add_child(std::make_unique<InputController>());
        controller->set_clock([this] { return now_ms; });
        view = std::make_shared<OneSnakeView>();
        controller->bind(view, nullptr);
        controller->boost_button()->layout({1280, 720});
    }
    void send(InputEvent e) { tree.dispatch_input(e); }
    void key(PhysicalKey p, Key k, bool down) { send(InputEvent::key_event(k, p, down)); }
    void touch(int finger, bool down, float x, float y, bool canceled = false) {
        send(InputEvent::touch(finger, down, {x, y}, canceled));
    }
    void drag(int finger, float x, float y) { send(InputEvent::drag(finger, {x, y}, {0, 0})); }
    void mouse_move(float x, float y, float dx = 10.0f, int device = 0) {
        send(InputEvent::mouse_motion({x, y}, {dx, 0}, device));
    }
    void mouse_button(bool down, float x, float y, int device = 0) {
        send(InputEvent::mouse_button(MouseButton::Left, down, {x, y}, device));
    }

    SceneTree tree;
    InputController* controller = nullptr;
    std::shared_ptr<OneSnakeView> view;
    int64_t now_ms = 100000;
};

TEST_F(Steering, StartsFromTheSnakesHeadingAndTurnsByKeysWithinTheLead) {
    view->snake_->angle = 1.0;
    InputSample s = controller->poll(1.0 / 60);
    EXPECT_DOUBLE_EQ(s.angle, 1.0);
    EXPECT_FALSE(s.boost);

    key(PhysicalKey::D, Key::D, true);
    s = controller->poll(0.05);
    EXPECT_NEAR(s.angle, 1.0 + 7.0 * 0.05, 1e-12);
    EXPECT_EQ(controller->device(), Device::KEYS);
    for (int i = 0; i < 10; ++i)
        s = controller->poll(0.05);
    EXPECT_NEAR(s.angle, 1.0 + 0.9, 1e-12);  // never more than 0.9 ahead of the snake
    view->snake_->angle = 1.5;               // the snake turns toward it
    s = controller->poll(0.05);
    EXPECT_NEAR(s.angle, 1.9 + 0.35, 1e-12);
    EXPECT_NEAR(controller->poll(0.05).angle, 1.5 + 0.9, 1e-12);
    key(PhysicalKey::D, Key::D, false);
    EXPECT_NEAR(controller->poll(0.05).angle, 2.4, 1e-12);  // left where it was

    // A and D together are no key; the target stays.
    key(PhysicalKey::A, Key::A, true);
    key(PhysicalKey::D, Key::D, true);
    EXPECT_NEAR(controller->poll(0.05).angle, 2.4, 1e-12);
    key(PhysicalKey::D, Key::D, false);
    // The left arrow alone turns back; results stay within [-pi, pi).
    key(PhysicalKey::A, Key::A, false);
    view->snake_->angle = -kPi + 0.1;
    key(PhysicalKey::Left, Key::Left, true);
    s = controller->poll(0.05);
    // 2.4 - 0.35 leads the snake by more than 0.9 the other way round: held
    // at 0.9 behind it, wrapped past -pi.
    EXPECT_NEAR(s.angle, kPi - 0.8, 1e-9);
    EXPECT_GE(s.angle, -kPi);
    EXPECT_LT(s.angle, kPi);
}

TEST_F(Steering, WithoutASnakeKeysTurnFreely) {
    view->local_id = -1;
    key(PhysicalKey::D, Key::D, true);
    double a = 0.0;
    for (int i = 0; i < 3; ++i)
        a = controller->poll(0.1).angle;
    EXPECT_NEAR(a, 2.1, 1e-12);  // no lead limit
}

TEST_F(Steering, KeysOverrideTheMouseAndMotionTakesItBack) {
    mouse_move(1280, 360);  // right of the centre; no camera: measured from the centre
    EXPECT_EQ(controller->device(), Device::MOUSE);
    EXPECT_NEAR(controller->poll(0.016).angle, 0.0, 1e-9);
    mouse_move(640, 720);  // straight down
    EXPECT_NEAR(controller->poll(0.016).angle, kPi / 2, 1e-6);

    key(PhysicalKey::A, Key::A, true);
    const double turned = controller->poll(0.1).angle;
    EXPECT_NEAR(turned, -0.7, 1e-9);  // restarted from the snake's heading (0)
    key(PhysicalKey::A, Key::A, false);
    EXPECT_NEAR(controller->poll(0.1).angle, turned, 1e-12);  // keys, no key held: stays

    // Short motion does not take steering back; longer motion does.
    send(InputEvent::mouse_motion({640, 720}, {1.5f, 0}));
    EXPECT_EQ(controller->device(), Device::KEYS);
    send(InputEvent::mouse_motion({640, 720}, {1.2f, 1.2f}));  // 1.7 long
    EXPECT_EQ(controller->device(), Device::MOUSE);
    EXPECT_NEAR(controller->poll(0.016).angle, kPi / 2, 1e-6);
    // Near the centre the target stays.
    mouse_move(645, 365);
    EXPECT_NEAR(controller->poll(0.016).angle, kPi / 2, 1e-6);
}

TEST_F(Steering, TheMouseAimsFromTheHeadThroughTheCamera) {
    auto* cam = tree.root()->add_child(std::make_unique<gfx::CameraNode>());
    cam->position = {1000, 1000};
    cam->make_current();
    controller->bind(view, cam);
    view->snake_->head = {1000, 1000};
    mouse_move(640 + 100, 360);  // 100 right of the head
    EXPECT_NEAR(controller->poll(0.016).angle, 0.0, 1e-9);
    mouse_move(640 - 3, 360 - 11);  // 11.4 from the head: inside 0.6 × 20
    EXPECT_NEAR(controller->poll(0.016).angle, 0.0, 1e-9);
    mouse_move(640, 360 - 13);
    EXPECT_NEAR(controller->poll(0.016).angle, -kPi / 2, 1e-6);
    // A camera that left the scene is not used: back to the screen centre.
    tree.root()->remove_child(cam);
    mouse_move(640 + 5, 360 + 30);
    EXPECT_NEAR(controller->poll(0.016).angle, std::atan2(30.0, 5.0), 1e-6);
}

TEST_F(Steering, MouseIsIgnoredFor900msAfterATouchAndWhenEmulated) {
    touch(0, true, 1000, 300);  // right half: a boost finger
    touch(0, false, 1000, 300);
    EXPECT_EQ(controller->device(), Device::TOUCH);
    EXPECT_TRUE(controller->touch_ui());
    now_ms += 899;
    mouse_move(100, 100);
    mouse_button(true, 100, 100);
    EXPECT_EQ(controller->device(), Device::TOUCH);
    EXPECT_TRUE(controller->touch_ui());
    EXPECT_FALSE(controller->poll(0.016).boost);
    now_ms += 1;
    // Synthesised from a touch: blocked whenever it comes.
    mouse_move(100, 100, 10.0f, kTouchEmulationDevice);
    mouse_button(true, 100, 100, kTouchEmulationDevice);
    EXPECT_EQ(controller->device(), Device::TOUCH);
    EXPECT_FALSE(controller->poll(0.016).boost);
    // Now the real mouse.
    mouse_button(true, 100, 100);
    EXPECT_EQ(controller->device(), Device::MOUSE);
    EXPECT_FALSE(controller->touch_ui());
    EXPECT_FALSE(InputController::touch_ui_on);
    EXPECT_TRUE(controller->poll(0.016).boost);
    // A release always ends the mouse boost, even a blocked one.
    touch(3, true, 1000, 300);
    touch(3, false, 1000, 300);
    mouse_button(false, 100, 100, kTouchEmulationDevice);
    EXPECT_FALSE(controller->poll(0.016).boost);
}

TEST_F(Steering, TouchHalvesAndTheJoystickLeash) {
    // Exactly half the width boosts; just left of it starts the joystick.
    touch(0, true, 640, 500);
    EXPECT_EQ(controller->boost_finger_count(), 1u);
    EXPECT_FALSE(controller->joystick_active());
    EXPECT_TRUE(controller->poll(0.016).boost);
    touch(0, false, 640, 500);
    EXPECT_FALSE(controller->poll(0.016).boost);

    touch(1, true, 639.5f, 500);
    ASSERT_TRUE(controller->joystick_active());
    EXPECT_EQ(controller->joystick_origin(), gfx::Vec2(639.5f, 500));
    // Within the dead zone the target stays where it was.
    const double before = controller->poll(0.016).angle;
    drag(1, 639.5f, 495);
    EXPECT_EQ(controller->poll(0.016).angle, before);
    drag(1, 639.5f, 505.5f);
    EXPECT_NEAR(controller->poll(0.016).angle, kPi / 2, 1e-6);
    // Dragged 200 to the right: the origin trails 47.25 behind, the knob 83 out.
    drag(1, 839.5f, 500);
    EXPECT_NEAR(controller->joystick_origin().x, 839.5f - 47.25f, 1e-3);
    EXPECT_NEAR(controller->joystick_origin().y, 500.0f, 1e-3);
    EXPECT_NEAR(controller->joystick_knob().x, controller->joystick_origin().x + 83.0f, 1e-3);
    EXPECT_NEAR(controller->poll(0.016).angle, 0.0, 1e-9);
    drag(1, 839.5f, 600);  // the heading points from the trailing origin to the finger
    const auto o = controller->joystick_origin();
    EXPECT_NEAR(controller->poll(0.016).angle, std::atan2(600.0 - o.y, 839.5 - o.x), 1e-6);
    EXPECT_FALSE(controller->poll(0.016).boost);

    // A second left-half touch takes the joystick; lifting the first keeps it.
    touch(2, true, 200, 300);
    EXPECT_EQ(controller->joystick_origin(), gfx::Vec2(200, 300));
    touch(1, false, 839.5f, 600);
    EXPECT_TRUE(controller->joystick_active());
    touch(2, false, 200, 300, true);  // cancelled by the system
    EXPECT_FALSE(controller->joystick_active());
}

TEST_F(Steering, TheBoostButtonHoldsWithoutCountingAsARightHalfFinger) {
    touch(9, true, 1, 1);  // a touch switches the touch interface on
    touch(9, false, 1, 1);
    BoostButton* b = controller->boost_button();
    b->set_visible(true);
    const gfx::Rect2 r = InputController::boost_rect(&tree.viewport());
    EXPECT_EQ(r, gfx::Rect2(1280 - 40 - 176, 720 - 40 - 176, 176, 176));
    b->layout({1280, 720});
    const gfx::Vec2 c = r.center();

    const Device before = controller->device();
    touch(4, true, c.x, c.y + 96.0f);  // below its bottom edge, inside 96.8
    EXPECT_EQ(b->finger_count(), 1u);
    EXPECT_EQ(controller->boost_finger_count(), 0u);
    EXPECT_EQ(controller->device(), before);
    EXPECT_TRUE(controller->poll(0.016).boost);
    EXPECT_TRUE(b->lit());
    touch(4, false, 10, 10);  // let go elsewhere
    EXPECT_FALSE(controller->poll(0.016).boost);

    // A corner of the square is not the button: the touch boosts as a
    // right-half finger instead.
    touch(5, true, r.left() + 2, r.top() + 2);
    EXPECT_EQ(b->finger_count(), 0u);
    EXPECT_EQ(controller->boost_finger_count(), 1u);
    touch(5, false, r.left() + 2, r.top() + 2);

    // Switching to the mouse hides the button and drops its holds.
    touch(6, true, c.x, c.y);
    ASSERT_EQ(b->finger_count(), 1u);
    now_ms += 1000;
    mouse_move(100, 100);
    EXPECT_FALSE(b->visible());
    EXPECT_EQ(b->finger_count(), 0u);
    EXPECT_FALSE(controller->poll(0.016).boost);
}

TEST_F(Steering, BoostRectFollowsTheViewport) {
    Viewport vp;
    vp.set_window_size(1920, 1080);
    EXPECT_EQ(InputController::boost_rect(&vp), gfx::Rect2(1704, 864, 176, 176));
    vp.set_window_size(1080, 1920);
    EXPECT_EQ(InputController::boost_rect(&vp), gfx::Rect2(874, 1714, 176, 176));
}

TEST_F(Steering, KeysAndSpaceBoostAndAPressOnAControlDoesNot) {
    key(PhysicalKey::W, Key::Z, true);  // the W position on another layout
    EXPECT_TRUE(controller->poll(0.016).boost);
    key(PhysicalKey::W, Key::Z, false);
    key(PhysicalKey::Space, Key::Space, true);
    EXPECT_TRUE(controller->poll(0.016).boost);
    key(PhysicalKey::Space, Key::Space, false);
    EXPECT_FALSE(controller->poll(0.016).boost);

    // An interface control above the game takes the press first.
    auto* layer = tree.root()->add_child(std::make_unique<ScreenLayer>("Hud", 10));
    auto* button = layer->add_child(std::make_unique<controls::Control>());
    button->set_rect(gfx::Rect2(0, 0, 200, 200));
    button->layout({1280, 720});
    mouse_button(true, 50, 50);
    EXPECT_FALSE(controller->poll(0.016).boost);
    touch(1, true, 50, 50);
    EXPECT_FALSE(controller->joystick_active());
}

// While paused the controller hears nothing, releases included: whatever was
// held when the pause began is let go, so it cannot boost on after resume.
TEST_F(Steering, HeldInputIsDroppedAcrossAPause) {
    touch(0, true, 1000, 300);  // right half
    touch(1, true, 100, 300);   // joystick
    now_ms += 2000;
    mouse_button(true, 500, 300);
    BoostButton* b = controller->boost_button();
    b->set_visible(true);
    b->layout({1280, 720});
    const gfx::Vec2 c = InputController::boost_rect(&tree.viewport()).center();
    touch(2, true, c.x, c.y);
    ASSERT_TRUE(controller->poll(0.016).boost);
    ASSERT_TRUE(controller->joystick_active());

    tree.set_paused(true);
    tree.iteration(0.016);
    // Released while paused: the controller does not see it.
    tree.push_input(InputEvent::touch(0, false, {1000, 300}));
    tree.push_input(InputEvent::mouse_button(MouseButton::Left, false, {500, 300}));
    tree.iteration(0.016);
    tree.set_paused(false);
    tree.iteration(0.016);
    InputSample s = controller->poll(0.016);
    EXPECT_FALSE(s.boost);
    EXPECT_FALSE(controller->joystick_active());
    EXPECT_EQ(b->finger_count(), 0u);
}

}  // namespace
}  // namespace zibble::ui
