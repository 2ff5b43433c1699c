/*
 * Paints a raised box as stacked rounded rectangles: shadow, outline, lip, face and gloss. The
 * settings do not reach the screen directly: refresh turns them into layers and built values, and
 * draw reads only those, so a changed setting needs a refresh to show.
 */
#include "ui/kit/ui_chunky_box.h"

#include <algorithm>

namespace zibble::ui {

void UiChunkyBox::refresh() {
    // Adding the outline's width keeps the corners concentric: radius 20 with a width of 4 gives
    // 24 outside and 20 inside.
    const float r_out = static_cast<float>(radius + outline_width);
    const float r = static_cast<float>(radius);
    shadow_layer_ = {shadow, CornerRadii(r_out)};
    outline_layer_ = {outline, CornerRadii(r_out)};
    lip_layer_ = {lip, CornerRadii(r)};
    face_layer_ = {face, CornerRadii(r)};
    const float top = static_cast<float>(std::max(radius - 6, 4));
    const float bottom = static_cast<float>(std::max(radius / 3, 4));
    gloss_layer_ = {Color(1, 1, 1, gloss), CornerRadii(top, top, bottom, bottom)};
    built_outline_width_ = static_cast<float>(outline_width);
    built_depth_ = depth;
    built_shadow_offset_ = shadow_offset;
    built_gloss_ = gloss > 0.0f;
    changed.emit();
}

void UiChunkyBox::draw(Canvas& canvas, const Rect2& rect) const {
    if (shadow_layer_.color.a > 0.0f && built_shadow_offset_ > 0.0f) {
        Rect2 moved = rect;
        moved.pos.y += built_shadow_offset_;
        canvas.draw_rounded_rect(moved, shadow_layer_.radii, shadow_layer_.color);
    }
    canvas.draw_rounded_rect(rect, outline_layer_.radii, outline_layer_.color);
    const float ow = built_outline_width_;
    const Rect2 inner = rect.shrunk(ow, ow, ow, ow);
    // When the outline uses up the whole rectangle, nothing is left to fill.
    if (!inner.has_area()) return;
    canvas.draw_rounded_rect(inner, lip_layer_.radii, lip_layer_.color);
    // The lip fills the inner area and the face covers all but its bottom built_depth_: 40 high
    // with depth 6 leaves a face of 34. The minimum of 1 stops a large depth from making the
    // height negative.
    const Rect2 face_rect(inner.pos, {inner.size.x, std::max(inner.size.y - built_depth_, 1.0f)});
    canvas.draw_rounded_rect(face_rect, face_layer_.radii, face_layer_.color);
    if (!built_gloss_) return;
    const float gx = std::min(10.0f, face_rect.size.x * 0.1f);
    const Rect2 band(face_rect.pos.x + gx, face_rect.pos.y + 5.0f, face_rect.size.x - 2.0f * gx,
                     face_rect.size.y * 0.42f);
    if (band.size.y > 4.0f && band.size.x > 8.0f)
        canvas.draw_rounded_rect(band, gloss_layer_.radii, gloss_layer_.color);
}

std::shared_ptr<UiChunkyBox> UiChunkyBox::variant(const Color& new_face, const Color& new_lip,
                                                  float new_depth, float new_gloss) const {
    auto box = std::make_shared<UiChunkyBox>();
    box->outline = outline;
    box->radius = radius;
    box->outline_width = outline_width;
    box->shadow = shadow;
    box->shadow_offset = shadow_offset;
    box->face = new_face;
    box->lip = new_lip;
    box->depth = new_depth;
    // A negative gloss means keeping this box's own.
    box->gloss = new_gloss >= 0.0f ? new_gloss : gloss;
    // Going from depth 8 to 3 moves 5 from the bottom margin to the top, so the content sinks by 5
    // while the margins' sum stays the same.
    const float sink = depth - new_depth;
    box->set_margins(margin_left, margin_top + sink, margin_right, margin_bottom - sink);
    // Must follow the assignments, since the layers are built from them.
    box->refresh();
    return box;
}

}  // namespace zibble::ui
