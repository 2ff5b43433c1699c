// Timed powers, pickups, punches and the nuke.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/game_sim.h"
#include "sim/sim_test_util.h"

namespace zibble {
namespace {

using test::add_placed;
using test::of_type;
using test::quiet_world;

constexpr double kPi = std::numbers::pi;

// Keeps the starts and ends in the order they were emitted, since the tests check which came
// first.
std::vector<SimEvent> power_events(const std::vector<SimEvent>& ev) {
    std::vector<SimEvent> out;
    for (const auto& e : ev)
        if (e.t == SimEventType::POWER_START || e.t == SimEventType::POWER_END) out.push_back(e);
    return out;
}

TEST(PowersTest, AThirdPowerEndsTheOneWithLeastTimeLeftFirst) {
    struct Case {
        PowerUp first, second;
        int ticks_between;
        PowerUp evicted, kept;
    };
    const Case cases[] = {
        // MAGNET (20 s) outlasts a later SHIELD (12 s): the later one goes.
        {PowerUp::MAGNET, PowerUp::SHIELD, 30, PowerUp::SHIELD, PowerUp::MAGNET},
        // SHIELD and SPEED both at 12 s: on the tie the earlier entry goes.
        {PowerUp::SHIELD, PowerUp::SPEED, 0, PowerUp::SHIELD, PowerUp::SPEED},
    };
    for (const Case& c : cases) {
        auto w = quiet_world();
        SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10);
        w->give_power(s.id, c.first);
        // 30 ticks take half a second off the first power: MAGNET is left with 19.5 s against 12
        // for SHIELD, so the choice goes by the time left and not by age.
        for (int i = 0; i < c.ticks_between; ++i)
            w->step();
        w->give_power(s.id, c.second);
        // The events of the first two powers are cleared so that the list below holds just the
        // eviction and the new start.
        w->drain_events();
        w->give_power(s.id, PowerUp::PUNCH);
        auto ev = power_events(w->drain_events());
        ASSERT_EQ(ev.size(), 2u);
        EXPECT_EQ(ev[0].t, SimEventType::POWER_END);
        EXPECT_EQ(ev[0].kind, c.evicted);
        EXPECT_EQ(ev[0].snake, s.id);
        EXPECT_EQ(ev[1].t, SimEventType::POWER_START);
        EXPECT_EQ(ev[1].kind, PowerUp::PUNCH);
        EXPECT_DOUBLE_EQ(ev[1].duration, 15.0);
        ASSERT_EQ(s.powers.size(), 2u);
        EXPECT_EQ(s.powers[0].kind, c.kept);
        EXPECT_EQ(s.powers[1].kind, PowerUp::PUNCH);  // the new one is last
        // The mask is a second record of the list and must change with it on both the eviction and
        // the addition.
        EXPECT_EQ(s.power_mask, SimSnake::power_bit(c.kept) | GameSim::PM_PUNCH);
        EXPECT_EQ(s.power, c.kept);  // the mirror follows the first entry
        EXPECT_DOUBLE_EQ(s.power_time, s.powers[0].time_left);
        EXPECT_EQ(s.punch_hits_left, 10);
    }
}

TEST(PowersTest, ARefreshRestartsInPlaceWithoutAnEnd) {
    auto w = quiet_world();
    SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10);
    w->give_power(s.id, PowerUp::PUNCH);
    w->give_power(s.id, PowerUp::SHIELD);
    // One second passes, leaving PUNCH with 14 s and SHIELD with 11.
    for (int i = 0; i < 60; ++i)
        w->step();
    // Lowered by hand so that the refill to 10 by the refresh can be seen.
    s.punch_hits_left = 3;
    w->drain_events();
    w->give_power(s.id, PowerUp::PUNCH);
    auto ev = power_events(w->drain_events());
    // A lone start means that a refresh of a held power does not go through the eviction, even
    // with two powers held.
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].t, SimEventType::POWER_START);
    EXPECT_EQ(ev[0].kind, PowerUp::PUNCH);
    ASSERT_EQ(s.powers.size(), 2u);
    EXPECT_EQ(s.powers[0].kind, PowerUp::PUNCH);  // keeps its place
    EXPECT_DOUBLE_EQ(s.powers[0].time_left, 15.0);
    EXPECT_DOUBLE_EQ(s.powers[0].duration, 15.0);
    EXPECT_DOUBLE_EQ(s.power_time, 15.0);
    EXPECT_EQ(s.punch_hits_left, 10);
    // The refresh leaves the other power's timer alone: 12 - 1 = 11.
    EXPECT_NEAR(s.powers[1].time_left, 11.0, 1e-9);
}

TEST(PowersTest, TimersRunOutAndSpeedAndMagnetTakeEffect) {
    auto w = quiet_world();
    SimSnake& s = add_placed(*w, Vec2(-900, 0), 0.0, 10);
    w->give_power(s.id, PowerUp::SPEED);
    // The factor of 1.45 applies to both the plain speed and the boost speed, which is twice as
    // high.
    EXPECT_DOUBLE_EQ(w->speed_of(s, false), 281.0 * 1.45);
    EXPECT_DOUBLE_EQ(w->speed_of(s, true), 562.0 * 1.45);
    w->step();
    EXPECT_NEAR(s.head().distance_to(s.prev_head), 281.0 * 1.45 / 60.0, 1e-3);
    // One tick has already run, so these 718 bring the total to 719, the last tick with the power
    // still on.
    for (int i = 1; i < 719; ++i)
        w->step();
    EXPECT_TRUE(s.has_power(PowerUp::SPEED));
    w->drain_events();
    w->step();  // the 720th tick: 12 s are over
    EXPECT_FALSE(s.has_power(PowerUp::SPEED));
    EXPECT_EQ(s.power, PowerUp::NONE);
    EXPECT_EQ(s.power_mask, 0);
    auto ev = power_events(w->drain_events());
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].t, SimEventType::POWER_END);
    EXPECT_EQ(ev[0].kind, PowerUp::SPEED);
    EXPECT_DOUBLE_EQ(w->speed_of(s, false), 281.0);

    // MAGNET widens the eating reach by 220.
    for (bool magnet : {false, true}) {
        auto m = quiet_world();
        SimSnake& e = add_placed(*m, Vec2(0, 0), 0.0, 10);
        if (magnet) m->give_power(e.id, PowerUp::MAGNET);
        // At 200 units the pellet is out of a small snake's own reach but inside the 220 that
        // MAGNET adds.
        const int64_t id = m->add_pellet(Vec2(0, 200), 1.0, Color{});
        m->step();
        // The pellet must survive without the power and be gone with it.
        EXPECT_EQ(m->has_pellet(id), !magnet);
    }
}

TEST(PowersTest, DeathEndsEveryPowerBeforeTheDeathRecord) {
    auto w = quiet_world();
    SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10);
    w->give_power(s.id, PowerUp::MAGNET);
    w->give_power(s.id, PowerUp::PUNCH);
    w->drain_events();
    w->kill(s, -1, DeathCause::BODY);
    auto ev = w->drain_events();
    // Fatal, because the first three entries are indexed below. Further events may follow the
    // death.
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(ev[0].t, SimEventType::POWER_END);
    EXPECT_EQ(ev[0].kind, PowerUp::MAGNET);
    // The ends come in the order of the power list, MAGNET having been given first.
    EXPECT_EQ(ev[1].t, SimEventType::POWER_END);
    EXPECT_EQ(ev[1].kind, PowerUp::PUNCH);
    EXPECT_EQ(ev[2].t, SimEventType::SNAKE_DIE);
    // Death clears the hits and the mask as well, so a later life cannot inherit a punch.
    EXPECT_EQ(s.punch_hits_left, 0);
    EXPECT_EQ(s.power_mask, 0);
}

// ------------------------------------------------------------------ punch

struct PunchScene {
    // The world owns the snakes and the two members below point into it. Moving the scene moves
    // just the ownership, so the pointers stay good for as long as w lives.
    std::unique_ptr<GameSim> w;
    SimSnake* puncher;
    std::vector<SimSnake*> victims;
};

// A puncher of mass 20 at `x` heading +x, and victims running parallel to it
// at the given offsets, heads 60 units ahead, so their bodies pass beside it.
PunchScene punch_scene(std::vector<std::pair<double, double>> victims /* (y, mass) */,
                       double x = 0.0) {
    PunchScene p{quiet_world(), nullptr, {}};
    p.puncher = &add_placed(*p.w, Vec2::of(x, 0), 0.0, 20);
    for (auto [y, mass] : victims)
        p.victims.push_back(&add_placed(*p.w, Vec2::of(x + 60, y), 0.0, mass));
    // No tick has run when the power is given, so the first punch can fall in the test's own first
    // step.
    p.w->give_power(p.puncher->id, PowerUp::PUNCH);
    // Drops the spawns and the power's start, leaving the tests with the events of their own
    // steps.
    p.w->drain_events();
    return p;
}

TEST(PowersTest, APunchStealsMassAndDropsTheRest) {
    // 6 % of 12 would be 0.72, so the minimum of 2 applies: the victim falls to 10, the puncher
    // gains 80 % of it, 1.6, and 0.4 is dropped.
    PunchScene p = punch_scene({{30.0, 12.0}});
    SimSnake& v = *p.victims[0];
    p.w->step();
    auto ev = p.w->drain_events();
    auto punches = of_type(ev, SimEventType::PUNCH);
    ASSERT_EQ(punches.size(), 1u);
    EXPECT_EQ(punches[0].puncher, p.puncher->id);
    EXPECT_EQ(punches[0].victim, v.id);
    EXPECT_DOUBLE_EQ(punches[0].amount, 2.0);  // the minimum, 6 % being less
    EXPECT_EQ(punches[0].hits_left, 9);
    EXPECT_NEAR(punches[0].pos.y, 30.0, 1e-3);  // a sample of the victim's body
    EXPECT_DOUBLE_EQ(v.mass, 10.0);
    EXPECT_DOUBLE_EQ(p.puncher->mass, 21.6);
    // The radius has to follow the mass in the same step, as eating and hits are measured with it.
    EXPECT_DOUBLE_EQ(v.radius, GameConfig::radius_for_mass(10.0));
    // The rest falls at once (drops are released after the punches) as one pellet,
    // beyond the struck sample seen from the puncher, within the scatter.
    auto adds = of_type(ev, SimEventType::PELLET_ADD);
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_NEAR(adds[0].value, 0.4, 1e-12);
    // The puncher runs along y = 0 and the victim beside it at y = 30, so beyond the sample means
    // further along +y by the victim's radius.
    const Vec2 out = Vec2::of(punches[0].pos.x, punches[0].pos.y + v.radius);
    EXPECT_LE(adds[0].pos.distance_to(out), 0.6 * v.radius + 3.0);
    // The cooldown has already lost one tick when the step ends, so it reads 0.3 less a tick.
    EXPECT_DOUBLE_EQ(p.puncher->punch_cooldown, 0.3 - GameConfig::TICK_DT);
    EXPECT_EQ(p.w->stats.punches, 1);

    // At the start mass the victim cannot be punched: no punch, no cooldown.
    for (int i = 0; i < 40; ++i)
        p.w->step();
    // 40 ticks are about 0.67 s, well past the cooldown of 0.3, so it is the victim's mass and not
    // the wait that prevents a second punch.
    EXPECT_TRUE(of_type(p.w->drain_events(), SimEventType::PUNCH).empty());
    EXPECT_DOUBLE_EQ(v.mass, 10.0);
    EXPECT_EQ(p.puncher->punch_hits_left, 9);
    EXPECT_DOUBLE_EQ(p.puncher->punch_cooldown, 0.0);
}

TEST(PowersTest, ShieldedSnakesAreNeverPunched) {
    // The nearer victim holds SHIELD, the farther one does not.
    PunchScene p = punch_scene({{30.0, 50.0}, {-40.0, 50.0}});
    SimSnake& near = *p.victims[0];
    SimSnake& far = *p.victims[1];
    // Without the shield the nearer snake would be the natural target. The punch must pass over it
    // to the farther one instead of being lost.
    p.w->give_power(near.id, PowerUp::SHIELD);
    p.w->drain_events();
    p.w->step();
    auto punches = of_type(p.w->drain_events(), SimEventType::PUNCH);
    ASSERT_EQ(punches.size(), 1u);
    EXPECT_EQ(punches[0].victim, far.id);
    EXPECT_DOUBLE_EQ(near.mass, 50.0);

    // With a spawn shield on the other one too, nobody is struck.
    far.shield_time = 5.0;
    // One second is longer than the cooldown and shorter than both shields, so the puncher is
    // ready for most of it and still finds no target.
    for (int i = 0; i < 60; ++i)
        p.w->step();
    EXPECT_TRUE(of_type(p.w->drain_events(), SimEventType::PUNCH).empty());
    // One hit was spent on the first punch; failed searches must not use up more.
    EXPECT_EQ(p.puncher->punch_hits_left, 9);
}

TEST(PowersTest, TheTenthPunchEndsThePower) {
    // Nine gaps of 18 ticks at 281 units a second are about 760 units, so a start at x = -900
    // leaves the pair room to run side by side.
    PunchScene p = punch_scene({{40.0, 200.0}}, -900.0);
    std::vector<int64_t> punch_ticks;
    std::vector<SimEvent> all;
    // The loop ends when the power does; 400 is a bound in case it does not.
    for (int i = 0; i < 400 && p.puncher->has_power(PowerUp::PUNCH); ++i) {
        p.w->step();
        for (const auto& e : p.w->drain_events()) {
            if (e.t == SimEventType::PUNCH) punch_ticks.push_back(p.w->tick);
            // Both kinds go into one list to show that the tenth punch is reported before the end
            // of the power it causes.
            if (e.t == SimEventType::PUNCH || e.t == SimEventType::POWER_END) all.push_back(e);
        }
    }
    ASSERT_EQ(punch_ticks.size(), 10u);
    for (std::size_t i = 1; i < punch_ticks.size(); ++i)
        EXPECT_EQ(punch_ticks[i] - punch_ticks[i - 1], 18);  // 0.3 s apart
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all[9].hits_left, 0);
    EXPECT_EQ(all[10].t, SimEventType::POWER_END);
    EXPECT_EQ(all[10].kind, PowerUp::PUNCH);
    EXPECT_EQ(p.puncher->punch_hits_left, 0);
    EXPECT_FALSE(p.puncher->has_power(PowerUp::PUNCH));
    // 6 % of the victim's mass each time, 80 % of it to the puncher.
    double victim = 200.0, puncher = 20.0;
    // The expected masses are worked out step by step because each punch takes 6 % of what is
    // left: 12 from 200, then 11.28 from 188. After ten the victim still has about 108, so the
    // minimum of 2 does not come into play.
    for (int i = 0; i < 10; ++i) {
        const double amount = std::max(2.0, victim * 0.06);
        victim -= amount;
        puncher += amount * 0.8;
    }
    EXPECT_NEAR(p.victims[0]->mass, victim, 1e-9);
    EXPECT_NEAR(p.puncher->mass, puncher, 1e-9);
}

// ------------------------------------------------------------------ pickups

TEST(PowersTest, PickupTargetFollowsTheSnakeCount) {
    struct Case {
        int snakes;
        int64_t target;
    };
    // The targets fit a quarter of the snake count with fractions rounded up, and at least 1: 10
    // snakes give 2.5, so 3, and an empty world still wants one.
    for (const Case& c :
         {Case{0, 1}, Case{2, 1}, Case{6, 2}, Case{8, 2}, Case{10, 3}, Case{48, 12}}) {
        auto w = quiet_world();
        for (int i = 0; i < c.snakes; ++i)
            w->add_snake("S", 0, true);
        EXPECT_EQ(w->target_pickup_count(), c.target) << c.snakes;
    }
}

TEST(PowersTest, PickupsAreTakenFirstCreatedFirstAndOneATick) {
    // A few pickups are scanned, many go through an index: the same rule.
    for (int far : {0, 40}) {
        auto w = quiet_world();
        SimSnake& a = add_placed(*w, Vec2(0, 0), 0.0, 10);
        SimSnake& b = add_placed(*w, Vec2(60, 60), 0.0, 10);
        // These lie far from both snakes and exist to raise the number of pickups, so that the
        // second round searches through the index.
        for (int i = 0; i < far; ++i)
            w->add_pickup(Vec2::of(-1500.0 + 70.0 * i, 900.0 - 40.0 * (i % 3)), PowerUp::SPEED);
        // After the move all three lie within a's reach (radius + 40); only the
        // third is within b's too.
        const int64_t p1 = w->add_pickup(Vec2(30, -30), PowerUp::MAGNET);
        // The nearest of the three to a, and still not the first one it takes.
        const int64_t p2 = w->add_pickup(Vec2(10, 10), PowerUp::SPEED);
        const int64_t p3 = w->add_pickup(Vec2(35, 30), PowerUp::SHIELD);
        w->drain_events();
        w->step();
        auto ev = w->drain_events();
        auto takes = of_type(ev, SimEventType::PICKUP_TAKE);
        // Two takes in one tick, one for each snake. Had a been allowed several, b would have
        // found nothing left.
        ASSERT_EQ(takes.size(), 2u) << far;
        EXPECT_EQ(takes[0].id, p1);  // the first created, though not the nearest
        EXPECT_EQ(takes[0].snake, a.id);
        EXPECT_EQ(takes[1].id, p3);  // a takes one a tick: b gets the third
        EXPECT_EQ(takes[1].snake, b.id);
        auto starts = of_type(ev, SimEventType::POWER_START);
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_EQ(starts[0].snake, a.id);
        EXPECT_EQ(starts[0].kind, PowerUp::MAGNET);
        EXPECT_EQ(starts[1].kind, PowerUp::SHIELD);
        ASSERT_EQ(w->pickup_count(), static_cast<std::size_t>(far) + 1);
        // The pickup passed over stays on the floor and is still in reach, so a takes it one tick
        // later.
        w->step();
        takes = of_type(w->drain_events(), SimEventType::PICKUP_TAKE);
        ASSERT_EQ(takes.size(), 1u);
        EXPECT_EQ(takes[0].id, p2);
        EXPECT_EQ(takes[0].snake, a.id);
        EXPECT_EQ(a.power_mask, GameSim::PM_MAGNET | GameSim::PM_SPEED);
        EXPECT_EQ(w->pickup_count(), static_cast<std::size_t>(far));
    }
}

TEST(PowersTest, PlacementIsTheBestOfSixCandidates) {
    // The draws of one placement, replayed from a copy of the world's generator.
    for (uint64_t seed : {11u, 12u, 13u}) {
        GameSim w(Mode::ENDLESS, seed);
        w.auto_bots = false;
        w.ambient_pellets = false;
        const int64_t id = w.add_snake("A", 0, false, 1, 2);
        w.drain_events();
        // A copy by value, made after the snake is in and before the warm start, so both
        // generators are at the same state when the placement begins.
        Rng rng = w.rng;
        w.warm_start();
        const double disc = GameConfig::arena_radius_for(1) * GameSim::PICKUP_AREA_FRACTION;
        const Vec2 head = w.get_snake(id)->head();
        Vec2 best;
        // Scores are not negative, so the first candidate is accepted whatever it scores.
        double best_score = -1.0;
        for (int c = 0; c < 6; ++c) {
            // The order of the draws is part of the contract: angle, then distance, for each of
            // the six in turn. Swapping them would change the position for the same seed.
            const double a = 2.0 * kPi * rng.randf();
            // The root spreads the points evenly over the disc's area; without it they would crowd
            // the centre.
            const double d = disc * std::sqrt(rng.randf());
            const Vec2 p = Vec2::of(d * std::cos(a), d * std::sin(a));
            // With one snake the score is the squared distance to its head, capped at 1e9.
            const double score = std::min(1e9, p.distance_squared_to(head));
            // Strictly greater, so the earlier candidate wins a tie.
            if (score > best_score) {
                best_score = score;
                best = p;
            }
        }
        // The kind is drawn once, after the six candidates, and not for each of them.
        const auto kind = static_cast<PowerUp>(rng.randi_range(1, 3));
        (void)rng.randf();  // the punch roll, always drawn
        ASSERT_EQ(w.pickup_count(), 1u);
        EXPECT_EQ(w.pickup_at(0).pos, best);
        EXPECT_EQ(w.pickup_at(0).kind, kind);
        // Equal next numbers show that the world made as many draws as the replay did.
        EXPECT_EQ(w.rng.next_u32(), rng.next_u32());  // nothing else was drawn
        auto adds = of_type(w.drain_events(), SimEventType::PICKUP_ADD);
        ASSERT_EQ(adds.size(), 1u);
        EXPECT_EQ(adds[0].pos, best);
    }
}

TEST(PowersTest, PunchPickupsAreCappedOnTheFloor) {
    struct Case {
        double chance;
        int max_on_floor;
        int punches;
    };
    for (const Case& c : {Case{1.0, 1, 1}, Case{1.0, 3, 3}, Case{0.0, 1, 0}}) {
        test::TunablesGuard guard;
        GameConfig::PUNCH_SPAWN_CHANCE = c.chance;
        GameConfig::PUNCH_MAX_ON_FLOOR = c.max_on_floor;
        GameSim w(Mode::ENDLESS, 7);
        // 48 bots give a target of 12 pickups, enough rolls for the cap to matter.
        w.bot_target_override = 48;
        w.ambient_pellets = false;
        w.warm_start();
        ASSERT_EQ(w.pickup_count(), 12u);
        int punches = 0;
        for (std::size_t i = 0; i < w.pickup_count(); ++i)
            punches += w.pickup_at(i).kind == PowerUp::PUNCH ? 1 : 0;
        // With a chance of 1 each roll asks for PUNCH, so the count is the cap and the other
        // places get another kind. With a chance of 0 the cap is not reached.
        EXPECT_EQ(punches, c.punches) << c.chance << " " << c.max_on_floor;
    }
}

TEST(PowersTest, ATakenPickupReturnsEightSecondsLater) {
    GameSim w(Mode::ENDLESS, 5);
    w.auto_bots = false;
    w.ambient_pellets = false;
    const int64_t a = w.add_snake("A", 0, false, 1, 2);
    w.add_snake("B", 1, false, 1, 2);
    w.warm_start();
    ASSERT_EQ(w.pickup_count(), 1u);  // 2 snakes: target 1
    // Copied, because the pickup leaves the world when it is taken and its position and id are
    // needed afterwards.
    const Pickup first = w.pickup_at(0);
    w.place_snake(a, first.pos, 0.0, 10);
    w.drain_events();
    w.step();
    auto takes = of_type(w.drain_events(), SimEventType::PICKUP_TAKE);
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].snake, a);
    const int64_t taken_at = w.tick;
    int64_t placed_at = -1;
    // The bound of 600 ticks lies past the 480 expected. If nothing is placed, placed_at stays -1
    // and the lower limit below fails.
    while (placed_at < 0 && w.tick < taken_at + 600) {
        w.step();
        auto adds = of_type(w.drain_events(), SimEventType::PICKUP_ADD);
        if (!adds.empty()) {
            placed_at = w.tick;
            EXPECT_GT(adds[0].id, first.id);
        }
    }
    // 8 s at 60 ticks a second are 480 ticks; one tick fewer is accepted too.
    EXPECT_GE(placed_at - taken_at, 479);
    EXPECT_LE(placed_at - taken_at, 480);
    EXPECT_EQ(w.pickup_count(), 1u);
}

TEST(PowersTest, CullingTakesPickupsLeftOutsideAShrunkArena) {
    auto w = quiet_world(Mode::RUSH);
    const int64_t inside = w->add_pickup(Vec2(100, 0), PowerUp::SHIELD);
    const int64_t outside = w->add_pickup(Vec2(0, -1800), PowerUp::MAGNET);
    w->time_left = 2.0;  // the arena is near 55 % of its size
    w->drain_events();
    // One second is half of the time left, so the round is still running while the arena closes in
    // and the pickup at 1800 falls outside.
    for (int i = 0; i < 60; ++i)
        w->step();
    auto takes = of_type(w->drain_events(), SimEventType::PICKUP_TAKE);
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].id, outside);
    // A culled pickup is reported as taken by -1, so a listener removes it without crediting a
    // snake.
    EXPECT_EQ(takes[0].snake, -1);
    ASSERT_EQ(w->pickup_count(), 1u);
    EXPECT_EQ(w->pickup_at(0).id, inside);
}

// ------------------------------------------------------------------ nuke

TEST(PowersTest, ANukeKillsEveryOtherSnakeOncePerLifeAndCooldown) {
    auto w = quiet_world();
    SimSnake& n = add_placed(*w, Vec2(0, 0), 0.0, 5000);
    SimSnake& bot = add_placed(*w, Vec2(800, 800), 0.0, 30, true);
    SimSnake& shielded = add_placed(*w, Vec2(-800, 800), 0.0, 40);
    SimSnake& dead = add_placed(*w, Vec2(-800, -800), 0.0, 40);
    // The bot holds the power and the snake below has a spawn shield. Neither protects from a
    // nuke, as the victim list shows.
    w->give_power(bot.id, PowerUp::SHIELD);
    shielded.shield_time = 1.5;
    w->kill(dead, -1, DeathCause::BODY);
    w->step();
    w->drain_events();
    // Read after the step that follows the earlier death, so that the mass dropped there is not
    // mistaken for the nuke's.
    const double pending = w->pending_drop_mass;
    const double nuker_mass = n.mass;

    EXPECT_FALSE(w->request_nuke(bot.id));  // a bot never nukes
    ASSERT_TRUE(n.nuke_ready());
    ASSERT_TRUE(w->request_nuke(n.id));
    auto ev = w->drain_events();
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev[0].t, SimEventType::NUKE);  // before its victims' deaths
    EXPECT_EQ(ev[0].nuker, n.id);
    // The nuker and the snake already dead are left out, and the others appear in the order they
    // were added.
    EXPECT_EQ(ev[0].victims, (std::vector<int64_t>{bot.id, shielded.id}));
    auto dies = of_type(ev, SimEventType::SNAKE_DIE);
    ASSERT_EQ(dies.size(), 2u);
    for (const auto& d : dies) {
        EXPECT_EQ(d.cause, DeathCause::NUKE);
        EXPECT_EQ(d.killer, n.id);
        EXPECT_EQ(d.killer_emote, -1);
        EXPECT_EQ(d.killer_quip, -1);
    }
    EXPECT_TRUE(of_type(ev, SimEventType::NEMESIS).empty());
    EXPECT_FALSE(bot.alive);
    EXPECT_FALSE(shielded.alive);
    // The deaths name the nuker as killer but bring it neither kills nor mass.
    EXPECT_EQ(n.kills, 0);
    EXPECT_DOUBLE_EQ(n.mass, nuker_mass);
    // Half of the mass at death is kept for the next life: 15 of 30, and 20 of 40 below.
    EXPECT_DOUBLE_EQ(bot.respawn_mass, 15.0);
    EXPECT_DOUBLE_EQ(shielded.respawn_mass, 20.0);
    EXPECT_DOUBLE_EQ(w->pending_drop_mass, pending);  // nothing drops
    EXPECT_EQ(w->stats.nukes, 1);
    // The nuker is alive and has the mass, so the refusal comes from having fired already.
    EXPECT_FALSE(w->request_nuke(n.id));  // once per life

    // The victim respawns with half its mass, its body still short.
    ASSERT_TRUE(w->request_respawn(shielded.id));
    EXPECT_DOUBLE_EQ(shielded.mass, 20.0);
    // The kept mass is spent by the respawn, so it cannot be used a second time.
    EXPECT_DOUBLE_EQ(shielded.respawn_mass, 0.0);
    EXPECT_LT(shielded.path.total_length, SimSnake::body_len_for_mass(20.0) + GameSim::TRIM_SLACK);

    // A later life within the cooldown: refused; once cooled down: fires.
    w->kill(n, -1, DeathCause::BODY);
    ASSERT_TRUE(w->request_respawn(n.id));
    // The mass is restored so that the cooldown is what stands in the way.
    w->place_snake(n.id, Vec2(0, 0), 0.0, 5000);
    EXPECT_FALSE(w->request_nuke(n.id));
    // The cooldown outlives the death: it is still near its full length in the new life.
    EXPECT_GT(n.nuke_cooldown, 299.0);
    // Less than a tick of 1 / 60 s, so one step finishes it. The value must stop at 0 and not go
    // below.
    n.nuke_cooldown = 0.01;
    w->step();
    EXPECT_DOUBLE_EQ(n.nuke_cooldown, 0.0);
    EXPECT_TRUE(w->request_nuke(n.id));
}

TEST(PowersTest, NoNukeDuringTheRushPause) {
    auto w = quiet_world(Mode::RUSH);
    SimSnake& n = add_placed(*w, Vec2(0, 0), 0.0, 5000);
    // Half a tick of round time is left, so the next step ends the round.
    w->time_left = 0.5 * GameConfig::TICK_DT;
    w->step();
    ASSERT_EQ(w->round_state, RoundState::ENDED);
    // The snake itself is ready, so the refusal below can be put down to the state of the round.
    EXPECT_TRUE(n.nuke_ready());
    EXPECT_FALSE(w->request_nuke(n.id));
}

}  // namespace
}  // namespace zibble
