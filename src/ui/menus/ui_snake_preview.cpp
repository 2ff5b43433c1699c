/*
 * Animates a snake from a clock and paints it in layers. process() only moves the clock on; each
 * on_draw() calls lay_out() first, which rebuilds the points and radii from the widget's size and
 * that clock. The floor, shadow, outline, body and head image then go on from back to front, all
 * reading the same two lists.
 */
#include "ui/menus/ui_snake_preview.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/palette.h"
#include "ui/kit/ui_assets.h"

namespace zibble::ui {

namespace {
constexpr Color NAVY = Color::from_rgba8(0x1b, 0x2a, 0x7a);
}

UiSnakePreview::UiSnakePreview() : controls::Control("UiSnakePreview") {
    mouse_filter = controls::MouseFilter::Ignore;
    set_process_mode(ProcessMode::Always);
    // Loaded here too, so the default skin has its head image without a call to set_skin().
    head_ = UiAssets::head(skin_);
}

void UiSnakePreview::set_skin(int skin) {
    skin_ = skin;
    head_ = UiAssets::head(skin);
}

void UiSnakePreview::process(double delta) {
    // The factor is applied to each step, not to the total, so a new speed changes the pace
    // without making the wave jump.
    t_ += delta * speed;
}

void UiSnakePreview::lay_out() {
    const float w = size().x, h = size().y;
    points_.clear();
    radii_.clear();
    // The lists are cleared before this test, so a widget that has become too narrow reports an
    // empty body and not the last one. spacing_ keeps its earlier value.
    if (w < 10.0f) return;
    // Fewer than two segments would leave nothing to divide by.
    const int n = std::max(segments, 2);
    const float r = std::min(radius, 0.16f * h);
    // The spacing shrinks when the snake would be wider than 94% of the widget, but not below 0.45
    // r. With w 300, h 200 and the default 15 segments of radius 30, r is 30 and the spacing 23.4;
    // 23.4 * 14 + 85.5 = 413.1 exceeds 282, so it becomes (282 - 85.5) / 14, about 14.04, just
    // above the limit of 13.5.
    float spacing = 0.78f * r;
    if (spacing * static_cast<float>(n - 1) + 2.85f * r > 0.94f * w)
        spacing = std::max((0.94f * w - 2.85f * r) / static_cast<float>(n - 1), 0.45f * r);
    spacing_ = spacing;
    const float length = spacing * static_cast<float>(n - 1);
    // The head is at the right and the body runs left from it. The shift of 0.85 r, halved, makes
    // room for the head image, which reaches beyond the first point.
    const float head_x = w * 0.5f + (length - 0.85f * r) * 0.5f;
    const float amp = h * amplitude;
    const auto t = static_cast<float>(t_);
    for (int i = 0; i < n; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(n - 1);
        // The phase falls by 0.48 per segment, so the wave travels from head to tail. Its height
        // grows from 35% at the head to the full amplitude at the tail.
        points_.push_back({head_x - static_cast<float>(i) * spacing,
                           0.55f * h + amp * std::sin(3.4f * t - 0.48f * static_cast<float>(i)) *
                                           (0.35f + 0.65f * f)});
        // Tapers slowly at first: the full radius at the head, 93% halfway and 72% at the tail.
        radii_.push_back(r * (1.0f - 0.28f * f * f));
    }
}

void UiSnakePreview::on_draw(Canvas& canvas) {
    lay_out();
    // Past this test there are at least two points, which the head's direction below relies on.
    if (points_.empty()) return;
    const float w = size().x, h = size().y;
    if (floor_dots) {
        const Color dot(0.55f, 0.75f, 0.95f, 1.0f);
        int row = 0;
        // Starting at the remainder of half the height puts a row exactly at mid-height. Odd rows
        // move by half the 34 pixel pitch, and the dots fade out towards an ellipse around the
        // centre.
        for (float y = std::fmod(h * 0.5f, 34.0f); y <= h; y += 34.0f, ++row) {
            const float shift = row % 2 == 1 ? 17.0f : 0.0f;
            for (float x = std::fmod(w * 0.5f, 34.0f) + shift; x <= w; x += 34.0f) {
                const float dx = (x - w * 0.5f) / (0.55f * w), dy = (y - h * 0.5f) / (0.6f * h);
                const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                if (a > 0.02f) canvas.draw_circle({x, y}, 4.0f, dot.with_alpha(0.55f * a));
            }
        }
    }
    const std::size_t n = points_.size();
    const float ow = std::max(4.0f, 0.17f * radii_[0]);
    const Color shade(0.04f, 0.08f, 0.3f, 0.2f);
    // The shadows get a pass of their own; drawn along with the segments, they would fall on
    // neighbours already painted.
    for (std::size_t i = 0; i < n; ++i)
        canvas.draw_circle(points_[i] + Vec2{6, 12}, radii_[i] + ow, shade);
    for (std::size_t i = 0; i < n; ++i) {
        canvas.draw_circle(points_[i], radii_[i] + ow, NAVY);
        // The line fills the notches between two outline circles. Its width follows the smaller
        // circle, so it does not stick out beyond it.
        if (i + 1 < n)
            canvas.draw_line(points_[i], points_[i + 1], NAVY,
                             2.0f * (std::min(radii_[i], radii_[i + 1]) + ow));
    }
    // Runs from tail to head so that each segment overlaps the one behind it. The test comes
    // before the decrement because the index is unsigned and could not go below 0.
    for (std::size_t k = n; k-- > 0;) {
        const Color c =
            Palette::segment_color(skin_, static_cast<int64_t>(k), static_cast<int64_t>(n));
        const float p = radii_[k];
        const Vec2 at = points_[k];
        canvas.draw_circle(at, p, c.darkened(0.18f));
        canvas.draw_circle(at + Vec2{-0.06f * p, -0.1f * p}, 0.86f * p, c);
        canvas.draw_circle(at + Vec2{-0.26f * p, -0.34f * p}, 0.34f * p,
                           c.lightened(0.45f).with_alpha(0.75f));
        canvas.draw_circle(at + Vec2{-0.34f * p, -0.42f * p}, 0.12f * p,
                           Color::white().with_alpha(0.8f));
    }
    if (head_) {
        const Vec2 dir = (points_[0] - points_[1]).normalized();
        const float hs = 3.7f * radii_[0];
        const Vec2 centre = points_[0] + dir * (0.35f * radii_[0]);
        const float rot = dir.angle() + std::numbers::pi_v<float> * 0.5f;
        canvas.draw_sprite(*head_, centre + Vec2{5, 10}, {hs, hs}, rot,
                           Color(0.04f, 0.08f, 0.3f, 0.22f));
        canvas.draw_sprite(*head_, centre, {hs, hs}, rot);
    }
}

}  // namespace zibble::ui
