#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "core/game_config.h"
#include "core/signal.h"
#include "platform/controls/button.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/controls/texture_rect.h"
#include "platform/sys/json.h"
#include "ui/menus/menu_parts.h"

namespace zibble::ui {

// The player's friends as a paged board of bests with live presence, on a
// modal card. Friends mode (the menu's FRIENDS): all-time or weekly bests per
// game mode, CHALLENGE, JOIN a friend's room, hide a friend. Invite mode (the
// invites layer, for the room the player is in): friends to invite and SHARE
// CODE. It loads when it opens and refreshes silently every 15 s while
// visible; it never starts a match itself.
class UiFriendsPanel : public controls::Control {
  public:
    static constexpr int PER_PAGE = 5;
    static constexpr double REFRESH_EVERY = 15.0;
    static constexpr double NOTE_HOLD = 6.0;
    static constexpr Color ONLINE_GREEN = Color::from_rgba8(0x38, 0xd2, 0x7a);

    enum class State { Loading, Empty, Offline, List };

    UiFriendsPanel();
    ~UiFriendsPanel() override;

    void open();
    void open_invite(const std::string& room);
    void relayout(const Rect2& area);
    void close();

    // Friends mode only.
    Signal<const Json&, Mode> challenge;
    Signal<> open_party;
    Signal<const std::string&> join_room;

    controls::Control* card() const { return card_; }

    // --- what shows, for tests
    State state() const { return state_; }
    const std::string& period() const { return period_; }
    const std::string& mode() const { return mode_; }
    const std::string& invite_room() const { return invite_room_; }
    const std::vector<Json>& entries() const { return entries_; }
    int page() const { return page_; }
    int page_count() const;
    bool loading() const { return loading_; }
    const std::string& note() const;
    const std::string& title() const;
    struct Row {
        controls::Control* box = nullptr;
        controls::Label* rank = nullptr;
        controls::TextureRect* head = nullptr;
        controls::Control* dot = nullptr;
        controls::Label* name = nullptr;
        controls::Label* sub = nullptr;
        controls::Label* best = nullptr;
        controls::Button* action = nullptr;
        controls::Button* hide = nullptr;
        Json entry = Json::object();
    };
    const Row& row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
    controls::Button* state_button() const { return state_btn_; }
    const std::string& state_title() const;
    controls::Button* toggle(int i) const { return toggles_[static_cast<std::size_t>(i)]; }
    controls::Button* page_arrow(int dir) const { return dir < 0 ? prev_btn_ : next_btn_; }
    controls::Button* share_button() const { return share_btn_; }

    // The best a record shows: a number, or an object's "mass", rounded.
    static long long best_of(const Json& entry);

    // Presses, as the buttons do.
    void press_action(int row);
    void press_hide(int row);
    void turn_page(int dir);
    void set_period(const std::string& period);
    void set_mode(const std::string& mode);

    void on_ready() override;
    void process(double delta) override;
    void on_unhandled_input(InputEvent& event) override;

  private:
    void build();
    void build_row(controls::VBoxContainer& list, Row& row);
    void apply_mode();
    // Shows the panel at its first page with the friends loaded again.
    void show_first_page();
    void load();
    void on_loaded(const std::string& key, const Json& data);
    void on_failed(const std::string& key, const std::string& reason);
    void show_state(State s);
    void fill();
    void fill_row(Row& row, int index);
    std::string sub_text(const Json& e) const;
    void style_action(controls::Button& b, const Json& e);
    void share_code();
    void flash_note(const std::string& text);
    void state_action();
    void clamp_page();
    std::string key() const { return period_ + ":" + mode_; }
    bool in_room(const Json& e) const;
    std::string room_of(const Json& e) const;

    menu::Veil* veil_ = nullptr;
    menu::FitFrame* frame_ = nullptr;
    controls::Control* card_ = nullptr;
    controls::Label* title_ = nullptr;
    controls::Control* toggles_box_ = nullptr;
    std::array<controls::Button*, 4> toggles_{};
    controls::Control* invite_bar_ = nullptr;
    controls::Label* pill_label_ = nullptr;
    controls::Button* share_btn_ = nullptr;
    controls::Control* list_ = nullptr;
    std::array<Row, PER_PAGE> rows_;
    controls::Control* state_box_ = nullptr;
    controls::Control* dots_ = nullptr;
    controls::Label* state_title_ = nullptr;
    controls::Label* state_text_ = nullptr;
    controls::Button* state_btn_ = nullptr;
    std::string state_action_;
    controls::Label* note_ = nullptr;
    controls::Control* pager_ = nullptr;
    controls::Label* page_label_ = nullptr;
    controls::Button* prev_btn_ = nullptr;
    controls::Button* next_btn_ = nullptr;

    State state_ = State::Loading;
    std::string period_ = "all";
    std::string mode_ = "endless";
    std::string invite_room_;
    std::vector<Json> entries_;
    int page_ = 0;
    bool loading_ = false;
    bool have_data_ = false;
    std::string confirm_hide_;
    std::set<std::string> sent_;
    std::set<std::string> sending_;
    double refresh_in_ = REFRESH_EVERY;
    double note_hold_ = 0.0;
    Rect2 area_{0, 0, 1280, 720};
    Vec2 last_need_;
    bool fit_queued_ = false;
    uint64_t loaded_id_ = 0, failed_id_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zibble::ui
