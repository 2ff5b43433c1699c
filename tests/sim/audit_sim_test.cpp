// The world's fast paths checked against plain reference versions of the same
// rules: the spawn search (nearest head and body sample of every candidate)
// and eating (who eats which pellet, in which order, with which mass).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/palette.h"
#include "sim/bot_brain.h"
#include "sim/game_sim.h"
#include "sim/sim_test_util.h"

namespace zibble {
namespace {

using test::add_placed;
using test::of_type;
using test::quiet_world;

constexpr double kPi = std::numbers::pi;

Vec2 disc_point(Rng& r, double radius) {
    const double a = 2.0 * kPi * r.randf();
    const double d = radius * std::sqrt(r.randf());
    return Vec2::of(d * std::cos(a), d * std::sin(a));
}

struct SpawnGuess {
    Vec2 pos;
    double angle = 0.0;
};

// The spawn search as the rules state it, over every live head and every body
// sample in the segment grid, drawing from a copy of the world's generator.
SpawnGuess reference_spawn(const GameSim& w, Rng r) {
    std::vector<Vec2> cand;
    for (int i = 0; i < GameSim::SPAWN_CANDIDATES; ++i)
        cand.push_back(disc_point(r, w.arena_radius * GameSim::SPAWN_AREA_FRACTION));
    std::vector<double> head_clear;
    for (Vec2 c : cand) {
        double m = GameSim::SPAWN_CLEAR_RADIUS;
        for (const auto& s : w.snake_list())
            if (s->alive) m = std::min(m, c.distance_to(s->head()) - GameSim::SPAWN_HEAD_PENALTY);
        head_clear.push_back(m);
    }
    std::vector<bool> checked(cand.size(), false);
    int best = -1;
    double best_clear = 0.0;
    for (int k = 0; k < GameSim::SPAWN_GRID_CHECKS; ++k) {
        int pick = -1;
        for (std::size_t i = 0; i < cand.size(); ++i)
            if (!checked[i] &&
                (pick < 0 || head_clear[i] > head_clear[static_cast<std::size_t>(pick)]))
                pick = static_cast<int>(i);
        const auto p = static_cast<std::size_t>(pick);
        checked[p] = true;
        double full = head_clear[p];
        if (full > 0.0) {
            const SpatialHash& g = w.seg_grid;
            for (int slot = 0; slot < g.capacity; ++slot)
                if (g.cell_of[static_cast<std::size_t>(slot)] >= 0)
                    full = std::min(
                        full, cand[p].distance_to(g.items[static_cast<std::size_t>(slot)].pos));
        }
        if (best < 0 || full > best_clear) {
            best = pick;
            best_clear = full;
        }
    }
    SpawnGuess out;
    out.pos = cand[static_cast<std::size_t>(best)];
    double heading = r.randf_range(-kPi, kPi);
    if (out.pos.length() > 100.0) heading = (-out.pos).angle() + r.randf_range(-0.9, 0.9);
    out.angle = wrap_angle(heading);
    return out;
}

TEST(AuditSimTest, SpawnSearchMatchesThePlainSearch) {
    // A small crowded arena, so that heads and bodies decide between candidates.
    test::TunablesGuard guard;
    GameConfig::ARENA_BASE_RADIUS = 700.0;
    GameConfig::ARENA_PER_SQRT_SNAKE = 0.0;
    auto w = quiet_world(Mode::ENDLESS, 4242);
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < 12; ++i) {
        const Vec2 head = Vec2::of(450.0 * u(gen), 450.0 * u(gen));
        SimSnake& s = add_placed(*w, head, kPi * u(gen), 60.0 + 400.0 * (u(gen) + 1.0));
        s.shield_time = 1000.0;  // nobody dies while the snakes wander
        w->set_input(s.id, kPi * u(gen), false);
    }
    for (int round = 0; round < 60; ++round) {
        for (int k = 0; k < 5; ++k)
            w->step();
        w->drain_events();
        const SpawnGuess guess = reference_spawn(*w, w->rng);
        const int64_t id = w->add_snake("N", 0, false, 1, 2);
        const auto spawns = of_type(w->drain_events(), SimEventType::SNAKE_SPAWN);
        ASSERT_EQ(spawns.size(), 1u);
        EXPECT_EQ(spawns[0].pos, guess.pos) << "round " << round;
        EXPECT_DOUBLE_EQ(spawns[0].angle, guess.angle) << "round " << round;
        w->remove_snake(id);
        w->drain_events();
    }
}

struct Verdict {
    bool dies = false;
    int64_t killer = -1;
    DeathCause cause = DeathCause::BODY;
};

// Collision detection for the one snake x that can die, as the rules state
// it: head-on against every other head first (the first killer in list order),
// else the first qualifying body sample in scan order (cells row by row,
// column by column, each cell's list from its head), found by testing every
// sample in the grid.
Verdict reference_verdict(const GameSim& w, const SimSnake& x) {
    Verdict v;
    const double hit = x.radius * GameConfig::HITBOX_FACTOR;
    const Vec2 head = x.head();
    for (const auto& y : w.snake_list()) {
        if (y.get() == &x || !y->alive) continue;
        const double sum = hit + y->radius * GameConfig::HITBOX_FACTOR;
        if (head.distance_squared_to(y->head()) >= sum * sum) continue;
        if (!x.can_kill() || !y->can_kill()) continue;
        const double big = std::max(x.mass, y->mass);
        if (std::abs(x.mass - y->mass) <= GameConfig::HEAD_ON_TIE_RATIO * big || x.mass < y->mass)
            return {true, y->id, DeathCause::HEAD_ON};
    }
    const SpatialHash& g = w.seg_grid;
    std::vector<int> rank(static_cast<std::size_t>(g.capacity), -1);
    for (std::size_t c = 0; c < g.cells.size(); ++c) {
        int r = 0;
        for (int slot = g.cells[c].head; slot >= 0;
             slot = g.items[static_cast<std::size_t>(slot)].nxt)
            rank[static_cast<std::size_t>(slot)] = r++;
    }
    std::tuple<int, int, int> best{std::numeric_limits<int>::max(), 0, 0};
    for (int slot = 0; slot < g.capacity; ++slot) {
        const auto si = static_cast<std::size_t>(slot);
        if (g.cell_of[si] < 0) continue;
        // The grid names the owner by its storage slot.
        const int32_t owner_slot = g.items[si].data;
        if (owner_slot == x.slot) continue;
        const auto oi = static_cast<std::size_t>(owner_slot);
        const SimSnake* o = w.snake_in_slot(owner_slot);
        const int64_t owner = o->id;
        if (w.seg_harmless[oi] != 0) continue;
        const double odo = w.seg_odo[si];
        if (x.lag_ticks > 0) {
            const int64_t kk = std::min<int64_t>(x.lag_ticks, w.tick - o->hist_from);
            const std::size_t h = oi * GameSim::HIST_LEN +
                                  static_cast<std::size_t>((w.tick - kk) % GameSim::HIST_LEN);
            if (odo < w.hist_tail[h] || odo > w.hist_odo[h]) continue;
        } else if (odo < w.seg_tail[oi]) {
            continue;
        }
        const double touch = hit + w.seg_hit[oi];
        if (head.distance_squared_to(g.items[si].pos) >= touch * touch) continue;
        const double zone = hit + o->radius * GameConfig::HITBOX_FACTOR;
        if (head.distance_squared_to(o->head()) < zone * zone) continue;
        const std::tuple<int, int, int> key{g.cell_of[si] / g.dim, g.cell_of[si] % g.dim, rank[si]};
        if (key < best) {
            best = key;
            v = {true, owner, DeathCause::BODY};
        }
    }
    return v;
}

// Every snake but one holds SHIELD, so only that one can die; without pellets
// or death drops nothing changes the grid between detection and the end of the
// tick except the victim's own samples, which its own test never reads.
TEST(AuditSimTest, CollisionsMatchThePlainTest) {
    for (int lag : {0, 9}) {
        test::TunablesGuard guard;
        GameConfig::ARENA_BASE_RADIUS = 900.0;
        GameConfig::ARENA_PER_SQRT_SNAKE = 0.0;
        GameConfig::DEATH_DROP_EFFICIENCY = 0.0;
        auto w = quiet_world(Mode::ENDLESS, 77 + static_cast<uint64_t>(lag));
        std::mt19937 gen(static_cast<uint32_t>(5 + lag));
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        std::vector<SimSnake*> others;
        for (int i = 0; i < 16; ++i) {
            const Vec2 head = Vec2::of(600.0 * u(gen), 600.0 * u(gen));
            others.push_back(&add_placed(*w, head, kPi * u(gen), 20.0 + 200.0 * (u(gen) + 1.0)));
        }
        SimSnake& x = add_placed(*w, Vec2(0, 0), 0.0, 60.0);
        if (lag > 0) w->set_lag_comp(x.id, lag / 60.0);
        int body = 0, head_on = 0, lives = 0;
        for (int t = 0; t < 8000; ++t) {
            if (t % 600 == 0)
                for (SimSnake* o : others)
                    w->give_power(o->id, PowerUp::SHIELD);
            for (SimSnake* o : others)
                if (gen() % 40 == 0) w->set_input(o->id, kPi * u(gen), false);
            if (!x.alive) {
                ASSERT_TRUE(w->request_respawn(x.id));
                x.shield_time = 0.0;
                ++lives;
            }
            // x heads for a point of some other body.
            if (t % 20 == 0) {
                const SimSnake& o = *others[gen() % others.size()];
                const std::size_t n = o.cs_slots.size() - o.cs_start;
                const auto slot = static_cast<std::size_t>(o.cs_slots[o.cs_start + gen() % n]);
                const Vec2 to = w->seg_grid.items[slot].pos - x.head();
                w->set_input(x.id, to.angle(), false);
            }
            w->drain_events();
            w->step();
            const Verdict want = reference_verdict(*w, x);
            const auto dies = of_type(w->drain_events(), SimEventType::SNAKE_DIE);
            ASSERT_EQ(dies.size(), want.dies ? 1u : 0u) << "tick " << w->tick;
            if (!want.dies) continue;
            EXPECT_EQ(dies[0].id, x.id);
            EXPECT_EQ(dies[0].killer, want.killer) << "tick " << w->tick;
            EXPECT_EQ(dies[0].cause, want.cause) << "tick " << w->tick;
            (want.cause == DeathCause::BODY ? body : head_on) += 1;
        }
        EXPECT_GT(body, 20) << "lag " << lag;
        EXPECT_GT(head_on, 0) << "lag " << lag;
        EXPECT_GT(lives, 20);
    }
}

// A head that lands between two bodies touches both: the scan order alone
// decides the killer. The bodies straddle a column border of the grid.
TEST(AuditSimTest, BetweenTwoBodiesTheScanOrderDecides) {
    test::TunablesGuard guard;
    GameConfig::ARENA_BASE_RADIUS = 900.0;
    GameConfig::ARENA_PER_SQRT_SNAKE = 0.0;
    GameConfig::DEATH_DROP_EFFICIENCY = 0.0;
    for (bool left_first : {true, false}) {
        for (double y : {100.0, 130.0, 170.0}) {
            auto w = quiet_world();
            const double border = -w->seg_grid.half_extent + 17 * w->seg_grid.cell_size;
            const double first_x = left_first ? border - 20.0 : border + 20.0;
            const double second_x = left_first ? border + 20.0 : border - 20.0;
            SimSnake& b = add_placed(*w, Vec2::of(first_x, -200.0), -kPi / 2, 400.0);
            SimSnake& c = add_placed(*w, Vec2::of(second_x, -200.0), -kPi / 2, 400.0);
            w->give_power(b.id, PowerUp::SHIELD);
            w->give_power(c.id, PowerUp::SHIELD);
            SimSnake& x = add_placed(*w, Vec2::of(border, y), kPi / 2, 400.0);
            w->drain_events();
            w->step();
            const Verdict want = reference_verdict(*w, x);
            ASSERT_TRUE(want.dies);
            ASSERT_EQ(want.cause, DeathCause::BODY);
            const auto dies = of_type(w->drain_events(), SimEventType::SNAKE_DIE);
            ASSERT_EQ(dies.size(), 1u);
            EXPECT_EQ(dies[0].killer, want.killer) << left_first << " " << y;
        }
    }
}

// A self-playing world in the light-events mode with a lagged human, checked
// every tick: the body history holds the last refresh of each tick, trimming
// never drops a sample that was body during the last lag ticks, and the pellet
// grid, the dense arrays and the samples (and each snake's list of them)
// agree with each other.
TEST(AuditSimTest, HistoryTrimAndPelletBooksOverALongRun) {
    GameSim w(Mode::ENDLESS, 2024);
    w.set_light_events(true);
    w.bot_target_override = 24;
    const int64_t lagged = w.add_snake("L", 1, false, -1, -1);
    const int64_t plain = w.add_snake("P", 2, false, -1, -1);
    w.set_lag_comp(lagged, 0.25);
    const int lag = w.get_snake(lagged)->lag_ticks;
    ASSERT_EQ(lag, 15);
    w.warm_start();
    std::vector<std::vector<double>> tails;  // per id, per tick
    std::vector<std::vector<double>> odos;   // per id: live sample odometers after the last tick
    int trims_checked = 0;
    for (int t = 0; t < 6000; ++t) {
        for (int64_t id : {lagged, plain}) {
            const SimSnake& s = *w.get_snake(id);
            const double a = std::sin(w.tick * 0.013 + id) * 2.6 + w.tick * 0.004;
            w.set_input(id, a, (w.tick / 40 + id) % 5 == 0);
            if (!s.alive) w.request_respawn(id);
        }
        w.step();
        w.drain_events();
        w.eaten_count = 0;
        const int64_t tick = w.tick;
        for (const auto& sp : w.snake_list()) {
            const SimSnake& s = *sp;
            const auto id = static_cast<std::size_t>(s.id);
            if (tails.size() <= id) {
                tails.resize(id + 1);
                odos.resize(id + 1);
            }
            tails[id].resize(static_cast<std::size_t>(tick) + 1, 0.0);
            std::vector<double> now;
            ASSERT_EQ(s.cs_odo.size(), s.cs_slots.size());
            for (std::size_t i = s.cs_start; i < s.cs_slots.size(); ++i) {
                const auto slot = static_cast<std::size_t>(s.cs_slots[i]);
                ASSERT_EQ(w.seg_grid.items[slot].data, s.slot);
                ASSERT_GE(w.seg_grid.cell_of[slot], 0);
                // The snake's own copy of the odometer is the grid's.
                ASSERT_EQ(s.cs_odo[i], w.seg_odo[slot]);
                if (!now.empty()) {
                    ASSERT_GT(w.seg_odo[slot], now.back());
                }
                now.push_back(w.seg_odo[slot]);
            }
            if (!s.alive) {
                ASSERT_TRUE(now.empty());
                odos[id].clear();
                continue;
            }
            const double tail = s.odo - s.body_len;
            tails[id][static_cast<std::size_t>(tick)] = tail;
            const std::size_t h = static_cast<std::size_t>(s.slot) * GameSim::HIST_LEN +
                                  static_cast<std::size_t>(tick % GameSim::HIST_LEN);
            ASSERT_EQ(w.hist_odo[h], s.odo) << "tick " << tick;
            ASSERT_EQ(w.hist_tail[h], tail) << "tick " << tick;
            if (s.spawn_tick < tick && !odos[id].empty() && !now.empty()) {
                // Samples that left the grid this tick lay behind every tail of
                // the last `lag` ticks by more than the slack. (This tick's own
                // tail is the one of its move, before eating, not seen here.)
                const int64_t k = std::min<int64_t>(lag, tick - s.hist_from);
                double keep = std::numeric_limits<double>::infinity();
                for (int64_t j = 1; j <= k; ++j)
                    keep = std::min(keep, tails[id][static_cast<std::size_t>(tick - j)]);
                for (double o : odos[id]) {
                    if (o >= now.front()) break;
                    ASSERT_LT(o, keep - GameSim::TRIM_SLACK + 1e-9)
                        << "tick " << tick << " snake " << s.id;
                    ++trims_checked;
                }
            }
            odos[id] = std::move(now);
        }
        // Pellets: the grid's cells, the dense arrays and the records agree.
        if (t % 10 == 0) {
            const SpatialHash& g = w.pellet_grid;
            int listed = 0;
            for (std::size_t c = 0; c < g.cells.size(); ++c) {
                int n = 0;
                double sum = 0.0;
                for (int slot = g.cells[c].head; slot >= 0;
                     slot = g.items[static_cast<std::size_t>(slot)].nxt) {
                    ++n;
                    sum += g.value[static_cast<std::size_t>(slot)];
                    ASSERT_EQ(static_cast<std::size_t>(g.cell_of[static_cast<std::size_t>(slot)]),
                              c);
                }
                ASSERT_EQ(g.occupied(c), n > 0);
                ASSERT_EQ(g.cells[c].box.empty(), n == 0);
                ASSERT_NEAR(g.cell_value[c], sum, 1e-2);
                listed += n;
            }
            ASSERT_EQ(listed, g.used);
            ASSERT_EQ(w.dense_pos.size(), w.pellet_count());
            w.for_each_pellet([&](const PelletRecord& r) {
                const auto& p = static_cast<const SimPellet&>(r);
                ASSERT_GE(p.dense, 0);
                const auto d = static_cast<std::size_t>(p.dense);
                ASSERT_LT(d, w.dense_id.size());
                ASSERT_EQ(w.dense_id[d], p.id);
                ASSERT_EQ(w.dense_pos[d], p.pos);
                ASSERT_EQ(w.pellet_at_slot(p.slot), &p);
                ASSERT_EQ(g.cell_of[static_cast<std::size_t>(p.slot)], g.cell_index(p.pos));
            });
        }
    }
    EXPECT_GT(trims_checked, 1000);
    EXPECT_GT(w.stats.deaths, 3);
}

struct ReplayJob {
    const SimSnake* victim;
    int span;
    int n;
    double value;
    double scatter;
    bool revenge;
};

// The pellets of the drops of a death (its body drop) and of a revenge (the
// bonus), as the rules queue them.
void queue_death(std::vector<ReplayJob>& jobs, const SimSnake& v, double mass, bool revenge) {
    const int bc = std::max(v.body_count, 1);
    auto count = [](double total, int span) {
        return static_cast<int>(std::max({std::ceil(total / GameConfig::DEATH_PELLET_MAX_VALUE),
                                          std::min<double>(span, std::ceil(total)), 1.0}));
    };
    const double drop = mass * GameConfig::DEATH_DROP_EFFICIENCY;
    jobs.push_back(
        {&v, bc, count(drop, bc), drop / count(drop, bc), GameSim::DROP_SCATTER * v.radius, false});
    if (!revenge) return;
    const double bonus = mass * GameConfig::REVENGE_BONUS;
    const int span = std::max(1, (bc + 1) / 2);
    jobs.push_back(
        {&v, span, count(bonus, span), bonus / count(bonus, span), 1.6 * v.radius, true});
}

// Checks the pellets of `events` (the first tick of release) and of the ticks
// after it, stepped here, against the rules replayed from `r`, a copy of the
// generator taken before that first tick: at most 32 a tick, jobs in order, each pellet at
// min(int(k span / n), bc - 1) plus an offset in the scatter disc, the
// confetti colour drawn before the offset. Returns the ticks taken.
int replay_drops(GameSim& w, Rng r, const std::vector<ReplayJob>& jobs,
                 std::vector<SimEvent> events) {
    std::size_t job = 0;
    int done = 0;
    int ticks = 1;
    for (;;) {
        const auto adds = of_type(events, SimEventType::PELLET_ADD);
        EXPECT_LE(adds.size(), 32u);
        for (const auto& e : adds) {
            if (job >= jobs.size()) {
                ADD_FAILURE() << "more pellets than queued";
                return ticks;
            }
            const ReplayJob& j = jobs[job];
            const int bc = std::max(j.victim->body_count, 1);
            const int idx =
                std::min(static_cast<int>(static_cast<double>(done) * j.span / j.n), bc - 1);
            Color color;
            if (j.revenge)
                color = Palette::PELLET_COLORS[static_cast<std::size_t>(
                    r.randi_range(0, static_cast<int64_t>(Palette::PELLET_COLORS.size()) - 1))];
            else
                color = Palette::segment_color(j.victim->skin, idx, bc);
            Vec2 at = j.victim->body[static_cast<std::size_t>(idx)] + disc_point(r, j.scatter);
            const double lim = std::max(w.arena_radius - 12.0, 1.0);
            if (at.length() > lim)
                at = Vec2::of(at.x / at.length() * lim, at.y / at.length() * lim);
            EXPECT_EQ(e.pos, at) << job << " " << done;
            EXPECT_EQ(e.color, color) << job << " " << done;
            EXPECT_DOUBLE_EQ(e.value, j.value) << job << " " << done;
            if (++done == j.n) {
                ++job;
                done = 0;
            }
        }
        if (adds.size() < 32u || ticks >= 100) break;
        w.step();
        events = w.drain_events();
        ++ticks;
    }
    EXPECT_EQ(job, jobs.size());
    EXPECT_EQ(w.pending_drop_mass, 0.0);
    return ticks;
}

// A revenge kill of mass 1000: 224 pellets of the body drop, then 112
// confetti pellets over the front half, 32 a tick.
TEST(AuditSimTest, DropReleaseReplaysTheRulesDrawForDraw) {
    auto w = quiet_world();
    SimSnake& v = add_placed(*w, Vec2(0, 0), 0.0, 1000);
    w->place_snake_arc(v.id, 1200.0, 0.5, true, 1000);
    SimSnake& k = add_placed(*w, Vec2(0, 1000), 0.0, 20);
    k.nemesis_id = v.id;
    w->kill(v, k.id, DeathCause::BODY);
    w->drain_events();
    ASSERT_EQ(v.body_count, 224);
    std::vector<ReplayJob> jobs;
    queue_death(jobs, v, 1000, true);
    ASSERT_EQ(jobs[0].n, 224);
    ASSERT_EQ(jobs[1].n, 112);
    const Rng r = w->rng;
    w->step();
    EXPECT_EQ(replay_drops(*w, r, jobs, w->drain_events()), 11);  // 336 pellets
}

// Two deaths in one tick: released in the order of the deaths, each revenge
// bonus right after its death drop; revenge is judged on the nemeses from
// before the tick, so a mutual kill without earlier nemeses is no revenge.
TEST(AuditSimTest, DeathsOfOneTickReleaseInTheirOrder) {
    for (bool nemeses : {true, false}) {
        auto w = quiet_world();
        SimSnake& a = add_placed(*w, Vec2(-10, 0), 0.0, 300);
        SimSnake& b = add_placed(*w, Vec2(10, 0), kPi, 310);
        if (nemeses) {
            a.nemesis_id = b.id;
            b.nemesis_id = a.id;
        }
        w->drain_events();
        const Rng r = w->rng;
        w->step();
        ASSERT_FALSE(a.alive);
        ASSERT_FALSE(b.alive);
        EXPECT_EQ(w->stats.revenges, nemeses ? 2 : 0);
        // The avengers' old nemeses are settled before the deaths are dealt, so each
        // ends with the other as nemesis, revenge or not.
        EXPECT_EQ(a.nemesis_id, b.id);
        EXPECT_EQ(b.nemesis_id, a.id);
        std::vector<ReplayJob> jobs;
        queue_death(jobs, a, 300, nemeses);
        queue_death(jobs, b, 310, nemeses);
        replay_drops(*w, r, jobs, w->drain_events());
    }
}

// Ambient pellets replayed from a copy of the generator: a point in the disc,
// the weight roll, and a colour drawn only for values below 5.
TEST(AuditSimTest, AmbientTopUpReplaysTheRulesDrawForDraw) {
    GameSim w(Mode::ENDLESS, 515);
    w.auto_bots = false;
    w.pickups_enabled = false;
    Rng r = w.rng;
    w.warm_start();
    const auto adds = of_type(w.drain_events(), SimEventType::PELLET_ADD);
    ASSERT_EQ(static_cast<int64_t>(adds.size()), w.target_pellet_count());
    const double radius = std::max(w.arena_radius - 40.0, 50.0);
    int golden = 0;
    for (const auto& e : adds) {
        const Vec2 at = disc_point(r, radius);
        const double roll = r.randf();
        double sum = 0.0;
        std::size_t idx = 2;
        for (std::size_t i = 0; i < 3; ++i) {
            sum += GameConfig::PELLET_WEIGHTS[i];
            if (sum > roll) {
                idx = i;
                break;
            }
        }
        const double value = GameConfig::PELLET_VALUES[idx];
        Color color = Palette::GOLDEN;
        if (value < 5.0)
            color = Palette::PELLET_COLORS[static_cast<std::size_t>(
                r.randi_range(0, static_cast<int64_t>(Palette::PELLET_COLORS.size()) - 1))];
        else
            ++golden;
        ASSERT_EQ(e.pos, at);
        ASSERT_EQ(e.value, value);
        ASSERT_EQ(e.color, color);
    }
    EXPECT_GT(golden, 10);
}

// The world's mass books, tick by tick, from the events alone: snakes and
// pellets and queued drops hold mass; spawns bring it, deaths take it (a fifth
// of it leaves, or all of it for a nuke), revenge adds half a victim's mass,
// pellets culled leave; eating, drop release and punches only move it.
double world_mass(const GameSim& w) {
    double m = w.pending_drop_mass;
    for (const auto& s : w.snake_list())
        if (s->alive) m += s->mass;
    w.for_each_pellet([&](const PelletRecord& p) { m += p.value; });
    return m;
}

TEST(AuditSimTest, MassBooksBalanceEveryTick) {
    test::TunablesGuard guard;
    GameConfig::ARENA_BASE_RADIUS = 600.0;
    GameConfig::ARENA_PER_SQRT_SNAKE = 150.0;
    GameConfig::PUNCH_SPAWN_CHANCE = 0.5;  // punches too
    GameSim w(Mode::ENDLESS, 31337);
    w.auto_bots = false;
    w.ambient_pellets = false;
    for (int i = 0; i < 10; ++i)
        w.add_snake("H", i, false, -1, -1);
    w.warm_start();
    std::unordered_map<int64_t, double> pellet_value;
    std::vector<SimEvent> ev;
    w.drain_events(ev);
    int deaths = 0, revenges = 0, punches = 0;
    double before = world_mass(w);
    for (int t = 0; t < 20000; ++t) {
        for (const auto& s : w.snake_list()) {
            const double a = std::sin(w.tick * 0.011 + static_cast<double>(s->id)) * 2.5 +
                             static_cast<double>(s->id) * 0.9 + w.tick * 0.003;
            w.set_input(s->id, a, false);
            if (!s->alive) w.request_respawn(s->id);
        }
        // Respawns between ticks bring their mass.
        w.drain_events(ev);
        for (const auto& e : ev)
            if (e.t == SimEventType::SNAKE_SPAWN) before += e.mass;
        w.step();
        w.drain_events(ev);
        double expect = before;
        double last_die_mass = 0.0;
        for (const auto& e : ev) {
            switch (e.t) {
                case SimEventType::SNAKE_SPAWN:
                    expect += e.mass;
                    break;
                case SimEventType::SNAKE_DIE:
                    last_die_mass = e.mass;
                    expect -= e.mass;
                    if (e.cause != DeathCause::NUKE)
                        expect += e.mass * GameConfig::DEATH_DROP_EFFICIENCY;
                    ++deaths;
                    break;
                case SimEventType::REVENGE:
                    expect += last_die_mass * GameConfig::REVENGE_BONUS;
                    ++revenges;
                    break;
                case SimEventType::PUNCH:
                    ++punches;
                    break;
                case SimEventType::PELLET_ADD:
                    pellet_value[e.id] = e.value;
                    break;
                case SimEventType::PELLET_EAT:
                    if (e.eater < 0) expect -= pellet_value[e.id];
                    pellet_value.erase(e.id);
                    break;
                default:
                    break;
            }
        }
        const double after = world_mass(w);
        ASSERT_NEAR(after, expect, 1e-6 * std::max(1.0, after)) << "tick " << w.tick;
        before = after;
    }
    EXPECT_GT(deaths, 50);
    EXPECT_GT(revenges, 0);
    EXPECT_GT(punches, 0);
}

// The records of a Rush reset come in the order of its steps: pellets and
// pickups cleared, then per live snake its powers ended and its nemesis
// cleared, then everybody spawned, then the floor refilled and the round
// announced; nothing else happens in that tick.
TEST(AuditSimTest, RushResetRecordsFollowItsSteps) {
    GameSim w(Mode::RUSH, 808);
    const int64_t human = w.add_snake("H", 1, false, 3, 4);
    w.warm_start();
    w.give_power(human, PowerUp::SHIELD);
    w.get_snake(human)->nemesis_id = 2;
    w.get_snake(3)->nemesis_id = human;
    w.time_left = 0.5 * GameConfig::TICK_DT;
    w.step();
    ASSERT_EQ(w.round_state, RoundState::ENDED);
    w.pause_left = 0.5 * GameConfig::TICK_DT;
    w.drain_events();
    w.step();
    ASSERT_EQ(w.round_state, RoundState::PLAYING);
    std::vector<SimEventType> runs;
    std::vector<int64_t> nemesis_victims;
    for (const auto& e : w.drain_events()) {
        if (runs.empty() || runs.back() != e.t) runs.push_back(e.t);
        if (e.t == SimEventType::NEMESIS) nemesis_victims.push_back(e.victim);
    }
    using T = SimEventType;
    EXPECT_EQ(runs, (std::vector<T>{T::PELLET_EAT, T::PICKUP_TAKE, T::POWER_END, T::NEMESIS,
                                    T::SNAKE_SPAWN, T::PELLET_ADD, T::PICKUP_ADD, T::ROUND}));
    EXPECT_EQ(nemesis_victims, (std::vector<int64_t>{human, 3}));
}

// One tick in which every sub-step has something to do: its records come in
// the order of the steps. Moves (a boost pellet), deaths (the victim's power
// end, then its death), punches, drop release, feeding snake by snake (eating,
// pickup taking, power timers), respawns, then the ambient top-up.
TEST(AuditSimTest, OneTickRecordsFollowTheOrderOfItsSteps) {
    auto w = quiet_world(Mode::ENDLESS, 4711);
    // A bot that died long ago and waits to respawn; its drop is released.
    const int64_t r = w->add_snake("R", 0, true);
    w->kill(*w->get_snake(r), -1, DeathCause::BODY);
    w->get_snake(r)->respawn_wait = 100.0;
    for (int i = 0; i < 5; ++i)
        w->step();
    SimSnake& a = add_placed(*w, Vec2(-1000, -1000), 0.0, 40);  // drops its boost mass
    SimSnake& b = add_placed(*w, Vec2(100, -8), kPi / 2, 47);   // runs into c
    SimSnake& c = add_placed(*w, Vec2(200, 0), 0.0, 50);
    SimSnake& d = add_placed(*w, Vec2(-560, 540), 0.0, 50);  // punches e
    SimSnake& e = add_placed(*w, Vec2(-500, 500), 0.0, 30);
    SimSnake& f = add_placed(*w, Vec2(500, -600), 0.0, 20);   // eats and takes a pickup
    SimSnake& g = add_placed(*w, Vec2(-1000, 800), 0.0, 20);  // its power runs out
    w->give_power(b.id, PowerUp::MAGNET);
    w->give_power(d.id, PowerUp::PUNCH);
    w->give_power(g.id, PowerUp::SPEED);
    g.powers[0].time_left = 0.5 * GameConfig::TICK_DT;
    a.boost_accum = 0.3;
    const Vec2 next = Vec2::of(500.0 + GameConfig::BASE_SPEED * GameConfig::TICK_DT, -600.0);
    const int64_t pellet = w->add_pellet(next, 3.5, Palette::GOLDEN);
    w->add_pickup(next, PowerUp::SHIELD);
    w->get_snake(r)->respawn_wait = 0.5 * GameConfig::TICK_DT;
    w->ambient_pellets = true;
    w->drain_events();
    w->step();
    ASSERT_FALSE(b.alive);
    ASSERT_TRUE(c.alive && d.alive && e.alive && f.alive);
    const double drop = 47.0 * GameConfig::DEATH_DROP_EFFICIENCY;
    const double drop_value =
        drop / std::max({std::ceil(drop / GameConfig::DEATH_PELLET_MAX_VALUE),
                         std::min<double>(b.body_count, std::ceil(drop)), 1.0});
    const auto ev = w->drain_events();
    std::vector<std::pair<std::string, std::size_t>> seen;
    auto mark = [&](const char* what, bool hit, std::size_t i) {
        for (const auto& m : seen)
            if (m.first == what) return;
        if (hit) seen.emplace_back(what, i);
    };
    for (std::size_t i = 0; i < ev.size(); ++i) {
        const SimEvent& x = ev[i];
        using T = SimEventType;
        mark("boost", x.t == T::PELLET_ADD && std::abs(x.value - 0.225) < 1e-12, i);
        mark("power_end b", x.t == T::POWER_END && x.snake == b.id, i);
        mark("die b", x.t == T::SNAKE_DIE && x.id == b.id, i);
        mark("punch", x.t == T::PUNCH && x.puncher == d.id, i);
        mark("drop", x.t == T::PELLET_ADD && std::abs(x.value - drop_value) < 1e-12, i);
        mark("eat", x.t == T::PELLET_EAT && x.id == pellet && x.eater == f.id, i);
        mark("take", x.t == T::PICKUP_TAKE && x.snake == f.id, i);
        mark("start", x.t == T::POWER_START && x.snake == f.id, i);
        mark("power_end g", x.t == T::POWER_END && x.snake == g.id, i);
        mark("respawn", x.t == T::SNAKE_SPAWN && x.id == r, i);
        mark("ambient",
             x.t == T::PELLET_ADD && (x.value == 1.0 || x.value == 2.0 || x.value == 5.0), i);
    }
    std::vector<std::string> order;
    for (const auto& m : seen)
        order.push_back(m.first);
    EXPECT_EQ(order,
              (std::vector<std::string>{"boost", "power_end b", "die b", "punch", "drop", "eat",
                                        "take", "start", "power_end g", "respawn", "ambient"}));
}

// Think scheduling with the focus rule: a bot thinks when tick + phase is a
// multiple of the interval, except that with the budget on, a bot at least
// 1800 from every human head (alive or dead) skips every other think; with no
// humans nobody skips.
TEST(AuditSimTest, ThinkBudgetSkipsEveryOtherThinkFarFromHumans) {
    for (int variant = 0; variant < 4; ++variant) {
        auto w = quiet_world(Mode::ENDLESS, 61);
        w->think_budget = variant != 3;
        const int64_t bot = w->add_snake("B", 0, true);
        w->place_snake(bot, Vec2(1000, 0), 0.0, 30);
        SimSnake& b = *w->get_snake(bot);
        b.shield_time = 1000.0;
        int64_t human = -1;
        if (variant < 3) {
            human = add_placed(*w, Vec2(variant == 1 ? 900.0 : -1000.0, 300.0), kPi, 10).id;
            w->get_snake(human)->shield_time = 1000.0;
        }
        if (variant == 2) w->kill(*w->get_snake(human), -1, DeathCause::BODY);
        int thinks = 0, skips = 0;
        for (int t = 0; t < 240; ++t) {
            if (human >= 0) w->set_input(human, kPi, false);
            bool far = false;
            if (human >= 0 && w->think_budget)
                far =
                    b.head().distance_to(w->get_snake(human)->head()) >= GameSim::BOT_FOCUS_RADIUS;
            const int64_t slot = w->tick + 1 + b.brain->phase;
            const bool due = slot % w->think_interval() == 0;
            const bool want = due && !(far && (slot / w->think_interval()) % 2 != 0);
            b.brain->last_goal = BotBrain::Goal::NONE;
            w->step();
            const bool thought = b.brain->last_goal != BotBrain::Goal::NONE;
            ASSERT_EQ(thought, want) << "variant " << variant << " tick " << w->tick;
            thinks += thought;
            skips += due && !thought;
        }
        EXPECT_EQ(thinks, 20 - skips);
        EXPECT_EQ(skips > 0, variant == 0 || variant == 2) << variant;
    }
}

struct PelletSeen {
    int64_t id;
    Vec2 pos;
    double value;
};

TEST(AuditSimTest, EatingMatchesThePlainScanOrder) {
    for (uint64_t seed : {3u, 17u, 29u}) {
        auto w = quiet_world(Mode::ENDLESS, seed);
        std::mt19937 gen(static_cast<uint32_t>(seed));
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        // Heads side by side and magnet reach on one, so that reaches overlap
        // and cross cell borders.
        std::vector<SimSnake*> snakes;
        for (int i = 0; i < 6; ++i) {
            SimSnake& s =
                add_placed(*w, Vec2::of(-100.0 + 40.0 * i, 60.0 * u(gen)), -kPi / 2, 30.0);
            s.shield_time = 1000.0;
            snakes.push_back(&s);
        }
        w->give_power(snakes[2]->id, PowerUp::MAGNET);
        std::vector<PelletSeen> pellets;
        const std::array<double, 3> values{1.0, 2.0, 5.0};
        for (int i = 0; i < 600; ++i) {
            const Vec2 p = Vec2::of(300.0 * u(gen), 300.0 * u(gen));
            const double v = values[static_cast<std::size_t>(i % 3)] + 0.1 * (u(gen) + 1.0);
            pellets.push_back({w->add_pellet(p, v, Palette::GOLDEN), p, v});
        }
        w->drain_events();
        std::vector<double> mass_before;
        std::vector<double> reach;
        for (SimSnake* s : snakes) {
            mass_before.push_back(s->mass);
            reach.push_back(s->radius + GameConfig::MAGNET_RANGE +
                            (s->has_power(PowerUp::MAGNET) ? GameConfig::MAGNET_POWER_RANGE : 0.0));
        }
        w->step();
        const auto eats = of_type(w->drain_events(), SimEventType::PELLET_EAT);

        // Reference: snakes in order of addition; each eats every pellet left
        // within its reach, cells row by row, column by column, the most
        // recently added pellet of a cell first.
        std::vector<bool> gone(pellets.size(), false);
        std::vector<std::pair<int64_t, int64_t>> want;  // pellet, eater
        const SpatialHash& g = w->pellet_grid;
        for (std::size_t k = 0; k < snakes.size(); ++k) {
            const Vec2 head = snakes[k]->head();
            std::vector<std::tuple<int, int, int64_t, std::size_t>> hit;
            for (std::size_t i = 0; i < pellets.size(); ++i) {
                if (gone[i] || head.distance_squared_to(pellets[i].pos) > reach[k] * reach[k])
                    continue;
                hit.emplace_back(g.coord(pellets[i].pos.y), g.coord(pellets[i].pos.x),
                                 -pellets[i].id, i);
            }
            std::sort(hit.begin(), hit.end());
            double sum = 0.0;
            for (const auto& h : hit) {
                const std::size_t i = std::get<3>(h);
                gone[i] = true;
                sum += pellets[i].value;
                want.emplace_back(pellets[i].id, snakes[k]->id);
            }
            EXPECT_EQ(snakes[k]->mass, mass_before[k] + sum) << "snake " << k;
        }
        ASSERT_EQ(eats.size(), want.size()) << "seed " << seed;
        for (std::size_t i = 0; i < eats.size(); ++i) {
            EXPECT_EQ(eats[i].id, want[i].first) << i;
            EXPECT_EQ(eats[i].eater, want[i].second) << i;
        }
        EXPECT_GT(want.size(), 30u);
    }
}

}  // namespace
}  // namespace zibble
