/*
 * Builds the overlay's two small notices and the animated dots used in one of them. The pill and
 * the prompt start hidden and only fill in their texts; neither shows or hides itself afterwards.
 * The dots run on their own clock, which advances in process and is read when drawing. The
 * prompt's buttons pass their presses on as the prompt's own signals, leaving the response to
 * whoever is connected.
 */
#include "ui/hud/hud_notices.h"

#include <cmath>

#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_theme.h"

namespace zibble::ui {

using controls::HAlign;
using controls::HBoxContainer;
using controls::VBoxContainer;

// ----- dots -------------------------------------------------------------------------------

HudDots::HudDots() : Control("Dots") {
    mouse_filter = controls::MouseFilter::Ignore;
    custom_minimum_size = {70, 40};
}

// The absolute sine makes each dot bounce between 0 and 9 units, about every 0.52 seconds. Each
// dot trails the one before it by 0.7 radians, roughly 0.12 seconds.
float HudDots::lift(int i) const {
    return static_cast<float>(std::fabs(std::sin(6.0 * t_ - 0.7 * i)) * 9.0);
}

void HudDots::process(double delta) {
    // The clock stands still while the dots are hidden, so they resume where they stopped.
    if (is_visible_in_tree()) t_ += delta;
}

void HudDots::on_draw(Canvas& canvas) {
    static constexpr Color kColors[3] = {Color::rgb(0xffd23f), Color::rgb(0x3b82ff),
                                         Color::rgb(0x38d27a)};
    const Vec2 c = size() * 0.5f;
    for (int i = 0; i < 3; ++i) {
        // Dots sit 22 units apart around the centre. Y grows downwards, so the lift is subtracted;
        // the rest position is 4 below the middle to leave room for the bounce.
        const Vec2 at{c.x + static_cast<float>(i - 1) * 22.0f, c.y + 4.0f - lift(i)};
        // The larger dark circle goes first and shows as a 2.5 unit rim around the coloured one.
        canvas.draw_circle(at, 9.0f, UiTheme::NAVY);
        canvas.draw_circle(at, 6.5f, kColors[i]);
    }
}

// ----- reconnect pill ----------------------------------------------------------------------

HudReconnectPill::HudReconnectPill() : PanelContainer("Reconnect") {
    theme_type_variation = "PillPanel";
    set_anchors_preset(controls::LayoutPreset::CenterTop);
    offset_top = offset_bottom = 190;
    auto* row = add_box<HBoxContainer>(*this, 12, "Row");
    dots_ = row->add_child(std::make_unique<HudDots>());
    dots_->size_flags_vertical = controls::kSizeShrinkCenter;
    label_ = add_label(*row, "Reconnecting…", "BigLabel", 38);
    label_->size_flags_vertical = controls::kSizeShrinkCenter;
    UiFx::ignore_input(this);
    set_visible(false);
}

void HudReconnectPill::set_attempt(int attempt) {
    // Attempt 3 reads "Reconnecting… (try 3)"; zero and negative values give the plain text.
    label_->set_text(attempt <= 1 ? std::string("Reconnecting…")
                                  : "Reconnecting… (try " + std::to_string(attempt) + ")");
}

// ----- invite prompt --------------------------------------------------------------------------

HudInvitePrompt::HudInvitePrompt() : PanelContainer("Invite") {
    theme_type_variation = "CardPanel";
    auto* col = add_box<VBoxContainer>(*this, 10, "Column");
    title_ = add_label(*col, "", "BigLabel", 46);
    title_->horizontal_alignment = HAlign::Center;
    text_ = add_label(*col, "", "DarkLabel", 28);
    text_->horizontal_alignment = HAlign::Center;
    auto* row = add_box<HBoxContainer>(*col, 12, "Row");
    row->alignment = controls::BoxContainer::Alignment::Center;
    send_ = add_button(*row, "SEND INVITE", "GreenButton", {260, 84}, 1.05f);
    later_ = add_button(*row, "LATER", "BlueButton", {170, 84}, 1.05f);
    // Capturing this is fine for the connection's lifetime because the button is a child owned by
    // this prompt.
    send_->pressed.connect([this] { send_pressed.emit(); });
    later_->pressed.connect([this] { later_pressed.emit(); });
    set_visible(false);
}

// Sets only the texts, so the prompt can be filled before it is made visible.
void HudInvitePrompt::fill(const std::string& code, const std::string& friend_name) {
    title_->set_text("Room " + code + " is ready!");
    text_->set_text(friend_name.empty() ? std::string("Send the code to your friend")
                                        : "Send the code to " + friend_name);
}

}  // namespace zibble::ui
