#pragma once

// Who gets into which room: join requests (create, join, rejoin by code),
// reconnect tokens and the slots kept for dropped players, the admission of
// accepted joiners at a room's tick, and leaving.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/buffer.h"
#include "net/server/creation_rate.h"
#include "net/server/room_clock.h"
#include "net/server/room_records.h"
#include "net/server/room_server_settings.h"
#include "net/server/room_table.h"

namespace zibble::net {

class Admission {
  public:
    struct Hooks {
        LogSink log;
        // A line about `p` written where no connection's work is under way
        // (admission at a room's tick): it counts as coming from `p`'s address.
        std::function<void(const PeerInfo& p, const std::string& line)> log_for;
        // Answers the connection with an error and closes it after a delay.
        std::function<void(PeerInfo& p, int code, const std::string& message)> reject;
        // A rejoin took over this connection's snake: drop and close it.
        std::function<void(int peer_id)> replace;
        // A match report of the room with these players made final.
        std::function<void(Room& room, std::string_view reason,
                           const std::vector<std::string>& final_ids)>
            report;
    };

    Admission(const RoomServerSettings& settings, RoomTable& rooms, const ServerTime& time,
              Hooks hooks);

    // A join request from `p`. True when accepted: the connection then waits
    // in its room's joining list for the next admission.
    bool on_join(PeerInfo& p, Protocol::ByteSpan bytes, bool shutting_down);
    // Moves the room's accepted joiners in, each with its kept snake or a new
    // one. `connected(id)` tells whether a connection still exists.
    void admit_waiting(Room& room, const std::function<bool(int)>& connected);
    // `p` leaves its room: its snake is kept under its token when `reserve`
    // (and a slot can be kept), else removed.
    void leave(PeerInfo& p, const std::string& why, bool reserve, bool shutting_down);
    // Drops the room's kept slots that expired at `now`.
    void expire_slots(Room& room, double now);
    // Forgets the sources that have not created rooms for a while.
    void forget_idle_sources(double now) { creations_.forget_idle(now); }

    // A new reconnect token.
    static uint32_t new_token();

  private:
    void claim_slot(Room& room, PeerInfo& p, uint32_t token);
    // Whether `p` may have a new room made: the room table has space and its
    // address has not used up its creations. Otherwise `p` is refused.
    bool may_create(PeerInfo& p);
    void reject(PeerInfo& p, int code, const std::string& message = "") {
        hooks_.reject(p, code, message);
    }
    void log(const std::string& line) const { hooks_.log(line); }

    const RoomServerSettings& settings_;
    RoomTable& rooms_;
    const ServerTime& time_;
    Hooks hooks_;
    CreationRate creations_;
};

const char* mode_name(int mode);

}  // namespace zibble::net
