/*
 * Turns punch events into a banner that pops in, shakes and fades. hit() sets the text, combo and
 * animation values, process() moves those values on each frame, and on_draw() only reads them. The
 * seconds since the last hit drive most of it: they decide whether a combo goes on, whether the
 * pop-in plays again and when the fade starts. The toast hides itself once it has faded out, and
 * the next hit shows it again.
 */
#include "ui/widgets/ui_punch_toast.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_draw.h"
#include "ui/kit/ui_theme.h"

namespace zibble::ui {

UiPunchToast::UiPunchToast() : Control("UiPunchToast") {
    set_anchors_preset(controls::LayoutPreset::FullRect);
    mouse_filter = controls::MouseFilter::Ignore;
    set_visible(false);
    glove_ = UiAssets::item("punch");
}

void UiPunchToast::hit(const std::string& name) {
    const std::string text = (name.empty() ? std::string("Someone") : name) + " is punching you!";
    // Measuring is left out while the same player keeps punching. The box width in on_draw() rests
    // on this stored width.
    if (text != text_) {
        text_ = text;
        text_w_ = text_width(text_, static_cast<float>(font_size));
    }
    // since_hit_ still holds the gap before this hit, so it is read here and just below before
    // being set to 0. Hits at 0 s, 2 s and 5 s give combos 1, 2 and 1.
    combo_ = since_hit_ < COMBO_GAP ? combo_ + 1 : 1;
    combo_text_ = "x" + std::to_string(combo_);
    // By 1.9 s the fade that began at 1.6 s is nearly done, so the banner pops in afresh. A hit
    // between 1.9 s and 2.2 s replays the pop and still adds to the combo.
    if (since_hit_ > HOLD + 0.3) pop_ = 0.0f;
    since_hit_ = 0.0;
    shake_ = 1.0f;
    set_visible(true);
}

void UiPunchToast::clear() {
    // A gap this long makes the next hit start at combo 1 with a new pop-in.
    since_hit_ = 100.0;
    alpha_ = 0.0f;
    combo_ = 0;
    set_visible(false);
}

void UiPunchToast::process(double delta) {
    // The time since the last hit counts on while the toast is hidden, so a
    // hit long after the last one starts a new combo.
    since_hit_ = std::min(since_hit_ + delta, 100.0);
    if (!visible()) return;
    const float d = static_cast<float>(delta);
    t_ += delta;
    // From full strength the shake dies in about 0.29 s, and the pop takes 0.3 s. The alpha rises
    // in 0.125 s and falls in about 0.33 s.
    shake_ = std::max(0.0f, shake_ - 3.5f * d);
    pop_ = std::min(1.0f, pop_ + d / 0.3f);
    const float wanted = since_hit_ < HOLD ? 1.0f : 0.0f;
    if (alpha_ < wanted)
        alpha_ = std::min(wanted, alpha_ + 8.0f * d);
    else
        alpha_ = std::max(wanted, alpha_ - 3.0f * d);
    if (alpha_ <= 0.0f && wanted <= 0.0f) set_visible(false);
}

void UiPunchToast::on_draw(Canvas& c) {
    if (alpha_ <= 0.001f) return;
    const float F = static_cast<float>(font_size);
    const float t = static_cast<float>(t_);
    // The curve overshoots and settles: progress 0 gives 0, 0.5 gives about 1.09 and 1 gives
    // exactly 1. The floor of 0.05 keeps the scale above zero on the first frame.
    const float x = pop_ - 1.0f;
    const float pop =
        std::max(1.0f + 2.70158f * x * x * x + 1.70158f * x * x, 0.05f) * (1.0f + 0.1f * shake_);
    const Vec2 jiggle = Vec2(std::sin(70.0f * t), 0.5f * std::cos(55.0f * t)) * (14.0f * shake_);
    const Vec2 centre = Vec2(size().x * 0.5f, size().y * anchor_y) + jiggle;
    const Color saved = c.modulate();
    c.set_modulate(saved * Color(1, 1, 1, alpha_));
    with_transform(c, centre, 0.03f * std::sin(40.0f * t) * shake_, {pop, pop}, [&] {
        const float g = 1.7f * F;
        const float pad = 26.0f;
        // The spare width is split so that the text, which starts 1.6 pads plus the glove's width
        // from the left edge, ends one pad before the right edge.
        const float bw = text_w_ + g + 2.6f * pad;
        const float bh = 1.75f * F;
        const Rect2 box(-bw / 2, -bh / 2, bw, bh);
        // The box: a shadow below, the red fill with a navy border, a gloss.
        c.draw_rounded_rect(Rect2(box.pos + Vec2(0, 9), box.size).grown(2), CornerRadii(62),
                            Color(0.04f, 0.08f, 0.3f, 0.3f));
        c.draw_rounded_rect(box, CornerRadii(60), Color::rgb(0xff5a3c));
        c.draw_rounded_rect_border(box, CornerRadii(60), 6, UiTheme::NAVY);
        c.draw_rounded_rect(Rect2(box.left() + 14, box.top() + 9, bw - 28, 0.36f * bh),
                            CornerRadii(40), Color(1, 1, 1, 0.16f));
        if (glove_) {
            const float gx = box.left() + 0.6f * pad + 18.0f * shake_;
            c.draw_texture_rect(*glove_, Rect2(gx, -g / 2, g, g));
        }
        const Vec2 base(box.left() + 1.6f * pad + g, 0.36f * F);
        draw_text(c, text_, base + Vec2(0, 4), F, Color(0.04f, 0.07f, 0.3f, 0.4f), 12,
                  Color(0.04f, 0.07f, 0.3f, 0.4f));
        draw_text(c, text_, base, F, Color::white(), 12, UiTheme::NAVY);
        if (combo_ > 1) {
            const Vec2 bc(box.right() - 4.0f, box.top() + 2.0f);
            const float r = 0.62f * F * (1.0f + 0.25f * shake_);
            c.draw_circle(bc + Vec2(0, 5), r + 4.0f, Color(0.04f, 0.08f, 0.3f, 0.3f));
            c.draw_circle(bc, r + 4.0f, UiTheme::NAVY);
            c.draw_circle(bc, r, UiTheme::YELLOW);
            const float fs = std::floor(0.62f * F);
            draw_text_centred(c, combo_text_, bc.x, bc.y + 0.36f * fs, fs, UiTheme::NAVY);
        }
    });
    c.set_modulate(saved);
}

}  // namespace zibble::ui
