/*
 * Shows a texture inside a control. placement() turns the stretch mode into a target rectangle and
 * a texel rectangle, and on_draw() paints only when it reports something to show.
 */
#include "platform/controls/texture_rect.h"

#include <algorithm>

namespace zibble::controls {

TextureRect::TextureRect(std::shared_ptr<gfx::Texture> tex, std::string name)
    : Control(std::move(name)), texture(std::move(tex)) {
    mouse_filter = MouseFilter::Pass;
}

Vec2 TextureRect::get_minimum_size() const {
    return texture && !expand ? texture->size() : Vec2{};
}

bool TextureRect::placement(Rect2& dst, Rect2& src) const {
    // Also keeps the divisions by the texture's size below from dividing by zero.
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return false;
    const Vec2 ts = texture->size();
    const Vec2 s = size();
    src = Rect2({0, 0}, ts);
    switch (stretch_mode) {
        case Stretch::Scale:
            dst = Rect2({0, 0}, s);
            break;
        case Stretch::Keep:
            dst = Rect2({0, 0}, ts);
            break;
        case Stretch::KeepCentered:
            // An image larger than the control gets a negative offset and sticks out equally on
            // both sides.
            dst = Rect2((s - ts) * 0.5f, ts);
            break;
        case Stretch::KeepAspect:
        case Stretch::KeepAspectCentered: {
            // The tighter axis decides: a 200 x 100 image in a 100 x 100 control gives k = 0.5, so
            // 100 x 50, centred at y = 25.
            const float k = std::min(s.x / ts.x, s.y / ts.y);
            const Vec2 fit = ts * k;
            dst = Rect2(stretch_mode == Stretch::KeepAspect ? Vec2{} : (s - fit) * 0.5f, fit);
            break;
        }
        case Stretch::KeepAspectCovered: {
            // The largest centred texel rectangle of the control's proportions.
            const float k = std::max(s.x / ts.x, s.y / ts.y);
            // The same image here gives k = 1 and shows 100 x 100 texels starting at x = 50.
            const Vec2 shown = k > 0.0f ? s * (1.0f / k) : ts;
            src = Rect2((ts - shown) * 0.5f, shown);
            dst = Rect2({0, 0}, s);
            break;
        }
    }
    return dst.has_area();
}

void TextureRect::on_draw(Canvas& canvas) {
    Rect2 dst, src;
    if (placement(dst, src)) canvas.draw_texture_rect(*texture, dst, Color::white(), src);
}

}  // namespace zibble::controls
