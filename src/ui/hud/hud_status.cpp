// The status read-outs: the mass pill, the rank line, the room button, the
// Rush timer with its shrink warning, and the TOP SNAKES board.
#include <algorithm>
#include <cmath>

#include "core/game_config.h"
#include "platform/controls/button.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/controls/texture_rect.h"
#include "platform/engine/tween.h"
#include "platform/sys/bridges.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_board.h"
#include "ui/hud/hud_widgets.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_fx.h"

namespace zibble::ui {

namespace {

constexpr Color NOTE_GREEN = Color::rgb(0x8ff0c4);
constexpr Color URGENT_FILL{0.86f, 0.17f, 0.27f, 0.95f};
// From each side of the room button to its label and icon: the button's outline (6)
// and the 8 of air that a box keeps inside its outline.
constexpr float ROOM_TEXT_CLEARANCE = 14.0f;

}  // namespace

void Hud::set_room_code(const std::string& code) {
    room_code_ = code;
    // An empty code means no room, and the button hides.
    room_btn_->set_visible(!code.empty());
    room_label_->set_text("ROOM " + code);
    // Comes after set_text(), because the width is measured from the new label.
    fit_room_button();
}

void Hud::fit_room_button() {
    // Its own size, unless the label and the copy icon would run under its
    // outline (wide letters, the compact label beside a full-size icon).
    const float f = compact_ ? 0.8f : 1.0f;
    // The measured box is the label's parent, so the icon beside the label counts too. At full
    // size, contents 190 wide need 218 and the button keeps its 236; contents 230 wide need 258
    // and widen it. The compact button starts from 188.8.
    const float need =
        room_label_->parent_control()->combined_minimum_size().x + 2.0f * ROOM_TEXT_CLEARANCE;
    room_btn_->custom_minimum_size = {std::max(236.0f * f, need), 66.0f * f};
}

void Hud::set_rush(bool rush) {
    is_rush_ = rush;
    timer_pill_->set_visible(rush);
}

void Hud::update_mass(const SnakeView* local) {
    mass_pill_->set_visible(local != nullptr);
    if (!local) return;
    // The head texture is looked up only when the skin changes, not at each call.
    if (local->skin != mass_skin_) {
        mass_skin_ = local->skin;
        mass_head_->texture = UiAssets::head(local->skin);
    }
    const int64_t m = round_whole(local->mass);
    if (m == last_mass_) return;
    // A negative last_mass_ means no number has been shown yet, so the first one appears without a
    // bump. After that only a gain above 2 bumps: 50 to 52 is quiet, 50 to 53 is not, and a loss
    // just changes the text.
    if (last_mass_ >= 0 && m > last_mass_ + 2) UiFx::bump(mass_label_, 1.15f, 0.25);
    last_mass_ = m;
    mass_label_->set_text(std::to_string(m));
}

void Hud::update_rank_line() {
    int total = 0;
    for (const auto& s : view_->get_snakes())
        if (s && s->alive) ++total;
    const int rank = rank_cache_;
    // The rank is a cached value while the living are counted now, so the total is raised to the
    // rank and the line cannot read "#5 of 4".
    total = std::max(total, rank);
    if (rank == rank_shown_ && total == total_shown_) return;
    rank_shown_ = rank;
    total_shown_ = total;
    rank_label_->set_text(rank > 0 ? "#" + std::to_string(rank) + " of " + std::to_string(total)
                                   : std::string());
}

void Hud::update_board() {
    board_->update(board_data_, view_->local_id, rank_cache_);
}

void Hud::on_board_tapped() {
    board_dirty_ = true;
    slow_t_ = SLOW_RATE;
    // Put off rather than run inside the tap handler.
    call_deferred([this] { place_feed(); });
}

void Hud::on_room_pressed() {
    if (!view_ || room_code_.empty()) return;
    const std::string code = room_code_;
    // On a LAN match the code is copied with a banner of its own, and invite_panel is not asked.
    if (view_->has_lan() && view_->lan()) {
        platform_services().clipboard->set_text(code);
        feed_banner("Friends on your Wi-Fi see this room in PARTY ROOM", -1, NOTE_GREEN);
        return;
    }
    // A panel that returns true has taken over the invite; with no panel, or on false, the code
    // goes to the clipboard.
    if (invite_panel && invite_panel(code)) return;
    platform_services().clipboard->set_text(code);
    feed_banner("Code " + code + " copied!", -1, NOTE_GREEN);
}

void Hud::update_timer() {
    const double left = std::max(view_->time_left, 0.0);
    // Rounded up, so 9.2 seconds left counts as 10. The cap keeps a huge or infinite time within
    // the range of the cast.
    const int64_t secs = static_cast<int64_t>(std::ceil(std::min(left, 1.0e9)));
    // Everything below runs only when the whole second changes, which is what makes the urgent
    // bump, flash and tick come once a second and not once a frame.
    if (secs == timer_secs_) return;
    timer_secs_ = secs;
    timer_label_->set_text(UiAssets::fmt_time(left));

    // Covers the counts 10 to 1; at zero the pill returns to its normal colours.
    const bool urgent = left <= 10.0 && left > 0.0;
    if (urgent != timer_urgent_) {
        timer_urgent_ = urgent;
        timer_label_->add_color_override("font_color",
                                         urgent ? Color::rgb(0xffb3bb) : Color::white());
        if (auto box = std::dynamic_pointer_cast<controls::StyleBoxFlat>(
                timer_pill_->get_theme_stylebox("panel"))) {
            box->bg_color = urgent ? URGENT_FILL : timer_base_;
            // The box is changed in place, so its users have to be told.
            box->changed.emit();
        }
    }
    if (urgent) {
        UiFx::bump(timer_pill_, 1.22f, 0.4);
        controls::PanelContainer* pill = timer_pill_;
        pill->modulate = Color(1.5f, 1.1f, 1.1f);
        auto fade = pill->create_tween();
        // The flash fades to white in 0.6 seconds, before the next second starts another.
        fade->tween_method<float>(
            [pill](const float& u) {
                pill->modulate = lerp(Color(1.5f, 1.1f, 1.1f), Color::white(), u);
            },
            0.0f, 1.0f, 0.6);
        // The pitch climbs as time runs out: 1.0 at 10 seconds, 1.27 at the last one.
        Sfx::play("countdown_tick", -2.0, 1.0 + static_cast<double>(10 - secs) * 0.03);
    }

    // Warns once per crossing. The flag is cleared only above the threshold plus one second, so a
    // time hovering around the threshold cannot repeat the banner.
    if (!shrink_warned_ && left > 10.0 && left <= GameConfig::RUSH_SHRINK_START &&
        view_->round_state == RoundState::PLAYING) {
        shrink_warned_ = true;
        feed_banner("The arena is shrinking!", -1, Color::rgb(0xffd23f));
        Sfx::play("power_end", -6.0, 0.8);
    } else if (left > GameConfig::RUSH_SHRINK_START + 1.0) {
        shrink_warned_ = false;
    }
}

}  // namespace zibble::ui
