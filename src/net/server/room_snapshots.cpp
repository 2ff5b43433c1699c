// Snapshots: the part shared by every player of a room, encoded once per
// snapshot tick, and each player's own head in front of it.
#include "net/protocol/records.h"
#include "net/protocol/server_messages.h"
#include "net/server/room_server.h"

namespace zibble::net {

// Encodes the entries of all nameable snakes and, on the way, collects for each hunted snake the
// wire ids of its hunters. _send_snapshot reads that table, so this has to run first for the room.
Protocol::Bytes RoomServer::_encode_snapshot_common(Room& room) {
    const Simulation& sim = *room.sim;
    room.hunters_of.clear();
    // Snakes without a wire id cannot be named on the wire and are left out.
    std::size_t count = 0;
    // The count is written ahead of the entries, hence this extra pass. It must skip the same
    // snakes as the loop below, or the count would disagree with the records that follow.
    for (std::size_t i = 0; i < sim.snake_count(); ++i)
        count += _wid_lookup(room, sim.snake_at(i).id) >= 0 ? 1 : 0;
    Protocol::ByteWriter w;
    Protocol::SnapshotCommon head;
    head.arena_radius = sim.arena_radius;
    head.round_state = sim.round_state;
    head.time_left = sim.time_left;
    head.pause_left = sim.pause_left;
    Protocol::put_snapshot_common_head(w, head, count);
    for (std::size_t i = 0; i < sim.snake_count(); ++i) {
        const SnakeRecord& s = sim.snake_at(i);
        Protocol::SnapshotEntry e;
        e.wire_id = _wid_lookup(room, s.id);
        if (e.wire_id < 0) continue;
        e.alive = s.alive;
        // A dead snake still gets an entry, but its position, mass and powers keep their defaults.
        if (s.alive) {
            e.boosting = s.boosting;
            e.shielded = s.shield_time > 0;
            e.pos = s.head();
            e.angle = s.angle;
            e.mass = s.mass;
            e.powers = Protocol::PowerBlock::of(s.powers, s.punch_hits_left);
            // Keyed by the hunted snake's simulation id, with wire ids as values: if snakes with
            // wire ids 4 and 9 both have snake 70 as nemesis, entry 70 holds 4, 9.
            if (s.nemesis_id >= 0) room.hunters_of[s.nemesis_id].push_back(e.wire_id);
        }
        Protocol::put_snapshot_entry(w, e);
    }
    return w.take();
}

void RoomServer::_send_snapshot(PeerInfo& p, Room& room, const Protocol::Bytes& common) {
    const Simulation& sim = *room.sim;
    Protocol::SnapshotHead head;
    head.tick = static_cast<uint32_t>(room.tick);
    head.your_id = _wid_lookup(room, p.snake_id);
    head.input_ack = static_cast<uint32_t>(p.ack);
    // A player without a snake in the simulation keeps the default values of these fields.
    if (const SnakeRecord* s = p.snake_id >= 0 ? sim.find_snake(p.snake_id) : nullptr) {
        head.nemesis = _wid_lookup(room, s->nemesis_id);
        // The wait counts only for a dead snake; a living one reports zero whatever its record
        // holds.
        head.respawn_wait = s->alive ? 0.0 : s->respawn_wait;
        head.local_flags = (s->alive && s->nuke_ready()) ? Protocol::LF_NUKE_READY : 0;
        auto it = room.hunters_of.find(s->id);
        if (it != room.hunters_of.end()) head.hunters = it->second;  // the writer keeps 16
    }
    const Protocol::Bytes packet = Protocol::encode_snapshot(head, common);
    p.snap_bytes = static_cast<int>(packet.size());
    _send(p, packet, true);
}

}  // namespace zibble::net
