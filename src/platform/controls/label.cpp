/*
 * Breaks a string into lines, measures them for layout and paints them aligned inside the
 * control's rectangle. The size request and the drawing both go through lines(), which wraps or
 * shortens the text afresh for the current width and theme, so nothing cached needs refreshing
 * when the text changes. The theme-to-text-style helper is a free function because other text
 * controls draw with it too.
 */
#include "platform/controls/label.h"

#include <algorithm>

#include "platform/gfx/text_layout.h"

namespace zibble::controls {

gfx::TextStyle theme_text_style(const Control& c, const std::string& color_name) {
    gfx::TextStyle st;
    st.size = c.get_theme_font_size("font_size");
    // A missing colour falls back to "font_color", then to white.
    st.color = c.get_theme_color(color_name, c.get_theme_color("font_color", Color::white()));
    st.outline_size = c.get_theme_constant("outline_size", 0.0f);
    st.outline_color = c.get_theme_color("font_outline_color", Color::black());
    st.shadow_color = c.get_theme_color("font_shadow_color", Color::transparent());
    st.shadow_offset = {c.get_theme_constant("shadow_offset_x", 1.0f),
                        c.get_theme_constant("shadow_offset_y", 1.0f)};
    st.shadow_outline_size = c.get_theme_constant("shadow_outline_size", 0.0f);
    return st;
}

Label::Label(std::string text, std::string name)
    : Control(std::move(name)), text_(std::move(text)) {
    // The Control default, Stop, would make a caption swallow clicks meant for the button behind
    // it.
    mouse_filter = MouseFilter::Ignore;
}

void Label::set_text(std::string text) {
    text_ = std::move(text);
}

std::vector<std::string> Label::lines() const {
    auto font = get_theme_font();
    if (!font) return {text_};
    const float fs = get_theme_font_size();
    if (autowrap) {
        // Before the first layout the width is zero, so the custom minimum width stands in for it.
        float w = size().x > 0 ? size().x : custom_minimum_size.x;
        return gfx::wrap_text(*font, text_, fs, w);
    }
    std::vector<std::string> out = gfx::wrap_text(*font, text_, fs, 0.0f);
    if (ellipsis && size().x > 0)
        for (auto& l : out)
            l = gfx::ellipsize(*font, l, fs, size().x);
    return out;
}

Vec2 Label::get_minimum_size() const {
    auto font = get_theme_font();
    if (!font) return {};
    const float fs = get_theme_font_size();
    const float spacing = get_theme_constant("line_spacing", 0.0f);
    std::vector<std::string> ls = lines();
    Vec2 m = gfx::measure_lines(*font, ls, fs, spacing);
    // The height still comes from the lines at the last laid-out width.
    if (autowrap || ellipsis) m.x = 0.0f;  // any width: the text adapts to it
    // An empty label keeps one line of height, so its row does not collapse when the text is
    // cleared.
    if (text_.empty()) m.y = font->line_height(fs);
    return m;
}

void Label::on_draw(Canvas& canvas) {
    auto font = get_theme_font();
    if (!font || text_.empty()) return;
    gfx::TextStyle st = theme_text_style(*this);
    const float spacing = get_theme_constant("line_spacing", 0.0f);
    const std::vector<std::string> ls = lines();
    const float lh = font->line_height(st.size);
    // Spacing counts only between lines: 3 lines of 20 with spacing 4 make 68. The size check
    // keeps the unsigned subtraction from wrapping at zero lines.
    const float total = static_cast<float>(ls.size()) * lh +
                        static_cast<float>(ls.size() > 0 ? ls.size() - 1 : 0) * spacing;
    float y = 0.0f;
    // Text taller than the control gives a negative start: with 68 in a height of 50, Center
    // begins at -9 and spills equally at both ends, Bottom begins at -18.
    if (vertical_alignment == VAlign::Center) y = (size().y - total) * 0.5f;
    if (vertical_alignment == VAlign::Bottom) y = size().y - total;
    // Lines are centred in their line box: half the line gap above the ascent.
    const float ascent = font->ascent(st.size);
    // Descent counts as negative here: line height 20, ascent 14 and descent -4 give a pad of 1,
    // so the baseline lies 15 below the line's top.
    const float pad = (lh - (font->ascent(st.size) - font->descent(st.size))) * 0.5f;
    for (const std::string& l : ls) {
        float w = font->measure(l, st.size);
        float x = 0.0f;
        if (horizontal_alignment == HAlign::Center) x = (size().x - w) * 0.5f;
        if (horizontal_alignment == HAlign::Right) x = size().x - w;
        canvas.draw_text(*font, {x, y + pad + ascent}, l, st);
        y += lh + spacing;
    }
}

}  // namespace zibble::controls
