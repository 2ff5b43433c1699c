#pragma once

// What one room's clients were told, and the messages that keep them right.
//
// The encoder turns the simulation's state and events into wire bytes: the
// event chunks of a tick (the simulation's own events plus the state diffs
// that keep clients right when an event is missing), the snapshot's common
// part and each player's head, the welcome with its pellet chunks, and the
// leaderboard. It names snakes by their wire ids. It sends nothing and
// credits nothing: the kills and round ends it sees are handed back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/leaderboard_entry.h"
#include "net/protocol/buffer.h"
#include "net/protocol/events.h"
#include "net/protocol/records.h"
#include "net/protocol/server_messages.h"
#include "net/server/id_set.h"
#include "net/server/room_log.h"
#include "net/server/wire_ids.h"
#include "sim/sim_interface.h"

namespace zibble::net {

// One kill seen in a tick's events: the killer (-1 none) and the victim, simulation ids.
struct SeenKill {
    int64_t killer = -1;
    int64_t victim = -1;
    friend bool operator==(const SeenKill&, const SeenKill&) = default;
};

// What a tick's events held besides their bytes, in the order seen.
struct TickOutcome {
    std::vector<SeenKill> kills;
    int round_ends = 0;  // ENDED round events
};

// Who a welcome is for.
struct WelcomeFor {
    int64_t snake_id = -1;
    uint32_t token = 0;
    int version = 0;  // the client's protocol version; 0 = ours
};

class RoomEncoder {
  public:
    static constexpr int LEADERBOARD_TOP = 10;

    // `log` takes the room's lines (the wire-id shortage); empty = none.
    RoomEncoder(std::string code, int mode, LogSink log = {});

    // Takes in the world a room starts with: a welcome tells a client all of it.
    void start(const Simulation& sim, int64_t tick);

    // Encodes tick `tick`'s events into the pending chunks.
    const TickOutcome& encode_events(const Simulation& sim, int64_t tick,
                                     const std::vector<SimEvent>& events);
    // Event chunk bodies since the last take, oldest first.
    const std::vector<Protocol::Bytes>& pending_events() const { return pending_; }
    std::vector<Protocol::Bytes> take_pending_events();
    void clear_pending_events() { pending_.clear(); }

    // The part of a snapshot every player shares; also notes who hunts whom.
    // The bytes stay the encoder's, valid until the next call.
    Protocol::ByteSpan snapshot_common(const Simulation& sim);
    // One player's snapshot packet around the last common part, appended to `out`.
    void snapshot(Protocol::ByteWriter& out, const Simulation& sim, int64_t tick, int64_t snake_id,
                  int input_ack, Protocol::ByteSpan common) const;
    // The welcome body, then the pellet chunk bodies that follow it.
    Protocol::Bytes welcome(const Simulation& sim, int64_t tick, const WelcomeFor& who);
    std::vector<Protocol::Bytes> pellet_chunks(const Simulation& sim) const;
    // The leaderboard: prepare once a round of messages, then one body per player.
    void prepare_leaderboard(const Simulation& sim);
    Protocol::Bytes leaderboard(const Simulation& sim, int64_t snake_id) const;

    // A snake's full record, giving it a wire id; false (nothing written) when
    // no id can be given.
    bool put_snake_record(Protocol::ByteWriter& w, const SnakeRecord& s, int64_t tick);
    // The entries with wire ids, at most `limit`; entries without one are dropped.
    std::vector<LeaderboardEntry> map_ranking(const std::vector<LeaderboardEntry>& entries,
                                              std::size_t limit) const;

    WireIds& wire_ids() { return ids_; }
    const WireIds& wire_ids() const { return ids_; }
    // What the clients were told of pellets and pickups.
    bool told_pellet(int64_t id) const { return pellets_.contains(id); }
    bool told_pickup(int64_t id) const { return pickups_.contains(id); }

  private:
    int wire_id(int64_t sim_id, int64_t tick);
    bool snake_record(const SnakeRecord& s, int64_t tick);  // into record_
    void tell(int64_t snake_id, bool alive);
    void put_spawn(const SnakeRecord& s, int64_t tick);

    std::string code_;
    int mode_ = 0;
    LogSink log_;
    WireIds ids_;
    // Snakes the clients were told of, and those of them last told alive.
    IdSet known_;
    IdSet told_alive_;
    IdSet pellets_;
    IdSet pickups_;
    // Who hunts whom at the last common part: each alive hunter's target
    // (simulation id) and its wire id, in snake order.
    struct Hunter {
        int64_t target = -1;
        int wire_id = -1;
    };
    std::vector<Hunter> hunters_;
    std::vector<int> snapshot_wire_ids_;  // scratch: each snake's wire id, -1 none
    Protocol::ByteWriter common_;         // the last common part, its room kept
    std::vector<Protocol::Bytes> pending_;
    // Scratch of one encode pass.
    Protocol::EventChunkWriter chunks_;
    IdSet spawned_;
    IdSet died_;
    std::vector<int64_t> scratch_ids_;  // ids gone from the simulation, sorted
    Protocol::WireSnake record_;
    TickOutcome outcome_;
    // The prepared leaderboard.
    std::vector<LeaderboardEntry> board_;
    Protocol::ByteWriter board_ranking_;
};

}  // namespace zibble::net
