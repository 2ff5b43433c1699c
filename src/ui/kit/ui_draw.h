#pragma once

#include <string>
#include <string_view>

#include "ui/kit/ui_types.h"

namespace zibble::ui {

// Drawing helpers the custom-drawn widgets share.

// A rectangle with half-discs at both ends; the radius is limited to half its
// height and half its width; nothing for a capsule without width or height.
void draw_capsule(Canvas& canvas, const Rect2& r, float radius, const Color& color);

// A line of text in the display font (the default font without it), its
// baseline starting at `baseline`: an outline of `outline` in `outline_color`
// under the fill. Answers false when there is no font.
bool draw_text(Canvas& canvas, std::string_view text, Vec2 baseline, float size, const Color& fill,
               float outline = 0.0f, const Color& outline_color = Color::black());
// The same centred on x = `centre_x`.
bool draw_text_centred(Canvas& canvas, std::string_view text, float centre_x, float baseline_y,
                       float size, const Color& fill, float outline = 0.0f,
                       const Color& outline_color = Color::black());
// Width of one line in the display font (0 without a font).
float text_width(std::string_view text, float size);

// The whole part of a number as text ("0" for one that is not finite).
std::string whole_text(double v);

// Draws `fn` with the canvas's drawing turned by `angle` and scaled by `scale`
// about `centre` (then put back), so it can draw around the origin.
template <typename F>
void with_transform(Canvas& canvas, Vec2 centre, float angle, Vec2 scale, F&& fn) {
    const gfx::Transform2D saved = canvas.model();
    canvas.set_model(saved * gfx::Transform2D::make(centre, angle, scale));
    fn();
    canvas.set_model(saved);
}

}  // namespace zibble::ui
