#pragma once

// The room server's two records: one hosted room and one client connection.
// Every part of the room server (connections and joins, the room tick, the
// wire encoding, the reports) works on their fields.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "net/protocol/buffer.h"
#include "net/server/match_stats.h"
#include "net/server/room_encoder.h"
#include "sim/sim_interface.h"

namespace zibble::net {

struct Room;

// A slot kept for a player whose connection dropped, under its reconnect token.
struct ReservedSlot {
    int64_t snake_id = -1;
    std::string name;
    double expires = 0.0;   // server time
    std::string player_id;  // empty unless the player was verified
};

// One client connection.
struct PeerInfo {
    int id = 0;             // the transport's peer id
    Room* room = nullptr;   // from an accepted join on (joining and admitted)
    int64_t snake_id = -1;  // the player's snake once admitted
    std::string name;       // cleaned
    int skin = 0;           // wrapped to the skin count
    int emote = -1;
    int quip = -1;
    double connected_at = 0.0;
    bool needs_welcome = false;
    int rseq = 0;  // next reliable sequence number, 0..65535
    int in_seq = 0;
    bool has_any_input = false;
    bool has_input = false;  // an accepted input waits for the next tick
    double angle = 0.0;
    bool boost = false;
    int ack = 0;  // input sequence number that snapshots acknowledge
    int inputs_this_tick = 0;
    int bad = 0;
    double kick_at = -1.0;  // drop and close at this time; -1 = none
    double last_respawn = -10.0;
    double last_resync = -10.0;
    uint32_t token = 0;  // reconnect token; non-zero once a join is accepted
    double last_recv = 0.0;
    bool idle = false;
    int64_t reattach_snake = -1;
    int version = 0;
    std::string player_id;
    std::string player_token;  // kept only while the server holds an internal key
    bool verified = false;
    double render_delay = 0.0;  // seconds
    int64_t snap_ack = -1;      // newest snapshot tick acknowledged, as a full tick
    double last_input_at = -10.0;
    double rtt = 0.0;
    double rtt_last = 0.0;
    std::vector<float> rtt_win;  // sized at the first sample
    std::vector<double> rtt_at;
    int64_t rtt_n = 0;
    double lag_sent = -1.0;
    double lag_sent_at = -10.0;
    double last_nuke = -10.0;
    int snap_bytes = 0;
    bool stalled = false;
    int64_t backlog_max = 0;
    double unacked_max = 0.0;  // seconds
    int skipped = 0;
    int64_t skipped_total = 0;
};

// One hosted room.
struct Room {
    static constexpr int SNAP_RING = 128;
    static constexpr int HIST_BUCKETS = 1001;

    std::string code;
    int mode = 0;  // GameConfig::Mode
    std::unique_ptr<Simulation> sim;
    int64_t tick = 0;
    std::vector<PeerInfo*> peers;    // admitted, in admission order
    std::vector<PeerInfo*> joining;  // accepted, waiting for admission, in join order

    // What the clients have been told, and the bytes that tell them.
    std::unique_ptr<RoomEncoder> encoder;

    double empty_since = -1.0;
    double created_at = 0.0;
    int lb_counter = 0;
    std::vector<std::pair<uint32_t, ReservedSlot>> reserved;  // by token, oldest first
    bool paused = false;
    std::string session;
    PlayerStatsTable stats;
    PairTable pairs;
    double next_report = 0.0;

    std::array<int64_t, SNAP_RING> snap_tick{};
    std::array<double, SNAP_RING> snap_time{};
    double last_snap_at = -1.0;
    std::array<int, HIST_BUCKETS> hist_tick{};  // 0.1 ms buckets
    std::array<int, HIST_BUCKETS> hist_gap{};   // 1 ms buckets
    double tick_max = 0.0;                      // milliseconds
    double gap_max = 0.0;                       // seconds

    void init_stats();
    void reset_stats();
    // Admitted + joining + reserved: the room's fullness count.
    int human_slots() const {
        return static_cast<int>(peers.size() + joining.size() + reserved.size());
    }
    int active_peers() const;
    bool is_admitted(const PeerInfo* p) const;
    ReservedSlot* find_reserved(uint32_t token);
    void erase_reserved(uint32_t token);
};

}  // namespace zibble::net
