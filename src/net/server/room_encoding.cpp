// The room's simulation for the wire: per-room wire ids of snakes, snake
// records with their bodies, and the event chunks of a tick (the
// simulation's own events plus the state diffs that keep clients right when
// an event is missing).
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/game_config.h"
#include "net/protocol/codecs.h"
#include "net/protocol/events.h"
#include "net/protocol/records.h"
#include "net/server/room_server.h"

namespace zibble::net {

namespace {

constexpr int WIRE_ID_MAX = 32000;
// Ticks a freed id waits before it is preferred for reuse; at TICK_RATE ticks a second that is 30
// seconds.
constexpr int WIRE_ID_REUSE_TICKS = 30 * GameConfig::TICK_RATE;
constexpr double TRAIL_SLACK_SENT = 112.0;
constexpr double POINT_SKIP = 0.5;

double dist(Vec2 a, Vec2 b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The points sent as a live snake's body: the head, then the trail from its
// newest point backwards, skipping points closer than half a unit to the last
// one taken and stopping a little beyond the body length. Without a trail,
// the sampled body. Longer lists are thinned to at most MAX_BODY_POINTS + 1
// points, the last one always kept.
void collect_body(const SnakeRecord& s, std::vector<Vec2>& out) {
    out.clear();
    const Vec2 head = s.head();
    out.push_back(head);
    const auto& pts = s.path.points;
    if (!pts.empty()) {
        const double max = GameConfig::length_for_mass(s.mass) + TRAIL_SLACK_SENT +
                           2.0 * GameConfig::segment_spacing(GameConfig::radius_for_mass(s.mass));
        Vec2 last = head;
        double run = 0.0;
        for (auto it = pts.rbegin(); it != pts.rend(); ++it) {
            const double d = dist(*it, last);
            // Skipped points leave both last and run alone, so a slow crawl in steps of 0.2 still
            // yields a point each time the gap to last passes half a unit.
            if (d < POINT_SKIP) continue;
            out.push_back(*it);
            run += d;
            last = *it;
            if (run > max) break;
        }
    } else {
        const int n = s.body_points(out);
        // The count from body_points sets the length, with a negative one taken as 0; the head
        // stands in for an empty body.
        out.resize(static_cast<std::size_t>(std::max(n, 0)));
        if (out.empty()) out.push_back(head);
    }
    const std::size_t limit = Protocol::MAX_BODY_POINTS;
    if (out.size() > limit) {
        // Ceiling division: just one point over the limit already gives step 2 and roughly halves
        // the list, while exactly the limit is sent whole.
        const std::size_t step = (out.size() + limit - 1) / limit;
        std::vector<Vec2> kept;
        kept.reserve(limit + 1);
        for (std::size_t i = 0; i < out.size(); i += step)
            kept.push_back(out[i]);
        // Point 0 is always on the stride but the last one may not be: of 7 points at step 2
        // indices 0, 2, 4, 6 include it, of 8 points index 7 has to be added.
        if ((out.size() - 1) % step != 0) kept.push_back(out.back());
        out = std::move(kept);
    }
}

Protocol::WirePellet pellet_record(int64_t id, Vec2 pos, double value, const Color& color) {
    Protocol::WirePellet r;
    r.id = static_cast<uint32_t>(id);
    r.pos = pos;
    r.value = value;
    r.set_color(color);
    return r;
}

int clamp_u16(int64_t v) {
    // Out-of-range counts stick at the ends, 70000 at 65535 and -5 at 0, where a plain narrowing
    // to 16 bits would wrap them.
    return static_cast<int>(std::clamp<int64_t>(v, 0, 65535));
}

}  // namespace

// --- Wire ids ---------------------------------------------------------------------------------

int RoomServer::_wid(Room& room, int64_t sim_id) {
    // Negative ids stand for no snake and must not take up a wire id.
    if (sim_id < 0) return -1;
    auto it = room.wire.find(sim_id);
    if (it != room.wire.end()) return it->second;
    int id = -1;
    // Checking the front is enough: _free_wid appends with the current tick plus a constant, so
    // the earliest ready tick is in front as long as the tick does not go back.
    const bool reuse_ready = !room.free_wire.empty() && room.free_wire.front().second <= room.tick;
    // Rested ids come first, then unused numbers, and a freed id still resting is taken only once
    // next_wire has passed the maximum. An id freed at tick 100 is ready at 100 +
    // WIRE_ID_REUSE_TICKS, but with next_wire at 32001 it can go out at once.
    if (!room.free_wire.empty() && (reuse_ready || room.next_wire > WIRE_ID_MAX)) {
        id = room.free_wire.front().first;
        room.free_wire.pop_front();
    } else if (room.next_wire <= WIRE_ID_MAX) {
        id = room.next_wire++;
    } else {
        // Every id is held by a snake the simulation still has. The snake is
        // left out of records and snapshots until one frees up.
        if (!room.wire_ids_ran_out) {
            // Limits the log to one line while the flag stays set, since this branch can run again
            // for each snake and tick during a shortage.
            room.wire_ids_ran_out = true;
            _log(
                strprintf("[room %s] all %d wire ids are in use; snakes without one are left "
                          "out until an id frees up",
                          room.code.c_str(), WIRE_ID_MAX));
        }
        return -1;
    }
    // The two maps mirror each other and have to change together, as _free_wid does on the way
    // out.
    room.wire[sim_id] = id;
    room.wire_rev[id] = sim_id;
    return id;
}

int RoomServer::_wid_lookup(const Room& room, int64_t sim_id) const {
    if (sim_id < 0) return -1;
    auto it = room.wire.find(sim_id);
    return it == room.wire.end() ? -1 : it->second;
}

void RoomServer::_free_wid(Room& room, int64_t sim_id) {
    auto it = room.wire.find(sim_id);
    if (it == room.wire.end()) return;
    // The id is copied before the erase ends the iterator's validity.
    const int id = it->second;
    room.wire.erase(it);
    room.wire_rev.erase(id);
    room.free_wire.emplace_back(id, room.tick + WIRE_ID_REUSE_TICKS);
}

// Records the starting world as told without writing events, so the first passes of _encode_events
// do not announce it again. known maps a snake to the alive flag last told for it.
void RoomServer::_room_created(Room& room) {
    const Simulation& sim = *room.sim;
    for (std::size_t i = 0; i < sim.snake_count(); ++i) {
        const SnakeRecord& s = sim.snake_at(i);
        // A snake without a wire id stays unknown, so a later tick describes it.
        if (_wid(room, s.id) >= 0) room.known[s.id] = s.alive;
    }
    sim.for_each_pellet([&](const PelletRecord& p) { room.pellets.insert(p.id); });
    for (std::size_t i = 0; i < sim.pickup_count(); ++i)
        room.pickups.insert(sim.pickup_at(i).id);
}

// --- Snake records ----------------------------------------------------------------------------

bool RoomServer::_put_snake_full(Protocol::ByteWriter& w, Room& room, const SnakeRecord& s) {
    // Built anew on each call, so a dead snake, which skips collect_body, goes out with an empty
    // body.
    Protocol::WireSnake r;
    r.wire_id = _wid(room, s.id);
    if (r.wire_id < 0) return false;
    r.skin = s.skin;
    r.is_bot = s.is_bot;
    r.alive = s.alive;
    r.boosting = s.boosting;
    r.shielded = s.shield_time > 0;
    r.name = s.name;
    r.angle = s.angle;
    r.mass = s.mass;
    r.kills = clamp_u16(s.kills);
    // Looked up only, so describing a snake does not hand a wire id to its nemesis.
    r.nemesis = _wid_lookup(room, s.nemesis_id);
    r.powers = Protocol::PowerBlock::of(s.powers, s.punch_hits_left);
    r.emote = s.emote;
    r.quip = s.quip;
    if (s.alive) collect_body(s, r.body);
    Protocol::put_snake_record(w, r);
    return true;
}

std::vector<LeaderboardEntry> RoomServer::_map_ranking(const Room& room,
                                                       const std::vector<LeaderboardEntry>& entries,
                                                       std::size_t limit) const {
    std::vector<LeaderboardEntry> out;
    for (const LeaderboardEntry& e : entries) {
        if (out.size() >= limit) break;
        const int wid = _wid_lookup(room, e.id);
        if (wid >= 0) out.push_back({wid, e.name, e.mass, e.skin});
    }
    return out;
}

// --- Events -----------------------------------------------------------------------------------

std::vector<Protocol::Bytes> RoomServer::_encode_events(Room& room,
                                                        const std::vector<SimEvent>& events) {
    // Events also update known, pellets or pickups where they change them; steps 3 to 6 then
    // compare those with the simulation, so what an event already told is not sent twice.
    const Simulation& sim = *room.sim;
    Protocol::EventChunkWriter chunks;
    chunks.begin(static_cast<uint32_t>(room.tick));
    // Snakes that got a spawn entry, and snakes that died, in this pass.
    std::unordered_set<int64_t> spawned;
    std::unordered_set<int64_t> died;

    Protocol::ByteWriter record;
    const auto put_spawn = [&](const SnakeRecord& s) {
        // The record is built aside first: when no wire id can be given, nothing, not even the
        // type byte, has reached the chunk.
        record.clear();
        if (!_put_snake_full(record, room, s)) return;  // no wire id: described later
        chunks.writer().put_u8(Protocol::EV_SNAKE_SPAWN);
        chunks.writer().put_bytes(record.span());
        chunks.done();
        room.known[s.id] = s.alive;
        spawned.insert(s.id);
    };

    // 1. Snakes the clients were never told of.
    for (std::size_t i = 0; i < sim.snake_count(); ++i) {
        const SnakeRecord& s = sim.snake_at(i);
        // Ahead of the events, which only look ids up, so that a snake new in this tick already
        // has one when an event names it.
        if (!room.known.count(s.id)) put_spawn(s);
    }

    // 2. The simulation's events, in their order.
    for (const SimEvent& e : events) {
        switch (e.t) {
            case SimEventType::PELLET_ADD:
                room.pellets.insert(e.id);
                chunks.add(Protocol::EvPelletAdd{pellet_record(e.id, e.pos, e.value, e.color)});
                break;
            case SimEventType::PELLET_EAT:
                // Without this erase step 6 would send a removal for the same pellet.
                room.pellets.erase(e.id);
                chunks.add(
                    Protocol::EvPelletEat{static_cast<uint32_t>(e.id), _wid_lookup(room, e.eater)});
                break;
            case SimEventType::SNAKE_SPAWN:
                if (spawned.count(e.id)) break;
                if (const SnakeRecord* s = sim.find_snake(e.id)) put_spawn(*s);
                break;
            case SimEventType::SNAKE_DIE: {
                // A second die entry of one snake in a pass is a duplicate: it is
                // left out and its kill is not credited again.
                if (!died.insert(e.id).second) break;
                // Credited before the wire id check, so a victim the clients cannot be told of
                // still counts. NUKE deaths are not credited here.
                if (e.cause != DeathCause::NUKE) _count_kill(room, e.killer, e.id);
                // find rather than operator[], which would add an unknown snake to known and make
                // step 1 pass it over later.
                auto known = room.known.find(e.id);
                if (known != room.known.end()) known->second = false;
                const int wid = _wid_lookup(room, e.id);
                if (wid < 0) break;
                Protocol::EvSnakeDie die;
                die.snake = wid;
                die.killer = _wid_lookup(room, e.killer);
                die.cause = e.cause;
                die.pos = e.pos;
                die.mass = e.mass;
                const SnakeRecord* killer = e.killer >= 0 ? sim.find_snake(e.killer) : nullptr;
                die.killer_kills = killer ? clamp_u16(killer->kills) : 0;
                if (e.has_killer_emote) {
                    die.killer_emote = e.killer_emote;
                    die.killer_quip = e.killer_quip;
                } else if (killer) {
                    die.killer_emote = killer->emote;
                    die.killer_quip = killer->quip;
                }
                chunks.add(die);
                break;
            }
            case SimEventType::REVENGE: {
                const int avenger = _wid_lookup(room, e.avenger);
                const int target = _wid_lookup(room, e.target);
                if (avenger >= 0 && target >= 0) chunks.add(Protocol::EvRevenge{avenger, target});
                break;
            }
            case SimEventType::NEMESIS: {
                const int victim = _wid_lookup(room, e.victim);
                // A missing killer goes out as -1; a missing victim drops the event.
                if (victim >= 0)
                    chunks.add(Protocol::EvNemesis{victim, _wid_lookup(room, e.killer)});
                break;
            }
            case SimEventType::ROUND: {
                // SimEvent always states the round's state and clocks.
                Protocol::EvRound round;
                round.state = e.state;
                round.time_left = e.time_left;
                round.pause_left = e.pause_left;
                if (e.state == RoundState::ENDED) {
                    round.ranking =
                        _map_ranking(room, sim.final_ranking, Protocol::MAX_FINAL_RANKING);
                    // Queued instead of run here, and holding the room's code instead of a
                    // reference: the room may be gone by then, in which case get_room yields null
                    // and nothing is reported.
                    _end_of_frame.push_back([this, code = room.code] {
                        if (Room* r = get_room(code)) _report(*r, "round_end", {});
                    });
                }
                chunks.add(round);
                break;
            }
            case SimEventType::PICKUP_ADD:
                room.pickups.insert(e.id);
                chunks.add(Protocol::EvPickupAdd{{static_cast<uint32_t>(e.id), e.pos, e.kind}});
                break;
            case SimEventType::PICKUP_TAKE:
                room.pickups.erase(e.id);
                chunks.add(Protocol::EvPickupTake{static_cast<uint32_t>(e.id),
                                                  _wid_lookup(room, e.snake)});
                break;
            case SimEventType::POWER_START: {
                const int wid = _wid_lookup(room, e.snake);
                if (wid >= 0) chunks.add(Protocol::EvPowerStart{wid, e.kind, e.duration});
                break;
            }
            case SimEventType::POWER_END: {
                const int wid = _wid_lookup(room, e.snake);
                if (wid >= 0) chunks.add(Protocol::EvPowerEnd{wid, e.kind});
                break;
            }
            case SimEventType::PUNCH: {
                const int puncher = _wid_lookup(room, e.puncher);
                const int victim = _wid_lookup(room, e.victim);
                // Both snakes need a wire id. hits_left is held to 0 to 255, so 300 is sent as
                // 255.
                if (puncher >= 0 && victim >= 0)
                    chunks.add(Protocol::EvPunch{puncher, victim, e.amount, e.pos,
                                                 std::clamp(e.hits_left, 0, 255)});
                break;
            }
            case SimEventType::NUKE: {
                const int nuker = _wid_lookup(room, e.nuker);
                // An unnamed nuker drops the event; an unnamed victim is just left out of the
                // list, which may end up empty.
                if (nuker < 0) break;
                Protocol::EvNuke nuke{nuker, {}};
                for (int64_t v : e.victims) {
                    const int wid = _wid_lookup(room, v);
                    if (wid >= 0) nuke.victims.push_back(wid);
                }
                chunks.add(nuke);
                break;
            }
            case SimEventType::SNAKE_REMOVE:
                break;  // step 4 reports snakes that vanished
        }
    }

    // 3. Alive flags that changed without an event.
    for (std::size_t i = 0; i < sim.snake_count(); ++i) {
        const SnakeRecord& s = sim.snake_at(i);
        auto it = room.known.find(s.id);
        if (it == room.known.end()) continue;
        if (s.alive && !it->second && !spawned.count(s.id)) {
            // This writes known for a key that is already there, so nothing is inserted and `it`
            // can still be used below.
            put_spawn(s);
        } else if (!s.alive && it->second && !died.count(s.id)) {
            const int wid = _wid_lookup(room, s.id);
            if (wid >= 0) {
                Protocol::EvSnakeDie die;
                // No event named a killer or cause, so those fields keep their defaults.
                die.snake = wid;
                die.pos = s.head();
                die.mass = s.mass;
                chunks.add(die);
            }
        }
        // Brings the flag up to date, so the same change is not reported again next tick.
        it->second = s.alive;
    }

    // 4. Snakes that vanished.
    std::vector<int64_t> gone;
    // Ids are collected first because erasing from known inside this loop would break its
    // iteration.
    for (const auto& [id, alive] : room.known)
        if (!sim.find_snake(id)) gone.push_back(id);
    std::sort(gone.begin(), gone.end());
    for (int64_t id : gone) {
        room.known.erase(id);
        // Must come before _free_wid, after which the lookup gives -1 and no removal would be
        // sent.
        const int wid = _wid_lookup(room, id);
        if (wid >= 0) chunks.add(Protocol::EvSnakeRemove{wid});
        _free_wid(room, id);
    }

    // 5. Pickups, every tick.
    std::vector<int64_t> taken;
    for (int64_t id : room.pickups)
        if (!sim.has_pickup(id)) taken.push_back(id);
    std::sort(taken.begin(), taken.end());
    for (int64_t id : taken) {
        room.pickups.erase(id);
        chunks.add(Protocol::EvPickupRemove{static_cast<uint32_t>(id)});
    }
    for (std::size_t i = 0; i < sim.pickup_count(); ++i) {
        const Pickup& k = sim.pickup_at(i);
        // insert reports whether the id was new, so pickups already told are not repeated.
        if (room.pickups.insert(k.id).second)
            chunks.add(Protocol::EvPickupAdd{{static_cast<uint32_t>(k.id), k.pos, k.kind}});
    }

    // 6. Pellets, once a second.
    if (room.tick % GameConfig::TICK_RATE == 0) {
        std::vector<int64_t> lost;
        for (int64_t id : room.pellets)
            if (!sim.has_pellet(id)) lost.push_back(id);
        std::sort(lost.begin(), lost.end());
        for (int64_t id : lost) {
            room.pellets.erase(id);
            chunks.add(Protocol::EvPelletRemove{static_cast<uint32_t>(id)});
        }
        // With the lost ones erased, the told set holds only pellets that exist, so equal sizes
        // mean nothing is missing. With 500 in the simulation and 497 told, the walk sends the
        // three that insert finds new.
        if (sim.pellet_count() != room.pellets.size()) {
            sim.for_each_pellet([&](const PelletRecord& p) {
                if (room.pellets.insert(p.id).second)
                    chunks.add(Protocol::EvPelletAdd{pellet_record(p.id, p.pos, p.value, p.color)});
            });
        }
    }

    return chunks.finish();
}

}  // namespace zibble::net
