/*
 * Shows progress towards a best score as an eased, glowing bar. process() moves the true fraction
 * every tick, while redraw() copies it and the clock into a snapshot that on_draw() reads. This
 * keeps the fill and the pulses still between refreshes, however often on_draw() runs. A change
 * made through a setter takes a new snapshot at once.
 */
#include "ui/widgets/ui_best_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/kit/ui_draw.h"
#include "ui/kit/ui_theme.h"

namespace zibble::ui {

UiBestBar::UiBestBar() : Control("UiBestBar") {
    mouse_filter = controls::MouseFilter::Ignore;
}

// Paints nothing itself. Resetting since_redraw_ makes the timed refresh in process() wait its
// full gap again after a setter's redraw.
void UiBestBar::redraw() {
    shown_ = fraction_;
    drawn_t_ = t_;
    since_redraw_ = 0.0;
    ++redraws_;
}

void UiBestBar::set_best(int best) {
    if (best == best_) return;
    best_ = best;
    redraw();
}

void UiBestBar::set_value(double value) {
    // An unchanged value returns early, so repeating the same call costs no refresh. A changed one
    // does not wait for the 0.05 s gap.
    if (value == value_) return;
    value_ = value;
    redraw();
}

void UiBestBar::set_state(State state) {
    if (state == state_) return;
    state_ = state;
    redraw();
}

void UiBestBar::process(double delta) {
    t_ += delta;
    since_redraw_ += delta;
    // max() keeps a best of 0 from being divided by. A value of 30 against 120 gives 0.25, and
    // anything beyond the best stays at 1.
    const double target = std::clamp(value_ / std::max(best_, 1), 0.0, 1.0);
    const bool moving = std::fabs(fraction_ - target) > 0.002;
    if (moving) {
        const double step = 0.8 * delta;
        // Limiting the step to the remaining distance prevents overshoot. With ticks of 0.1 s, a
        // target of 0.25 is reached from 0 as 0.08, 0.16, 0.24, 0.25.
        fraction_ += std::clamp(target - fraction_, -step, step);
    }
    // The fill usually stops between two redraws: the drawing catches up
    // once more, or a resting bar would show a fill short of its value.
    const bool behind = shown_ != fraction_;
    if ((moving || behind || state_ != State::NORMAL) && since_redraw_ >= 0.05) redraw();
}

void UiBestBar::on_draw(Canvas& c) {
    const float w = size().x, h = size().y;
    if (w < 10.0f || best_ <= 0) return;
    const float t = static_cast<float>(drawn_t_);
    // The bar takes the bottom 36% and the label stands above it. At a height of 50 the bar is 18
    // high from y 30, and the text baseline is at 25.
    const float bh = 0.36f * h;
    const float by = h - bh - 2.0f;
    const float r = bh * 0.5f;

    float g = 0.0f;
    // In the three glowing states g stays above 0 (at least 0.1, 0.15 and 0.2), so the glow pulses
    // without going out. NORMAL leaves it at 0, which skips the glow.
    switch (state_) {
        case State::NEAR:
            g = 0.35f + 0.25f * std::sin(4.0f * t);
            break;
        case State::HOT:
            g = 0.55f + 0.4f * std::sin(10.0f * t);
            break;
        case State::NEW:
            g = 0.5f + 0.3f * std::sin(5.0f * t);
            break;
        case State::NORMAL:
            break;
    }
    if (g > 0.0f) {
        // The three capsules overlap, so the glow is strongest next to the bar.
        for (float e : {3.0f, 6.0f, 9.0f})
            draw_capsule(c, Rect2(-e, by - e, w + 2 * e, bh + 2 * e), r + e,
                         UiTheme::GOLD.with_alpha(0.13f * g));
    }
    draw_capsule(c, Rect2(0, by, w, bh), r, UiTheme::NAVY.with_alpha(0.85f));

    // A new best fills the bar at once, wherever the easing has got to. The 6 pixels leave a rim
    // of 3 at either end.
    const float f = static_cast<float>(state_ == State::NEW ? 1.0 : shown_) * (w - 6.0f);
    if (f > 2.0f) {
        Color fill = Color::rgb(0x7fd3ff);
        if (state_ == State::NEAR) fill = UiTheme::YELLOW;
        if (state_ == State::HOT)
            fill = lerp(Color::rgb(0xff8a3d), UiTheme::YELLOW, 0.5f + 0.5f * std::sin(10.0f * t));
        if (state_ == State::NEW) fill = UiTheme::GOLD;
        draw_capsule(c, Rect2(3, by + 3, f, bh - 6), r - 3, fill);
        draw_capsule(c, Rect2(6, by + 4, std::max(f - 6.0f, 0.0f), (bh - 6) * 0.4f), r - 4,
                     Color(1, 1, 1, 0.35f));
    }
    const std::string label =
        state_ == State::NEW ? "NEW BEST " + whole_text(value_) : "BEST " + std::to_string(best_);
    const bool gold = state_ == State::NEW || state_ == State::HOT;
    draw_text(c, label, {4, by - 5}, std::floor(0.5f * h), gold ? UiTheme::GOLD : UiTheme::WHITE, 8,
              UiTheme::NAVY);
}

}  // namespace zibble::ui
