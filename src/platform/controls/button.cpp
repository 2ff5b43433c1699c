/*
 * Turns left-button presses and releases into signals and draws the button through the theme.
 * gui_input keeps held_ set from a press to its release; draw_state merges it with the hover,
 * toggle and disabled flags into one state, which box_for and on_draw map to a style box and a
 * text colour. The state is worked out anew at each draw, so nothing has to be refreshed when a
 * flag changes. Layout and drawing both take the icon's extent from icon_size, so the space
 * reserved matches the space used.
 */
#include "platform/controls/button.h"

#include <algorithm>

#include "platform/controls/label.h"

namespace zibble::controls {

Button::Button(std::string text, std::string name)
    : Control(std::move(name)), text_(std::move(text)) {}

void Button::set_pressed(bool on) {
    // Leaving on an equal value keeps toggled for real changes, so a handler that sets the same
    // value again cannot start a loop.
    if (toggled_on_ == on) return;
    toggled_on_ = on;
    toggled.emit(on);
}

Button::DrawState Button::draw_state() const {
    if (disabled) return DrawState::Disabled;
    // A held button looks down only while the pointer is over it, since letting go elsewhere would
    // not activate it. A switched-on toggle looks down wherever the pointer is.
    bool down = (held_ && is_hovered()) || (toggle_mode && toggled_on_);
    if (down) return is_hovered() ? DrawState::HoverPressed : DrawState::Pressed;
    return is_hovered() ? DrawState::Hover : DrawState::Normal;
}

std::shared_ptr<StyleBox> Button::box_for(DrawState s) const {
    std::shared_ptr<StyleBox> b;
    switch (s) {
        case DrawState::Normal:
            break;
        case DrawState::Hover:
            b = get_theme_stylebox("hover");
            break;
        case DrawState::Pressed:
            b = get_theme_stylebox("pressed");
            break;
        case DrawState::HoverPressed:
            b = get_theme_stylebox("hover_pressed");
            if (!b) b = get_theme_stylebox("pressed");
            break;
        case DrawState::Disabled:
            b = get_theme_stylebox("disabled");
            break;
    }
    // The "normal" box can be missing too, so callers must test the result for null.
    return b ? b : get_theme_stylebox("normal");
}

Vec2 Button::icon_size() const {
    if (!icon) return {};
    Vec2 is = icon->size();
    const float max_w = get_theme_constant("icon_max_width", 0.0f);
    // With a limit of 16, a 32 by 24 icon is scaled by 0.5 to 16 by 12; a narrower icon is not
    // enlarged.
    if (max_w > 0.0f && is.x > max_w) is = is * (max_w / is.x);
    return is;
}

Vec2 Button::get_minimum_size() const {
    Vec2 m;
    auto font = get_theme_font();
    const float fs = get_theme_font_size();
    if (font && !text_.empty()) m = {font->measure(text_, fs), font->line_height(fs)};
    if (icon) {
        Vec2 is = icon_size();
        m.x += is.x + (text_.empty() ? 0.0f : get_theme_constant("h_separation", 4.0f));
        m.y = std::max(m.y, is.y);
    }
    // Measured with the "normal" box in every state, so hovering or pressing does not change the
    // minimum size.
    if (auto box = get_theme_stylebox("normal")) m += box->minimum_size();
    return m;
}

void Button::on_draw(Canvas& canvas) {
    const DrawState s = draw_state();
    const Rect2 r({0, 0}, size());
    auto box = box_for(s);
    if (box) box->draw(canvas, r);
    if (has_focus())
        if (auto f = get_theme_stylebox("focus")) f->draw(canvas, r);
    const Rect2 content = box ? box->content_rect(r) : r;

    const char* color = "font_color";
    switch (s) {
        case DrawState::Normal:
            break;
        case DrawState::Hover:
            color = "font_hover_color";
            break;
        case DrawState::Pressed:
            color = "font_pressed_color";
            break;
        case DrawState::HoverPressed:
            color = "font_hover_pressed_color";
            break;
        case DrawState::Disabled:
            color = "font_disabled_color";
            break;
    }
    gfx::TextStyle st = theme_text_style(*this, color);
    auto font = get_theme_font();
    float text_w = (font && !text_.empty()) ? font->measure(text_, st.size) : 0.0f;
    const Vec2 is = icon_size();
    float icon_w = is.x;
    float gap = (icon && !text_.empty()) ? get_theme_constant("h_separation", 4.0f) : 0.0f;
    // Icon, gap and text are centred as one group: in a content area 100 wide starting at 0, a 16
    // wide icon, a gap of 4 and text 40 wide start at 20, and the text at 40.
    float x = content.pos.x + (content.size.x - (text_w + icon_w + gap)) * 0.5f;
    if (icon) {
        Color tint =
            get_theme_color(s == DrawState::Disabled ? "icon_disabled_color" : "icon_normal_color");
        canvas.draw_texture_rect(*icon, Rect2(x, content.center().y - is.y * 0.5f, is.x, is.y),
                                 tint);
        x += icon_w + gap;
    }
    if (font && !text_.empty()) {
        float lh = font->line_height(st.size);
        float top = content.center().y - lh * 0.5f;
        // Splits the spare line height evenly above and below the glyphs. With a line height of
        // 20, ascent 14 and descent -4, pad is 1 and the baseline lies 15 below top.
        float pad = (lh - (font->ascent(st.size) - font->descent(st.size))) * 0.5f;
        canvas.draw_text(*font, {x, top + pad + font->ascent(st.size)}, text_, st);
    }
}

void Button::gui_input(InputEvent& e, Vec2 local) {
    if (e.type != InputEvent::Type::MouseButton || e.button != MouseButton::Left) return;
    const bool inside = Rect2({0, 0}, size()).contains(local);
    if (e.pressed) {
        if (disabled || !inside) return;
        held_ = true;
        button_down.emit();
        return;
    }
    // Releases also arrive from outside the button and for presses that began elsewhere; held_
    // filters out those that do not belong to it.
    if (!held_) return;
    held_ = false;
    button_up.emit();
    // The button_up signal has already gone out, so each button_down is matched even when the
    // release does not activate.
    if (disabled || !inside) return;
    // The toggle flips before pressed is emitted, so handlers of pressed read the new state.
    if (toggle_mode) set_pressed(!toggled_on_);
    pressed.emit();
}

}  // namespace zibble::controls
