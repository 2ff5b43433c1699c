#pragma once

#include <memory>
#include <string>

#include "core/game_config.h"
#include "core/signal.h"
#include "view/world_view.h"

namespace zibble {

struct LanRoomInfo;

// The app-wide match session as the rest of the client sees it: the current
// match, the local player's choices and identity, and the ways to start and
// end a match. The app's "Session" node implements it and installs itself as
// the current session while it is in the tree; services, views, the HUD and
// the menus reach it through current(), which is null before start-up and in
// tests that install none.
class SessionApi {
  public:
    virtual ~SessionApi() = default;

    static SessionApi* current() { return current_slot(); }
    // Installs a session (null removes it); answers the previous one.
    static SessionApi* set_current(SessionApi* session) {
        SessionApi* previous = current_slot();
        current_slot() = session;
        return previous;
    }

    // --- the local player: written by the profile before every start ---
    std::string player_name = "Player";
    int player_skin = 0;
    int player_emote = 0;
    int player_quip = 0;
    // --- the player API identity: written by the player service ---
    std::string player_id;
    std::string player_token;

    Mode last_mode = Mode::ENDLESS;
    // Why the last match was lost ("" when none); shown once by the menu.
    std::string last_error;
    // The room of that match ("" offline); the menu offers to rejoin it.
    std::string last_room_code;
    std::string server_url;  // the room server for online rooms
    std::string match_url;   // the address of the current or last online start
    bool match_lan = false;  // whether that start was a LAN one

    Signal<const std::string&> status;  // "Connecting…"
    Signal<const std::string&> failed;  // an online start failed before joining: reason code

    // The current match; null in the menu and while a connection is pending.
    virtual std::shared_ptr<WorldView> view() const = 0;

    virtual void start_bench() = 0;
    virtual void start_offline(Mode mode) = 0;
    virtual void create_room(Mode mode) = 0;
    virtual void join_room(const std::string& code) = 0;
    virtual void rejoin_room(const std::string& code = "") = 0;
    // False when no room port could listen (nothing was attempted).
    virtual bool create_lan_room(Mode mode) = 0;
    virtual void join_lan_room(const LanRoomInfo& room) = 0;
    virtual bool is_hosting_lan() const = 0;
    virtual void leave() = 0;
    virtual void cancel_connect() = 0;
    // The player API's base address (no trailing "/").
    virtual std::string api_base() const = 0;

  private:
    static SessionApi*& current_slot() {
        static SessionApi* slot = nullptr;
        return slot;
    }
};

}  // namespace zibble
