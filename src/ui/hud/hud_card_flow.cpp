// When the cards open and close: the death card and RESPAWN, the podium,
// the pause card (which pauses only an offline match), leaving, and the
// reconnecting notice.
#include <algorithm>

#include "platform/engine/scene_tree.h"
#include "platform/engine/tween.h"
#include "services/session_api.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_cards.h"
#include "ui/hud/hud_notices.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_profile.h"

namespace zibble::ui {

// Does nothing while the card is already up, so a repeated call cannot restart its animation or
// unlock the button.
void Hud::show_death() {
    if (death_->visible() || !view_) return;
    HudDeathCard::Shown s;
    s.nuked = local_nuked_ || view_->last_death_cause == DeathCause::NUKE;
    s.killer_name = killer_name_;
    s.killer_skin = killer_skin_;
    s.killer_emote = killer_emote_;
    s.killer_quip = killer_quip_;
    // The local snake may already be gone from the view; the session's chosen skin then stands in,
    // and without a session the default 0 remains.
    if (const auto local = snake(view_->local_id))
        s.own_skin = local->skin;
    else if (const SessionApi* session = SessionApi::current())
        s.own_skin = session->player_skin;
    s.run_line = run_line();
    s.new_best = run_new_best_;
    death_->fill(s);

    // The brag card, once the card has been up a second.
    auto later = create_tween();
    later->tween_interval(1.0);
    later->tween_callback([this] {
        // The card may have been closed during that second, by a respawn or the podium, so its
        // visibility is checked again here.
        if (death_->visible()) prepare_card();
    });

    // A lock left from an earlier press is cleared, and the remembered button state is dropped so
    // that the text is written afresh. A respawn_wait of 2.3 opens the card with "WAIT 3".
    respawn_lock_ = 0.0;
    death_->forget_respawn_state();
    update_respawn_button();
    death_->set_visible(true);
    layout();
    death_->animate();
}

void Hud::hide_death() {
    death_->set_visible(false);
}

void Hud::update_respawn_button() {
    death_->update_respawn(view_ ? view_->respawn_wait : 0.0, respawn_lock_);
}

void Hud::on_respawn() {
    if (!view_ || !death_->respawn_ready()) return;
    // This copy keeps the view alive until request_respawn() returns, even if view_ is replaced
    // during the call.
    const std::shared_ptr<WorldView> view = view_;
    view->request_respawn();
    // The lock turns the button to "…" at once, so respawn_ready() refuses a second press while
    // the request is under way.
    respawn_lock_ = 1.2;
    death_->forget_respawn_state();
    update_respawn_button();
}

// Needs a view, which it reads without a check. The pause card is closed and the tree unpaused
// first, so the podium's countdown is not opened under a paused match.
void Hud::show_podium() {
    hide_death();
    if (pause_->visible()) pause_->set_visible(false);
    unpause();
    podium_->restart_countdown();

    std::vector<LeaderboardEntry> ranking = view_->final_ranking;
    if (ranking.empty()) ranking = view_->get_leaderboard(3);
    const int64_t local_id = view_->local_id;
    int place = 0;
    for (std::size_t i = 0; i < ranking.size(); ++i)
        if (ranking[i].id >= 0 && ranking[i].id == local_id) {
            place = static_cast<int>(i) + 1;
            break;
        }
    // The ranking may be the three-entry fallback. A player in fifth place is not found in it, so
    // place comes from local_rank() and becomes 5; it stays 0 only when that gives no rank either.
    if (place == 0 && view_->local_rank() > 0) place = view_->local_rank();

    record_run();
    podium_->fill(ranking, local_id, place, run_line(), run_new_best_);

    auto later = create_tween();
    later->tween_interval(1.0);
    later->tween_callback([this] {
        if (podium_->visible()) prepare_card();
    });

    podium_->set_visible(true);
    layout();
    podium_->animate();
    play("round_end");
    Sfx::set_boost(false);
}

void Hud::hide_podium() {
    podium_->set_visible(false);
}

// An empty room code marks an offline match. Without a view the answer is false, so open_pause()
// then leaves the tree running.
bool Hud::is_offline() const {
    return view_ && view_->room_code.empty();
}

void Hud::open_pause() {
    if (podium_->visible()) return;
    pause_->set_title(is_offline() ? "PAUSED" : "MENU");
    pause_->set_sound(UiProfile::sound);
    pause_->set_visible(true);
    layout();
    pause_->animate();
    if (is_offline()) {
        // Only a pause made here is recorded. If the tree was already paused, paused_by_me_ stays
        // false and unpause() leaves that pause alone.
        if (SceneTree* t = tree(); t && !t->paused()) {
            t->set_paused(true);
            paused_by_me_ = true;
            // Remembered because unpause() can run when this node is no longer in the tree and
            // could not look it up.
            paused_tree_ = t->self_ref();
        }
    }
    Sfx::set_boost(false);
}

void Hud::close_pause() {
    pause_->set_visible(false);
    unpause();
}

void Hud::unpause() {
    // Also while the overlay leaves the screen: a pause of its own never
    // outlives it.
    if (paused_by_me_)
        if (SceneTree* t = paused_tree_.get()) t->set_paused(false);
    paused_by_me_ = false;
    paused_tree_ = {};
}

void Hud::on_sound_pressed() {
    UiProfile::set_sound(!UiProfile::sound);
    pause_->set_sound(UiProfile::sound);
    play("click");
}

void Hud::on_leave() {
    record_run();
    // Done before leaving the session, so that an offline pause is not carried into whatever
    // follows.
    unpause();
    Sfx::set_boost(false);
    if (SessionApi* session = SessionApi::current()) session->leave();
}

// Needs a view. The notice is shown or hidden only when the state flips, so calling this
// repeatedly does not replay the pop-in.
void Hud::check_reconnect() {
    const bool on = view_->has_reconnecting() && view_->reconnecting();
    if (on != reconnecting_) {
        reconnecting_ = on;
        reconnect_->set_visible(on);
        // No attempt count equals -1, so the first count is written even when it is 0.
        reconnect_try_ = -1;
        if (on) {
            UiFx::pop_in(reconnect_, 0.0, 0.6f, 0.3);
            Sfx::set_boost(false);
        }
    }
    if (!on) return;
    const int n = view_->has_reconnect_attempt() ? view_->reconnect_attempt() : 0;
    if (n == reconnect_try_) return;
    reconnect_try_ = n;
    reconnect_->set_attempt(n);
}

}  // namespace zibble::ui
