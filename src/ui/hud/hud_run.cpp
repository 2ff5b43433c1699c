// The run against the personal best: tracking, the best bar's steps, the
// heartbeat near the best, recording each run once, the brag card and the
// room-ready invite prompt.
#include <algorithm>
#include <cmath>

#include "core/game_config.h"
#include "platform/engine/scene_tree.h"
#include "platform/sys/run_flags.h"
#include "services/player_service.h"
#include "services/session_api.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_feed.h"
#include "ui/hud/hud_notices.h"
#include "ui/hud/hud_widgets.h"
#include "ui/kit/haptics.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_profile.h"
#include "ui/widgets/ui_best_bar.h"
#include "ui/widgets/ui_burst.h"
#include "ui/widgets/ui_share.h"

namespace zibble::ui {

namespace {

using State = UiBestBar::State;

constexpr Color NOTE_GREEN = Color::rgb(0x8ff0c4);

// The least best that the bar and its effects are shown for.
int tracking_floor() {
    // Whole part of the start mass plus 8, so a best barely above what a snake starts with shows
    // no bar and counts as no best to beat.
    return static_cast<int>(std::floor(GameConfig::START_MASS)) + 8;
}

}  // namespace

bool Hud::is_bench() {
    // A negative flag means not asked yet; the answer is then kept as 0 or 1, so bench_requested()
    // is not called again.
    if (bench_flag_ < 0) bench_flag_ = bench_requested() ? 1 : 0;
    return bench_flag_ == 1;
}

void Hud::reset_run() {
    PlayerService* service = PlayerService::get_service();
    best_ = service ? service->best(mode_key_) : 0;
    run_max_ = 0.0;
    run_kills_ = 0;
    run_recorded_ = false;
    run_new_best_ = false;
    // Each flag lets its effect fire once per run; leaving one set would silence that effect in
    // the next run.
    fired80_ = fired95_ = fired_new_ = false;
    best_state_ = static_cast<int>(State::NORMAL);
    heart_t_ = 0.0;
    // The bar's visibility is also the switch for update_best(), which returns at once while the
    // bar is hidden. Without tracking, the state therefore stays NORMAL and no heartbeat starts.
    const bool tracking = best_ >= tracking_floor() && !is_bench();
    best_bar_->set_visible(tracking);
    if (tracking) {
        best_bar_->set_best(best_);
        best_bar_->set_value(0.0);
        best_bar_->set_state(State::NORMAL);
    }
}

void Hud::track_run(const SnakeView& local, double delta) {
    // The peak only grows, so one infinite mass would stick for the whole run; only finite values
    // count.
    if (std::isfinite(local.mass)) run_max_ = std::max(run_max_, local.mass);
    run_kills_ = local.kills;
    // Uses the mass of this moment, not the peak. With a best of 1000 the state turns HOT at a
    // peak of 950, the beat stops once the snake shrinks below 930, and it resumes when the mass
    // is back.
    if (best_state_ == static_cast<int>(State::HOT) && local.mass >= 0.93 * best_) heartbeat(delta);
}

void Hud::update_best() {
    if (!best_bar_->visible() || best_ <= 0) return;
    const double p = run_max_ / best_;
    best_bar_->set_value(run_max_);
    // Tested from the highest step down, so a jump skips the lower ones. With a best of 200, going
    // from 150 to 195 gives 0.975 and lands on HOT, and the NEAR banner can no longer come.
    // Equalling the best is still HOT; NEW needs more than it.
    if (run_max_ > best_ && !fired_new_) {
        fired_new_ = true;
        best_state_ = static_cast<int>(State::NEW);
        best_bar_->set_state(State::NEW);
        celebrate_new_best();
    } else if (p >= 0.95 && !fired95_ && !fired_new_) {
        fired95_ = true;
        best_state_ = static_cast<int>(State::HOT);
        best_bar_->set_state(State::HOT);
        // Zero makes the next heartbeat() call play at once instead of waiting out an old
        // interval.
        heart_t_ = 0.0;
    } else if (p >= 0.8 && !fired80_ && !fired95_ && !fired_new_) {
        fired80_ = true;
        best_state_ = static_cast<int>(State::NEAR);
        best_bar_->set_state(State::NEAR);
        feed_banner("Almost your best!", -1, Color::rgb(0xffd23f));
        UiFx::bump(best_bar_, 1.15f, 0.35);
        Haptics::light();
    }
    if (best_state_ == static_cast<int>(State::HOT)) {
        const auto local = snake(view_->local_id);
        const double mass = local ? local->mass : 0.0;
        // Closeness from 0 at 95% of the best to 1 at the best itself: mass 975 against 1000 gives
        // 0.5. Without a local snake the mass counts as 0, which clamps to 0.
        heart_q_ = std::clamp((mass / best_ - 0.95) / 0.05, 0.0, 1.0);
    }
}

void Hud::heartbeat(double delta) {
    heart_t_ -= delta;
    if (heart_t_ > 0.0) return;
    const double q = heart_q_;
    // Seconds to the next beat: 0.85 at q 0, 0.575 at q 0.5 and 0.3 at q 1. The timer is set
    // afresh, not added to, so a long frame gives one beat and not a backlog.
    heart_t_ = 0.85 + (0.3 - 0.85) * q;
    play("countdown_tick", -7.0 + 4.0 * q, 0.85 + 0.5 * q);
    Haptics::rising(q);
    UiFx::bump(best_bar_, static_cast<float>(1.06 + 0.06 * q), 0.22);
}

void Hud::celebrate_new_best() {
    if (UiBurst* burst = UiBurst::spawn(fx_layer_, "NEW BEST!", "Keep going!", Color::rgb(0xffcf33),
                                        Color::rgb(0xff8a3d), true, 110))
        burst->add_confetti();
    Sfx::play_path(FANFARE, 0.0);
    Haptics::celebrate();
    UiFx::bump(best_bar_, 1.25f, 0.5);
}

void Hud::record_run() {
    // These early returns leave the latch open, so a call made before any mass was tracked does
    // not use up the run's single recording.
    if (run_recorded_ || !view_ || run_max_ <= 0.0 || is_bench()) return;
    run_recorded_ = true;
    PlayerService* service = PlayerService::get_service();
    if (!service) return;
    // Kept because best_ is overwritten below. A new best is celebrated on the card only if the
    // earlier one had reached the floor, so a player's very first run does not count as one.
    const int previous = best_;
    // Brought into the range of int before the narrowing cast.
    const int kills = static_cast<int>(std::clamp<int64_t>(run_kills_, 0, 1000000000));
    const bool is_new = service->record_run(mode_key_, run_max_, kills, !view_->room_code.empty());
    run_new_best_ = is_new && previous >= tracking_floor();
    best_ = service->best(mode_key_);
}

std::string Hud::run_line() const {
    const int64_t run = round_whole(run_max_);
    // The best may not include this run yet: with a stored best of 120 and a run of 150, both
    // numbers read 150.
    return "This run: " + std::to_string(run) +
           "   ·   Your best: " + std::to_string(std::max<int64_t>(best_, run));
}

void Hud::prepare_card() {
    BragInfo info;
    if (const SessionApi* session = SessionApi::current()) {
        info.name = session->player_name;
        info.skin = session->player_skin;
    } else {
        info.name = UiProfile::player_name;
        info.skin = UiProfile::skin;
    }
    const int64_t run = round_whole(run_max_);
    info.best = std::max<int64_t>(best_, run);
    info.mode = mode_key_;
    info.run = run;
    // Set by record_run(), so the card shows a new best only if it is prepared after the run was
    // recorded.
    info.new_best = run_new_best_;
    UiShare::prepare_card(info);
}

void Hud::on_share() {
    // Results other than the two below show no banner.
    const std::string r = UiShare::share_card();
    if (r == "copied")
        feed_banner("Link copied! Paste it to a friend.", -1, NOTE_GREEN);
    else if (r == "saved+copied")
        feed_banner("Link copied + card saved!", -1, NOTE_GREEN);
}

void Hud::show_invite(const std::string& friend_name) {
    // Built on first use and then kept, so the two handlers are connected once and a press acts
    // once.
    if (!invite_) {
        invite_ = root_->add_child(std::make_unique<HudInvitePrompt>());
        invite_->send_pressed.connect([this] { on_send_invite(); });
        invite_->later_pressed.connect([this] { invite_->set_visible(false); });
    }
    // A copy of its own: sending shares the code this prompt was filled with, even if the room
    // code changes meanwhile.
    invite_code_ = room_code_;
    invite_->fill(invite_code_, friend_name);
    const Vec2 screen = visible_size();
    // Measured after fill(), since the texts decide the size. A prompt 600 wide on a screen 1000
    // wide starts at x 200.
    const Vec2 need = invite_->combined_minimum_size();
    invite_->set_rect(Rect2({(screen.x - need.x) * 0.5f, screen.y * 0.32f}, need));
    invite_->set_visible(true);
    UiFx::pop_in(invite_, 0.0, 0.6f, 0.4);
}

void Hud::on_send_invite() {
    // The link is built (and the code encoded) in one place, with the message.
    if (UiShare::share_invite(invite_code_) != "shared")
        feed_banner("Invite copied! Paste it to your friend.", -1, NOTE_GREEN);
    invite_->set_visible(false);
}

}  // namespace zibble::ui
