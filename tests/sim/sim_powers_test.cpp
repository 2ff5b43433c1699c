// Power timers: durations, the mirror of the first entry, the order in which
// powers run out, SHIELD against bodies, and powers across a Rush pause.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include "sim/game_sim.h"
#include "sim/sim_test_util.h"

namespace zibble {
namespace {

using test::add_placed;
using test::of_type;
using test::quiet_world;

// Drives powers through whole ticks and checks their timers, their effects on movement, eating and
// collisions, and their records. The short tests put one or two snakes in a quiet world, grant
// powers with give_power and step to just before and just after the moment that matters. The last
// two run thousands of ticks with many pickups: one compares two equal worlds record by record,
// the other checks the power state after each tick. Since draining removes records, a test drains
// before the stretch it wants to examine.
constexpr double kPi = std::numbers::pi;

// Rounds instead of truncating, so a product that lands just under a whole number does not lose a
// tick: 12 s give 720 ticks, 0.5 s give 30.
int ticks_for(double seconds) {
    return static_cast<int>(std::lround(seconds * 60.0));
}

TEST(PowerTimersTest, EachKindLastsItsDurationAndEndsOnce) {
    struct Case {
        PowerUp kind;
        double tuned;  // <= 0: the default duration
        double seconds;
    };
    const Case cases[] = {
        {PowerUp::SHIELD, 0.0, 12.0}, {PowerUp::MAGNET, 0.0, 20.0}, {PowerUp::SPEED, 0.0, 12.0},
        {PowerUp::PUNCH, 0.0, 15.0},  // nobody to strike: it lands none and runs out
        {PowerUp::SHIELD, 3.5, 3.5},  {PowerUp::PUNCH, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << static_cast<int>(c.kind) << " tuned " << c.tuned);
        test::TunablesGuard guard;
        // The durations are static and indexed by kind. They must be set before give_power, which
        // takes the duration into the new entry; rows with 0 keep the default.
        if (c.tuned > 0.0)
            GameConfig::POWER_DURATION.seconds[static_cast<std::size_t>(c.kind)] = c.tuned;
        auto w = quiet_world();
        SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10);
        w->drain_events();
        w->give_power(s.id, c.kind);
        // Drained before the first step, so the entry must still hold its full time.
        auto starts = of_type(w->drain_events(), SimEventType::POWER_START);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_DOUBLE_EQ(starts[0].duration, c.seconds);
        ASSERT_EQ(s.powers.size(), 1u);
        EXPECT_DOUBLE_EQ(s.powers[0].time_left, c.seconds);
        EXPECT_DOUBLE_EQ(s.powers[0].duration, c.seconds);

        // The end must come in tick n exactly. For 0.5 s that is 30 ticks: 29 pass without an end,
        // which leaves 1/60 s, and the next one ends the power.
        const int n = ticks_for(c.seconds);
        int ends = 0;
        for (int i = 1; i < n; ++i) {
            w->step();
            ends += static_cast<int>(of_type(w->drain_events(), SimEventType::POWER_END).size());
        }
        EXPECT_EQ(ends, 0);
        ASSERT_TRUE(s.has_power(c.kind));
        EXPECT_NEAR(s.power_time, 1.0 / 60.0, 1e-9);  // the mirror runs down with it
        EXPECT_DOUBLE_EQ(s.power_duration, c.seconds);
        // Hundreds of subtractions of 1/60 need not land on zero exactly; the end is still due in
        // this tick, not one later.
        w->step();
        auto end = of_type(w->drain_events(), SimEventType::POWER_END);
        ASSERT_EQ(end.size(), 1u);
        EXPECT_EQ(end[0].kind, c.kind);
        EXPECT_EQ(end[0].snake, s.id);
        EXPECT_FALSE(s.has_power(c.kind));
        EXPECT_EQ(s.power, PowerUp::NONE);
        // A PUNCH that runs out by time still has hits left over, and these must go with it. No
        // punch landed, so the timer alone ended it.
        EXPECT_EQ(s.punch_hits_left, 0);
        EXPECT_EQ(w->stats.punches, 0);
    }
}

TEST(PowerTimersTest, TheMirrorFollowsTheFirstEntryAndTiesEndFromTheLast) {
    auto w = quiet_world();
    SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10);
    // The order of the two calls matters: SHIELD becomes the first entry, the one that power,
    // power_time and power_duration copy, while power_mask covers both.
    w->give_power(s.id, PowerUp::SHIELD);
    w->give_power(s.id, PowerUp::SPEED);  // both 12 s: they run out in the same tick
    for (int i = 0; i < 60; ++i)
        w->step();
    EXPECT_EQ(s.power, PowerUp::SHIELD);
    EXPECT_NEAR(s.power_time, 11.0, 1e-9);
    EXPECT_DOUBLE_EQ(s.power_duration, 12.0);
    EXPECT_EQ(s.power_mask, GameSim::PM_SHIELD | GameSim::PM_SPEED);
    w->drain_events();
    // Goes on from tick 60 to tick 720, where both 12 s timers run out.
    for (int i = 60; i < 720; ++i)
        w->step();
    auto ends = of_type(w->drain_events(), SimEventType::POWER_END);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].kind, PowerUp::SPEED);  // the last entry is counted down first
    EXPECT_EQ(ends[1].kind, PowerUp::SHIELD);
    EXPECT_EQ(s.power_mask, 0);

    // When the first entry runs out, the mirror moves on to the one behind it.
    w->give_power(s.id, PowerUp::SHIELD);
    // SHIELD drops to 10 s before MAGNET starts with 20. After 600 more ticks SHIELD is gone and
    // MAGNET has 10 s left, so the mirror must show MAGNET's time and duration, not SHIELD's.
    for (int i = 0; i < 120; ++i)
        w->step();
    w->give_power(s.id, PowerUp::MAGNET);
    for (int i = 0; i < 600; ++i)
        w->step();
    EXPECT_FALSE(s.has_power(PowerUp::SHIELD));
    EXPECT_EQ(s.power, PowerUp::MAGNET);
    EXPECT_NEAR(s.power_time, 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(s.power_duration, 20.0);
    EXPECT_EQ(s.power_mask, GameSim::PM_MAGNET);
}

TEST(PowerEffectsTest, SpeedMultipliesPlainAndBoostedMoves) {
    struct Case {
        bool speed, boost;
        double per_second;
    };
    // 281 * 1.45 is 407.45 units a second and 562 * 1.45 is 814.9: the power multiplies the
    // boosted speed as well.
    for (const Case& c : {Case{false, false, 281.0}, Case{true, false, 281.0 * 1.45},
                          Case{false, true, 562.0}, Case{true, true, 562.0 * 1.45}}) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.boost);
        auto w = quiet_world();
        SimSnake& s = add_placed(*w, Vec2(-600, 0), 0.0, 50);
        if (c.speed) w->give_power(s.id, PowerUp::SPEED);
        w->set_input(s.id, 0.0, c.boost);
        // A single tick is enough, as input and power act in the tick that follows them. The plain
        // row moves 281 / 60, about 4.68 units.
        w->step();
        // Makes sure that the boost was really granted, or the distance below would be measured at
        // the wrong speed.
        EXPECT_EQ(s.boosting, c.boost);
        EXPECT_NEAR(s.head().x - s.prev_head.x, c.per_second * GameConfig::TICK_DT, 1e-3);
    }
}

TEST(PowerEffectsTest, MagnetWidensTheEatingReach) {
    struct Case {
        bool magnet;
        double beyond;  // past radius + 16 (+ 220 with MAGNET)
        bool eaten;
    };
    // The pellet lies 0.01 inside or outside the reach, which pins the limit from both sides.
    for (const Case& c : {Case{false, -0.01, true}, Case{false, 0.01, false},
                          Case{true, -0.01, true}, Case{true, 0.01, false}}) {
        SCOPED_TRACE(testing::Message() << c.magnet << " " << c.beyond);
        auto w = quiet_world();
        SimSnake& s = add_placed(*w, Vec2(-600, 0), 0.0, 10);
        if (c.magnet) w->give_power(s.id, PowerUp::MAGNET);
        const double reach =
            s.radius + GameConfig::MAGNET_RANGE + (c.magnet ? GameConfig::MAGNET_POWER_RANGE : 0.0);
        // Where the head will be after one tick, about -595.32. The pellet is laid straight beside
        // that point, because eating is judged after the move; its distance is then reach +
        // beyond.
        const double x = -600.0 + 281.0 * GameConfig::TICK_DT;
        const int64_t id = w->add_pellet(Vec2::of(x, -(reach + c.beyond)), 1.0, Color{});
        w->step();
        // An error of up to 1e-3 along x is far too small to carry the pellet across the 0.01
        // margin.
        ASSERT_NEAR(s.head().x, x, 1e-3);
        EXPECT_EQ(!w->has_pellet(id), c.eaten);
        // The pellet's whole mass of 1 arrives in the tick it is eaten.
        EXPECT_DOUBLE_EQ(s.mass, c.eaten ? 11.0 : 10.0);
    }
}

TEST(PowerTimersTest, AShieldedHeadCrossesBodiesWhileAShieldedBodyStillKills) {
    struct Case {
        bool shield_runner;  // else the body's owner holds SHIELD
        bool runner_dies;
    };
    // The shield is given to one side at a time: it spares the head that runs into a body, but
    // does not make the holder's own body harmless to others.
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.shield_runner ? "shielded runner" : "shielded body");
        auto w = quiet_world();
        SimSnake& body = add_placed(*w, Vec2(200, 0), 0.0, 50);        // along y = 0
        SimSnake& runner = add_placed(*w, Vec2(0, -20), kPi / 2, 50);  // heading down into it
        w->give_power(c.shield_runner ? runner.id : body.id, PowerUp::SHIELD);
        w->drain_events();
        // 20 ticks carry the runner about 94 units, from 20 above the line to well below it, so a
        // shielded one really crosses. The loop stops at a death.
        for (int i = 0; i < 20 && runner.alive; ++i)
            w->step();
        EXPECT_EQ(!runner.alive, c.runner_dies);
        EXPECT_TRUE(body.alive);
        auto dies = of_type(w->drain_events(), SimEventType::SNAKE_DIE);
        ASSERT_EQ(dies.size(), c.runner_dies ? 1u : 0u);
        if (c.runner_dies) {
            EXPECT_EQ(dies[0].killer, body.id);
            EXPECT_EQ(body.kills, 1);
        }
    }
}

TEST(PowerTimersTest, PowersHoldThroughTheRushPauseAndEndAtTheReset) {
    auto w = quiet_world(Mode::RUSH);
    SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10);
    SimSnake& victim = add_placed(*w, Vec2(60, 30), 0.0, 200);
    w->give_power(s.id, PowerUp::SHIELD);
    w->give_power(s.id, PowerUp::PUNCH);
    // The victim is put close by because a punch has to land: without one there would be no
    // cooldown to hold through the pause.
    w->step();  // lands a punch: the cooldown starts
    ASSERT_LT(victim.mass, 200.0);
    const double cooldown = s.punch_cooldown;
    ASSERT_GT(cooldown, 0.0);
    // Half a tick left on the clock makes the next step end the round.
    w->time_left = 0.5 * GameConfig::TICK_DT;
    w->step();
    ASSERT_EQ(w->round_state, RoundState::ENDED);
    // A copy to compare with, taken once the round has ended, so it holds the times at which the
    // timers stopped.
    const PowerList held = s.powers;
    w->drain_events();
    // 300 ticks are 5 s, still inside the 8 s pause. Running timers would have lost those 5 s, and
    // the comparison with the copy would fail.
    for (int i = 0; i < 300; ++i)
        w->step();
    EXPECT_TRUE(of_type(w->drain_events(), SimEventType::POWER_END).empty());
    ASSERT_EQ(s.powers.size(), held.size());
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(s.powers[i], held[i]);
    // The value was read before the step that ended the round, so that step must not count it down
    // either.
    EXPECT_DOUBLE_EQ(s.punch_cooldown, cooldown);
    // One of the ten hits was spent on the victim.
    EXPECT_EQ(s.punch_hits_left, 9);

    while (w->round_state == RoundState::ENDED)
        w->step();
    auto ev = w->drain_events();
    // The reset ends both powers (first entry first) before anybody spawns again.
    std::vector<SimEvent> ends;
    // ev.size() stands for no spawn seen yet; the loop replaces it only once, so later spawns do
    // not move the index.
    std::size_t last_end = 0, first_spawn = ev.size();
    for (std::size_t i = 0; i < ev.size(); ++i) {
        if (ev[i].t == SimEventType::POWER_END) {
            ends.push_back(ev[i]);
            last_end = i;
        }
        if (ev[i].t == SimEventType::SNAKE_SPAWN && first_spawn == ev.size()) first_spawn = i;
    }
    ASSERT_EQ(ends.size(), 2u);
    // The order is the reverse of timers that run out together, where the last entry ends first.
    EXPECT_EQ(ends[0].kind, PowerUp::SHIELD);
    EXPECT_EQ(ends[1].kind, PowerUp::PUNCH);
    EXPECT_LT(last_end, first_spawn);
    // Snakes still alive at the reset start afresh without a death record.
    EXPECT_TRUE(of_type(ev, SimEventType::SNAKE_DIE).empty());
    EXPECT_TRUE(s.alive);
    EXPECT_EQ(s.power_mask, 0);
    EXPECT_EQ(s.punch_hits_left, 0);
    EXPECT_DOUBLE_EQ(s.punch_cooldown, 0.0);
}

// Two worlds of one seed with many pickups, all of them PUNCH, and a nuke fired
// halfway: the same records, punches and nuke included.
TEST(PowersReplayTest, PunchesAndANukeReplayIdentically) {
    test::TunablesGuard guard;
    // The settings come before make() is called, so that both warm starts place their pickups
    // under them. Without the higher floor limit, other kinds would fill in beside the first
    // PUNCH.
    GameConfig::PUNCH_SPAWN_CHANCE = 1.0;
    GameConfig::PUNCH_MAX_ON_FLOOR = 10;
    GameConfig::POWER_PICKUPS_PER_SNAKE = 1.0;
    auto make = [] {
        auto w = std::make_unique<GameSim>(Mode::ENDLESS, 2024);
        w->add_snake("P", 0, false, 3, 4);
        w->warm_start();
        return w;
    };
    auto a = make();
    auto b = make();
    // Turns a record into one string, so that a single comparison covers the fields and a failure
    // prints them. The victims enter by their number.
    auto key = [](const SimEvent& e) {
        return testing::PrintToString(std::vector<double>{
            static_cast<double>(e.t), static_cast<double>(e.id), e.pos.x, e.pos.y, e.mass,
            static_cast<double>(e.killer), static_cast<double>(e.victim),
            static_cast<double>(e.puncher), e.amount, static_cast<double>(e.hits_left),
            static_cast<double>(e.snake), static_cast<double>(e.kind), e.duration, e.value,
            static_cast<double>(e.victims.size())});
    };
    int punches = 0, nukes = 0;
    std::vector<SimEvent> ea, eb;
    for (int tick = 0; tick < 3000; ++tick) {
        if (tick == 1500) {
            // Both worlds get the same placement and nuke before the same step; acting on one a
            // tick later would set them apart.
            for (GameSim* w : {a.get(), b.get()}) {
                w->place_snake(1, Vec2(0, 0), 0.0, 5000);
                EXPECT_TRUE(w->request_nuke(1));
            }
        }
        a->step();
        b->step();
        // The two vectors are reused, and a drain has to replace what they held: the nuke would
        // otherwise be counted again in later ticks.
        a->drain_events(ea);
        b->drain_events(eb);
        // Must hold before the loop, which indexes eb by the length of ea.
        ASSERT_EQ(ea.size(), eb.size()) << "tick " << tick;
        for (std::size_t i = 0; i < ea.size(); ++i) {
            ASSERT_EQ(key(ea[i]), key(eb[i])) << "tick " << tick;
            // Counted to show that the run contained what it is meant to compare; two worlds
            // without punches would agree as well.
            punches += ea[i].t == SimEventType::PUNCH ? 1 : 0;
            nukes += ea[i].t == SimEventType::NUKE ? 1 : 0;
        }
    }
    EXPECT_GT(punches, 0);
    EXPECT_EQ(nukes, 1);
}

// A long crowded match with pickups everywhere, a third of them PUNCH: after
// every tick each snake's powers agree with its mask, mirror and punch state,
// and the power_start / power_end records alone rebuild every mask.
TEST(PowersReplayTest, PowerStateStaysConsistentInALongMatch) {
    test::TunablesGuard guard;
    GameConfig::PUNCH_SPAWN_CHANCE = 0.33;
    GameConfig::PUNCH_MAX_ON_FLOOR = 10;
    GameConfig::POWER_PICKUPS_PER_SNAKE = 1.5;
    GameSim w(Mode::RUSH, 77);
    w.bot_target_override = 24;
    w.warm_start();
    std::map<int64_t, int> seen;  // snake -> mask rebuilt from the records
    int64_t starts = 0, refreshes = 0;
    for (int tick = 0; tick < 12000; ++tick) {
        w.step();
        for (const auto& e : w.drain_events()) {
            // Worked out for all records, but used only for the two power types below.
            const int bit = SimSnake::power_bit(e.kind);
            if (e.t == SimEventType::POWER_START) {
                ++starts;
                // A start for a kind whose bit is already set is a refresh: the power was renewed
                // without an end in between, and setting the bit again changes nothing.
                refreshes += (seen[e.snake] & bit) != 0 ? 1 : 0;
                seen[e.snake] |= bit;
            } else if (e.t == SimEventType::POWER_END) {
                ASSERT_NE(seen[e.snake] & bit, 0) << "an end without a start";
                seen[e.snake] &= ~bit;
            }
        }
        for (const auto& sp : w.snake_list()) {
            const SimSnake& s = *sp;
            // Two powers at most: a third has to push one out, with an end record.
            ASSERT_LE(s.powers.size(), 2u);
            int mask = 0;
            for (const auto& p : s.powers) {
                ASSERT_EQ(mask & SimSnake::power_bit(p.kind), 0) << "a kind held twice";
                mask |= SimSnake::power_bit(p.kind);
                // An entry with 0.0001 s or less left must have been ended within the tick, not
                // carried over.
                ASSERT_GT(p.time_left, 0.0001);
                ASSERT_LE(p.time_left, p.duration);
            }
            ASSERT_EQ(s.power_mask, mask);
            // Holds only if a power lost by timeout, eviction, death, spent hits or the Rush reset
            // leaves an end record; a silent removal would keep the bit in seen.
            ASSERT_EQ(seen[s.id], mask) << "tick " << w.tick << " snake " << s.id;
            ASSERT_EQ(s.power, s.powers.empty() ? PowerUp::NONE : s.powers[0].kind);
            ASSERT_TRUE(s.alive || s.powers.empty());
            if (s.has_power(PowerUp::PUNCH)) {
                ASSERT_GT(s.punch_hits_left, 0);
                ASSERT_LE(s.punch_hits_left, 10);
            } else {
                // However PUNCH was lost, no hits or cooldown may stay behind for the next one.
                ASSERT_EQ(s.punch_hits_left, 0);
                ASSERT_DOUBLE_EQ(s.punch_cooldown, 0.0);
            }
        }
    }
    EXPECT_GT(w.stats.punches, 0);
    // Lower bounds that keep the run from passing without having tested starts, refreshes and
    // punches.
    EXPECT_GT(starts, 100);
    EXPECT_GT(refreshes, 0);
}

}  // namespace
}  // namespace zibble
