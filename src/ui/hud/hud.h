#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/leaderboard_entry.h"
#include "core/rng.h"
#include "platform/engine/screen_layer.h"
#include "platform/gfx/texture.h"
#include "ui/kit/ui_types.h"
#include "view/world_view.h"

namespace zibble::controls {
class Button;
class Control;
class Label;
class PanelContainer;
class TextureRect;
class VBoxContainer;
}  // namespace zibble::controls

namespace zibble::ui {

class HudBoard;
class HudDeathCard;
class HudFeed;
class HudInvitePrompt;
class HudPauseCard;
class HudPodium;
class HudRect;
class HudReconnectPill;
class HudRings;
class UiBestBar;
class UiMinimap;
class UiNukeButton;
class UiPowerRing;
class UiPunchToast;

// The in-game overlay: everything the player sees over the arena besides the
// world and the steering controls. It reads the match through the bound view
// and its signals, answers events with sounds, vibration, banners and bursts,
// tracks the run against the personal best and records each run once.
//
// The game screen makes one per match, binds it once and calls refresh(delta)
// last in every displayed frame. It is a screen layer above the steering
// controls and keeps running while the game is paused (its keys, buttons and
// animations), though refresh() then is not called and its clock stands still.
class Hud final : public ScreenLayer {
  public:
    static constexpr int LAYER_ORDER = 10;
    static constexpr double SLOW_RATE = 0.15;
    static constexpr double NEAR_SOUND_DIST = 700.0;
    static constexpr double DEATH_PANEL_DELAY = 0.75;
    static constexpr const char* FANFARE = "assets/sfx/taunt_fanfare.wav";
    static constexpr float SHORT_SCREEN = 560.0f;  // logical pixels

    // Opens the invites overlay's invite-friends panel for a room; answers
    // whether it opened. Installed by the overlay; until then the room button
    // copies the code instead.
    static inline std::function<bool(const std::string& code)> invite_panel;

    Hud();
    ~Hud() override;

    // Whether this run of the app is the benchmark match, found once per run;
    // forgetting it makes the next overlay look again (tests).
    static void forget_bench_flag() { bench_flag_ = -1; }

    // Attaches to a match (null detaches) and starts a new run.
    void bind(std::shared_ptr<WorldView> view);
    void refresh(double delta);

    // ----- read-outs (the game screen, tests)
    const std::shared_ptr<WorldView>& view() const { return view_; }
    double clock() const { return t_; }
    int slow_ticks() const { return slow_n_; }
    bool handling_death() const { return dead_; }
    bool compact() const { return compact_; }
    bool landscape() const { return landscape_; }
    int layout_key() const { return layout_key_; }
    bool paused_by_me() const { return paused_by_me_; }
    const std::string& mode_key() const { return mode_key_; }
    int best() const { return best_; }
    double run_max() const { return run_max_; }
    bool run_recorded() const { return run_recorded_; }
    bool run_new_best() const { return run_new_best_; }
    const std::string& killer_name() const { return killer_name_; }
    bool local_nuked() const { return local_nuked_; }
    // The run line of the death card and the podium.
    std::string run_line() const;
    // The card area of the last layout (screen units).
    Rect2 card_area() const { return card_area_; }

    controls::Control* status_area() const { return safe_; }
    controls::PanelContainer* mass_pill() const { return mass_pill_; }
    controls::Label* mass_label() const { return mass_label_; }
    controls::Label* rank_label() const { return rank_label_; }
    controls::Button* room_button() const { return room_btn_; }
    controls::Label* room_label() const { return room_label_; }
    controls::PanelContainer* timer_pill() const { return timer_pill_; }
    controls::Label* timer_label() const { return timer_label_; }
    controls::VBoxContainer* top_left() const { return top_left_; }
    controls::VBoxContainer* top_center() const { return top_center_; }
    controls::Button* pause_button() const { return pause_btn_; }
    UiBestBar* best_bar() const { return best_bar_; }
    UiMinimap* minimap() const { return minimap_; }
    HudBoard* board() const { return board_; }
    HudFeed* feed() const { return feed_; }
    UiPowerRing* ring(int i) const { return rings_nodes_[i & 1]; }
    float ring_step() const;
    UiNukeButton* nuke_button() const { return nuke_btn_; }
    UiPunchToast* punch_toast() const { return punch_toast_; }
    controls::Control* burst_layer() const { return fx_layer_; }
    HudRect* flash() const { return flash_; }
    HudDeathCard* death_card() const { return death_; }
    HudPodium* podium() const { return podium_; }
    HudPauseCard* pause_card() const { return pause_; }
    HudReconnectPill* reconnect_pill() const { return reconnect_; }
    HudInvitePrompt* invite_prompt() const { return invite_; }

    void on_enter_tree() override;
    void on_exit_tree() override;
    void on_unhandled_input(InputEvent& event) override;

  private:
    struct PendingKill {
        bool set = false;
        int64_t id = -1;
        std::string name;
        int skin = 0;
        double t = 0.0;
    };
    struct PendingDeath {
        bool set = false;
        std::string name;
        int skin = -1;
        double t = 0.0;
    };

    // ----- frame (hud.cpp)
    void build();
    void build_status();
    void build_top_left();
    void build_top_center();
    void build_top_right();
    void build_cards();
    void disconnect_view();
    void connect_view();
    void slow_tick(const SnakeView* local, bool alive);
    bool is_local(int64_t id) const;
    int64_t local_or_last() const;
    std::shared_ptr<const SnakeView> snake(int64_t id) const;
    void play(const char* name, double volume_db = 0.0, double pitch = 1.0);

    // ----- layout (hud_layout.cpp)
    void layout();
    void apply_layout_key(bool compact, bool landscape);
    bool short_screen() const;
    void fit_cards();
    void request_refit();
    Vec2 visible_size() const;

    // ----- status widgets (hud_status.cpp)
    void set_room_code(const std::string& code);
    void fit_room_button();
    void set_rush(bool rush);
    void update_mass(const SnakeView* local);
    void update_rank_line();
    void update_board();
    void update_timer();
    void on_room_pressed();
    void on_board_tapped();

    // ----- events, feed and bursts (hud_events.cpp)
    void on_pellet_eaten(zibble::Vec2 pos, Color color, double value, int64_t eater);
    void on_snake_spawned(int64_t id);
    void on_snake_died(int64_t id, int64_t killer, zibble::Vec2 pos, double mass);
    void on_revenge(int64_t avenger, int64_t target);
    void on_round_state_signal(RoundState state);
    void on_power_picked(int64_t snake, PowerUp power, zibble::Vec2 pos);
    void on_power_ended(int64_t snake, PowerUp power);
    void on_punched(int64_t puncher, int64_t victim, double amount, zibble::Vec2 pos,
                    int hits_left);
    void on_nuked(int64_t nuker, const std::vector<int64_t>& victims);
    void on_local_death(int64_t killer_id);
    void on_round_state(RoundState state);
    void run_deferred_banners();
    bool near(zibble::Vec2 pos) const;
    void feed_banner(const std::string& text, int skin, const Color& color, bool big = false,
                     int64_t emote = -1);
    void place_feed();
    void flash_now();

    // ----- power rings, nuke button, punch toast (hud_combat.cpp)
    void reset_nuke();
    void update_nuke(bool alive);
    void place_nuke_button();
    void on_nuke_fired();

    // ----- cards (hud_cards.cpp)
    void show_death();
    void hide_death();
    void update_respawn_button();
    void on_respawn();
    void show_podium();
    void hide_podium();
    void open_pause();
    void close_pause();
    void unpause();
    bool is_offline() const;
    void on_sound_pressed();
    void on_leave();
    void check_reconnect();

    // ----- runs, best, sharing, invites (hud_run.cpp)
    void reset_run();
    void track_run(const SnakeView& local, double delta);
    void update_best();
    void heartbeat(double delta);
    void celebrate_new_best();
    void record_run();
    void prepare_card();
    void on_share();
    void show_invite(const std::string& friend_name);
    void on_send_invite();
    static bool is_bench();

    // ----- the overlay's controls
    controls::Control* root_ = nullptr;
    controls::Control* safe_ = nullptr;
    controls::VBoxContainer* top_left_ = nullptr;
    controls::VBoxContainer* top_center_ = nullptr;
    controls::VBoxContainer* top_right_ = nullptr;
    controls::PanelContainer* mass_pill_ = nullptr;
    controls::TextureRect* mass_head_ = nullptr;
    controls::Label* mass_label_ = nullptr;
    controls::Label* rank_label_ = nullptr;
    UiBestBar* best_bar_ = nullptr;
    controls::Button* room_btn_ = nullptr;
    controls::Label* room_label_ = nullptr;
    UiMinimap* minimap_ = nullptr;
    controls::PanelContainer* timer_pill_ = nullptr;
    controls::TextureRect* timer_icon_ = nullptr;
    controls::Label* timer_label_ = nullptr;
    Color timer_base_;
    controls::Button* pause_btn_ = nullptr;
    HudBoard* board_ = nullptr;
    HudFeed* feed_ = nullptr;
    std::array<UiPowerRing*, 2> rings_nodes_{};
    std::unique_ptr<HudRings> rings_;
    controls::Control* fx_layer_ = nullptr;
    UiPunchToast* punch_toast_ = nullptr;
    UiNukeButton* nuke_btn_ = nullptr;
    HudDeathCard* death_ = nullptr;
    HudPodium* podium_ = nullptr;
    HudPauseCard* pause_ = nullptr;
    HudReconnectPill* reconnect_ = nullptr;
    HudRect* flash_ = nullptr;
    std::shared_ptr<Tween> flash_tw_;
    HudInvitePrompt* invite_ = nullptr;
    // Images kept loaded for the life of the overlay, and the own emote's
    // sheet for as long as a binding lasts.
    std::vector<std::shared_ptr<gfx::Texture>> kept_images_;
    std::shared_ptr<gfx::Texture> own_emote_sheet_;

    // ----- frame state
    std::shared_ptr<WorldView> view_;
    std::array<uint64_t, 9> connections_{};
    double t_ = 0.0;
    double slow_t_ = 0.0;
    int slow_n_ = 0;
    int round_state_ = -1;
    int64_t last_local_id_ = -1;
    bool had_alive_ = false;
    bool dead_ = false;
    double death_t_ = 0.0;
    bool boost_sfx_ = false;
    std::string room_code_ = "-";
    bool is_rush_ = false;
    bool board_dirty_ = true;
    std::vector<LeaderboardEntry> board_data_;
    int rank_cache_ = 0;
    bool compact_ = false;
    bool landscape_ = false;
    int layout_key_ = -1;
    bool refit_queued_ = false;
    Rect2 card_area_;
    uint64_t size_connection_ = 0;
    Rng rng_;

    // ----- status widgets
    int mass_skin_ = -1;
    int64_t last_mass_ = -1;
    int rank_shown_ = -1;
    int total_shown_ = -1;
    int64_t timer_secs_ = -1;
    bool timer_urgent_ = false;
    bool shrink_warned_ = false;

    // ----- events
    PendingKill pending_kill_;
    PendingDeath pending_death_;
    std::map<int64_t, double> recent_revenge_;
    std::set<int64_t> nuked_ids_;
    double nuked_clear_t_ = -1.0;
    bool local_nuked_ = false;
    std::string killer_name_;
    int killer_skin_ = -1;
    int64_t killer_emote_ = 0;
    int64_t killer_quip_ = 0;

    // ----- nuke button
    float nuke_size_ = 160.0f;
    int nuke_layout_ = -1;
    bool nuke_latched_ = false;
    bool nuke_was_ready_ = false;

    // ----- cards
    double respawn_lock_ = 0.0;
    bool paused_by_me_ = false;
    NodeRef<SceneTree> paused_tree_;
    bool reconnecting_ = false;
    int reconnect_try_ = -1;

    // ----- run
    std::string mode_key_ = "endless";
    int best_ = 0;
    double run_max_ = 0.0;
    int64_t run_kills_ = 0;
    bool run_recorded_ = false;
    bool run_new_best_ = false;
    int best_state_ = 0;  // a UiBestBar::State
    bool fired80_ = false, fired95_ = false, fired_new_ = false;
    double heart_t_ = 0.0;
    double heart_q_ = 0.0;
    std::string invite_code_;
    static inline int bench_flag_ = -1;
};

}  // namespace zibble::ui
