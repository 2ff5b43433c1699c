#pragma once

#include <string>
#include <vector>

#include "platform/controls/control.h"
#include "platform/gfx/font.h"

namespace zibble::controls {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// The text style of a control from its theme: "font_size", the colour named
// `color_name`, "font_outline_color" with "outline_size", and the shadow
// ("font_shadow_color", "shadow_offset_x", "shadow_offset_y", "shadow_outline_size").
gfx::TextStyle theme_text_style(const Control& c, const std::string& color_name = "font_color");

// Text in the control's rectangle: aligned, optionally wrapped (at spaces, and
// inside words longer than a line), or cut with an ellipsis when it does not fit.
class Label : public Control {
  public:
    explicit Label(std::string text = "", std::string name = "Label");
    const char* type_name() const override { return "Label"; }

    void set_text(std::string text);
    const std::string& text() const { return text_; }
    HAlign horizontal_alignment = HAlign::Left;
    VAlign vertical_alignment = VAlign::Top;
    bool autowrap = false;
    bool ellipsis = false;  // cut to the width (single line) with "…"

    Vec2 get_minimum_size() const override;
    void on_draw(Canvas& canvas) override;
    // The lines as drawn at the current width.
    std::vector<std::string> lines() const;

  private:
    std::string text_;
};

}  // namespace zibble::controls
