/*
 * Shows the active power as a ring that empties with its remaining time. set_state and set_hits
 * take in the game's values, pop_to scales the ring in or out, and process slides it sideways
 * towards slide_x and decides when the drawn time moves on. on_draw reads drawn_t_ instead of t_,
 * so the idle animation advances in steps of at least 1/24 s but follows every frame during a pop,
 * slide or bump.
 */
#include "ui/widgets/ui_power_ring.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_draw.h"
#include "ui/kit/ui_theme.h"

namespace zibble::ui {
namespace {
constexpr float PI = 3.14159265358979323846f;
const Color SHADOW{0.04f, 0.08f, 0.3f, 0.3f};
}  // namespace

UiPowerRing::UiPowerRing() : Control("UiPowerRing") {
    mouse_filter = controls::MouseFilter::Ignore;
}

void UiPowerRing::pop_to(float from, float to, double time, Trans trans, Ease ease) {
    // The running tween is stopped before pop_ is set, so two tweens never write to it together.
    if (pop_tween_) pop_tween_->kill();
    pop_ = from;
    pop_tween_.reset();
    if (!is_inside_tree()) {
        pop_ = to;
        return;
    }
    pop_tween_ = create_tween();
    pop_tween_->set_process(TweenProcess::Always);
    pop_tween_
        ->tween_property<float>([this] { return pop_; }, [this](const float& v) { pop_ = v; }, to,
                                time)
        .set_trans(trans)
        .set_ease(ease);
}

void UiPowerRing::set_state(PowerUp kind, double time_left, double duration) {
    // Only a change of kind starts a pop; renewing the same power just refills the arc below.
    if (kind != kind_) {
        kind_ = kind;
        if (kind != PowerUp::NONE) {
            shown_kind_ = kind;
            icon_ = UiAssets::power_icon(kind);
            color_ = UiAssets::power_color(kind);
            pop_to(0.2f, 1.0f, 0.45, Trans::Back, Ease::Out);
        } else {
            // shown_kind_, icon_ and color_ keep the last power, so the ring still has a picture
            // while it shrinks. Starting from the current pop_ avoids a jump when the power ends
            // during its pop-in.
            pop_to(pop_, 0.0f, 0.25, Trans::Quad, Ease::Out);
        }
    }
    time_left_ = time_left;
    // Without a positive duration the arc is empty; 3 seconds left of 12 give 0.25.
    remaining_ = duration > 0.0 ? std::clamp(time_left / duration, 0.0, 1.0) : 0.0;
}

void UiPowerRing::set_hits(int n) {
    if (n == hits_) return;
    // A negative count means no counter. Only a drop between two real counts bumps the badge: 5 to
    // 4 does, while 4 to 5 or -1 to 5 doesn't.
    if (n >= 0 && hits_ >= 0 && n < hits_) bump_ = 1.0f;
    hits_ = n;
    hits_text_ = n >= 0 ? std::to_string(n) : std::string();
    drawn_t_ = t_;
    ++redraws_;
}

void UiPowerRing::snap_x() {
    x_ = slide_x;
    placed_ = true;
}

void UiPowerRing::process(double delta) {
    t_ += delta;
    since_redraw_ += delta;
    // The first frame places the ring at its target directly instead of sliding it in from
    // elsewhere.
    if (!placed_) snap_x();
    bool sliding = false;
    if (std::fabs(x_ - slide_x) > 0.5f) {
        // Covers a share of the remaining distance, 0.2 at 60 frames per second. The cap at 1
        // makes a long frame land on the target rather than overshoot it.
        x_ += (slide_x - x_) * std::min(12.0f * static_cast<float>(delta), 1.0f);
        sliding = true;
    }
    if (bump_ > 0.0f) {
        bump_ = std::max(0.0f, bump_ - 4.0f * static_cast<float>(delta));
        sliding = true;
    }
    // Tested after the slide and the bump, so a hidden ring still follows slide_x and reappears in
    // the right place.
    if (pop_ <= 0.001f) return;
    const bool popping = pop_tween_ && pop_tween_->is_running();
    if (popping || sliding || since_redraw_ >= 1.0 / 24.0) {
        drawn_t_ = t_;
        since_redraw_ = 0.0;
        ++redraws_;
    }
}

void UiPowerRing::on_draw(Canvas& c) {
    if (pop_ <= 0.001f || shown_kind_ == PowerUp::NONE) return;
    const float w = size().x;
    const float R = w * 0.5f - 10.0f;
    const float t = static_cast<float>(drawn_t_);
    float s = pop_;
    // Throbs by up to 6 percent in the last two seconds. The kind_ test keeps a ring that is
    // already shrinking away from throbbing.
    if (kind_ != PowerUp::NONE && time_left_ < 2.0)
        s *= 1.0f + 0.06f * std::fabs(std::sin(9.0f * t));
    // The centre's height comes from the width too, as R + 10 is half of w.
    with_transform(c, {w * 0.5f + x_, R + 10.0f}, 0.0f, {s, s}, [&] {
        const float q = 0.5f + 0.5f * std::sin(4.0f * t);
        c.draw_circle({0, 0}, R + 16.0f + 5.0f * q, color_.with_alpha(0.28f));
        c.draw_circle({0, 7}, R + 2.0f, SHADOW);
        c.draw_circle({0, 0}, R + 2.0f, UiTheme::NAVY);
        c.draw_circle({0, 0}, R - 5.0f, Color::white());
        c.draw_arc({0, 0}, R - 13.0f, 0.0f, 2.0f * PI, 12.0f, Color(0.82f, 0.88f, 0.97f));
        const float p = static_cast<float>(remaining_);
        if (p > 0.0f) {
            // The arc starts at the top and runs clockwise; at 0.25 it ends at angle 0, on the
            // right, where the white and coloured cap is placed.
            const float a0 = -PI / 2, a1 = a0 + 2.0f * PI * p;
            c.draw_arc({0, 0}, R - 13.0f, a0, a1, 12.0f, color_.darkened(0.15f));
            const Vec2 end = Vec2::from_angle(a1) * (R - 13.0f);
            c.draw_circle(end, 7.5f, Color::white());
            c.draw_circle(end, 5.0f, color_);
        }
        if (icon_) {
            const float side = 1.15f * R;
            c.draw_texture_rect(*icon_, Rect2(-side / 2, -side / 2, side, side));
        }
        if (hits_ >= 0 && shown_kind_ == PowerUp::PUNCH) {
            const Vec2 bc{0.72f * R, -0.72f * R};
            // The bump enlarges the badge by up to 30 percent, and the text size is derived from b
            // so that the number grows along with it. For R = 50 the radius goes from 17 to 22.1
            // and the text from 21 to 27.
            const float b = 0.34f * R * (1.0f + 0.3f * bump_);
            c.draw_circle(bc + Vec2(0, 4), b + 4.0f, SHADOW);
            c.draw_circle(bc, b + 4.0f, UiTheme::NAVY);
            c.draw_circle(bc, b, color_);
            const float fs = std::floor(1.25f * b);
            draw_text_centred(c, hits_text_, bc.x, bc.y + 0.36f * fs, fs, Color::white(), 6,
                              UiTheme::NAVY);
        }
        draw_text_centred(c, UiAssets::power_name(shown_kind_), 0.0f, R + 40.0f, 30.0f,
                          color_.lightened(0.25f), 10, UiTheme::NAVY);
    });
}

}  // namespace zibble::ui
