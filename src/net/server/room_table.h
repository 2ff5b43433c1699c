#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/rng.h"
#include "net/server/room_clock.h"
#include "net/server/room_records.h"
#include "net/server/room_server_settings.h"

namespace zibble::net {

// The rooms of a server in creation order, under their codes: creation with
// a fresh simulation, the limit on rooms held at once, removal.
class RoomTable {
  public:
    // Rooms held at once, empty ones waiting for removal included. A room
    // costs memory and a few milliseconds to make, so creates are refused
    // beyond this rather than letting a stream of them grow without bound.
    static constexpr int MAX_ROOMS = 600;
    static constexpr std::string_view CODE_LETTERS = "ABCDEFGHJKLMNPQRSTUVWXYZ";

    RoomTable(const RoomServerSettings& settings, RoomServerHooks::SimMaker make_sim,
              const ServerTime& time, LogSink log);

    // Draws the generator of codes and seeds from the operating system.
    void reseed() { rng_.reseed(0); }

    Room* find(const std::string& code) const;
    const std::vector<std::unique_ptr<Room>>& rooms() const { return rooms_; }
    std::vector<std::string> codes() const;
    // The same into `out`, reusing its room (for the per-tick pass).
    void codes(std::vector<std::string>& out) const;
    std::size_t size() const { return rooms_.size(); }
    bool empty() const { return rooms_.empty(); }

    // True while MAX_ROOMS are held; the first refusal of each such time is logged.
    bool limit_reached();
    // A new room under `code` when given and free, else under a new code;
    // null when no simulation could be made.
    Room* create(int mode, const std::string& code = "");
    void remove(const std::string& code);
    // Forgets every room (their players' room pointers are cleared).
    void clear();

  private:
    std::string new_code();

    const RoomServerSettings& settings_;
    RoomServerHooks::SimMaker make_sim_;
    const ServerTime& time_;
    LogSink log_;
    Rng rng_;  // codes and simulation seeds
    std::vector<std::unique_ptr<Room>> rooms_;
    std::unordered_map<std::string, Room*> index_;
    bool limit_logged_ = false;
};

}  // namespace zibble::net
