/*
 * Draws single lines of text and pill shapes for the custom-drawn widgets. Centred text is
 * measured first and then handed to the plain draw with a shifted baseline, and both steps pick
 * the font through the same helper, so the width matches what is drawn.
 */
#include "ui/kit/ui_draw.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/ui_theme.h"

namespace zibble::ui {
namespace {

std::shared_ptr<gfx::Font> display_font() {
    auto f = UiTheme::font();
    return f ? f : gfx::Font::default_font();
}

}  // namespace

void draw_capsule(Canvas& canvas, const Rect2& r, float radius, const Color& color) {
    if (!r.has_area()) return;
    // A 100 by 30 rectangle with radius 40 gets min(40, 15, 50) = 15.
    const float rad = std::min({radius, r.size.y * 0.5f, r.size.x * 0.5f});
    canvas.draw_rounded_rect(r, CornerRadii(std::max(rad, 0.0f)), color);
}

std::string whole_text(double v) {
    if (!std::isfinite(v)) return "0";
    // The clamp comes before the cast because casting a double beyond long long's range is
    // undefined; the cast cuts towards zero, so -2.9 gives "-2".
    return std::to_string(static_cast<long long>(std::clamp(v, -1e15, 1e15)));
}

float text_width(std::string_view text, float size) {
    auto f = display_font();
    return f ? f->measure(text, size) : 0.0f;
}

bool draw_text(Canvas& canvas, std::string_view text, Vec2 baseline, float size, const Color& fill,
               float outline, const Color& outline_color) {
    auto f = display_font();
    if (!f) return false;
    gfx::TextStyle st;
    st.size = size;
    st.color = fill;
    st.outline_size = outline;
    st.outline_color = outline_color;
    canvas.draw_text(*f, baseline, text, st);
    return true;
}

bool draw_text_centred(Canvas& canvas, std::string_view text, float centre_x, float baseline_y,
                       float size, const Color& fill, float outline, const Color& outline_color) {
    const float w = text_width(text, size);
    return draw_text(canvas, text, {centre_x - w * 0.5f, baseline_y}, size, fill, outline,
                     outline_color);
}

}  // namespace zibble::ui
