// Pickups: where they are placed, who takes them, their respawn timers and
// the Rush reset's clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "core/det_math.h"
#include "sim/game_sim.h"
#include "sim/sim_test_util.h"

namespace zibble {
namespace {

using test::add_placed;
using test::of_type;
using test::quiet_world;

constexpr double kPi = std::numbers::pi;

// A seeded world without bots or ambient pellets, pickups on, not yet started.
std::unique_ptr<GameSim> pickup_world(uint64_t seed, int humans) {
    auto w = std::make_unique<GameSim>(Mode::ENDLESS, seed);
    w->auto_bots = false;
    w->ambient_pellets = false;
    for (int i = 0; i < humans; ++i)
        w->add_snake("H", i, false, 1, 2);
    return w;
}

enum class Scoring { RIGHT, IGNORING_PICKUPS, WITH_DEAD_HEADS };

// The point one placement picks, replayed from a copy of the world's generator.
Vec2 replay_placement(Rng rng, double disc, const GameSim& w, Scoring how) {
    Vec2 best;
    double best_score = -1.0;
    for (int c = 0; c < 6; ++c) {
        const double a = 2.0 * kPi * rng.randf();
        const double d = disc * std::sqrt(rng.randf());
        const Vec2 p = Vec2::of(d * dmath::cos(a), d * dmath::sin(a));
        double score = 1e9;
        for (const auto& s : w.snake_list())
            if (s->alive || how == Scoring::WITH_DEAD_HEADS)
                score = std::min(score, p.distance_squared_to(s->head()));
        if (how != Scoring::IGNORING_PICKUPS)
            for (const auto& k : w.pickups())
                score = std::min(score, p.distance_squared_to(k.pos));
        if (score > best_score) {
            best_score = score;
            best = p;
        }
    }
    return best;
}

TEST(PickupPlacementTest, TheBestCandidateIsFarthestFromLiveHeadsAndPickups) {
    // Six snakes (target 2), one of them dead, and one pickup already on the
    // floor: warm start places the second one.
    int differs_without_pickups = 0, differs_with_dead = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        auto w = pickup_world(seed, 6);
        w->add_pickup(Vec2(300, -200), PowerUp::SHIELD);
        w->kill(*w->get_snake(3), -1, DeathCause::BODY);
        const Rng rng = w->rng;
        // Warm start sizes the arena for the six snakes before it places.
        const double disc = GameConfig::arena_radius_for(6) * GameSim::PICKUP_AREA_FRACTION;
        const Vec2 right = replay_placement(rng, disc, *w, Scoring::RIGHT);
        differs_without_pickups +=
            right != replay_placement(rng, disc, *w, Scoring::IGNORING_PICKUPS) ? 1 : 0;
        differs_with_dead +=
            right != replay_placement(rng, disc, *w, Scoring::WITH_DEAD_HEADS) ? 1 : 0;
        w->warm_start();
        ASSERT_EQ(w->pickup_count(), 2u) << seed;
        EXPECT_EQ(w->pickup_at(1).pos, right) << seed;
        EXPECT_EQ(w->pickup_at(1).id, 2);
    }
    // The seeds are enough to tell a wrong score from the right one.
    EXPECT_GT(differs_without_pickups, 0);
    EXPECT_GT(differs_with_dead, 0);

    // With nothing on the floor and nobody alive, every score is 1e9: the first
    // candidate wins.
    auto w = pickup_world(77, 0);
    Rng rng = w->rng;
    w->warm_start();
    const double disc = GameConfig::arena_radius_for(0) * 0.78;
    const double a = 2.0 * kPi * rng.randf();
    const double d = disc * std::sqrt(rng.randf());
    ASSERT_EQ(w->pickup_count(), 1u);
    EXPECT_EQ(w->pickup_at(0).pos, Vec2::of(d * dmath::cos(a), d * dmath::sin(a)));
}

TEST(PickupPlacementTest, TheCapCountsPunchPickupsOnTheFloorOnly) {
    test::TunablesGuard guard;
    GameConfig::PUNCH_SPAWN_CHANCE = 1.0;  // every roll would make a PUNCH
    auto w = pickup_world(13, 8);          // target 2
    w->warm_start();
    ASSERT_EQ(w->pickup_count(), 2u);
    EXPECT_EQ(w->pickup_at(0).kind, PowerUp::PUNCH);
    EXPECT_NE(w->pickup_at(1).kind, PowerUp::PUNCH);  // one on the floor already
    SimSnake& a = *w->snake_list()[0];
    w->place_snake(a.id, w->pickup_at(0).pos, 0.0, 10);
    w->step();
    ASSERT_TRUE(a.has_power(PowerUp::PUNCH));
    ASSERT_EQ(w->pickup_count(), 1u);
    for (const auto& s : w->snake_list())
        w->kill(*s, -1, DeathCause::BODY);
    w->drain_events();
    for (int i = 0; i < 600; ++i)
        w->step();
    auto adds = of_type(w->drain_events(), SimEventType::PICKUP_ADD);
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].kind, PowerUp::PUNCH);  // the taken one no longer counts
}

TEST(PickupTakingTest, ReachIsRadiusPlusPickupRadius) {
    struct Case {
        double mass;
        double beyond;  // distance past radius + 40 at which the pickup lies
        bool magnet;
        bool taken;
    };
    const Case cases[] = {
        {10, -0.01, false, true},   {10, 0.01, false, false}, {2000, -0.01, false, true},
        {2000, 0.01, false, false}, {10, 5.0, true, false},  // MAGNET widens eating only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mass << " " << c.beyond << " " << c.magnet);
        auto w = quiet_world();
        SimSnake& s = add_placed(*w, Vec2(-500, 0), 0.0, c.mass);
        if (c.magnet) w->give_power(s.id, PowerUp::MAGNET);
        const Vec2 next = Vec2::of(-500.0 + w->speed_of(s, false) * GameConfig::TICK_DT, 0.0);
        const double reach = s.radius + GameConfig::POWER_PICKUP_RADIUS;
        const int64_t id = w->add_pickup(Vec2::of(next.x, reach + c.beyond), PowerUp::SPEED);
        w->drain_events();
        w->step();
        ASSERT_NEAR(s.head().x, next.x, 1e-3);
        ASSERT_NEAR(s.head().y, 0.0, 1e-6);
        auto takes = of_type(w->drain_events(), SimEventType::PICKUP_TAKE);
        EXPECT_EQ(takes.size(), c.taken ? 1u : 0u);
        EXPECT_EQ(w->has_pickup(id), !c.taken);
        EXPECT_EQ(s.has_power(PowerUp::SPEED), c.taken);
    }
}

// With many pickups a snake that found none near it passes later ticks
// without looking while none can have come within reach, as eating does:
// whatever lies within reach after a tick was there for the taking, so the
// snake took one in it (one a tick).
TEST(PickupTakingTest, NothingWithinReachOutlivesATickUntaken) {
    struct Case {
        const char* name;
        bool lattice;  // laid 300 apart in a square of 11 x 11 around the start, else at random
        bool drops;    // more dropped ahead of the head and beside it now and then
    };
    // Dense, where the nearest pickup bounds the clear disc, and a lattice
    // whose holes leave a look without one, where the index's cells around
    // the head do.
    for (const Case c : {Case{"random", false, true}, Case{"lattice", true, false}}) {
        SCOPED_TRACE(c.name);
        test::TunablesGuard guard;
        GameConfig::MIN_RADIUS = 14.0;
        GameConfig::RADIUS_PER_SQRT_MASS = 0.0;  // reach 14 + 40 throughout
        const double reach_sq = std::pow(14.0 + GameConfig::POWER_PICKUP_RADIUS, 2);
        auto w = quiet_world(Mode::ENDLESS, 9);
        SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10);
        s.shield_time = 1e9;
        std::mt19937 gen(23);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        auto add_near = [&](double spread) {
            const Vec2 h = s.head();
            w->add_pickup(Vec2::of(h.x + spread * u(gen), h.y + spread * u(gen)), PowerUp::SHIELD);
        };
        if (c.lattice) {
            for (int i = -5; i <= 5; ++i)
                for (int j = -5; j <= 5; ++j)
                    w->add_pickup(Vec2::of(150.0 + 300.0 * i, 150.0 + 300.0 * j), PowerUp::SHIELD);
        } else {
            for (int i = 0; i < 200; ++i)
                add_near(600.0);
        }
        int taken = 0;
        for (int tick = 0; tick < 900; ++tick) {
            w->set_input(s.id, 2.0 * std::sin(tick * 0.01), false);
            if (c.drops && tick % 7 == 0) add_near(90.0);
            if (c.drops && tick % 11 == 0) add_near(250.0);
            w->drain_events();
            w->step();
            const auto takes = of_type(w->drain_events(), SimEventType::PICKUP_TAKE);
            taken += static_cast<int>(takes.size());
            const Vec2 h = s.head();
            const bool left_within = std::any_of(
                w->pickups().begin(), w->pickups().end(),
                [&](const Pickup& p) { return h.distance_squared_to(p.pos) <= reach_sq; });
            if (left_within) {
                ASSERT_EQ(takes.size(), 1u) << "tick " << tick;
            }
        }
        EXPECT_GT(taken, 4);                // the path met pickups often enough to tell
        EXPECT_GT(w->pickup_count(), 16u);  // and the index was in use throughout
    }
}

TEST(PickupTakingTest, ASnakeTakesWithTheRadiusItJustAteTo) {
    // Eating comes first in feeding: a big pellet widens the reach in time.
    for (bool feast : {false, true}) {
        SCOPED_TRACE(feast);
        auto w = quiet_world();
        SimSnake& s = add_placed(*w, Vec2(-500, 0), 0.0, 10);
        const double x = -500.0 + 281.0 * GameConfig::TICK_DT;
        if (feast) w->add_pellet(Vec2::of(x, 5.0), 1000.0, Color{});
        const double before = s.radius + 40.0;
        const double after = GameConfig::radius_for_mass(1010.0) + 40.0;
        const int64_t id = w->add_pickup(Vec2::of(x, -(before + after) / 2.0), PowerUp::SHIELD);
        w->step();
        EXPECT_EQ(!w->has_pickup(id), feast);
    }
}

TEST(PickupTakingTest, ATakenThirdPowerEvictsAfterTheTakeRecord) {
    auto w = quiet_world();
    SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10);
    w->give_power(s.id, PowerUp::MAGNET);
    w->give_power(s.id, PowerUp::SHIELD);
    for (int i = 0; i < 30; ++i)
        w->step();
    const int64_t id = w->add_pickup(s.head(), PowerUp::PUNCH);
    w->drain_events();
    w->step();
    auto ev = w->drain_events();
    std::vector<SimEvent> seq;
    for (const auto& e : ev)
        if (e.t == SimEventType::PICKUP_TAKE || e.t == SimEventType::POWER_START ||
            e.t == SimEventType::POWER_END)
            seq.push_back(e);
    ASSERT_EQ(seq.size(), 3u);
    EXPECT_EQ(seq[0].t, SimEventType::PICKUP_TAKE);
    EXPECT_EQ(seq[0].id, id);
    EXPECT_EQ(seq[0].snake, s.id);
    EXPECT_EQ(seq[1].t, SimEventType::POWER_END);
    EXPECT_EQ(seq[1].kind, PowerUp::SHIELD);  // 11.5 s left against MAGNET's 19.5
    EXPECT_EQ(seq[2].t, SimEventType::POWER_START);
    EXPECT_EQ(seq[2].kind, PowerUp::PUNCH);
    ASSERT_EQ(s.powers.size(), 2u);
    EXPECT_EQ(s.powers[1].kind, PowerUp::PUNCH);
    EXPECT_EQ(s.punch_hits_left, 10);
    // Its timer already ran in the tick it was taken.
    EXPECT_NEAR(s.powers[1].time_left, 15.0 - GameConfig::TICK_DT, 1e-9);
}

TEST(PickupTimerTest, AnExpiredTimerPlacesOnlyWhileTheFloorIsShort) {
    struct Case {
        bool enabled;     // pickups_enabled after the take
        bool floor_full;  // a pickup put down by hand after the take
        bool placed;
    };
    for (const Case& c :
         {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.enabled << " " << c.floor_full);
        auto w = pickup_world(21, 2);  // target 1
        if (!c.enabled) w->pickups_enabled = false;
        w->warm_start();
        if (!c.enabled) w->add_pickup(Vec2(0, 0), PowerUp::SHIELD);
        ASSERT_EQ(w->pickup_count(), 1u);
        SimSnake& a = *w->get_snake(1);
        w->place_snake(a.id, w->pickup_at(0).pos, 0.0, 10);
        w->step();
        ASSERT_EQ(w->pickup_count(), 0u);
        // Nobody left to take what follows.
        w->kill(a, -1, DeathCause::BODY);
        w->kill(*w->get_snake(2), -1, DeathCause::BODY);
        if (c.floor_full) w->add_pickup(Vec2(0, 0), PowerUp::MAGNET);
        w->drain_events();
        int adds = 0;
        for (int i = 0; i < 1200; ++i) {
            w->step();
            adds += static_cast<int>(of_type(w->drain_events(), SimEventType::PICKUP_ADD).size());
        }
        EXPECT_EQ(adds, c.placed ? 1 : 0);
        EXPECT_EQ(w->pickup_count(), c.placed || c.floor_full ? 1u : 0u);
    }
}

TEST(PickupTimerTest, ARisingTargetIsMetEightSecondsLater) {
    auto w = pickup_world(8, 2);
    w->warm_start();
    ASSERT_EQ(w->pickup_count(), 1u);
    for (int i = 0; i < 4; ++i)
        w->add_snake("J", i, false, 1, 2);
    ASSERT_EQ(w->target_pickup_count(), 2);
    for (const auto& s : w->snake_list())
        w->kill(*s, -1, DeathCause::BODY);
    w->drain_events();
    std::vector<int64_t> placed;
    for (int i = 1; i <= 1200; ++i) {
        w->step();
        if (!of_type(w->drain_events(), SimEventType::PICKUP_ADD).empty()) placed.push_back(i);
    }
    // The first played tick starts the timer after the timers ran; it counts
    // down 480 times from the next tick on.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_GE(placed[0], 481);
    EXPECT_LE(placed[0], 482);
    EXPECT_EQ(w->pickup_count(), 2u);
}

TEST(PickupTimerTest, TheRushResetClearsTheFloorAndDropsTheTimers) {
    auto w = std::make_unique<GameSim>(Mode::RUSH, 31);
    w->auto_bots = false;
    w->ambient_pellets = false;
    for (int i = 0; i < 6; ++i)
        w->add_snake("H", i, false, 1, 2);
    w->warm_start();
    ASSERT_EQ(w->pickup_count(), 2u);  // six snakes: target 2
    const int64_t a = w->snake_list()[0]->id;
    w->place_snake(a, w->pickup_at(0).pos, 0.0, 10);
    w->step();
    ASSERT_EQ(w->pickup_count(), 1u);  // one taken: a timer of 8 s runs
    const int64_t left = w->pickup_at(0).id;
    for (const auto& s : w->snake_list())
        w->kill(*s, -1, DeathCause::BODY);
    w->time_left = 0.5 * GameConfig::TICK_DT;
    w->step();
    ASSERT_EQ(w->round_state, RoundState::ENDED);
    w->drain_events();

    // The pause is 8 s: the timer would run out in it, but timers stand still.
    std::vector<SimEvent> ev;
    while (w->round_state == RoundState::ENDED) {
        w->step();
        auto more = w->drain_events();
        if (w->round_state == RoundState::ENDED) {
            EXPECT_TRUE(of_type(more, SimEventType::PICKUP_ADD).empty());
        }
        ev.insert(ev.end(), more.begin(), more.end());
    }
    auto takes = of_type(ev, SimEventType::PICKUP_TAKE);
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].id, left);
    EXPECT_EQ(takes[0].snake, -1);
    // The full target at once: the old timer no longer counts as owed.
    auto adds = of_type(ev, SimEventType::PICKUP_ADD);
    ASSERT_EQ(adds.size(), 2u);
    ASSERT_EQ(w->pickup_count(), 2u);
    EXPECT_EQ(w->pickup_at(0).id, adds[0].id);
    EXPECT_EQ(w->pickup_at(1).id, adds[1].id);

    for (const auto& s : w->snake_list())
        w->kill(*s, -1, DeathCause::BODY);
    w->drain_events();
    for (int i = 0; i < 900; ++i)
        w->step();
    EXPECT_TRUE(of_type(w->drain_events(), SimEventType::PICKUP_ADD).empty());
    EXPECT_EQ(w->pickup_count(), 2u);
}

}  // namespace
}  // namespace zibble
