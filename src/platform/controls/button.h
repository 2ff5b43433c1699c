#pragma once

#include <memory>
#include <string>

#include "platform/controls/control.h"
#include "platform/gfx/texture.h"

namespace zibble::controls {

// A push or toggle button. Style boxes by state: "normal", "hover",
// "pressed", "hover_pressed" (else "pressed"), "disabled", and "focus" drawn
// over them while focused; text colours "font_color", "font_hover_color",
// "font_pressed_color", "font_hover_pressed_color", "font_disabled_color"
// (each falling back to "font_color"). The text is centred in the current
// box's content area, so a pressed box with a deeper top margin moves it down.
class Button : public Control {
  public:
    explicit Button(std::string text = "", std::string name = "Button");
    const char* type_name() const override { return "Button"; }

    void set_text(std::string t) { text_ = std::move(t); }
    const std::string& text() const { return text_; }
    // Drawn left of the text, "h_separation" apart; the theme constant
    // "icon_max_width" (0: none) shrinks a wider icon, keeping its proportions.
    std::shared_ptr<gfx::Texture> icon;
    Vec2 icon_size() const;

    bool disabled = false;
    bool toggle_mode = false;
    bool button_pressed() const { return toggled_on_; }
    // Sets the toggle state (emits toggled when it changes).
    void set_pressed(bool on);
    // Held down by the pointer right now.
    bool is_held() const { return held_; }

    enum class DrawState { Normal, Hover, Pressed, HoverPressed, Disabled };
    DrawState draw_state() const;

    Vec2 get_minimum_size() const override;
    void on_draw(Canvas& canvas) override;
    void gui_input(InputEvent& event, Vec2 local) override;
    void on_hover_changed(bool) override {}

    Signal<> pressed;  // activated: pressed and released on the button
    Signal<> button_down;
    Signal<> button_up;
    Signal<bool> toggled;

  private:
    std::shared_ptr<StyleBox> box_for(DrawState s) const;
    std::string text_;
    bool held_ = false;
    bool toggled_on_ = false;
};

}  // namespace zibble::controls
