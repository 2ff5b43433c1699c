/*
 * Builds the overlay's control tree once, ties it to a match and drives it frame by frame. The
 * constructor creates the lasting controls and keeps raw pointers to them, while the parent nodes
 * own them, so bind and refresh can use those pointers without null tests. bind moves the signal
 * connections to the new view and clears the state left by the previous match. From then on
 * refresh polls the view, follows the local snake through life, death and respawn, and starts a
 * slower tick for the board, rank, mass and minimap. Without a bound view, refresh only advances
 * the clock.
 */
#include "ui/hud/hud.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/button.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/controls/texture_rect.h"
#include "platform/engine/input_event.h"
#include "platform/engine/scene_tree.h"
#include "services/player_service.h"
#include "ui/hud/hud_board.h"
#include "ui/hud/hud_cards.h"
#include "ui/hud/hud_feed.h"
#include "ui/hud/hud_notices.h"
#include "ui/hud/hud_rings.h"
#include "ui/hud/hud_widgets.h"
#include "ui/kit/haptics.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_emotes.h"
#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_icon.h"
#include "ui/kit/ui_profile.h"
#include "ui/kit/ui_theme.h"
#include "ui/widgets/ui_best_bar.h"
#include "ui/widgets/ui_minimap.h"
#include "ui/widgets/ui_nuke_button.h"
#include "ui/widgets/ui_power_ring.h"
#include "ui/widgets/ui_punch_toast.h"
#include "ui/widgets/ui_share.h"

namespace zibble::ui {

using controls::Button;
using controls::Control;
using controls::HBoxContainer;
using controls::Label;
using controls::LayoutPreset;
using controls::MouseFilter;
using controls::PanelContainer;
using controls::VBoxContainer;

// ----- construction ------------------------------------------------------------------------

Hud::Hud() : ScreenLayer("Hud", LAYER_ORDER), rng_(os_random_seed()) {
    // Without this a paused tree would stop the keys and buttons of this layer too, and the pause
    // card could not be closed again.
    set_process_mode(ProcessMode::Always);
    build();
}

Hud::~Hud() {
    // The view is shared and can outlive the overlay. Its signals hold lambdas that capture this,
    // so they have to be cut while the object still exists.
    disconnect_view();
}

void Hud::build() {
    auto root = std::make_unique<Control>("Root");
    root->set_anchors_preset(LayoutPreset::FullRect);
    root->theme = UiTheme::get_theme();
    // The root covers the full screen, so it must let input through or it would take touches meant
    // for the steering controls below.
    root->mouse_filter = MouseFilter::Ignore;
    root_ = add_child(std::move(root));

    build_status();

    auto fx = std::make_unique<Control>("Bursts");
    fx->set_anchors_preset(LayoutPreset::FullRect);
    fx->mouse_filter = MouseFilter::Ignore;
    fx_layer_ = root_->add_child(std::move(fx));

    punch_toast_ = root_->add_child(std::make_unique<UiPunchToast>());
    auto nuke = std::make_unique<UiNukeButton>();
    nuke->set_visible(false);
    nuke_btn_ = root_->add_child(std::move(nuke));
    nuke_btn_->fired.connect([this] { on_nuke_fired(); });
    // A name without an image adds nothing, so the list holds no null entries.
    for (const char* name : {"kaboom", "nuke", "punch"})
        if (auto tex = UiAssets::item(name)) kept_images_.push_back(tex);
    Sfx::preload_path("assets/sfx/boom.wav");
    Sfx::preload_path("assets/sfx/punch.wav");

    build_cards();

    flash_ = root_->add_child(std::make_unique<HudRect>("Flash", Color(1.0f, 0.99f, 0.93f), false));
    flash_->opacity = 0.0f;
    flash_->set_visible(false);
}

// safe_ has to be set before the helpers run, because each of them attaches its column to it.
// refresh fades this one node to hide the status widgets together, while cards and bursts hang
// from root_ and stay visible.
void Hud::build_status() {
    auto safe = std::make_unique<Control>("Status");
    safe->mouse_filter = MouseFilter::Ignore;
    safe_ = root_->add_child(std::move(safe));
    build_top_left();
    build_top_center();
    feed_ = safe_->add_child(std::make_unique<HudFeed>());
    build_top_right();

    for (int i = 0; i < 2; ++i) {
        auto ring = std::make_unique<UiPowerRing>();
        ring->mouse_filter = MouseFilter::Ignore;
        rings_nodes_[static_cast<std::size_t>(i)] = safe_->add_child(std::move(ring));
    }
    // HudRings works on the two nodes through raw pointers, so both must be in the tree before it
    // is made.
    rings_ = std::make_unique<HudRings>(rings_nodes_[0], rings_nodes_[1]);
    rings_->size(168);
}

void Hud::build_top_left() {
    top_left_ = add_box<VBoxContainer>(*safe_, 14, "TopLeft");
    top_left_->set_anchors_preset(LayoutPreset::TopLeft);

    mass_pill_ = top_left_->add_child(std::make_unique<PanelContainer>("MassPill"));
    mass_pill_->theme_type_variation = "PillPanel";
    mass_pill_->size_flags_horizontal = controls::kSizeShrinkBegin;
    auto* row = add_box<HBoxContainer>(*mass_pill_, 8, "Row");
    mass_head_ = add_image(*row, nullptr, {66, 66});
    mass_head_->size_flags_vertical = controls::kSizeShrinkCenter;
    auto* numbers = add_box<VBoxContainer>(*row, -10, "Numbers");
    numbers->size_flags_vertical = controls::kSizeShrinkCenter;
    mass_label_ = add_label(*numbers, "10", "BigLabel", 46);
    // This is a floor, not a fixed width: the pill stays steady while the number is short and
    // still grows for a wider one.
    mass_label_->custom_minimum_size.x = 96;
    rank_label_ = add_label(*numbers, "", "SmallLabel", 24);
    rank_label_->add_color_override("font_color", Color::rgb(0xffe58a));
    mass_pill_->set_visible(false);

    auto bar = std::make_unique<UiBestBar>();
    bar->custom_minimum_size = {236, 44};
    bar->size_flags_horizontal = controls::kSizeShrinkBegin;
    bar->set_visible(false);
    best_bar_ = top_left_->add_child(std::move(bar));

    room_btn_ = add_button(*top_left_, "", "WhiteButton", {236, 66}, 1.06f);
    room_btn_->size_flags_horizontal = controls::kSizeShrinkBegin;
    auto* label_row = add_box<HBoxContainer>(*room_btn_, 10, "Row");
    label_row->set_anchors_preset(LayoutPreset::FullRect);
    // With full-rect anchors this lifts only the row's lower edge. In a button 66 high the row is
    // 58 high, so its centred content sits at 29 instead of 33, 4 units above the middle.
    label_row->offset_bottom = -8;
    label_row->alignment = controls::BoxContainer::Alignment::Center;
    room_label_ = add_label(*label_row, "ROOM", "DarkLabel", 30);
    room_label_->size_flags_vertical = controls::kSizeShrinkCenter;
    auto* copy =
        label_row->add_child(UiIcon::make(UiIcon::Kind::COPY, 32, Color::rgb(0x3b82ff), 4));
    copy->size_flags_vertical = controls::kSizeShrinkCenter;
    // The label and icon lie over the button, so they must pass taps on to it.
    UiFx::ignore_input(label_row);
    room_btn_->set_visible(false);
    room_btn_->pressed.connect([this] { on_room_pressed(); });

    auto map = std::make_unique<UiMinimap>();
    map->custom_minimum_size = {168, 168};
    map->size_flags_horizontal = controls::kSizeShrinkBegin;
    minimap_ = top_left_->add_child(std::move(map));

    // Runs after the children are added, so that it reaches all of them. The room button is left
    // out because it has to stay tappable; a widget added below this loop would keep its own input
    // handling.
    for (std::size_t i = 0; i < top_left_->child_count(); ++i)
        if (auto* c = dynamic_cast<Control*>(top_left_->child(i)); c && c != room_btn_)
            UiFx::ignore_input(c);
}

void Hud::build_top_center() {
    top_center_ = add_box<VBoxContainer>(*safe_, 10, "TopCenter");
    top_center_->set_anchors_preset(LayoutPreset::CenterTop);
    timer_pill_ = top_center_->add_child(std::make_unique<PanelContainer>("TimerPill"));
    timer_pill_->size_flags_horizontal = controls::kSizeShrinkCenter;
    // A copy of the pill style of its own, so its fill can turn red alone.
    if (auto pill = std::dynamic_pointer_cast<controls::StyleBoxFlat>(
            UiTheme::get_theme()->stylebox("PillPanel", "panel"))) {
        auto own = pill->duplicate();
        timer_base_ = own->bg_color;
        timer_pill_->add_stylebox_override("panel", own);
    } else {
        // Reached when the theme has no flat style to copy. The pill then uses the shared look,
        // and timer_base_ is not set here.
        timer_pill_->theme_type_variation = "PillPanel";
    }
    auto* row = add_box<HBoxContainer>(*timer_pill_, 6, "Row");
    timer_icon_ = add_image(*row, UiAssets::item("timer"), {56, 56});
    timer_label_ = add_label(*row, "3:00", "BigLabel", 46);
    // The minimum width and the centring keep the pill from changing size as the digits change.
    timer_label_->custom_minimum_size.x = 100;
    timer_label_->horizontal_alignment = controls::HAlign::Center;
    timer_label_->size_flags_vertical = controls::kSizeShrinkCenter;
    UiFx::ignore_input(timer_pill_);
    timer_pill_->set_visible(false);
}

void Hud::build_top_right() {
    top_right_ = add_box<VBoxContainer>(*safe_, 12, "TopRight");
    top_right_->set_anchors_preset(LayoutPreset::TopRight);
    pause_btn_ = add_button(*top_right_, "", "RoundButton", {88, 88}, 1.1f);
    pause_btn_->size_flags_horizontal = controls::kSizeShrinkEnd;
    UiIcon::attach_center(pause_btn_, UiIcon::Kind::PAUSE, 44, UiTheme::NAVY, 0, {0, -4});
    pause_btn_->pressed.connect([this] { open_pause(); });
    board_ = top_right_->add_child(std::make_unique<HudBoard>());
    board_->size_flags_horizontal = controls::kSizeShrinkEnd;
    board_->tapped.connect([this] { on_board_tapped(); });
}

void Hud::build_cards() {
    death_ = root_->add_child(std::make_unique<HudDeathCard>());
    death_->respawn_pressed.connect([this] { on_respawn(); });
    death_->menu_pressed.connect([this] { on_leave(); });
    death_->share_pressed.connect([this] { on_share(); });
    podium_ = root_->add_child(std::make_unique<HudPodium>());
    podium_->menu_pressed.connect([this] { on_leave(); });
    podium_->share_pressed.connect([this] { on_share(); });
    pause_ = root_->add_child(std::make_unique<HudPauseCard>());
    pause_->resume_pressed.connect([this] { close_pause(); });
    pause_->sound_pressed.connect([this] { on_sound_pressed(); });
    pause_->leave_pressed.connect([this] { on_leave(); });
    // The three cards have different types, so the list must name the common base for the loop to
    // compile. A card can change size with its content, and each change asks for a new fit.
    for (HudModal* m : std::initializer_list<HudModal*>{death_, podium_, pause_})
        m->card()->resized.connect([this] { request_refit(); });
    reconnect_ = root_->add_child(std::make_unique<HudReconnectPill>());
}

// Can run more than once if the layer is taken out and put back. A profile already in memory is
// kept rather than loaded again, and a nonzero size_connection_ prevents a second layout callback.
void Hud::on_enter_tree() {
    if (!UiProfile::loaded) UiProfile::load_profile();
    Sfx::warm_up();
    if (SceneTree* t = tree()) {
        if (!size_connection_)
            size_connection_ = t->viewport().size_changed.connect([this] { layout(); });
    }
    // Needed even when nothing was connected above, since the screen may have changed size while
    // the layer was outside the tree.
    layout();
}

// Ends whatever would outlast the overlay: a run left halfway is recorded, a pause is lifted so
// the tree does not stay frozen, and the boost sound is switched off.
void Hud::on_exit_tree() {
    record_run();
    unpause();
    Sfx::set_boost(false);
    if (SceneTree* t = tree(); t && size_connection_)
        t->viewport().size_changed.disconnect(size_connection_);
    size_connection_ = 0;
}

// ----- binding -------------------------------------------------------------------------------

void Hud::disconnect_view() {
    // Slot numbers must match those in connect_view, from 0 for pellet_eaten to 8 for nuked. A
    // mismatch would hand one signal's id to another and leave a lambda connected. view_ itself is
    // left in place for bind to replace.
    if (view_) {
        view_->pellet_eaten.disconnect(connections_[0]);
        view_->snake_spawned.disconnect(connections_[1]);
        view_->snake_died.disconnect(connections_[2]);
        view_->revenge.disconnect(connections_[3]);
        view_->round_state_changed.disconnect(connections_[4]);
        view_->power_picked.disconnect(connections_[5]);
        view_->power_ended.disconnect(connections_[6]);
        view_->punched.disconnect(connections_[7]);
        view_->nuked.disconnect(connections_[8]);
    }
    connections_.fill(0);
}

// Needs a non-null view_ and no live connections: ids overwritten here could no longer be
// disconnected.
void Hud::connect_view() {
    WorldView& v = *view_;
    connections_[0] =
        v.pellet_eaten.connect([this](zibble::Vec2 p, Color c, double value, int64_t eater) {
            on_pellet_eaten(p, c, value, eater);
        });
    connections_[1] = v.snake_spawned.connect([this](int64_t id) { on_snake_spawned(id); });
    connections_[2] = v.snake_died.connect([this](int64_t id, int64_t killer, zibble::Vec2 p,
                                                  double m) { on_snake_died(id, killer, p, m); });
    connections_[3] = v.revenge.connect([this](int64_t a, int64_t t) { on_revenge(a, t); });
    connections_[4] =
        v.round_state_changed.connect([this](RoundState s) { on_round_state_signal(s); });
    connections_[5] = v.power_picked.connect(
        [this](int64_t id, PowerUp power, zibble::Vec2 p) { on_power_picked(id, power, p); });
    connections_[6] =
        v.power_ended.connect([this](int64_t id, PowerUp power) { on_power_ended(id, power); });
    connections_[7] =
        v.punched.connect([this](int64_t puncher, int64_t victim, double amount, zibble::Vec2 p,
                                 int hits) { on_punched(puncher, victim, amount, p, hits); });
    connections_[8] = v.nuked.connect(
        [this](int64_t nuker, const std::vector<int64_t>& victims) { on_nuked(nuker, victims); });
}

void Hud::bind(std::shared_ptr<WorldView> view) {
    // Has to come before the assignment, while view_ still points to the match that holds the old
    // connections.
    disconnect_view();
    view_ = std::move(view);

    dead_ = false;
    had_alive_ = false;
    last_local_id_ = -1;
    // Stands for no state seen yet, so the first refresh passes the view's current state to
    // on_round_state even if the match is already under way.
    round_state_ = -1;
    pending_kill_ = {};
    pending_death_ = {};
    shrink_warned_ = false;
    minimap_->reset_scale();
    hide_death();
    hide_podium();
    punch_toast_->clear();
    reset_nuke();
    rings_->reset();
    own_emote_sheet_.reset();

    // A null view stops here, after the resets, so detaching also clears cards, rings and pending
    // banners.
    if (!view_) return;
    connect_view();

    const int64_t own = UiEmotes::my_emote();
    const EmoteRecord& record = UiEmotes::emote(own);
    if (!record.sheet.empty()) own_emote_sheet_ = UiAssets::tex(record.sheet);
    feed_->set_own_emote(own);

    set_room_code(view_->room_code);
    set_rush(view_->mode == Mode::RUSH);
    timer_secs_ = -1;

    board_dirty_ = true;
    // Together with board_dirty_ this makes the first refresh fill the widgets at once: slow_t_ is
    // already at 0.15, so any delta reaches the limit, and the dirty flag picks the leaderboard
    // branch although slow_n_ may not be a multiple of 3.
    slow_t_ = SLOW_RATE;

    mode_key_ = PlayerService::mode_key(view_->mode);
    Sfx::preload_path(FANFARE);
    reset_run();

    // An invite stays pending until a match with a room code is bound. The name is copied and the
    // invite cleared before the deferred call, so a later bind cannot show it twice.
    if (!UiShare::pending_invite.empty() && !room_code_.empty()) {
        const std::string name = UiShare::pending_invite.name;
        UiShare::pending_invite = PendingInvite{};
        call_deferred([this, name] { show_invite(name); });
    }
}

// ----- the frame --------------------------------------------------------------------------------

std::shared_ptr<const SnakeView> Hud::snake(int64_t id) const {
    // Negative ids mean no snake, so callers can pass local_id unchecked and get null.
    if (!view_ || id < 0) return nullptr;
    return view_->get_snake(id);
}

bool Hud::is_local(int64_t id) const {
    // The sign test matters when there is no local snake: an unknown killer of -1 would otherwise
    // equal a local_id of -1.
    return view_ && id >= 0 && id == view_->local_id;
}

int64_t Hud::local_or_last() const {
    // Falls back to the id refresh stored last, so the player's snake can still be named once the
    // view has dropped it. The result is -1 if there has been none since bind.
    return view_ && view_->local_id >= 0 ? view_->local_id : last_local_id_;
}

void Hud::play(const char* name, double volume_db, double pitch) {
    Sfx::play(name, volume_db, pitch);
}

void Hud::refresh(double delta) {
    // A single NaN added to t_ would stay in every later sum, and a negative step would turn
    // timers back, so both count as no time passed.
    if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
    t_ += delta;
    if (!view_) return;
    // The frame's own hold on the view: a listener may end the match meanwhile.
    const std::shared_ptr<WorldView> view = view_;

    const std::shared_ptr<const SnakeView> local = snake(view->local_id);
    const bool alive = local && local->alive;

    if (static_cast<int>(view->round_state) != round_state_) on_round_state(view->round_state);
    if (view->local_id >= 0) last_local_id_ = view->local_id;

    if (alive) {
        had_alive_ = true;
        track_run(*local, delta);
    }

    if (dead_) {
        death_t_ += delta;
        respawn_lock_ = std::max(respawn_lock_ - delta, 0.0);
        // For the first 0.3 seconds a snake still reported alive is not taken for a respawn, which
        // would close the death handling too early. The run is reset only once the new snake is
        // confirmed.
        if (alive && death_t_ > 0.3) {
            dead_ = false;
            local_nuked_ = false;
            hide_death();
            reset_run();
        } else if (death_t_ >= DEATH_PANEL_DELAY && !death_->visible() &&
                   view->round_state != RoundState::ENDED) {
            // Reached once, because the card's own visibility blocks the branch afterwards. A
            // round that has ended keeps the card away.
            show_death();
        }
        if (death_->visible()) update_respawn_button();
    } else if (had_alive_ && !alive) {
        // Catches a death that nothing has handled yet, with -1 for an unknown killer. had_alive_
        // keeps the wait before the first spawn from counting as a death.
        on_local_death(-1);
    }

    // Acts only on a change, so sound and vibration do not restart each frame. Dying while
    // boosting makes this false and so ends the sound.
    const bool boosting = alive && local->boosting;
    if (boosting != boost_sfx_) {
        boost_sfx_ = boosting;
        Sfx::set_boost(boosting);
        if (boosting) Haptics::light();
    }

    rings_->update(local.get(), alive);
    update_nuke(alive);

    if (is_rush_ && view->round_state != RoundState::ENDED) update_timer();
    if (podium_->visible()) podium_->countdown(delta);
    run_deferred_banners();

    const bool hide_status =
        death_->visible() || podium_->visible() || view->round_state == RoundState::ENDED;
    const float target = hide_status ? 0.0f : 1.0f;
    if (safe_->opacity != target) {
        // A full fade takes 0.2 seconds: at a delta of 0.016 the step is 0.08. The min and max
        // land exactly on the target, which lets the inequality above end the fade.
        const float step = static_cast<float>(5.0 * delta);
        safe_->opacity = safe_->opacity < target ? std::min(safe_->opacity + step, target)
                                                 : std::max(safe_->opacity - step, target);
    }

    slow_t_ += delta;
    if (slow_t_ < SLOW_RATE) return;
    // Set to zero rather than reduced by SLOW_RATE, so a long frame of 0.5 seconds gives one tick,
    // not three in a row.
    slow_t_ = 0.0;
    ++slow_n_;
    slow_tick(local.get(), alive);
}

void Hud::slow_tick(const SnakeView* local, bool alive) {
    WorldView& view = *view_;
    check_reconnect();
    // Room code and mode are compared on each tick because they can change after bind has read
    // them.
    if (view.room_code != room_code_) set_room_code(view.room_code);
    if ((view.mode == Mode::RUSH) != is_rush_) set_rush(view.mode == Mode::RUSH);
    // The leaderboard is fetched on ticks 3, 6, 9 and so on, at least 0.45 seconds apart, or at
    // once when marked dirty. The ticks between move the minimap with the cached entries.
    if (slow_n_ % 3 == 0 || board_dirty_) {
        board_dirty_ = false;
        board_data_ = view.get_leaderboard(5);
        rank_cache_ = view.local_rank();
        update_board();
        update_rank_line();
    } else {
        minimap_->update_from(view, board_data_);
    }
    update_mass(local);
    if (alive) update_best();
    if (slow_n_ % 8 == 0) place_feed();
}

// ----- keys -------------------------------------------------------------------------------------

void Hud::on_unhandled_input(InputEvent& event) {
    // Repeats from a held key are dropped; otherwise holding Escape would open and close the pause
    // card over and over.
    if (event.type != InputEvent::Type::Key || !event.pressed || event.echo) return;
    const Key k = event.key;
    if (k == Key::Escape || k == Key::P) {
        if (pause_->visible())
            close_pause();
        else
            open_pause();
        event.set_handled();
    } else if (k == Key::Return || k == Key::KpEnter || k == Key::Space || k == Key::R) {
        // Returns without marking the event handled, so these keys stay free for other listeners
        // while no death card is up.
        if (!death_->visible()) return;
        on_respawn();
        event.set_handled();
    } else if (k == Key::N) {
        // The key obeys the same limits as the button on screen: it must be shown and not lie
        // behind the pause or death card.
        if (!nuke_btn_->shown() || pause_->visible() || death_->visible()) return;
        nuke_btn_->press();
        event.set_handled();
    }
}

}  // namespace zibble::ui
