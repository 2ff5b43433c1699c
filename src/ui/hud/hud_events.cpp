// What the overlay does when the match tells it something: sounds, vibration,
// banners in the feed, bursts over the screen centre and the white flash.
#include <algorithm>
#include <cmath>

#include "platform/engine/tween.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_board.h"
#include "ui/hud/hud_cards.h"
#include "ui/hud/hud_feed.h"
#include "ui/hud/hud_widgets.h"
#include "ui/kit/haptics.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_emotes.h"
#include "ui/widgets/ui_burst.h"
#include "ui/widgets/ui_minimap.h"
#include "ui/widgets/ui_punch_toast.h"

namespace zibble::ui {

namespace {

constexpr Color RED_TEXT = Color::rgb(0xff8a95);
// Kill and death banners wait this many seconds, which lets a revenge or nuke event for the same
// death arrive and replace them.
constexpr double BANNER_DEFER = 0.08;
constexpr double REVENGE_WINDOW = 0.5;
constexpr double NUKE_VICTIMS_KEPT = 1.5;

}  // namespace

bool Hud::near(zibble::Vec2 pos) const {
    // With no living local snake nothing counts as near, so other snakes' deaths and punches stay
    // silent.
    const auto local = snake(view_->local_id);
    if (!local || !local->alive) return false;
    const double dx = static_cast<double>(local->head.x) - pos.x;
    const double dy = static_cast<double>(local->head.y) - pos.y;
    return std::sqrt(dx * dx + dy * dy) < NEAR_SOUND_DIST;
}

void Hud::on_pellet_eaten(zibble::Vec2, Color, double value, int64_t eater) {
    if (!view_ || !is_local(eater)) return;
    Sfx::eat(value);
    if (value >= 5.0)
        Haptics::light();
    else
        Haptics::tick();
}

void Hud::on_snake_spawned(int64_t id) {
    if (!view_) return;
    if (is_local(id) && dead_) play("power_pick", -8.0, 1.25);
}

void Hud::on_snake_died(int64_t id, int64_t killer, zibble::Vec2 pos, double) {
    if (!view_) return;
    const int64_t local = local_or_last();
    // The sign check keeps an unknown victim id of -1 from matching an equally unknown local id.
    if (id >= 0 && id == local) {
        on_local_death(killer);
    } else if (is_local(killer)) {
        // The revenge event may come before its death event. A target avenged less than 0.5
        // seconds ago has had its burst, so no kill banner is queued.
        auto it = recent_revenge_.find(id);
        if (it != recent_revenge_.end() && t_ - it->second < REVENGE_WINDOW) return;
        const auto victim = snake(id);
        // There is a single slot: a second kill within the delay overwrites the first, and only
        // the later one is announced. Name and skin are copied now, so the banner does not depend
        // on the victim still being found later.
        pending_kill_.set = true;
        pending_kill_.id = id;
        pending_kill_.name = victim ? victim->name : std::string("a snake");
        pending_kill_.skin = victim ? victim->skin : 0;
        pending_kill_.t = t_;
    } else if (near(pos)) {
        play("death", -16.0, 1.35);
    }
}

void Hud::on_revenge(int64_t avenger, int64_t target) {
    if (!view_) return;
    if (is_local(avenger)) {
        // Covers both orders of events: the timestamp stops a death that is still to come from
        // queueing a banner, and the next line drops one already queued.
        recent_revenge_[target] = t_;
        if (pending_kill_.set && pending_kill_.id == target) pending_kill_ = {};
        const auto victim = snake(target);
        const std::string sub = victim ? "You got " + victim->name + " back!" : std::string();
        UiBurst* burst = UiBurst::spawn(fx_layer_, "REVENGE!", sub);
        const int64_t own = UiEmotes::my_emote();
        if (burst) burst->add_emote(own);
        play("revenge");
        Haptics::celebrate();
        auto later = create_tween();
        // The delay leaves the revenge sound room before the emote's own. The callback captures
        // only the emote id, so it does not touch the overlay when it runs.
        later->tween_interval(0.55);
        later->tween_callback([own] { UiEmotes::play_sound(own, -2.0); });
    } else if (is_local(target)) {
        if (const auto who = snake(avenger))
            feed_banner(who->name + " got revenge!", who->skin, RED_TEXT);
    }
}

void Hud::on_round_state_signal(RoundState state) {
    if (!view_) return;
    // A state that has already been handled is ignored, so a repeated signal cannot show the
    // podium or start the round twice.
    if (static_cast<int>(state) != round_state_) on_round_state(state);
}

void Hud::on_power_picked(int64_t id, PowerUp power, zibble::Vec2) {
    if (!view_ || !is_local(id)) return;
    play("power_pick");
    Haptics::light();
    feed_banner(UiAssets::power_name(power) + "!", -1,
                UiAssets::power_color(power).lightened(0.2f));
}

void Hud::on_power_ended(int64_t id, PowerUp) {
    if (!view_ || !is_local(id)) return;
    play("power_end", -3.0);
}

void Hud::on_punched(int64_t puncher, int64_t victim, double, zibble::Vec2 pos, int) {
    if (!view_) return;
    // The victim's case is tested first and is the loudest; the puncher hears it at -3 and a
    // nearby onlooker at -14.
    if (is_local(victim)) {
        play("punch", 0.0, rng_.randf_range(0.9, 1.02));
        Haptics::punch();
        const auto who = snake(puncher);
        punch_toast_->hit(who ? who->name : std::string());
    } else if (is_local(puncher)) {
        play("punch", -3.0, rng_.randf_range(1.05, 1.18));
        Haptics::light();
    } else if (near(pos)) {
        play("punch", -14.0, 1.1);
    }
}

void Hud::on_nuked(int64_t nuker, const std::vector<int64_t>& victims) {
    if (!view_) return;
    for (int64_t v : victims)
        nuked_ids_.insert(v);
    // Victims' deaths may be reported after the blast, so the ids are kept for 1.5 seconds to
    // filter their kill banners. A second nuke in that time extends the expiry for the whole set.
    nuked_clear_t_ = t_ + NUKE_VICTIMS_KEPT;
    // The opposite order: a victim's death was reported first and its kill banner is still
    // waiting, so it is dropped in favour of the blast's burst.
    if (pending_kill_.set && nuked_ids_.count(pending_kill_.id)) pending_kill_ = {};

    const int64_t local = local_or_last();
    const auto who = snake(nuker);
    const std::string name = who ? who->name : std::string("Someone");
    std::string sub;
    // Tested before the victim list, so a local nuker gets its own text even if it is listed there
    // too.
    if (nuker >= 0 && nuker == local) {
        sub = "Everyone else is out!";
    } else if (local >= 0 && std::find(victims.begin(), victims.end(), local) != victims.end()) {
        // The flag stops a death banner that would be queued later, and clearing the slot removes
        // one already waiting. The killer's name and skin are replaced only when the nuker can be
        // found.
        local_nuked_ = true;
        pending_death_ = {};
        if (who) {
            killer_name_ = who->name;
            killer_skin_ = who->skin;
        }
        sub = name + " nuked everyone!";
    } else {
        sub = name + " used a NUKE!";
    }

    flash_now();
    UiBurst* burst = UiBurst::spawn(fx_layer_, "KABOOM!", sub, Color::rgb(0xffd23f),
                                    Color::rgb(0xff5a1c), true, 120);
    if (burst) burst->add_cloud(UiAssets::item("kaboom"));
    play("boom");
    Haptics::nuke();
}

void Hud::on_local_death(int64_t killer_id) {
    // Only the first report of a death counts; a repeat must not record the run again or restart
    // the death clock.
    if (dead_) return;
    dead_ = true;
    death_t_ = 0.0;
    const auto killer = snake(killer_id);
    // The killer's details are copied here because its snake may be gone by the time they are
    // shown. Without a killer the name is empty, which also means no "ate you" banner below.
    killer_name_ = killer ? killer->name : std::string();
    killer_skin_ = killer ? killer->skin : -1;
    killer_emote_ = killer ? UiEmotes::snake_emote(killer.get()) : 0;
    killer_quip_ = killer ? UiEmotes::snake_quip(killer.get()) : 0;
    play("death");
    Haptics::death();
    Sfx::set_boost(false);
    punch_toast_->clear();
    record_run();
    if (!killer_name_.empty() && !local_nuked_) {
        pending_death_.set = true;
        pending_death_.name = killer_name_;
        pending_death_.skin = killer_skin_;
        pending_death_.t = t_;
    }
}

// Shows the banners that nothing has cancelled during the delay. A kill stored at t_ = 10.00 is
// announced on the first call after 10.08, unless its id is among the nuked.
void Hud::run_deferred_banners() {
    if (pending_kill_.set && t_ - pending_kill_.t > BANNER_DEFER) {
        // The slot is copied and emptied first, so it is used up even when the nuke filter
        // swallows the banner.
        const PendingKill kill = pending_kill_;
        pending_kill_ = {};
        if (!nuked_ids_.count(kill.id)) {
            play("kill");
            Haptics::kill();
            feed_banner("You ate " + kill.name + "!", kill.skin, Color::rgb(0xffe066), true,
                        UiEmotes::my_emote());
        }
    }
    if (pending_death_.set && t_ - pending_death_.t > BANNER_DEFER) {
        const PendingDeath death = pending_death_;
        pending_death_ = {};
        if (!local_nuked_) feed_banner(death.name + " ate you!", death.skin, RED_TEXT);
    }
    // A negative time means no expiry is pending.
    if (nuked_clear_t_ >= 0.0 && t_ > nuked_clear_t_) {
        nuked_clear_t_ = -1.0;
        nuked_ids_.clear();
    }
}

void Hud::on_round_state(RoundState state) {
    // The old state is kept because the new one is stored before anything reacts to it, and the
    // "GO!" below depends on both.
    const int previous = round_state_;
    round_state_ = static_cast<int>(state);
    if (state == RoundState::ENDED) {
        show_podium();
        return;
    }
    if (podium_->visible()) hide_podium();
    // Only going from ENDED to PLAYING is a new round; reaching PLAYING from another state neither
    // resets the run nor shows the burst.
    if (state == RoundState::PLAYING && previous == static_cast<int>(RoundState::ENDED)) {
        minimap_->reset_scale();
        reset_run();
        UiBurst::spawn(fx_layer_, "GO!", "", Color::rgb(0xffffff), Color::rgb(0x3b82ff), true, 150);
        play("kill", -3.0, 0.9);
        // A new round respawns every snake: the card comes back only for a
        // snake that is still dead.
        const auto local = snake(view_->local_id);
        if (dead_ && death_t_ >= DEATH_PANEL_DELAY && !(local && local->alive)) show_death();
    }
}

void Hud::feed_banner(const std::string& text, int skin, const Color& color, bool big,
                      int64_t emote) {
    feed_->show(text, skin, color, big, emote, compact_);
}

void Hud::place_feed() {
    // Lays out the tree first, since the rects read below would otherwise belong to the previous
    // layout.
    root_->layout(visible_size());
    const Rect2 center = top_center_->rect();
    float top = center.bottom() + 12.0f;
    if (board_->is_visible_in_tree()) {
        const Rect2 b = board_->global_rect();
        const Rect2 s = safe_->global_rect();
        // Global positions are made relative to the safe area, the space the feed's offset is
        // measured in.
        const float board_left = b.left() - s.left();
        // Allows banners 300 units either side of the centre. In a safe area 1248 wide they reach
        // 924, so a board starting at 900 pushes the feed to 18 below the board's bottom, while
        // one starting at 950 does not.
        if (safe_->size().x * 0.5f + 300.0f > board_left)
            top = std::max(top, b.bottom() - s.top() + 18.0f);
    }
    feed_->place(top);
}

void Hud::flash_now() {
    // An earlier fade has to be stopped, or its final callback would hide the new flash partway
    // through.
    if (flash_tw_) flash_tw_->kill();
    HudRect* flash = flash_;
    flash->set_visible(true);
    flash->opacity = 0.92f;
    flash_tw_ = flash->create_tween();
    // Ease-in keeps the screen bright at first and drops the opacity faster towards the end of the
    // 0.8 seconds.
    flash_tw_
        ->tween_property<float>([flash] { return flash->opacity; },
                                [flash](const float& a) { flash->opacity = a; }, 0.0f, 0.8)
        .set_trans(Trans::Quad)
        .set_ease(Ease::In);
    flash_tw_->tween_callback([flash] { flash->set_visible(false); });
}

}  // namespace zibble::ui
