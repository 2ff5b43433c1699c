/*
 * Sizes a wrapped label to its text and paints a bubble with a tail around it. The text is stored
 * at any time but measured only inside the tree, on entry and on each later set_text(). Drawing
 * takes its tail from tail(), so the painted shape and the points given to callers agree.
 */
#include "ui/widgets/ui_speech_bubble.h"

#include <algorithm>
#include <memory>

#include "ui/kit/ui_draw.h"
#include "ui/kit/ui_theme.h"

namespace zibble::ui {
namespace {
const Color SHADOW{0.04f, 0.08f, 0.3f, 0.2f};
}

UiSpeechBubble::UiSpeechBubble() : MarginContainer("UiSpeechBubble") {
    mouse_filter = controls::MouseFilter::Ignore;
    theme = UiTheme::get_theme();
    add_constant_override("margin_left", 22);
    add_constant_override("margin_right", 22);
    add_constant_override("margin_top", 12);
    add_constant_override("margin_bottom", 16);
    label_ = add_child(std::make_unique<controls::Label>());
    label_->theme_type_variation = "DarkLabel";
    label_->horizontal_alignment = controls::HAlign::Center;
    label_->vertical_alignment = controls::VAlign::Center;
    label_->autowrap = true;
    label_->mouse_filter = controls::MouseFilter::Ignore;
}

// The label asks for the width of its text on one line, up to the limit: a text of 200 pixels gets
// 206, one of 500 gets 320 and wraps. The 6 spare pixels give a one-line text some slack before it
// would wrap. A changed font_size or max_text_width shows only after the next fit.
void UiSpeechBubble::fit() {
    label_->add_font_size_override("font_size", static_cast<float>(font_size));
    label_->set_text(text_);
    const float one_line = text_width(text_, static_cast<float>(font_size)) + 6.0f;
    label_->custom_minimum_size = {std::min(one_line, max_text_width), 0.0f};
}

void UiSpeechBubble::set_text(const std::string& text) {
    text_ = text;
    if (is_inside_tree()) fit();
}

void UiSpeechBubble::on_enter_tree() {
    fit();
}

UiSpeechBubble::Tail UiSpeechBubble::tail(Vec2 sz) const {
    // The tail stays 40 pixels from both ends. The inner max keeps the upper bound from dropping
    // below the lower one in a bubble narrower than 80, which std::clamp does not allow.
    const float tx = std::clamp(sz.x * tail_x, 40.0f, std::max(sz.x - 40.0f, 40.0f));
    const float y0 = sz.y - 6.0f;
    return {{tx - 22.0f, y0}, {tx + 14.0f, y0}, {tx - 10.0f, sz.y + tail_len}};
}

void UiSpeechBubble::on_draw(Canvas& c) {
    const Vec2 sz = size();
    const Tail t = tail(sz);
    // Undoes the 22 pixel offset of point `a`, so the two must change together.
    const float tx = t.a.x + 22.0f;
    const float y0 = t.a.y;
    const Vec2 down(0, 7);
    c.draw_rounded_rect(Rect2(down, sz), CornerRadii(26), SHADOW);
    const Vec2 shadow_tail[] = {t.a + down, t.b + down, t.tip + down};
    c.draw_polygon(shadow_tail, SHADOW);
    const Vec2 rim[] = {{tx - 28.0f, y0}, {tx + 21.0f, y0}, t.tip + Vec2(-2, 8)};
    c.draw_polygon(rim, UiTheme::NAVY);
    c.draw_rounded_rect(Rect2({0, 0}, sz), CornerRadii(26), Color::white());
    c.draw_rounded_rect_border(Rect2({0, 0}, sz), CornerRadii(26), 5, UiTheme::NAVY);
    // Drawn last and starting 12 pixels above the bottom edge, the white fill covers the border
    // across the tail's mouth, which joins tail and box into one outline.
    const Vec2 fill[] = {{tx - 21.0f, y0 - 6.0f}, {tx + 13.0f, y0 - 6.0f}, t.tip + Vec2(0, -1)};
    c.draw_polygon(fill, Color::white());
}

}  // namespace zibble::ui
