// The world's fast paths checked against plain reference versions of the same
// rules: the spawn search (nearest head and body sample of every candidate)
// and eating (who eats which pellet, in which order, with which mass).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "core/palette.h"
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
