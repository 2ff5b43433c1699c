/*
 * Draws flat boxes and copies them. Painting goes in two passes, the fill and then the border on
 * top, and the border's opacity decides how far the fill reaches.
 */
#include "platform/controls/style_box.h"

namespace zibble::controls {

void StyleBoxFlat::draw(Canvas& canvas, const Rect2& rect) const {
    if (!rect.has_area()) return;
    const bool has_border = border_width > 0.0f && border_color.a > 0.0f;
    if (draw_center && bg_color.a > 0.0f) {
        if (has_border && border_color.a >= 1.0f) {
            // The border covers the edge: fill only the inside, so translucent
            // fills do not show a seam under the border.
            Rect2 in = rect.shrunk(border_width, border_width, border_width, border_width);
            // Keeps the inner corners concentric with the outer ones: radius 3 with a border of 1
            // gives 2, while a border of 5 would give -2 and is held at 0, a square corner.
            CornerRadii k(std::max(corner_radius.top_left - border_width, 0.0f),
                          std::max(corner_radius.top_right - border_width, 0.0f),
                          std::max(corner_radius.bottom_right - border_width, 0.0f),
                          std::max(corner_radius.bottom_left - border_width, 0.0f));
            if (in.has_area()) canvas.draw_rounded_rect(in, k, bg_color, anti_aliased);
        } else {
            // A translucent border blends over the fill, so here the fill must reach the outer
            // edge.
            canvas.draw_rounded_rect(rect, corner_radius, bg_color, anti_aliased);
        }
    }
    if (has_border)
        canvas.draw_rounded_rect_border(rect, corner_radius, border_width, border_color,
                                        anti_aliased);
}

// Subscribers of `changed` stay with the original; the copy starts with none.
std::shared_ptr<StyleBoxFlat> StyleBoxFlat::duplicate() const {
    auto b = std::make_shared<StyleBoxFlat>();
    b->bg_color = bg_color;
    b->corner_radius = corner_radius;
    b->border_width = border_width;
    b->border_color = border_color;
    b->anti_aliased = anti_aliased;
    b->draw_center = draw_center;
    b->set_margins(margin_left, margin_top, margin_right, margin_bottom);
    return b;
}

}  // namespace zibble::controls
