#pragma once

// The room server's two records: one hosted room and one client connection.
// Every part of the room server (connections and joins, the room tick, the
// wire encoding, the reports) works on their fields.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/protocol/buffer.h"
#include "net/server/match_stats.h"
#include "net/server/peer_pacing.h"
#include "net/server/reserved_slots.h"
#include "net/server/room_encoder.h"
#include "net/server/room_net_stats.h"
#include "sim/sim_interface.h"

namespace zibble::net {

struct Room;

// One client connection.
struct PeerInfo {
    int id = 0;           // the transport's peer id
    std::string address;  // the client's, as the transport knows it; "" = unknown
    // Bytes unwritten when the sender's frame began, as read before the
    // frame's first send to this connection (see PeerSender::frame_backlog).
    int64_t frame_backlog = 0;
    uint64_t backlog_frame = 0;  // the sender's frame that frame_backlog belongs to
    Room* room = nullptr;        // from an accepted join on (joining and admitted)
    int64_t snake_id = -1;       // the player's snake once admitted
    std::string name;            // cleaned
    int skin = 0;                // wrapped to the skin count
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
    double lag_sent = -1.0;
    double lag_sent_at = -10.0;
    double last_nuke = -10.0;
    PeerPacing pacing;
};

// One hosted room.
struct Room {
    std::string code;
    std::string origin;  // the address of the client that made it; "" = unknown
    int mode = 0;        // GameConfig::Mode
    std::unique_ptr<Simulation> sim;
    int64_t tick = 0;
    std::vector<PeerInfo*> peers;    // admitted, in admission order
    std::vector<PeerInfo*> joining;  // accepted, waiting for admission, in join order

    // What the clients have been told, and the bytes that tell them.
    std::unique_ptr<RoomEncoder> encoder;

    double empty_since = -1.0;
    double created_at = 0.0;
    int lb_counter = 0;
    ReservedSlots reserved;
    bool paused = false;
    std::string session;
    PlayerStatsTable stats;
    PairTable pairs;
    double next_report = 0.0;

    SnapshotTimes snapshots;
    RoomNetStats net;

    // Admitted + joining + reserved: the room's fullness count.
    int human_slots() const {
        return static_cast<int>(peers.size() + joining.size() + reserved.size());
    }
    int active_peers() const;
    bool is_admitted(const PeerInfo* p) const;
};

}  // namespace zibble::net
