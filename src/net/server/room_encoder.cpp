// Snake records with their bodies, and the event chunks of a tick.
#include "net/server/room_encoder.h"

#include <algorithm>
#include <cmath>

#include "core/game_config.h"
#include "net/protocol/codecs.h"
#include "net/protocol/events.h"
#include "net/protocol/records.h"

namespace zibble::net {

namespace {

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
            // Measured from the last point kept, so small steps add up: trail points 0.3 and then
            // 0.6 straight out from the head give one skip and one point taken.
            if (d < POINT_SKIP) continue;
            out.push_back(*it);
            run += d;
            last = *it;
            // Checked after the push, so the point that crosses the budget is still sent.
            if (run > max) break;
        }
    } else {
        // A negative count is treated as 0, and an empty result falls back to the head.
        const int n = s.body_points(out);
        out.resize(static_cast<std::size_t>(std::max(n, 0)));
        if (out.empty()) out.push_back(head);
    }
    const std::size_t limit = Protocol::MAX_BODY_POINTS;
    if (out.size() > limit) {
        // Rounded up, so the stride leaves no more than limit points. Were the limit 100, 251
        // points would give (251 + 99) / 100 = 3, and indices 0, 3, ... 249 make 84 points.
        const std::size_t step = (out.size() + limit - 1) / limit;
        std::vector<Vec2> kept;
        kept.reserve(limit + 1);
        for (std::size_t i = 0; i < out.size(); i += step)
            kept.push_back(out[i]);
        // The stride misses the last index unless it is a multiple of step: for 251 points 250 % 3
        // is 1 and the tail end is added, for 250 points 249 % 3 is 0 and adding it would repeat
        // it.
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
    return static_cast<int>(std::clamp<int64_t>(v, 0, 65535));
}

}  // namespace

RoomEncoder::RoomEncoder(std::string code, int mode, LogSink log)
    : code_(std::move(code)), mode_(mode), log_(std::move(log)) {}

// --- Wire ids ---------------------------------------------------------------------------------

int RoomEncoder::wire_id(int64_t sim_id, int64_t tick) {
    // Event and ranking code only looks ids up, so a snake must have come through here before an
    // event can name it. The shortage notice is taken even when there is no log.
    const int id = ids_.assign(sim_id, tick);
    // The snake is left out of records and snapshots until an id frees up.
    if (ids_.take_exhausted_notice() && log_)
        log_(
            strprintf("[room %s] all %d wire ids are in use; snakes without one are left "
                      "out until an id frees up",
                      code_.c_str(), WireIds::MAX));
    return id;
}

// Fills the told sets without writing an event. Without this call before the first encode_events,
// the diff steps would announce the whole starting world again as spawns and adds.
void RoomEncoder::start(const Simulation& sim, int64_t tick) {
    for (std::size_t i = 0; i < sim.snake_count(); ++i) {
        const SnakeRecord& s = sim.snake_at(i);
        // A snake without a wire id stays unknown, so a later tick describes it.
        if (wire_id(s.id, tick) >= 0) tell(s.id, s.alive);
    }
    sim.for_each_pellet([&](const PelletRecord& p) { pellets_.insert(p.id); });
    for (std::size_t i = 0; i < sim.pickup_count(); ++i)
        pickups_.insert(sim.pickup_at(i).id);
}

// --- Snake records ----------------------------------------------------------------------------

void RoomEncoder::tell(int64_t snake_id, bool alive) {
    // told_alive_ stays a subset of known_: ids enter known_ first and leave both together. A
    // known id outside told_alive_ is a snake the clients were last told is dead.
    known_.insert(snake_id);
    if (alive) {
        told_alive_.insert(snake_id);
    } else {
        told_alive_.erase(snake_id);
    }
}

bool RoomEncoder::snake_record(const SnakeRecord& s, int64_t tick) {
    // Shared buffer, overwritten by the next call. On false it holds a negative wire id beside an
    // earlier snake's fields, so callers must not write it.
    Protocol::WireSnake& r = record_;
    r.wire_id = wire_id(s.id, tick);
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
    r.nemesis = ids_.lookup(s.nemesis_id);
    r.powers = Protocol::PowerBlock::of(s.powers, s.punch_hits_left);
    r.emote = s.emote;
    r.quip = s.quip;
    // A dead snake skips collect_body, so without this clear it would go out with the body of the
    // snake recorded before it.
    r.body.clear();
    if (s.alive) collect_body(s, r.body);
    return true;
}

bool RoomEncoder::put_snake_record(Protocol::ByteWriter& w, const SnakeRecord& s, int64_t tick) {
    if (!snake_record(s, tick)) return false;
    Protocol::put_snake_record(w, record_);
    return true;
}

std::vector<LeaderboardEntry> RoomEncoder::map_ranking(const std::vector<LeaderboardEntry>& entries,
                                                       std::size_t limit) const {
    std::vector<LeaderboardEntry> out;
    for (const LeaderboardEntry& e : entries) {
        // The limit counts entries kept, not entries read: with limit 2 and a first entry lacking
        // a wire id, the second and third are returned.
        if (out.size() >= limit) break;
        const int wid = ids_.lookup(e.id);
        if (wid >= 0) out.push_back({wid, e.name, e.mass, e.skin});
    }
    return out;
}

// --- Events -----------------------------------------------------------------------------------

void RoomEncoder::put_spawn(const SnakeRecord& s, int64_t tick) {
    if (!snake_record(s, tick)) return;  // no wire id: described later
    Protocol::put_snake_spawn(chunks_.writer(), record_);
    chunks_.done();
    // Marked only once the entry is written: a new snake that got no wire id stays unknown, and
    // step 1 tries it again next tick. spawned_ stops later steps from describing the snake twice.
    tell(s.id, s.alive);
    spawned_.insert(s.id);
}

std::vector<Protocol::Bytes> RoomEncoder::take_pending_events() {
    std::vector<Protocol::Bytes> out = std::move(pending_);
    pending_.clear();
    return out;
}

// Events go first and update the told sets as they are written; the steps after them compare those
// sets with the simulation and write what the events did not cover. The returned outcome is a
// member that the next call overwrites, so use or copy it before then.
const TickOutcome& RoomEncoder::encode_events(const Simulation& sim, int64_t tick,
                                              const std::vector<SimEvent>& events) {
    outcome_.kills.clear();
    outcome_.round_ends = 0;
    chunks_.begin(static_cast<uint32_t>(tick));
    // Snakes that got a spawn entry, and snakes that died, in this pass.
    spawned_.clear();
    died_.clear();

    // 1. Snakes the clients were never told of.
    for (std::size_t i = 0; i < sim.snake_count(); ++i) {
        const SnakeRecord& s = sim.snake_at(i);
        // Done before the events because those only look wire ids up: a new snake needs its id by
        // now for an event of the same tick to name it.
        if (!known_.contains(s.id)) put_spawn(s, tick);
    }

    // 2. The simulation's events, in their order.
    for (const SimEvent& e : events) {
        switch (e.t) {
            case SimEventType::PELLET_ADD:
                pellets_.insert(e.id);
                chunks_.add(Protocol::EvPelletAdd{pellet_record(e.id, e.pos, e.value, e.color)});
                break;
            case SimEventType::PELLET_EAT:
                // Dropped from the told set here, or step 6 would also report it as removed. The
                // eater goes out as a negative id when it has none.
                pellets_.erase(e.id);
                chunks_.add(
                    Protocol::EvPelletEat{static_cast<uint32_t>(e.id), ids_.lookup(e.eater)});
                break;
            case SimEventType::SNAKE_SPAWN:
                if (spawned_.contains(e.id)) break;
                // Not found when the snake has already left the simulation, and then nothing is
                // sent. A known snake that respawns is described in full again.
                if (const SnakeRecord* s = sim.find_snake(e.id)) put_spawn(*s, tick);
                break;
            case SimEventType::SNAKE_DIE: {
                // A second die entry of one snake in a pass is a duplicate: it is
                // left out and its kill is not credited again.
                if (!died_.insert(e.id)) break;
                // Recorded with simulation ids and before the wire id is checked, so a kill counts
                // even if the victim cannot be named to clients. Deaths by NUKE stay out of the
                // list.
                if (e.cause != DeathCause::NUKE) outcome_.kills.push_back({e.killer, e.id});
                told_alive_.erase(e.id);
                const int wid = ids_.lookup(e.id);
                if (wid < 0) break;
                Protocol::EvSnakeDie die;
                die.snake = wid;
                die.killer = ids_.lookup(e.killer);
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
                chunks_.add(die);
                break;
            }
            case SimEventType::REVENGE: {
                const int avenger = ids_.lookup(e.avenger);
                const int target = ids_.lookup(e.target);
                if (avenger >= 0 && target >= 0) chunks_.add(Protocol::EvRevenge{avenger, target});
                break;
            }
            case SimEventType::NEMESIS: {
                const int victim = ids_.lookup(e.victim);
                if (victim >= 0) chunks_.add(Protocol::EvNemesis{victim, ids_.lookup(e.killer)});
                break;
            }
            case SimEventType::ROUND: {
                // SimEvent always states the round's state and clocks.
                Protocol::EvRound round;
                round.state = e.state;
                round.time_left = e.time_left;
                round.pause_left = e.pause_left;
                if (e.state == RoundState::ENDED) {
                    round.ranking = map_ranking(sim.final_ranking, Protocol::MAX_FINAL_RANKING);
                    outcome_.round_ends += 1;
                }
                chunks_.add(round);
                break;
            }
            case SimEventType::PICKUP_ADD:
                pickups_.insert(e.id);
                chunks_.add(Protocol::EvPickupAdd{{static_cast<uint32_t>(e.id), e.pos, e.kind}});
                break;
            case SimEventType::PICKUP_TAKE:
                pickups_.erase(e.id);
                chunks_.add(
                    Protocol::EvPickupTake{static_cast<uint32_t>(e.id), ids_.lookup(e.snake)});
                break;
            case SimEventType::POWER_START: {
                const int wid = ids_.lookup(e.snake);
                if (wid >= 0) chunks_.add(Protocol::EvPowerStart{wid, e.kind, e.duration});
                break;
            }
            case SimEventType::POWER_END: {
                const int wid = ids_.lookup(e.snake);
                if (wid >= 0) chunks_.add(Protocol::EvPowerEnd{wid, e.kind});
                break;
            }
            case SimEventType::PUNCH: {
                const int puncher = ids_.lookup(e.puncher);
                const int victim = ids_.lookup(e.victim);
                if (puncher >= 0 && victim >= 0)
                    chunks_.add(Protocol::EvPunch{puncher, victim, e.amount, e.pos,
                                                  std::clamp(e.hits_left, 0, 255)});
                break;
            }
            case SimEventType::NUKE: {
                const int nuker = ids_.lookup(e.nuker);
                // Without a name for the nuker the whole event is dropped. Victims without one are
                // merely omitted, so the list may be shorter than the event's, even empty.
                if (nuker < 0) break;
                Protocol::EvNuke nuke{nuker, {}};
                for (int64_t v : e.victims) {
                    const int wid = ids_.lookup(v);
                    if (wid >= 0) nuke.victims.push_back(wid);
                }
                chunks_.add(nuke);
                break;
            }
            case SimEventType::SNAKE_REMOVE:
                break;  // step 4 reports snakes that vanished
        }
    }

    // 3. Alive flags that changed without an event.
    std::size_t known_present = 0;  // known snakes the simulation still has
    for (std::size_t i = 0; i < sim.snake_count(); ++i) {
        const SnakeRecord& s = sim.snake_at(i);
        // Snakes that could not get a wire id are not counted, which keeps known_present
        // comparable with the size of known_.
        if (!known_.contains(s.id)) continue;
        ++known_present;
        const bool told_alive = told_alive_.contains(s.id);
        if (s.alive && !told_alive && !spawned_.contains(s.id)) {
            put_spawn(s, tick);
        } else if (!s.alive && told_alive && !died_.contains(s.id)) {
            const int wid = ids_.lookup(s.id);
            if (wid >= 0) {
                // No event explains this death, so killer and cause keep their defaults and the
                // place is the snake's present head.
                Protocol::EvSnakeDie die;
                die.snake = wid;
                die.pos = s.head();
                die.mass = s.mass;
                chunks_.add(die);
            }
        }
        // A known snake whose flag is as told leaves both sets as they are.
        if (s.alive != told_alive) tell(s.id, s.alive);
    }

    // 4. Snakes that vanished. Snake ids are unique, so when every known
    // snake was met above none vanished, and nobody is looked up.
    std::vector<int64_t>& gone = scratch_ids_;
    // One scratch vector serves steps 4, 5 and 6 under different names; each step clears it and
    // finishes with it before the next begins.
    gone.clear();
    if (known_present != known_.size()) {
        known_.for_each([&](int64_t id) {
            if (!sim.find_snake(id)) gone.push_back(id);
        });
    }
    // Sorting sends removals by ascending id, whatever order the set was walked in. Collecting
    // first also leaves known_ unchanged during the walk.
    std::sort(gone.begin(), gone.end());
    for (int64_t id : gone) {
        known_.erase(id);
        told_alive_.erase(id);
        // The wire id has to be read before release gives it up, or the removal could not name the
        // snake.
        const int wid = ids_.lookup(id);
        if (wid >= 0) chunks_.add(Protocol::EvSnakeRemove{wid});
        ids_.release(id, tick);
    }

    // 5. Pickups, every tick.
    std::vector<int64_t>& taken = scratch_ids_;
    taken.clear();
    pickups_.for_each([&](int64_t id) {
        if (!sim.has_pickup(id)) taken.push_back(id);
    });
    std::sort(taken.begin(), taken.end());
    for (int64_t id : taken) {
        pickups_.erase(id);
        chunks_.add(Protocol::EvPickupRemove{static_cast<uint32_t>(id)});
    }
    for (std::size_t i = 0; i < sim.pickup_count(); ++i) {
        const Pickup& k = sim.pickup_at(i);
        // insert tells whether the id was new, so pickups announced by an event or an earlier tick
        // write nothing.
        if (pickups_.insert(k.id))
            chunks_.add(Protocol::EvPickupAdd{{static_cast<uint32_t>(k.id), k.pos, k.kind}});
    }

    // 6. Pellets, once a second.
    if (tick % GameConfig::TICK_RATE == 0) {
        // One walk over the simulation's pellets (in its order, through memory
        // once) tells whether any told pellet is gone; only then is each told
        // pellet looked up there.
        std::size_t told_present = 0;
        sim.for_each_pellet([&](const PelletRecord& p) {
            if (pellets_.contains(p.id)) ++told_present;
        });
        std::vector<int64_t>& lost = scratch_ids_;
        lost.clear();
        // If the walk met 498 of 500 told pellets, two are gone and each told id is looked up; 500
        // of 500 means none is.
        if (told_present != pellets_.size()) {
            pellets_.for_each([&](int64_t id) {
                if (!sim.has_pellet(id)) lost.push_back(id);
            });
        }
        std::sort(lost.begin(), lost.end());
        for (int64_t id : lost) {
            pellets_.erase(id);
            chunks_.add(Protocol::EvPelletRemove{static_cast<uint32_t>(id)});
        }
        // After the removals every told pellet is still in the simulation, so with unique ids
        // equal counts mean equal sets. A difference means some pellet was not told, and insert
        // picks those out.
        if (sim.pellet_count() != pellets_.size()) {
            sim.for_each_pellet([&](const PelletRecord& p) {
                if (pellets_.insert(p.id))
                    chunks_.add(
                        Protocol::EvPelletAdd{pellet_record(p.id, p.pos, p.value, p.color)});
            });
        }
    }

    // Chunks add up in pending_ across ticks until they are taken or cleared.
    chunks_.finish_into(pending_);
    return outcome_;
}

}  // namespace zibble::net
