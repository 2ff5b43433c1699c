// Snapshots (the part shared by every player of a room, encoded once per
// snapshot tick, and each player's own head in front of it), the welcome with
// the complete room state and its pellet chunks, and the leaderboard.
#include <algorithm>

#include "net/protocol/codecs.h"
#include "net/protocol/records.h"
#include "net/protocol/server_messages.h"
#include "net/server/room_encoder.h"

namespace zibble::net {

// Wire ids are looked up in a first pass because the head, written before the entries, needs their
// count. The second pass refills hunters_, which snapshot reads, so this call must precede the
// players' snapshots; the returned span points into common_.
Protocol::ByteSpan RoomEncoder::snapshot_common(const Simulation& sim) {
    hunters_.clear();
    // Snakes without a wire id cannot be named on the wire and are left out.
    std::vector<int>& wire = snapshot_wire_ids_;
    wire.resize(sim.snake_count());
    std::size_t count = 0;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        wire[i] = ids_.lookup(sim.snake_at(i).id);
        count += wire[i] >= 0 ? 1 : 0;
    }
    Protocol::ByteWriter& w = common_;
    w.clear();
    Protocol::SnapshotCommon head;
    head.arena_radius = sim.arena_radius;
    head.round_state = sim.round_state;
    head.time_left = sim.time_left;
    head.pause_left = sim.pause_left;
    Protocol::put_snapshot_common_head(w, head, count);
    for (std::size_t i = 0; i < wire.size(); ++i) {
        if (wire[i] < 0) continue;
        const SnakeRecord& s = sim.snake_at(i);
        Protocol::SnapshotEntry e;
        e.wire_id = wire[i];
        e.alive = s.alive;
        // A dead snake is sent as its id and alive flag, with the other fields at their defaults,
        // and hunts nobody.
        if (s.alive) {
            e.boosting = s.boosting;
            e.shielded = s.shield_time > 0;
            e.pos = s.head();
            e.angle = s.angle;
            e.mass = s.mass;
            e.powers = Protocol::PowerBlock::of(s.powers, s.punch_hits_left);
            if (s.nemesis_id >= 0) hunters_.push_back({s.nemesis_id, e.wire_id});
        }
        Protocol::put_snapshot_entry(w, e);
    }
    return w.span();
}

void RoomEncoder::snapshot(Protocol::ByteWriter& out, const Simulation& sim, int64_t tick,
                           int64_t snake_id, int input_ack, Protocol::ByteSpan common) const {
    Protocol::SnapshotHead head;
    head.tick = static_cast<uint32_t>(tick);
    head.your_id = ids_.lookup(snake_id);
    head.input_ack = static_cast<uint32_t>(input_ack);
    // A player without a snake in the simulation still gets a snapshot, with the fields set in
    // this block at their defaults.
    if (const SnakeRecord* s = snake_id >= 0 ? sim.find_snake(snake_id) : nullptr) {
        head.nemesis = ids_.lookup(s->nemesis_id);
        head.respawn_wait = s->alive ? 0.0 : s->respawn_wait;
        head.local_flags = (s->alive && s->nuke_ready()) ? Protocol::LF_NUKE_READY : 0;
        for (const Hunter& h : hunters_)  // in snake order; the writer keeps 16
            if (h.target == s->id) head.hunters.push_back(h.wire_id);
    }
    Protocol::put_snapshot(out, head, common);
}

Protocol::Bytes RoomEncoder::welcome(const Simulation& sim, int64_t tick, const WelcomeFor& who) {
    Protocol::Welcome m;
    m.version = who.version > 0 ? who.version : Protocol::VERSION;
    // The player's own snake asks for its wire id before the loop below describes the others, so
    // it comes first when few are left.
    m.your_id = sim.find_snake(who.snake_id) ? wire_id(who.snake_id, tick) : -1;
    m.token = who.token;
    m.code = code_;
    m.mode = static_cast<Mode>(mode_);
    m.tick = static_cast<uint32_t>(tick);
    m.arena_radius = sim.arena_radius;
    m.round_state = sim.round_state;
    m.time_left = sim.time_left;
    m.pause_left = sim.pause_left;
    // Worked out from the pellet count alone, so pellet_chunks has to run on the same simulation
    // state for the number of bodies to match.
    m.pellet_chunks = Protocol::pellet_chunk_count(sim.pellet_count());
    for (std::size_t i = 0; i < sim.pickup_count(); ++i) {
        const Pickup& k = sim.pickup_at(i);
        m.pickups.push_back({static_cast<uint32_t>(k.id), k.pos, k.kind});
    }
    if (sim.round_state == RoundState::ENDED)
        m.final_ranking = map_ranking(sim.final_ranking, Protocol::MAX_FINAL_RANKING);

    // Snakes that cannot get a wire id are left out, so the count follows the records.
    Protocol::ByteWriter records;
    std::size_t count = 0;
    // The cap is the largest 16-bit count. It applies to records written, not snakes visited,
    // because a snake without an id adds 0.
    for (std::size_t i = 0; i < sim.snake_count() && count < 65535; ++i)
        count += put_snake_record(records, sim.snake_at(i), tick) ? 1 : 0;
    Protocol::ByteWriter w;
    Protocol::put_welcome_fixed(w, m);
    Protocol::put_welcome_snakes(w, count, records.span());
    Protocol::put_welcome_tail(w, m);
    return w.take();
}

std::vector<Protocol::Bytes> RoomEncoder::pellet_chunks(const Simulation& sim) const {
    Protocol::PelletChunkWriter chunks;
    sim.for_each_pellet([&](const PelletRecord& pel) {
        Protocol::WirePellet r;
        r.id = static_cast<uint32_t>(pel.id);
        r.pos = pel.pos;
        r.value = pel.value;
        r.set_color(pel.color);
        chunks.add(r);
    });
    return chunks.finish();
}

void RoomEncoder::prepare_leaderboard(const Simulation& sim) {
    // Asks for the whole ranking, as leaderboard needs every snake's place and the total; the
    // lower bound keeps the limit at 1 in an empty room.
    board_ = sim.leaderboard(std::max<int64_t>(static_cast<int64_t>(sim.snake_count()), 1));
    // Cut to the top ten before wire ids are mapped, so a snake without one leaves a gap nobody
    // fills: if the third has none, nine entries are sent and the eleventh is not moved up.
    std::vector<LeaderboardEntry> first(
        board_.begin(),
        board_.begin() + std::min<std::ptrdiff_t>(std::ssize(board_), LEADERBOARD_TOP));
    // The ranking bytes are the same for every player of the room.
    board_ranking_.clear();
    Protocol::put_ranking(board_ranking_, map_ranking(first, LEADERBOARD_TOP));
}

Protocol::Bytes RoomEncoder::leaderboard(const Simulation& sim, int64_t snake_id) const {
    // Stays 0 for a snake not found on the board. Places count from 1, so board index 3 is rank 4.
    // prepare_leaderboard has to run first to fill board_, whose size is sent as the total and
    // includes snakes without a wire id.
    int rank = 0;
    if (sim.has_rank_of()) {
        rank = static_cast<int>(sim.rank_of(snake_id));
    } else if (snake_id >= 0) {
        for (std::size_t i = 0; i < board_.size(); ++i)
            if (board_[i].id == snake_id) {
                rank = static_cast<int>(i) + 1;
                break;
            }
    }
    return Protocol::encode_leaderboard_body(rank, static_cast<int>(board_.size()),
                                             board_ranking_.span());
}

}  // namespace zibble::net
