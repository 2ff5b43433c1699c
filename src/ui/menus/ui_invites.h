#pragma once

#include <deque>
#include <functional>
#include <string>

#include "core/signal.h"
#include "platform/controls/button.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/controls/texture_rect.h"
#include "platform/engine/screen_layer.h"
#include "platform/sys/json.h"

namespace zibble::ui {

class UiFriendsPanel;

// The app-wide invites layer, above the menu and the in-game overlay, for the
// whole run: it shows a toast for each room invite the player service
// receives (one at a time, queued), turns an accepted invite or a launch room
// into a join (at once in the menu, after leaving a running match
// otherwise), sends a challenged friend an invite once the player is in a
// room, and hosts the invite-friends panel over the game.
class UiInvites : public ScreenLayer {
  public:
    static constexpr int LAYER = 40;
    static constexpr std::string_view NAME = "UiInvites";
    static constexpr double TOAST_SECONDS = 45.0;
    static constexpr double TOAST_SECONDS_MATCH = 20.0;
    static constexpr double NOTE_SECONDS = 3.5;
    static constexpr double CHALLENGE_WAIT = 40.0;

    // A room to join once the menu is back ("" when none).
    static inline std::string pending_join;
    // The friend to invite once in a room: "player_id", "name" and "t" (the
    // clock when it was stored); null when none.
    static inline Json pending_challenge;
    // Seconds since the app started (the monotonic clock unless a test sets one).
    static inline std::function<double()> clock;

    // The layer, made and added under the app tree's root at the end of the
    // frame on the first call; null without a tree.
    static UiInvites* ensure();
    static UiInvites* instance();
    // Opens the invite-friends panel for a room over everything; false (and
    // nothing) when the layer is not in the tree yet or the code is empty.
    static bool open_invite_panel(const std::string& room);
    static std::string take_pending_join();
    static void set_pending_challenge(const Json& friend_entry);
    static void join(const std::string& code);

    UiInvites();
    ~UiInvites() override;

    void show_note(const std::string& text);
    Signal<const std::string&> join_requested;

    // What shows now.
    bool toast_shown() const;
    const std::string& toast_room() const { return toast_room_; }
    const std::string& toast_title() const;
    const std::string& toast_text() const;
    double toast_left() const { return toast_left_; }
    std::size_t queued() const { return queue_.size(); }
    bool note_shown() const;
    const std::string& note_text() const;
    UiFriendsPanel* panel() const { return panel_; }
    controls::Button* join_button() const { return join_btn_; }
    controls::Button* later_button() const { return later_btn_; }

    void on_enter_tree() override;
    void on_ready() override;
    void on_exit_tree() override;
    void process(double delta) override;

    // Forgets the class-wide state (tests).
    static void reset();

  private:
    void build();
    void on_invite(const Json& invite);
    void on_launch_room(const std::string& code);
    void next_toast();
    void show_toast(const Json& invite);
    void dismiss();
    void on_toast_join();
    void check_challenge();
    void open_panel(const std::string& room);
    void relayout();

    controls::Control* root_ = nullptr;
    controls::Control* toast_frame_ = nullptr;
    controls::Control* toast_ = nullptr;
    controls::TextureRect* toast_pic_ = nullptr;
    controls::Label* toast_title_ = nullptr;
    controls::Label* toast_text_ = nullptr;
    controls::Button* join_btn_ = nullptr;
    controls::Button* later_btn_ = nullptr;
    controls::Control* note_frame_ = nullptr;
    controls::Control* note_ = nullptr;
    controls::Label* note_label_ = nullptr;
    UiFriendsPanel* panel_ = nullptr;
    std::string panel_room_;
    std::string toast_room_;
    double toast_left_ = 0.0;
    double note_left_ = 0.0;
    std::deque<Json> queue_;
    uint64_t invite_id_ = 0, launch_id_ = 0, size_id_ = 0;
    bool connected_ = false;
};

}  // namespace zibble::ui
