#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "platform/engine/node.h"
#include "platform/gfx/math2d.h"
#include "platform/gfx/node2d.h"

namespace zibble {
class ScreenLayer;
class Viewport;
class WorldView;
}  // namespace zibble

namespace zibble::ui {

class BoostButton;
class JoystickDrawing;

// What the player asks of the match this frame.
struct InputSample {
    double angle = 0.0;  // target heading, radians (x right, y down)
    bool boost = false;
};

// Turns keys, mouse and touch into a target heading and a boost wish, once
// per displayed frame. Keys (A/D by position, the arrows) turn the target
// step by step and win over everything; the mouse aims from the snake's head;
// on touch screens a floating joystick on the left half steers and the right
// half and the round button at the bottom right boost.
//
// Presses start steering only when no interface control took them (the
// unhandled stage); releases, drags and motion are watched before any
// control sees them, so none is missed. While the game is paused nothing
// arrives, so whatever was held is let go when the pause begins or ends.
class InputController : public Node {
  public:
    enum class Device { NONE, TOUCH, MOUSE, KEYS };

    static constexpr double BOOST_SPLIT = 0.5;
    static constexpr double JOY_RADIUS = 105.0;
    static constexpr double JOY_DEADZONE = 5.0;
    static constexpr double JOY_LEASH = 0.45;
    static constexpr double KEY_TURN_RATE = 7.0;
    static constexpr double KEY_MAX_LEAD = 0.9;
    static constexpr int64_t MOUSE_AFTER_TOUCH_MS = 900;
    static constexpr double BOOST_SIZE = 176.0;
    static constexpr int LAYER_ORDER = 9;  // one below the in-game overlay

    // Whether the touch controls show; rewritten by every controller.
    static inline bool touch_ui_on = false;
    // Where the boost button sits in a viewport (the HUD places its nuke
    // button by it too).
    static gfx::Rect2 boost_rect(const Viewport* viewport);

    InputController();
    ~InputController() override;

    // Attaches to a match and its world camera; forgets the target and every
    // held touch and the mouse boost.
    void bind(std::shared_ptr<WorldView> view, gfx::CameraNode* camera);
    InputSample poll(double delta);

    bool joystick_active() const { return joy_index_ >= 0; }
    gfx::Vec2 joystick_origin() const { return joy_origin_; }
    gfx::Vec2 joystick_knob() const;
    Device device() const { return device_; }
    bool touch_ui() const { return touch_ui_; }
    std::size_t boost_finger_count() const { return boost_touches_.size(); }
    BoostButton* boost_button() const { return button_; }
    JoystickDrawing* joystick_drawing() const { return joy_draw_; }

    // The clock touches are timed by (milliseconds); the engine's monotonic
    // clock unless a test sets its own.
    void set_clock(std::function<int64_t()> now_ms) { now_ms_ = std::move(now_ms); }

    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_input(InputEvent& event) override;
    void on_unhandled_input(InputEvent& event) override;

    // Lets go of the joystick finger, the boost fingers, the mouse boost and
    // the button's holds.
    void release_held();

  private:
    friend class BoostButton;
    int64_t now() const { return now_ms_(); }
    bool mouse_blocked(const InputEvent& event) const;
    void set_touch_ui(bool on);
    void place_button();
    void release_finger(int finger);
    void aim_mouse(const struct SnakeAim& snake);

    std::weak_ptr<WorldView> view_;
    NodeRef<gfx::CameraNode> camera_;
    double angle_ = 0.0;
    bool has_angle_ = false;
    Device device_ = Device::NONE;
    int joy_index_ = -1;
    gfx::Vec2 joy_origin_, joy_pos_;
    std::set<int> boost_touches_;
    bool mouse_boost_ = false;
    int64_t last_touch_ms_ = -100000;
    bool touch_ui_ = false;
    bool started_ = false;
    ScreenLayer* layer_ = nullptr;
    JoystickDrawing* joy_draw_ = nullptr;
    BoostButton* button_ = nullptr;
    uint64_t resize_connection_ = 0;
    std::function<int64_t()> now_ms_;
};

}  // namespace zibble::ui
