// Head-on and body collisions, deaths with kill credit, revenge and nemesis,
// and the drop-job queue through which death, revenge and punch pellets enter
// the world, at most DROP_RELEASE_PER_TICK a tick.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/palette.h"
#include "sim/bot_brain.h"
#include "sim/game_sim.h"

namespace zibble {

namespace {
constexpr int64_t kNoBodyHit = std::numeric_limits<int64_t>::min();
}  // namespace

void GameSim::detect_collisions() {
    death_victims_.clear();
    death_killers_.clear();
    death_causes_.clear();
    death_revenge_.clear();
    alive_.clear();
    alive_head_.clear();
    alive_hit_.clear();
    max_seg_hit_ = 0.0;
    for (std::size_t i = 0; i < snake_list_.size(); ++i) {
        if (const SimSnake* ahead = snake_ahead(i)) {
            __builtin_prefetch(&ahead->alive);
            __builtin_prefetch(&ahead->pending_death);
        }
        auto& p = snake_list_[i];
        p->pending_death = false;
        if (!p->alive) continue;
        alive_.push_back(p.get());
        alive_head_.push_back(p->head());
        alive_hit_.push_back(p->radius * GameConfig::HITBOX_FACTOR);
        head_of_slot_[static_cast<std::size_t>(p->slot)] = p->head();
        max_seg_hit_ =
            std::max(max_seg_hit_, static_cast<double>(seg_hit[static_cast<std::size_t>(p->slot)]));
    }
    auto list = [&](SimSnake& victim, int64_t killer, DeathCause cause) {
        if (victim.pending_death) return;
        victim.pending_death = true;
        death_victims_.push_back(&victim);
        death_killers_.push_back(killer);
        death_causes_.push_back(cause);
    };

    // Head-on, pairs in list order (i before j).
    pair_finder_.find(alive_head_, alive_hit_, head_pairs_);
    for (auto [i, j] : head_pairs_) {
        SimSnake& a = *alive_[static_cast<std::size_t>(i)];
        SimSnake& b = *alive_[static_cast<std::size_t>(j)];
        if (!a.can_kill() || !b.can_kill()) continue;
        const double big = std::max(a.mass, b.mass);
        const bool tie = std::abs(a.mass - b.mass) <= GameConfig::HEAD_ON_TIE_RATIO * big;
        const bool a_dies = tie || a.mass < b.mass;
        const bool b_dies = tie || b.mass < a.mass;
        if (a_dies && a.can_die()) list(a, b.id, DeathCause::HEAD_ON);
        if (b_dies && b.can_die()) list(b, a.id, DeathCause::HEAD_ON);
    }

    // Bodies.
    find_body_hits();
    for (std::size_t i = 0; i < alive_.size(); ++i)
        if (body_killer_[i] != kNoBodyHit) list(*alive_[i], body_killer_[i], DeathCause::BODY);
}

// For each live snake that can die and is not dying yet, the owner of the
// first body sample it touches: the cells of the square around its head row
// by row, each cell's list from its head. The scans of several snakes run
// side by side, one sample of each in turn, each with the next sample it
// reads already asked of memory: the lists are chains of scattered slots, and
// one scan alone waits on every step. Each scan keeps its own order, so the
// first hit (the killer) is the one a scan on its own would find.
void GameSim::find_body_hits() {
    body_killer_.assign(alive_.size(), kNoBodyHit);
    const SpatialHash& g = seg_grid;
    struct Scan {
        std::size_t i;
        Vec2 head;
        double hit, bound;
        int32_t self;
        int lag;  // ticks of lag compensation, 0 for none
        int x0, x1, y1, row, col;
        int slot;
    };
    constexpr int kLanes = 8;
    Scan lanes[kLanes];
    int active = 0;
    std::size_t next = 0;

    auto prefetch_item = [&](int slot) {
        if (slot >= 0) __builtin_prefetch(&g.items[static_cast<std::size_t>(slot)]);
    };
    // Moves a scan to the next cell that holds samples; false when none is left.
    auto next_cell = [&](Scan& q) {
        while (q.slot < 0) {
            if (++q.col > q.x1) {
                q.col = q.x0;
                if (++q.row > q.y1) return false;
            }
            const auto c = static_cast<std::size_t>(q.row * g.dim + q.col);
            q.slot = g.only_of(c, q.self) ? -1 : g.cells[c].head;
        }
        prefetch_item(q.slot);
        return true;
    };
    // Starts the scan of the next snake that needs one; false when none is left.
    auto start = [&](Scan& q) {
        while (next < alive_.size()) {
            const std::size_t i = next++;
            const SimSnake& a = *alive_[i];
            if (a.pending_death || !a.can_die()) continue;
            const Vec2 head = alive_head_[i];
            const double hit = alive_hit_[i];
            // No sample lies within touching distance beyond hit + the largest
            // hit radius of this tick, so the cells past that cannot hold a hit.
            const double reach = std::min(hit + GameConfig::MAX_RADIUS * GameConfig::HITBOX_FACTOR,
                                          hit + max_seg_hit_);
            q.i = i;
            q.head = head;
            q.hit = hit;
            q.bound = (hit + max_seg_hit_) * (hit + max_seg_hit_);
            q.self = a.slot;
            q.lag = a.lag_ticks;
            q.x0 = g.coord(head.x - reach);
            q.x1 = g.coord(head.x + reach);
            const int y0 = g.coord(head.y - reach);
            q.y1 = g.coord(head.y + reach);
            for (int row = y0; row <= q.y1; ++row)
                __builtin_prefetch(&g.cells[static_cast<std::size_t>(row * g.dim + q.x0)].head);
            q.row = y0;
            q.col = q.x0 - 1;  // next_cell steps onto the first cell
            q.slot = -1;
            if (next_cell(q)) return true;
        }
        return false;
    };
    // Whether the sample in the scan's slot is a hit, and by whom.
    auto touches = [&](const Scan& q, int64_t& killer) {
        const auto si = static_cast<std::size_t>(q.slot);
        const SpatialHash::Item& item = g.items[si];
        // Most samples near a head are its own; of the rest most are far: a
        // bound over every owner first.
        const int32_t owner = item.data;
        if (owner == q.self) return false;
        const double d2 = q.head.distance_squared_to(item.pos);
        if (d2 >= q.bound) return false;
        const auto oi = static_cast<std::size_t>(owner);
        const double touch = q.hit + seg_hit[oi];
        if (d2 >= touch * touch || seg_harmless[oi] != 0) return false;
        const double odo = seg_odo[si];
        const SimSnake* o = snake_by_slot_[oi];
        if (q.lag > 0) {
            const std::size_t h = hist_index(*o, q.lag);
            if (odo < hist_tail[h] || odo > hist_odo[h]) return false;
        } else if (odo < seg_tail[oi]) {
            return false;
        }
        // Near the owner's own head only the head-on rule applies.
        const double zone = q.hit + o->radius * GameConfig::HITBOX_FACTOR;
        if (q.head.distance_squared_to(head_of_slot_[oi]) < zone * zone) return false;
        killer = o->id;
        return true;
    };

    while (active < kLanes && start(lanes[active]))
        ++active;
    while (active > 0) {
        for (int l = 0; l < active;) {
            Scan& q = lanes[l];
            int64_t killer = kNoBodyHit;
            bool done = touches(q, killer);
            if (done) {
                body_killer_[q.i] = killer;
            } else {
                q.slot = g.items[static_cast<std::size_t>(q.slot)].nxt;
                prefetch_item(q.slot);
                done = !next_cell(q);
            }
            if (!done) {
                ++l;
            } else if (!start(q)) {
                q = lanes[--active];  // the last lane takes this one's place
            }
        }
    }
}

void GameSim::process_deaths() {
    if (death_victims_.empty()) return;
    // Revenge is judged on the nemesis relations from before this tick's deaths.
    for (std::size_t i = 0; i < death_victims_.size(); ++i) {
        const SimSnake* k = get_snake(death_killers_[i]);
        death_revenge_.push_back(k && k->nemesis_id == death_victims_[i]->id ? 1 : 0);
    }
    // An avenger's old nemesis is settled before any of the tick's deaths is dealt: clearing
    // it inside the kill would also wipe a nemesis the avenger was given earlier in this very
    // tick (a mutual kill, or a third snake's), and the outcome would hang on list order.
    for (std::size_t i = 0; i < death_victims_.size(); ++i)
        if (death_revenge_[i] == 1) get_snake(death_killers_[i])->nemesis_id = -1;
    for (std::size_t i = 0; i < death_victims_.size(); ++i) {
        SimSnake& v = *death_victims_[i];
        if (v.alive) kill(v, death_killers_[i], death_causes_[i], death_revenge_[i]);
        v.pending_death = false;
    }
}

void GameSim::kill(SimSnake& s, int64_t killer_id, DeathCause cause, int revenge) {
    if (!s.alive) return;
    const Vec2 pos = s.head();
    const double m = s.mass;
    if (cause == DeathCause::NUKE) {
        s.respawn_mass = std::max(GameConfig::START_MASS, GameConfig::NUKE_RESPAWN_KEEP * m);
        s.body_count = 0;
    } else {
        s.body_count = s.body_points(s.body);
        const double total = m * GameConfig::DEATH_DROP_EFFICIENCY;
        if (total > 0.0)
            queue_body_drop(s, total, std::max(s.body_count, 1), DROP_SCATTER * s.radius, false);
    }
    clear_samples(s);
    s.alive = false;
    s.boosting = false;
    s.want_boost = false;
    s.death_tick = tick;
    s.pending_death = false;
    if (s.boost_accum > 0.0) s.boost_accum = 0.0;
    end_all_powers(s);
    s.shield_time = 0.0;

    ++stats.deaths;
    if (s.is_bot) {
        ++stats.bot_deaths;
        stats.bot_life_ticks += tick - s.spawn_tick;
    }
    if (cause == DeathCause::HEAD_ON) ++stats.head_on;

    if (s.is_bot)
        s.respawn_wait = rng.randf_range(BotBrain::RESPAWN_MIN, BotBrain::RESPAWN_MAX);
    else
        s.respawn_wait = mode == Mode::RUSH ? GameConfig::RESPAWN_DELAY_RUSH : 0.0;

    SimSnake* killer = killer_id >= 0 ? get_snake(killer_id) : nullptr;
    if (killer == &s) killer = nullptr;
    SimSnake* credited = cause == DeathCause::NUKE ? nullptr : killer;
    push(SimEvent::make_snake_die(s.id, killer_id, cause, pos, m, credited ? credited->emote : -1,
                                  credited ? credited->quip : -1));
    if (!credited) return;
    ++credited->kills;
    ++stats.kills;
    const bool is_revenge = revenge == 1 || (revenge == -1 && credited->nemesis_id == s.id);
    if (is_revenge) {
        if (revenge != 1) credited->nemesis_id = -1;  // death processing settled it already
        ++stats.revenges;
        push(SimEvent::make_revenge(credited->id, s.id));
        const double bonus = m * GameConfig::REVENGE_BONUS;
        if (bonus > 0.0)
            queue_body_drop(s, bonus, std::max(1, (std::max(s.body_count, 1) + 1) / 2),
                            1.6 * s.radius, true);
    }
    s.nemesis_id = credited->id;
    push(SimEvent::make_nemesis(s.id, credited->id));
}

void GameSim::clear_nemesis_refs(int64_t id) {
    for (auto& o : snake_list_) {
        if (o->id == id || o->nemesis_id != id) continue;
        o->nemesis_id = -1;
        push(SimEvent::make_nemesis(o->id, -1));
    }
}

GameSim::DropJob& GameSim::new_drop_job() {
    if (drop_size_ == drop_ring_.size()) {
        // Full: unroll the ring so that the queue starts at 0, then add a job.
        std::rotate(drop_ring_.begin(),
                    drop_ring_.begin() + static_cast<std::ptrdiff_t>(drop_start_),
                    drop_ring_.end());
        drop_start_ = 0;
        drop_ring_.emplace_back();
        drop_ring_.back().body.reserve(DropJob::BODY_RESERVE);
    }
    DropJob& job = drop_ring_[(drop_start_ + drop_size_) % drop_ring_.size()];
    ++drop_size_;
    return job;
}

void GameSim::queue_body_drop(const SimSnake& s, double total, int span, double scatter,
                              bool revenge) {
    DropJob& job = new_drop_job();
    job.bc = std::max(s.body_count, 1);
    if (s.body_count == 0) {
        job.body.assign(1, s.head());
    } else {
        // Doubling, so that a job's body reaches the longest size in a few steps.
        const auto n = static_cast<std::size_t>(s.body_count);
        if (job.body.capacity() < n) job.body.reserve(std::max(n, 2 * job.body.capacity()));
        job.body.assign(s.body.begin(), s.body.begin() + s.body_count);
    }
    job.span = std::max(span, 1);
    const double n = std::max({std::ceil(total / GameConfig::DEATH_PELLET_MAX_VALUE),
                               std::min(static_cast<double>(job.span), std::ceil(total)), 1.0});
    job.n = static_cast<int>(std::min(n, 1e9));
    job.done = 0;
    job.value = total / job.n;
    job.scatter = scatter;
    job.skin = s.skin;
    job.revenge = revenge;
    pending_drop_mass += total;
}

void GameSim::queue_point_drop(Vec2 p, double total, double scatter, int skin) {
    if (total <= 0.0) return;
    DropJob& job = new_drop_job();
    job.body.assign(1, p);
    job.bc = job.span = 1;
    const double n = std::max(std::ceil(total / GameConfig::DEATH_PELLET_MAX_VALUE),
                              std::min<double>(PUNCH_DROP_PELLETS, std::ceil(total)));
    job.n = static_cast<int>(std::clamp(n, 1.0, 1e9));
    job.done = 0;
    job.value = total / job.n;
    job.scatter = scatter;
    job.skin = skin;
    job.revenge = false;
    pending_drop_mass += total;
}

void GameSim::release_drops() {
    int budget = DROP_RELEASE_PER_TICK;
    while (budget > 0 && drop_size_ > 0) {
        DropJob& job = drop_ring_[drop_start_];
        while (job.done < job.n && budget > 0) {
            const double k = job.done;
            const auto idx = std::min(static_cast<int>(k * job.span / job.n), job.bc - 1);
            Color color;
            if (job.revenge)
                color = Palette::PELLET_COLORS[static_cast<std::size_t>(
                    rng.randi_range(0, Palette::PELLET_COLORS.size() - 1))];
            else
                color = Palette::segment_color(job.skin, idx, job.bc);
            const Vec2 at = job.body[static_cast<std::size_t>(idx)] + random_in_disc(job.scatter);
            pending_drop_mass -= job.value;
            add_pellet(clamp_into_arena(at, 12.0), job.value, color);
            ++job.done;
            --budget;
        }
        if (job.done >= job.n) {
            drop_start_ = (drop_start_ + 1) % drop_ring_.size();
            --drop_size_;
        }
    }
    if (drop_size_ == 0) {
        drop_start_ = 0;
        pending_drop_mass = 0.0;
    }
}

double GameSim::discard_drops() {
    const double mass = pending_drop_mass;
    drop_size_ = 0;
    drop_start_ = 0;
    pending_drop_mass = 0.0;
    return mass;
}

}  // namespace zibble
