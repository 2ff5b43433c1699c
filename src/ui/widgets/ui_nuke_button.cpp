/*
 * Runs a round button that pops in, fires once and pops out. set_shown arms it and starts the
 * scale tween on pop_; touches, clicks and press() all end in fire(), which disarms it until the
 * next showing. process advances the clock for the idle pulse and lets the pressed-in look fade,
 * and on_draw combines pop_, pulse and depression_ into one scale.
 */
#include "ui/widgets/ui_nuke_button.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/input_event.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_draw.h"
#include "ui/kit/ui_theme.h"

namespace zibble::ui {
namespace {
const Color SHADOW{0.04f, 0.08f, 0.3f, 0.3f};
}

UiNukeButton::UiNukeButton() : Control("UiNukeButton") {
    mouse_filter = controls::MouseFilter::Stop;
    focus_mode = controls::FocusMode::None;
    set_visible(false);
    bomb_ = UiAssets::item("nuke");
}

void UiNukeButton::set_shown(bool on) {
    // Repeated calls with the same value must change nothing, or a caller that sets the state
    // every frame would arm the button again after it fired.
    if (on == shown_) return;
    shown_ = on;
    // The old tween has to go first: a hide still in progress ends in a callback that would make a
    // button shown again invisible.
    if (pop_tween_) pop_tween_->kill();
    pop_tween_.reset();
    if (on) {
        set_visible(true);
        armed_ = true;
        depression_ = 0.0f;
        pop_ = 0.15f;
        // Outside the tree no tween is made and the end state is set directly.
        if (!is_inside_tree()) {
            pop_ = 1.0f;
            return;
        }
        pop_tween_ = create_tween();
        pop_tween_
            ->tween_property<float>([this] { return pop_; }, [this](const float& v) { pop_ = v; },
                                    1.0f, 0.5)
            .set_trans(Trans::Back)
            .set_ease(Ease::Out);
    } else {
        // Disarmed at once, while the button stays visible until the shrinking ends.
        armed_ = false;
        if (!is_inside_tree()) {
            pop_ = 0.0f;
            set_visible(false);
            return;
        }
        pop_tween_ = create_tween();
        pop_tween_
            ->tween_property<float>([this] { return pop_; }, [this](const float& v) { pop_ = v; },
                                    0.0f, 0.22)
            .set_trans(Trans::Quad)
            .set_ease(Ease::In);
        pop_tween_->tween_callback([this] { set_visible(false); });
    }
}

void UiNukeButton::fire() {
    if (!shown_ || !armed_) return;
    // Cleared before the signal goes out, so a handler that calls press() can't fire a second
    // time.
    armed_ = false;
    depression_ = 1.0f;
    fired.emit();
}

void UiNukeButton::press() {
    fire();
}

bool UiNukeButton::has_local_point(Vec2 local) const {
    // Measured from the centre by width alone and independent of the pop scale: at a width of 200
    // the radius is 112, which is 12 pixels past the left and right edges.
    return is_visible_in_tree() && (local - size() * 0.5f).length() <= 0.56f * size().x;
}

void UiNukeButton::gui_input(InputEvent& e, Vec2 local) {
    const bool on = has_local_point(local);
    if (e.type == InputEvent::Type::TouchPress || e.type == InputEvent::Type::TouchDrag) {
        if (!on) return;
        // Only a fresh press fires. Drags, releases and cancelled touches on the button are still
        // marked handled, as are presses after it has fired.
        if (e.type == InputEvent::Type::TouchPress && e.pressed && !e.canceled) fire();
        e.set_handled();
        return;
    }
    if (e.type == InputEvent::Type::MouseButton && e.button == MouseButton::Left && on) {
        // A click emulated from a touch is consumed without firing, since the touch itself has
        // already been dealt with above.
        if (e.pressed && !e.from_touch_emulation()) fire();
        e.set_handled();
    }
}

void UiNukeButton::process(double delta) {
    if (!visible()) return;
    t_ += delta;
    // A full press fades in a quarter of a second.
    depression_ = std::max(0.0f, depression_ - 4.0f * static_cast<float>(delta));
}

void UiNukeButton::on_draw(Canvas& c) {
    if (pop_ <= 0.001f) return;
    const float w = size().x;
    const float R = w * 0.5f - 12.0f;
    const float t = static_cast<float>(t_);
    const float b = 0.5f + 0.5f * std::sin(6.5f * t);
    // With pop_ at 1, the pulse at its peak and a fresh press this gives 1.05 * 0.9 = 0.945.
    const float s = pop_ * (1.0f + 0.05f * b) * (1.0f - 0.1f * depression_);
    const Vec2 centre = size() * 0.5f;
    const float p = 6.0f * depression_;
    const float turn = 0.05f * std::sin(3.1f * t);
    with_transform(c, centre, turn, {s, s}, [&] {
        for (int k = 0; k < 2; ++k) {
            // Two rings run half a cycle apart. f goes from 0 to 1 in about 1.1 seconds, while the
            // ring widens by 46 pixels, thins from 7 to 1 and fades out.
            float f = 0.9f * t + 0.5f * k;
            f -= std::floor(f);
            c.draw_arc({0, 0}, R + 6.0f + 46.0f * f, 0.0f, gfx::kTau, 6.0f * (1.0f - f) + 1.0f,
                       Color(1.0f, 0.62f, 0.12f, 0.55f * (1.0f - f)));
        }
        c.draw_circle({0, 0}, R + 14.0f + 6.0f * b, Color(1.0f, 0.55f, 0.12f, 0.3f));
        c.draw_circle({0, 10}, R + 3.0f, SHADOW);
        c.draw_circle({0, 8}, R, UiTheme::NAVY);
        // The face moves down by p, at most 6 pixels, towards the fixed navy base drawn 8 pixels
        // below centre, so a press looks like sinking in.
        c.draw_circle({0, p}, R, UiTheme::NAVY);
        c.draw_circle({0, p + 5}, R - 8.0f, UiTheme::RED_DARK);
        c.draw_circle({0, p}, R - 8.0f, lerp(UiTheme::RED, Color::rgb(0xff8a1c), b));
        c.draw_circle({-0.32f * R, -0.38f * R + p}, 0.26f * R, Color(1, 1, 1, 0.22f));
    });
    if (bomb_) {
        // The bomb sways on its own, at the same scale.
        const float side = 1.32f * R;
        const float angle = 0.08f * std::sin(9.0f * t) + turn;
        // The offset is part of the origin, which the transform's scale doesn't reach, so it is
        // multiplied by s here to stay in place on the face.
        with_transform(c, centre + Vec2(0, (p - 0.12f * R) * s), angle, {s, s}, [&] {
            c.draw_texture_rect(*bomb_, Rect2(-side / 2, -side / 2, side, side));
        });
    }
    // A second pass with the same transform puts the label and the key badge over the bomb.
    with_transform(c, centre, turn, {s, s}, [&] {
        const float fs = std::floor(0.44f * R);
        draw_text_centred(c, "NUKE!", 0.0f, 0.8f * R + p, fs, Color::rgb(0xffe066), 12,
                          UiTheme::NAVY);
        if (key_hint) {
            const Vec2 kc{0.78f * R, -0.78f * R};
            c.draw_circle(kc + Vec2(0, 4), 21.0f, SHADOW);
            c.draw_circle(kc, 21.0f, UiTheme::NAVY);
            c.draw_circle(kc, 16.5f, Color::white());
            draw_text_centred(c, "N", kc.x, kc.y + 0.36f * 26.0f, 26.0f, UiTheme::NAVY);
        }
    });
}

}  // namespace zibble::ui
