#pragma once

#include <memory>
#include <set>

#include "platform/controls/control.h"
#include "platform/engine/tween.h"
#include "platform/gfx/texture.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

class InputController;

// The floating joystick's drawing: it covers the screen, takes no pointer
// input, fades in where a finger lands and out when it lifts.
class JoystickDrawing : public controls::Control {
  public:
    explicit JoystickDrawing(InputController& owner);

    void appear(Vec2 at);  // fades in over 0.08 s
    void disappear();      // fades out over 0.25 s
    float alpha() const { return alpha_; }
    // Whether anything shows this frame.
    bool showing() const;

    void on_draw(Canvas& canvas) override;

  private:
    void fade_to(float target, double seconds);

    InputController& owner_;
    float alpha_ = 0.0f;
    Vec2 pos_;
    std::shared_ptr<Tween> fade_;
};

// The round boost button at the bottom right of a touch screen. Fingers on
// it and the left mouse button held on it boost; it takes the pointer input
// of its hit circle (0.55 of its width from the centre: past the square's
// straight edges, not into its corners).
class BoostButton : public controls::Control {
  public:
    explicit BoostButton(InputController& owner);

    // Shown pressed whenever the player boosts, by any means.
    void set_lit(bool on);
    bool lit() const { return lit_; }
    bool is_held() const;
    // Lets go of every finger and the mouse (the touch controls were hidden,
    // or the game was paused while something was held).
    void release();
    std::size_t finger_count() const { return touches_.size(); }

    bool has_local_point(Vec2 local) const override;
    void gui_input(InputEvent& event, Vec2 local) override;
    void on_hover_changed(bool hovered) override;
    void process(double delta) override;
    void on_draw(Canvas& canvas) override;

  private:
    InputController& owner_;
    bool lit_ = false;
    std::set<int> touches_;
    bool mouse_held_ = false;
    std::shared_ptr<gfx::Texture> icon_;
    double t_ = 0.0;  // runs only while lit
};

}  // namespace zibble::ui
