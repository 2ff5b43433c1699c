// The room's simulation for the wire: per-room wire ids of snakes, the event
// chunks of a tick, snake records and bodies, snapshots, the welcome with its
// pellet chunks, and leaderboards.
#include <algorithm>
#include <cmath>

#include "core/game_config.h"
#include "net/protocol_codecs.h"
#include "net/protocol_events.h"
#include "net/protocol_quant.h"
#include "net/protocol_records.h"
#include "net/protocol_server_messages.h"
#include "net/room_server.h"

namespace zibble::net {

namespace {

// The highest number _wid takes from next_wire; past it, ids come only from the freed ones.
constexpr int WIRE_ID_MAX = 32000;
// How long a freed id rests before it is preferred again: 30 seconds, which is 1800 ticks at 60
// ticks a second. Messages that still name the old snake then have time to run out.
constexpr int WIRE_ID_REUSE_TICKS = 30 * GameConfig::TICK_RATE;
constexpr double TRAIL_SLACK_SENT = 112.0;
constexpr double POINT_SKIP = 0.5;
constexpr int LEADERBOARD_TOP = 10;

Protocol::WirePellet pellet_record(const PelletRecord& p) {
    Protocol::WirePellet r;
    r.id = static_cast<uint32_t>(p.id);
    r.pos = p.pos;
    r.value = p.value;
    r.set_color(p.color);
    return r;
}

Protocol::PowerBlock powers_of(const SnakeRecord& s) {
    return Protocol::PowerBlock::of(s.powers, s.punch_hits_left);
}

double dist(Vec2 a, Vec2 b) {
    // Widening before the subtraction makes the whole computation run in double.
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The points sent as a live snake's body: the head, then the trail from its
// newest point backwards, skipping points closer than half a unit to the last
// one taken and stopping a little beyond the body length; at most
// MAX_BODY_POINTS + 1 points.
void collect_body(const SnakeRecord& s, std::vector<Vec2>& out) {
    out.clear();
    const Vec2 head = s.head();
    out.push_back(head);
    const auto& pts = s.path.points;
    if (!pts.empty()) {
        const double max = GameConfig::length_for_mass(s.mass) + TRAIL_SLACK_SENT +
                           2.0 * GameConfig::segment_spacing(GameConfig::radius_for_mass(s.mass));
        // This is the last point taken, not the last one looked at, so small gaps add up: points
        // 0.2, 0.4 and 0.6 units from the head on a straight line give two skips, then the third
        // is sent.
        Vec2 last = head;
        double run = 0.0;
        for (auto it = pts.rbegin(); it != pts.rend(); ++it) {
            const double d = dist(*it, last);
            if (d < POINT_SKIP) continue;
            out.push_back(*it);
            run += d;
            last = *it;
            // Tested after the point is stored, so the body includes the point that crosses the
            // limit and does not stop short of it.
            if (run > max) break;
        }
    } else {
        // Without a trail the snake supplies its own points. The returned count decides how many
        // entries stay, a negative one counting as zero; the head then stands in, so a live body
        // has at least one point.
        const int n = s.body_points(out);
        out.resize(static_cast<std::size_t>(std::max(n, 0)));
        if (out.empty()) out.push_back(head);
    }
    const std::size_t limit = Protocol::MAX_BODY_POINTS;
    if (out.size() > limit) {
        // Division rounded up, so that taking each step-th point stays within the limit. Were the
        // limit 200, 450 points would give 649 / 200 = 3 and keep indexes 0 to 447, which is 150
        // points.
        const std::size_t step = (out.size() + limit - 1) / limit;
        std::vector<Vec2> kept;
        kept.reserve(limit + 1);
        for (std::size_t i = 0; i < out.size(); i += step)
            kept.push_back(out[i]);
        // Keeps the tail's end when the stride misses it; otherwise a thinned body would look
        // shorter than it is. In the case of 450 points, 449 % 3 is 2, so point 449 is added as
        // the 151st.
        if ((out.size() - 1) % step != 0) kept.push_back(out.back());
        out = std::move(kept);
    }
}

}  // namespace

// Returns the snake's wire id and assigns one on first use. A rested freed id is preferred, then a
// fresh number, and once those run out the longest-waiting freed id even before its time. The
// result is -1 for a negative simulation id or when no id is left, so callers must allow for it.
int RoomServer::_wid(Room& room, int64_t sim_id) {
    if (sim_id < 0) return -1;
    auto it = room.wire.find(sim_id);
    if (it != room.wire.end()) return it->second;
    int id = -1;
    // Ids are queued at the back when freed, so the front has waited longest and is the only one
    // that needs testing.
    const bool reuse_ready = !room.free_wire.empty() && room.free_wire.front().second <= room.tick;
    if (!room.free_wire.empty() && (reuse_ready || room.next_wire > WIRE_ID_MAX)) {
        id = room.free_wire.front().first;
        room.free_wire.pop_front();
    } else if (room.next_wire <= WIRE_ID_MAX) {
        id = room.next_wire++;
    } else {
        return -1;
    }
    // Both directions are stored together and erased together in _free_wid; changing one alone
    // would leave them disagreeing.
    room.wire[sim_id] = id;
    room.wire_rev[id] = sim_id;
    return id;
}

// Unlike _wid this never assigns an id, so it suits references to snakes that may be gone, such as
// a nemesis.
int RoomServer::_wid_lookup(const Room& room, int64_t sim_id) const {
    if (sim_id < 0) return -1;
    auto it = room.wire.find(sim_id);
    return it == room.wire.end() ? -1 : it->second;
}

void RoomServer::_free_wid(Room& room, int64_t sim_id) {
    auto it = room.wire.find(sim_id);
    if (it == room.wire.end()) return;
    const int id = it->second;
    room.wire.erase(it);
    room.wire_rev.erase(id);
    // The second value is the first tick at which the id counts as rested: freed at tick 1000, it
    // is ready at 2800 with 60 ticks a second.
    room.free_wire.emplace_back(id, room.tick + WIRE_ID_REUSE_TICKS);
}

// Records what the simulation already holds when the room starts. Without the entries in known,
// the first _encode_events would announce these snakes as new spawns.
void RoomServer::_room_created(Room& room) {
    const Simulation& sim = *room.sim;
    for (std::size_t i = 0; i < sim.snake_count(); ++i) {
        const SnakeRecord& s = sim.snake_at(i);
        room.known[s.id] = s.alive;
        _wid(room, s.id);
    }
    sim.for_each_pellet([&](const PelletRecord& p) { room.pellets.insert(p.id); });
    for (std::size_t i = 0; i < sim.pickup_count(); ++i)
        room.pickups.insert(sim.pickup_at(i).id);
}

namespace {

// Spawn events and the welcome share this, so a full snake record is built the same way in both.
// The snake itself gets a wire id if it has none, while its nemesis is only looked up and may be
// -1.
void put_snake_full(RoomServer& server, Protocol::ByteWriter& w, Room& room, const SnakeRecord& s) {
    Protocol::WireSnake r;
    r.wire_id = server._wid(room, s.id);
    r.skin = s.skin;
    r.is_bot = s.is_bot;
    r.alive = s.alive;
    r.boosting = s.boosting;
    r.shielded = s.shield_time > 0;
    r.name = s.name;
    r.angle = s.angle;
    r.mass = s.mass;
    // Limits the count to what 16 unsigned bits can hold before narrowing it: 70000 kills are sent
    // as 65535.
    r.kills = static_cast<int>(std::clamp<int64_t>(s.kills, 0, 65535));
    r.nemesis = server._wid_lookup(room, s.nemesis_id);
    r.powers = powers_of(s);
    r.emote = s.emote;
    r.quip = s.quip;
    if (s.alive) collect_body(s, r.body);
    Protocol::put_snake_record(w, r);
}

}  // namespace

// Finds changes by comparing the simulation with room.known, the snakes and alive flags last told
// to clients, and updates known as it goes. Each change is therefore reported once, and calling
// this uses the changes up.
std::vector<Protocol::Bytes> RoomServer::_encode_events(Room& room,
                                                        const std::vector<SimEvent>& events) {
    (void)events;
    const Simulation& sim = *room.sim;
    Protocol::EventChunkWriter chunks;
    chunks.begin(static_cast<uint32_t>(room.tick));

    // Snakes the clients were never told of.
    for (std::size_t i = 0; i < sim.snake_count(); ++i) {
        const SnakeRecord& s = sim.snake_at(i);
        if (room.known.count(s.id)) continue;
        chunks.writer().put_u8(Protocol::EV_SNAKE_SPAWN);
        put_snake_full(*this, chunks.writer(), room, s);
        chunks.done();
        // Storing the current flag keeps the next loop from reporting the same snake again.
        room.known[s.id] = s.alive;
    }
    // Alive flags that changed.
    for (std::size_t i = 0; i < sim.snake_count(); ++i) {
        const SnakeRecord& s = sim.snake_at(i);
        auto it = room.known.find(s.id);
        if (it == room.known.end() || it->second == s.alive) continue;
        if (s.alive) {
            chunks.writer().put_u8(Protocol::EV_SNAKE_SPAWN);
            put_snake_full(*this, chunks.writer(), room, s);
            chunks.done();
        } else {
            Protocol::EvSnakeDie die;
            die.snake = _wid_lookup(room, s.id);
            die.pos = s.head();
            die.mass = s.mass;
            if (die.snake >= 0) chunks.add(die);
        }
        // Updated even when a death was not written for lack of a wire id, so it is not tried
        // again on the next call.
        it->second = s.alive;
    }
    // Snakes that vanished.
    std::vector<int64_t> gone;
    // Ids are gathered first because the loop below erases from known, which must not happen while
    // it is being walked. Sorting then fixes the order of the removals whatever the map's order.
    for (const auto& [id, alive] : room.known)
        if (!sim.find_snake(id)) gone.push_back(id);
    std::sort(gone.begin(), gone.end());
    for (int64_t id : gone) {
        room.known.erase(id);
        // The lookup has to come before _free_wid, which drops the mapping the removal event
        // needs.
        const int wid = _wid_lookup(room, id);
        if (wid >= 0) chunks.add(Protocol::EvSnakeRemove{wid});
        _free_wid(room, id);
    }
    return chunks.finish();
}

// Encodes the part of a snapshot that is the same for all peers, so it need not be rebuilt for
// each one. It also refills hunters_of, which _send_snapshot reads, so it must run before the
// snapshots of the same tick are sent.
Protocol::Bytes RoomServer::_encode_snapshot_common(Room& room) {
    const Simulation& sim = *room.sim;
    room.hunters_of.clear();
    Protocol::ByteWriter w;
    Protocol::SnapshotCommon head;
    head.arena_radius = sim.arena_radius;
    head.round_state = sim.round_state;
    head.time_left = sim.time_left;
    head.pause_left = sim.pause_left;
    // The snake count is written ahead of the entries, so the loop must write one entry for each
    // snake, dead ones included.
    Protocol::put_snapshot_common_head(w, head, sim.snake_count());
    for (std::size_t i = 0; i < sim.snake_count(); ++i) {
        const SnakeRecord& s = sim.snake_at(i);
        Protocol::SnapshotEntry e;
        e.wire_id = _wid_lookup(room, s.id);
        e.alive = s.alive;
        if (s.alive) {
            e.boosting = s.boosting;
            e.shielded = s.shield_time > 0;
            e.pos = s.head();
            e.angle = s.angle;
            e.mass = s.mass;
            e.powers = powers_of(s);
            // The key is a simulation id but the listed hunters are wire ids, ready to send. Only
            // living snakes count as hunters.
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
    // A peer without a snake, or whose snake is gone, keeps the head's default values for these
    // fields.
    if (const SnakeRecord* s = p.snake_id >= 0 ? sim.find_snake(p.snake_id) : nullptr) {
        head.nemesis = _wid_lookup(room, s->nemesis_id);
        head.respawn_wait = s->alive ? 0.0 : s->respawn_wait;
        head.local_flags = (s->alive && s->nuke_ready()) ? Protocol::LF_NUKE_READY : 0;
        auto it = room.hunters_of.find(s->id);
        if (it != room.hunters_of.end()) head.hunters = it->second;
    }
    const Protocol::Bytes packet = Protocol::encode_snapshot(head, common);
    p.snap_bytes = static_cast<int>(packet.size());
    _send(p, packet, true);
}

// Sends the complete room state: first the welcome with all snakes, then the pellets in separate
// messages. The parts of the welcome must be written in this order: fixed fields, snake count,
// snakes, tail.
void RoomServer::_send_welcome(PeerInfo& p, Room& room) {
    const Simulation& sim = *room.sim;
    const std::size_t pellets = sim.pellet_count();
    Protocol::Welcome m;
    m.version = p.version > 0 ? p.version : Protocol::VERSION;
    // Uses _wid rather than the lookup because a snake just added by a join may not have a wire id
    // yet.
    m.your_id = sim.find_snake(p.snake_id) ? _wid(room, p.snake_id) : -1;
    m.token = p.token;
    m.code = room.code;
    m.mode = static_cast<Mode>(room.mode);
    m.tick = static_cast<uint32_t>(room.tick);
    m.arena_radius = sim.arena_radius;
    m.round_state = sim.round_state;
    m.time_left = sim.time_left;
    m.pause_left = sim.pause_left;
    // Announces how many pellet messages follow, so this must agree with the number of chunks the
    // writer below produces.
    m.pellet_chunks = Protocol::pellet_chunk_count(pellets);
    for (std::size_t i = 0; i < sim.pickup_count(); ++i) {
        const Pickup& k = sim.pickup_at(i);
        m.pickups.push_back({static_cast<uint32_t>(k.id), k.pos, k.kind});
    }
    if (sim.round_state == RoundState::ENDED) {
        for (const LeaderboardEntry& e : sim.final_ranking) {
            const int wid = _wid_lookup(room, e.id);
            if (wid >= 0) m.final_ranking.push_back({wid, e.name, e.mass, e.skin});
        }
    }
    Protocol::ByteWriter w;
    Protocol::put_welcome_fixed(w, m);
    w.put_u16(static_cast<uint16_t>(std::min<std::size_t>(sim.snake_count(), 65535)));
    for (std::size_t i = 0; i < sim.snake_count(); ++i)
        put_snake_full(*this, w, room, sim.snake_at(i));
    Protocol::put_welcome_tail(w, m);
    _send_reliable(p, Protocol::S_WELCOME, w.span());

    Protocol::PelletChunkWriter chunks;
    sim.for_each_pellet([&](const PelletRecord& pel) { chunks.add(pellet_record(pel)); });
    for (const auto& body : chunks.finish())
        _send_reliable(p, Protocol::S_PELLETS, body);
}

// The top rows are encoded once and shared, while rank is worked out per peer. The full ranking is
// fetched because a peer may stand below the top rows and the total is sent too.
void RoomServer::_send_leaderboards(Room& room) {
    const Simulation& sim = *room.sim;
    const auto full =
        sim.leaderboard(std::max<int64_t>(static_cast<int64_t>(sim.snake_count()), 1));
    std::vector<LeaderboardEntry> top;
    for (std::size_t i = 0; i < full.size() && static_cast<int>(i) < LEADERBOARD_TOP; ++i) {
        const int wid = _wid_lookup(room, full[i].id);
        // A row without a wire id is left out and not replaced, so fewer than ten rows can be
        // sent.
        if (wid >= 0) top.push_back({wid, full[i].name, full[i].mass, full[i].skin});
    }
    Protocol::ByteWriter ranking;
    Protocol::put_ranking(ranking, top);
    for (PeerInfo* p : room.peers) {
        if (p->needs_welcome || p->idle) continue;
        // Zero remains when the search below does not find the peer's snake; found at index 3, it
        // has rank 4.
        int rank = 0;
        if (sim.has_rank_of()) {
            rank = static_cast<int>(sim.rank_of(p->snake_id));
        } else {
            for (std::size_t i = 0; i < full.size(); ++i)
                if (full[i].id == p->snake_id) rank = static_cast<int>(i) + 1;
        }
        const auto body =
            Protocol::encode_leaderboard_body(rank, static_cast<int>(full.size()), ranking.span());
        _send_reliable(*p, Protocol::S_LEADERBOARD, body);
    }
}

}  // namespace zibble::net
