// Turning, boost with its pellets, the arena wall, body samples and lag history.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "sim/game_sim.h"
#include "sim/sim_test_util.h"

namespace zibble {
namespace {

using test::add_placed;
using test::of_type;
using test::quiet_world;

constexpr double kPi = std::numbers::pi;

// The values come in the order in which the pellets were laid.
std::vector<double> pellet_values(const std::vector<SimEvent>& ev) {
    std::vector<double> out;
    for (const auto& e : of_type(ev, SimEventType::PELLET_ADD))
        out.push_back(e.value);
    return out;
}

TEST(MovementTest, TurnIsLimitedByTheTurnRate) {
    auto w = quiet_world();
    SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10);
    w->set_input(s.id, 2.0, false);
    w->step();
    // The wish of 2 radians is far more than one tick allows, so the turn is exactly one sixtieth
    // of the rate per second.
    EXPECT_NEAR(s.angle, s.turn_rate / 60.0, 1e-12);
    EXPECT_NEAR(s.head().distance_to(s.prev_head), 281.0 / 60.0, 1e-4);
}

TEST(MovementTest, BoostNeedsMoreThanTheFloorAndNeverGoesBelowIt) {
    auto w = quiet_world();
    // A mass equal to the floor is not enough: boosting needs strictly more than 15.
    SimSnake& at_floor = add_placed(*w, Vec2(-600, 0), 0.0, 15.0);
    w->set_input(at_floor.id, 0.0, true);
    w->step();
    EXPECT_FALSE(at_floor.boosting);
    EXPECT_DOUBLE_EQ(at_floor.mass, 15.0);
    w->drain_events();

    // A tick of boost costs 0.1, but just 0.05 stands above the floor. The mass stops at exactly
    // 15, and 75 % of the 0.05 really spent, 0.0375, is owed as a pellet.
    SimSnake& s = add_placed(*w, Vec2(600, 0), kPi, 15.05);
    w->set_input(s.id, kPi, true);
    w->drain_events();
    w->step();
    EXPECT_TRUE(s.boosting);
    EXPECT_EQ(s.mass, 15.0);
    EXPECT_TRUE(pellet_values(w->drain_events()).empty());
    // Now the mass is at the floor, so boosting stops and the pellet owed falls as on a release.
    w->step();
    EXPECT_FALSE(s.boosting);
    auto v = pellet_values(w->drain_events());
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0], 0.0375, 1e-9);
}

TEST(MovementTest, BoostPelletsEverySixthTickOrOnRelease) {
    auto w = quiet_world();
    SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 100.0);
    w->set_input(s.id, 0.0, true);
    w->drain_events();
    std::vector<int> drop_ticks;
    for (int i = 1; i <= 12; ++i) {
        w->step();
        for (double v : pellet_values(w->drain_events())) {
            // Six ticks at 0.1 cost 0.6, of which 75 % comes back as a pellet: 0.45.
            EXPECT_NEAR(v, 0.45, 1e-9);
            drop_ticks.push_back(i);
        }
    }
    EXPECT_EQ(drop_ticks, (std::vector<int>{6, 12}));
    EXPECT_NEAR(s.mass, 100.0 - 1.2, 1e-9);

    // Three ticks leave half a pellet owed, 0.3 * 0.75 = 0.225. Releasing the boost must pay it
    // out at once and clear the timer.
    for (int i = 0; i < 3; ++i)
        w->step();
    w->drain_events();
    w->set_input(s.id, 0.0, false);
    w->step();
    auto v = pellet_values(w->drain_events());
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0], 0.225, 1e-9);
    EXPECT_DOUBLE_EQ(s.boost_timer, 0.0);
}

TEST(MovementTest, BoostPelletFallsAtTheTailInTheSkinColour) {
    auto w = quiet_world();
    SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 100.0);
    w->set_input(s.id, 0.0, true);
    w->drain_events();
    for (int i = 0; i < 6; ++i)
        w->step();
    auto adds = of_type(w->drain_events(), SimEventType::PELLET_ADD);
    ASSERT_EQ(adds.size(), 1u);
    // The snake has run straight along +x, so its tail lies one body length behind the head. The
    // tolerance covers the scatter and one sample spacing.
    const double tail_x = s.head().x - (s.body_len);
    EXPECT_NEAR(adds[0].pos.x, tail_x, 0.35 * s.radius + s.spacing + 1.0);
    EXPECT_NEAR(adds[0].pos.y, 0.0, 0.35 * s.radius + 0.01);
    EXPECT_EQ(adds[0].color, Color::rgb(0xffd21f));
}

struct WallCase {
    const char* name;
    Vec2 head;
    double angle;
    double target;
    double expected_angle;  // after one tick
};

TEST(MovementTest, WallClampsAndGlides) {
    auto w = quiet_world();
    SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10.0);
    // The wall stops the head 4 units plus its own radius short of the arena's edge.
    const double lim = w->arena_radius - 4.0 - s.radius;
    // Gliding closes a fixed share of the gap to the wall's tangent in each tick: 1 - exp(-20.8 /
    // 60), about 0.293. From a heading of 0 toward pi / 2 that gives about 0.46.
    const double frac = 1.0 - std::exp(-20.8 / 60.0);
    // The second case starts one tick's turn to the positive side, so the wish for -1 brings the
    // heading to 0 before the glide, which then goes to -pi / 2. The third starts past the wall
    // but heads in: it is clamped and keeps its angle.
    const double turn = s.turn_rate * GameConfig::TICK_DT;
    const WallCase cases[] = {
        {"outward, no wish", Vec2::of(lim - 1.0, 0.0), 0.0, 0.0, (kPi / 2) * frac},
        {"outward, wish to a smaller angle", Vec2::of(lim - 1.0, 0.0), turn, -1.0,
         (-kPi / 2) * frac},
        {"inward", Vec2::of(lim + 30.0, 0.0), kPi, kPi, kPi},
    };
    for (const auto& c : cases) {
        w->place_snake(s.id, c.head, c.angle, 10.0);
        s.angle = c.angle;
        w->set_input(s.id, c.target, false);
        w->step();
        EXPECT_NEAR(s.head().length(), lim, 1e-3) << c.name;
        EXPECT_NEAR(s.angle, c.expected_angle, 1e-9) << c.name;
    }
}

TEST(MovementTest, WithoutLagSamplesStayWithinTheSlackAndNoHistoryIsWritten) {
    auto w = quiet_world();
    SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 60.0);
    for (int i = 0; i < 400; ++i) {
        // The wish sweeps between -3 and 3 and the boost is held for 10 ticks in 50, so the trail
        // is trimmed at changing speeds and along curves.
        w->set_input(s.id, std::sin(i * 0.05) * 3.0, i % 50 < 10);
        w->step();
        // The live range must not be empty, as the next line reads its first entry.
        ASSERT_LT(s.cs_start, s.cs_slots.size());
        // Slots are listed from oldest to newest, so the one at cs_start is the next to be
        // trimmed.
        const double oldest = w->seg_odo[static_cast<std::size_t>(s.cs_slots[s.cs_start])];
        ASSERT_GE(oldest, s.odo - s.body_len - GameSim::TRIM_SLACK);
        ASSERT_LE(s.path.total_length, s.body_len + 2 * GameSim::TRIM_SLACK + 14.0);
    }
    for (double h : w->hist_odo)
        ASSERT_EQ(h, 0.0);
    // The slot list matches the samples of this snake in the grid.
    int in_grid = 0;
    // A cell of -1 or less marks a free slot. With one snake in the world, the taken slots are its
    // own.
    for (int slot = 0; slot < w->seg_grid.capacity; ++slot)
        if (w->seg_grid.cell_of[static_cast<std::size_t>(slot)] >= 0) ++in_grid;
    EXPECT_EQ(static_cast<std::size_t>(in_grid), s.cs_slots.size() - s.cs_start);
}

TEST(MovementTest, RelayingLaysSamplesFromTheOldestPoint) {
    auto w = quiet_world();
    SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10.0);
    // place_snake lays 31 steps of 8 (248 units) for a body of 197.87.
    EXPECT_DOUBLE_EQ(s.path.total_length, 248.0);
    EXPECT_DOUBLE_EQ(s.odo, 248.0);
    // 248 - 197.87 - TRIM_SLACK leaves about 2.13. The first sample kept is therefore the one at a
    // single spacing, and i + 1 below counts from there.
    const double cut = s.odo - s.body_len - GameSim::TRIM_SLACK;  // about 2.13
    std::vector<double> odos;
    for (std::size_t i = s.cs_start; i < s.cs_slots.size(); ++i)
        odos.push_back(w->seg_odo[static_cast<std::size_t>(s.cs_slots[i])]);
    ASSERT_EQ(odos.size(), 32u);  // the sample at 0 lies behind the cut
    for (std::size_t i = 0; i < odos.size(); ++i) {
        EXPECT_NEAR(odos[i], static_cast<double>(i + 1) * s.spacing, 1e-9);
        EXPECT_GE(odos[i], cut);
    }
}

TEST(MovementTest, LagCompensationIsClampedAndOnlyForHumans) {
    test::TunablesGuard guard;
    auto w = quiet_world();
    int64_t h = w->add_snake("H", 0, false);
    int64_t b = w->add_snake("B", 0, true);
    w->set_lag_comp(h, 0.5);
    EXPECT_EQ(w->get_snake(h)->lag_ticks, 15);
    // Half a second is cut to the limit of 0.25, which is 15 ticks at 60 a second.
    EXPECT_DOUBLE_EQ(w->get_snake(h)->lag_comp, 0.25);
    EXPECT_EQ(w->max_lag_ticks(), 15);
    w->set_lag_comp(b, 0.2);
    EXPECT_EQ(w->get_snake(b)->lag_ticks, 0);
    // An infinite lag is refused and gives 0; it is not clamped to the limit. The world's maximum
    // has to fall with it.
    w->set_lag_comp(h, std::numeric_limits<double>::infinity());
    EXPECT_EQ(w->get_snake(h)->lag_ticks, 0);
    EXPECT_EQ(w->max_lag_ticks(), 0);
    // With the limit raised, the same request is no longer cut: 0.5 s is 30 ticks.
    GameConfig::LAG_COMP_MAX = 0.5;
    w->set_lag_comp(h, 0.5);
    EXPECT_EQ(w->get_snake(h)->lag_ticks, 30);
    // The maximum is taken over the snakes present, so it must drop when the one holding it
    // leaves.
    w->remove_snake(h);
    EXPECT_EQ(w->max_lag_ticks(), 0);
}

TEST(MovementTest, ArcPlacementLaysTheBodyAlongTheRing) {
    auto w = quiet_world();
    int64_t id = w->add_snake("A", 0, false);
    w->place_snake_arc(id, 800.0, 0.5, true, 300.0);
    const SimSnake& s = *w->get_snake(id);
    EXPECT_NEAR(s.head().distance_to(Vec2::of(800 * std::cos(0.5), 800 * std::sin(0.5))), 0.0,
                1e-3);
    // The path runs from tail to head, so its last point is the head.
    EXPECT_EQ(s.path.points.back(), s.head());
    // The flag of true lays the body with the angle rising toward the head, so the heading is the
    // tangent a quarter turn ahead of 0.5.
    EXPECT_NEAR(s.angle, 0.5 + kPi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(s.mass, 300.0);
    for (const Vec2& p : s.path.points)
        EXPECT_NEAR(p.length(), 800.0, 1e-3);
    // The path must cover the body and the trim slack, or later samples would have no trail to lie
    // on. The 0.5 allows for a small shortfall in the laid length.
    EXPECT_GE(s.path.total_length, s.body_len + GameSim::TRIM_SLACK - 0.5);
    EXPECT_TRUE(of_type(w->drain_events(), SimEventType::SNAKE_SPAWN).size() == 1u);
}

}  // namespace
}  // namespace zibble
