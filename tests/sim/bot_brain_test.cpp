/*
 * Checks what a bot decides and when the decision reaches its snake, then checks the pass view's
 * lookups against plain recomputation. Most tests lay out a small world by hand, call the brain's
 * think directly and read the decision from the brain, so no snake moves between thinks. The
 * timing and whole-world tests step the simulation instead, at 60 ticks a second. The feeler
 * search can replace the heading a goal asked for, so exact headings are compared when it did not
 * run. Tests that predict random draws copy the world's generator just before the call and repeat
 * the same draws in the same order.
 */
#include "sim/bot_brain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <string>

#include "core/det_math.h"
#include "sim/bot_names.h"
#include "sim/game_sim.h"
#include "sim_test_util.h"

namespace zibble {
namespace {

using Goal = BotBrain::Goal;
using test::add_placed;
using test::quiet_world;

// Angle 0 faces +x and kPi / 2 faces +y. A snake at (300, 0) with angle kPi therefore looks
// straight at a bot at the origin.
constexpr double kPi = std::numbers::pi;

// A bot laid straight behind `head`, no spawn shield, of the given tier, free
// to hunt at once.
SimSnake& place_bot(GameSim& w, Vec2 head, double angle, double mass, Tier tier) {
    SimSnake& s = add_placed(w, head, angle, mass, true);
    // This changes the tier alone. Greed and ambition stay as drawn for the tier the brain was
    // born with, so a test that depends on them has to set them itself.
    s.brain->tier = tier;
    s.brain->hunt_cooldown_end = 0;
    s.brain->pending_at = -1;
    return s;
}

// Runs one think and hands the decision over at once.
void think_now(GameSim& w, SimSnake& s) {
    // A decision that is still waiting keeps its due tick when the next think comes, so without
    // this reset a repeated think would carry on with the old due tick.
    s.brain->pending_at = -1;
    s.brain->think(w, s);
}

// ---------------------------------------------------------------- birth

TEST(BotBrain, TiersFollowTheSharesAndIgnoreOwnAndNonBotBrains) {
    auto w = quiet_world();
    // A human with a brain of its own (as the benchmark gives) never counts.
    const int64_t human = w->add_snake("Me", 0, false, 1, 1);
    SimSnake& me = *w->get_snake(human);
    me.brain = std::make_unique<BotBrain>(*w, me);
    // Seven bots give one EASY, three NORMAL and three HARD in this order. The choice works from
    // the number of bots per tier, so counting the human's brain could shift the row.
    const Tier want[] = {Tier::NORMAL, Tier::HARD,   Tier::EASY, Tier::NORMAL,
                         Tier::HARD,   Tier::NORMAL, Tier::HARD};
    for (Tier t : want) {
        const int64_t id = w->add_snake("B", 0, true);
        EXPECT_EQ(w->get_snake(id)->brain->tier, t) << "bot " << id;
    }
    // A renewed brain does not count its own old tier: the last bot (HARD) is
    // renewed as the seventh of seven and comes out HARD again.
    SimSnake& last = *w->snake_list().back();
    // The false EASY makes the own tier matter: left out, the other six count one EASY, three
    // NORMAL and two HARD, which calls for HARD. Counted in, there would be two EASY.
    last.brain->tier = Tier::EASY;
    last.brain->renew(*w, last);
    EXPECT_EQ(last.brain->tier, Tier::HARD);
}

TEST(BotBrain, ConstructionDrawsTierPhaseAndPersonalityInOrder) {
    auto w = quiet_world();
    const int64_t id = w->add_snake("Me", 0, false, 1, 1);
    SimSnake& s = *w->get_snake(id);
    s.angle = 0.7;
    // The copy is taken after the snake was added and before the brain is built, so both
    // generators stand at the same point when the constructor starts to draw.
    Rng mirror = w->rng;
    s.brain = std::make_unique<BotBrain>(*w, s);
    const BotBrain& b = *s.brain;
    // No other bot exists, hence the three zero counts. choose_tier moves the mirror on, so it has
    // to run before draw_personality, just as in the constructor.
    EXPECT_EQ(b.tier, choose_tier({0, 0, 0}, mirror));
    const BotPersonality p = draw_personality(mirror, b.tier);
    EXPECT_EQ(b.greed, p.greed);
    EXPECT_EQ(b.ambition, p.ambition);
    EXPECT_EQ(b.wobble_phase, p.wobble_phase);
    EXPECT_EQ(b.wander_angle, 0.7);
    EXPECT_EQ(b.pending_at, -1);
    // Equal next values show that both generators have advanced equally far. An extra draw in the
    // constructor would shift every later random event of a seeded world.
    EXPECT_EQ(w->rng.next_u32(), mirror.next_u32()) << "no other draw";
}

TEST(BotBrain, SuccessiveBrainsSpreadOverTheThinkTicks) {
    auto w = quiet_world();
    std::vector<int64_t> phases;
    for (int i = 0; i < 13; ++i)
        phases.push_back(w->get_snake(w->add_snake("B", 0, true))->brain->phase);
    // Each phase is 5 further on, modulo the 12 ticks between thinks: the fourth is 15 - 12 = 3.
    // As 5 and 12 share no factor, all twelve values come up before 0 returns, which spreads the
    // thinking evenly over the ticks.
    EXPECT_EQ(phases, (std::vector<int64_t>{0, 5, 10, 3, 8, 1, 6, 11, 4, 9, 2, 7, 0}));
}

TEST(BotBrain, SpawnStartsWithAHuntCooldownOfTwoToSixSeconds) {
    auto w = quiet_world();
    for (int i = 0; i < 20; ++i) {
        SimSnake& s = *w->get_snake(w->add_snake("B", 0, true));
        EXPECT_EQ(s.brain->wander_angle, s.angle);
        EXPECT_EQ(s.brain->prey_id, -1);
        // Two seconds are 120 ticks and six seconds are 360. Both ends are allowed.
        EXPECT_GE(s.brain->hunt_cooldown_end, w->tick + 120);
        EXPECT_LE(s.brain->hunt_cooldown_end, w->tick + 360);
    }
}

TEST(BotBrain, ARespawnedBotComesBackAsANewBot) {
    auto w = quiet_world();
    for (int i = 0; i < 3; ++i)
        w->add_snake(BotBrain::pick_name(*w, -1), 0, true);  // phases 0, 5, 10
    SimSnake& bot = *w->snake_list()[0];
    const std::string old = bot.name;
    bot.shield_time = 0.0;
    w->kill(bot, -1, DeathCause::BODY);
    // The loop stops with the step that brings the bot back, so the new hunt cooldown can be
    // measured from w->tick below. The limit of 200 steps turns a missing respawn into a failed
    // assertion instead of an endless loop.
    for (int i = 0; i < 200 && !bot.alive; ++i)
        w->step();
    ASSERT_TRUE(bot.alive);
    EXPECT_NE(bot.name, old);
    EXPECT_NE(std::find(NAMES.begin(), NAMES.end(), bot.name), NAMES.end()) << bot.name;
    EXPECT_EQ(bot.brain->phase, 3);  // the fourth phase handed out
    EXPECT_EQ(bot.brain->pending_at, -1);
    EXPECT_GE(bot.brain->hunt_cooldown_end, w->tick + 120);
}

// ---------------------------------------------------------------- names

TEST(BotBrain, PickNameDrawsFreeNamesAndFallsBackToNumbers) {
    auto w = quiet_world();
    // Every name is worn; one wearer is dead, which still counts.
    for (std::string_view n : NAMES)
        w->add_snake(n, 0, false, 1, 1);
    w->kill(*w->snake_list()[3], -1, DeathCause::BODY);
    // Copied after the kill and right before pick_name, so that nothing else can draw in between.
    Rng mirror = w->rng;
    const std::string got = BotBrain::pick_name(*w, -1);
    // With every name worn, sixteen draws in a row fail. The seventeenth is taken as the base
    // whether worn or not, and gets the first free number from 2 up. The mirror has to throw away
    // exactly the failed draws to land on the same base.
    for (int i = 0; i < 16; ++i)
        mirror.randi_range(0, 156);
    const std::string base(NAMES[static_cast<std::size_t>(mirror.randi_range(0, 156))]);
    EXPECT_EQ(got, base + " 2");
    // With that one worn too, a base drawn again is numbered 3.
    w->add_snake(got, 0, false, 1, 1);
    // A fresh copy is needed, since pick_name and possibly add_snake have moved the world's
    // generator on since the first one.
    Rng m2 = w->rng;
    for (int i = 0; i < 16; ++i)
        m2.randi_range(0, 156);
    const std::string base2(NAMES[static_cast<std::size_t>(m2.randi_range(0, 156))]);
    // The second base may or may not repeat the first. If it does, both the plain name and the one
    // with 2 are worn, which leaves 3; any other base still has its 2 free.
    EXPECT_EQ(BotBrain::pick_name(*w, -1), base2 == base ? base + " 3" : base2 + " 2");
}

TEST(BotBrain, PickNameSkipsTheOwnNameOfARespawningBot) {
    auto w = quiet_world();
    // Only one snake: its own name is free to others but avoided.
    const int64_t id = w->add_snake("Pickle", 0, true);
    for (int i = 0; i < 200; ++i) {
        const std::string n = BotBrain::pick_name(*w, id, "Pickle");
        EXPECT_NE(n, "Pickle");
        EXPECT_NE(std::find(NAMES.begin(), NAMES.end(), n), NAMES.end()) << n;
    }
    // Without `avoid`, the excluded snake's own name may come back.
    std::set<std::string> seen;
    // Indices run from 0 to 156, so 2000 draws give each name nearly 13 chances on average. That
    // makes it very unlikely that a name stays unseen and the size check below fails by luck.
    for (int i = 0; i < 2000; ++i)
        seen.insert(BotBrain::pick_name(*w, id));
    EXPECT_TRUE(seen.count("Pickle"));
    EXPECT_EQ(seen.size(), NAMES.size());
}

// ---------------------------------------------------------------- timing

TEST(BotBrain, ReactionDelayPerTier) {
    struct Case {
        Tier tier;
        int64_t delay;
    };
    for (Case c : {Case{Tier::EASY, 3}, Case{Tier::NORMAL, 1}, Case{Tier::HARD, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.tier));
        auto w = quiet_world();
        SimSnake& s = place_bot(*w, Vec2(0, 0), 0.0, 30.0, c.tier);
        // Step to the first think tick at or after 120.
        int64_t think_tick = -1;
        // A think falls due when tick plus phase is a multiple of the interval, so the steps from
        // 120 on soon meet one. If none comes before 200, think_tick stays -1 and the assertion
        // after the loop fails.
        while (w->tick < 200) {
            w->step();
            if ((w->tick + s.brain->phase) % w->think_interval() == 0 && w->tick >= 120) {
                think_tick = w->tick;
                break;
            }
        }
        ASSERT_GE(think_tick, 120);
        if (c.delay == 0) {
            EXPECT_EQ(s.brain->pending_at, -1) << "applied in the tick it was made";
            EXPECT_DOUBLE_EQ(s.target_angle, s.brain->pending_heading);
            continue;
        }
        EXPECT_EQ(s.brain->pending_at, think_tick + c.delay);
        s.target_angle = 99.0;  // marks "not yet handed over"
        // EASY waits through two steps with the marker untouched and gets its heading on the
        // third. For NORMAL the delay is 1, so this loop does not run and the very next step hands
        // over.
        for (int64_t k = 1; k < c.delay; ++k) {
            w->step();
            EXPECT_EQ(s.target_angle, 99.0) << "tick " << w->tick;
        }
        w->step();
        EXPECT_EQ(s.brain->pending_at, -1);
        EXPECT_DOUBLE_EQ(s.target_angle, s.brain->pending_heading);
    }
}

TEST(BotBrain, ShortThinkIntervalsNeverStarveTheInput) {
    test::TunablesGuard guard;
    // The rate belongs to no single world, so a change would reach the tests that run later. The
    // guard is therefore declared before this assignment. 60 ticks divided by 30 thinks a second
    // gives the interval of 2.
    GameConfig::BOT_THINK_RATE = 30.0;  // every 2 ticks, shorter than EASY's 3
    auto w = quiet_world();
    ASSERT_EQ(w->think_interval(), 2);
    SimSnake& s = place_bot(*w, Vec2(0, 0), 0.0, 30.0, Tier::EASY);
    int applied = 0;
    int64_t first_due = -1;
    for (int i = 0; i < 120; ++i) {
        const int64_t before = s.brain->pending_at;
        w->step();
        const bool thought = (w->tick + s.brain->phase) % 2 == 0;
        // Thinks fall on every second tick and the delay is 3, so a decision made at tick 10 is
        // due at 13, between two thinks. No new decision can hide the hand-over, and it shows as
        // -1 after the step.
        if (before >= 0 && s.brain->pending_at == -1) ++applied;
        // If each think pushed the due tick back, thinks at 10, 12 and 14 would set it to 13, 15
        // and 17, and no heading would ever reach the snake. The first due tick has to stand.
        if (thought && before >= 0 && s.brain->pending_at >= 0) {
            EXPECT_EQ(s.brain->pending_at, before) << "a new decision moved the due tick";
        }
        if (first_due < 0 && s.brain->pending_at >= 0) first_due = s.brain->pending_at;
    }
    // Due every third or fourth tick, so about 30 hand-overs in 120 ticks.
    EXPECT_GE(applied, 25);
    EXPECT_GT(first_due, 0);
}

// ---------------------------------------------------------------- dodge and flee

TEST(BotBrain, HeadOnThreatsAreDodgedAwayFromTheirSide) {
    struct Case {
        const char* what;
        Vec2 other;
        double angle;
        double mass;
        bool shield_power;
        bool spawn_shield;
        Tier tier;
        // NONE in the table means that neither a dodge nor a flight is wanted. The bot may still
        // choose another goal, such as wandering.
        Goal want;
        double turn;  // expected heading when dodging
    };
    // The bot is at the origin with mass 30 and faces +x. The mass limit is bracketed by 25.8 / 30
    // = 0.86, which is dodged, and 25 / 30 = 0.83, which is not unless that snake carries a
    // shield. A threat at +y is dodged to -y and the reverse; dead ahead counts as +y.
    const Case cases[] = {
        {"equal, dead ahead", Vec2(300, 0), kPi, 30.0, false, false, Tier::NORMAL, Goal::DODGE,
         -1.25},
        {"ahead, to +y", Vec2(300, 20), kPi, 30.0, false, false, Tier::NORMAL, Goal::DODGE, -1.25},
        {"ahead, to -y", Vec2(300, -20), kPi, 30.0, false, false, Tier::NORMAL, Goal::DODGE, 1.25},
        {"at 0.86 of the mass", Vec2(300, 0), kPi, 25.8, false, false, Tier::NORMAL, Goal::DODGE,
         -1.25},
        {"smaller", Vec2(300, 0), kPi, 25.0, false, false, Tier::NORMAL, Goal::NONE, 0.0},
        {"smaller with a shield", Vec2(300, 0), kPi, 25.0, true, false, Tier::NORMAL, Goal::DODGE,
         -1.25},
        {"under spawn shield", Vec2(300, 0), kPi, 30.0, false, true, Tier::NORMAL, Goal::NONE, 0.0},
        {"too far ahead for NORMAL", Vec2(540, 0), kPi, 30.0, false, false, Tier::NORMAL,
         Goal::NONE, 0.0},
        {"close enough for HARD", Vec2(540, 0), kPi, 30.0, false, false, Tier::HARD, Goal::DODGE,
         -1.25},
        {"same way, ahead", Vec2(300, 0), 0.0, 30.0, false, false, Tier::NORMAL, Goal::NONE, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = quiet_world();
        SimSnake& bot = place_bot(*w, Vec2(0, 0), 0.0, 30.0, c.tier);
        SimSnake& o = add_placed(*w, c.other, c.angle, c.mass);
        if (c.shield_power) w->give_power(o.id, PowerUp::SHIELD);
        if (c.spawn_shield) o.shield_time = 2.0;
        think_now(*w, bot);
        const Goal g = bot.brain->last_goal;
        if (c.want == Goal::DODGE) {
            EXPECT_EQ(g, Goal::DODGE);
            // The goal stays DODGE even if the feelers find that way blocked and turn the bot
            // elsewhere, so the exact turn holds just without a search.
            if (!bot.brain->last_feeler_search) {
                EXPECT_NEAR(bot.brain->pending_heading, c.turn, 1e-9);
            }
        } else {
            EXPECT_NE(g, Goal::DODGE);
            EXPECT_NE(g, Goal::FLEE);
        }
    }
}

TEST(BotBrain, ASnakeUnderSpawnShieldStillBlocksTheWay) {
    auto w = quiet_world();
    SimSnake& bot = place_bot(*w, Vec2(0, 0), 0.0, 30.0, Tier::NORMAL);
    SimSnake& o = add_placed(*w, Vec2(120, 0), kPi, 30.0);
    o.shield_time = 2.0;
    think_now(*w, bot);
    EXPECT_NE(bot.brain->last_goal, Goal::DODGE);
    EXPECT_TRUE(bot.brain->last_feeler_search);
    // 0.5 is the turn that follows from a first clear feeler at 0.4, namely 0.4 plus a quarter of
    // it. Anything less would mean that the bot steers on into the snake ahead.
    EXPECT_GE(std::abs(wrap_angle(bot.brain->pending_heading)), 0.5);
}

TEST(BotBrain, FleesTheNearestHeavierSnakeHeadingItsWay) {
    struct Case {
        const char* what;
        double mass;
        double angle;  // of the snake at (0, 150)
        bool flee;
    };
    // The threat sits at +y, so -kPi / 2 points it at the bot. 31.5 is 1.05 times the bot's 30 and
    // not enough to be fled, while 40 is 1.33 times and is.
    const Case cases[] = {
        {"heavier, coming", 40.0, -kPi / 2, true},
        {"only 1.05 heavier", 31.5, -kPi / 2, false},
        {"heavier, passing by", 40.0, 0.0, false},
        {"heavier, going away", 40.0, kPi / 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = quiet_world();
        SimSnake& bot = place_bot(*w, Vec2(0, 0), 0.0, 30.0, Tier::NORMAL);
        add_placed(*w, Vec2(0, 150), c.angle, c.mass);
        think_now(*w, bot);
        EXPECT_EQ(bot.brain->last_goal == Goal::FLEE, c.flee);
        if (c.flee && !bot.brain->last_feeler_search) {
            EXPECT_NEAR(bot.brain->pending_heading, -kPi / 2, 1e-6);  // straight away
        }
    }
    // Two qualifying threats: the nearer one is fled.
    auto w = quiet_world();
    SimSnake& bot = place_bot(*w, Vec2(0, 0), 0.0, 30.0, Tier::NORMAL);
    // The farther snake is added first, so taking the first match in the list would fail here.
    // Fleeing it would also give heading 0, which tells the two apart.
    add_placed(*w, Vec2(-200, 0), 0.0, 40.0);      // from behind, 200 away
    add_placed(*w, Vec2(0, 150), -kPi / 2, 40.0);  // from +y, 150 away
    think_now(*w, bot);
    ASSERT_EQ(bot.brain->last_goal, Goal::FLEE);
    ASSERT_FALSE(bot.brain->last_feeler_search);
    EXPECT_NEAR(bot.brain->pending_heading, -kPi / 2, 1e-6);
}

// ---------------------------------------------------------------- hunt

// Thinks until the hunt chance lets a hunt start (a failed draw starts no
// cooldown). A start is seen by its end tick, whatever the avoidance does.
bool think_until_hunting(GameSim& w, SimSnake& bot, int tries = 400) {
    for (int i = 0; i < tries; ++i) {
        // Clearing the end tick lets the test below recognise a start made by this think. The
        // world is not stepped, so w.tick stays put and a running cooldown cannot expire however
        // many tries are made.
        bot.brain->hunt_end = -1;
        think_now(w, bot);
        if (bot.brain->hunt_end == w.tick + 150) return true;
    }
    return false;
}

TEST(BotBrain, HuntsSmallerSnakesAheadAtTheMassLimits) {
    struct Case {
        const char* what;
        double own;
        double prey;
        Vec2 at;
        bool hunt;
    };
    // Prey of 20 needs an own mass of just 20 x 1.3 = 26, so in the first two rows the floor of 28
    // decides. In the next two the ratio does: 32.5 / 1.3 is 25, which lets 25 through and stops
    // 25.1.
    const Case cases[] = {
        {"at the least own mass", 28.0, 20.0, Vec2(250, 150), true},
        {"below the least own mass", 27.9, 20.0, Vec2(250, 150), false},
        {"prey at exactly 1/1.3", 32.5, 25.0, Vec2(250, 150), true},
        {"prey a bit heavier", 32.5, 25.1, Vec2(250, 150), false},
        {"prey behind", 40.0, 20.0, Vec2(-250, 150), false},
        {"prey out of range", 40.0, 20.0, Vec2(530, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = quiet_world();
        SimSnake& bot = place_bot(*w, Vec2(0, 0), 0.0, c.own, Tier::HARD);
        SimSnake& prey = add_placed(*w, c.at, 0.0, c.prey, true);
        // For the rows that expect no hunt, all 400 thinks have to fail, so an unlucky hunt draw
        // cannot pass for a refusal.
        EXPECT_EQ(think_until_hunting(*w, bot), c.hunt);
        if (c.hunt) {
            EXPECT_EQ(bot.brain->last_goal, Goal::HUNT);
            EXPECT_EQ(bot.brain->prey_id, prey.id);
        }
    }
}

TEST(BotBrain, AHuntEndsByTimeOrDistanceAndThenCoolsDown) {
    for (bool by_time : {true, false}) {
        SCOPED_TRACE(by_time ? "by time" : "by distance");
        auto w = quiet_world();
        SimSnake& bot = place_bot(*w, Vec2(0, 0), 0.0, 40.0, Tier::HARD);
        SimSnake& prey = add_placed(*w, Vec2(250, 150), 0.0, 20.0, true);
        ASSERT_TRUE(think_until_hunting(*w, bot));
        ASSERT_EQ(bot.brain->prey_id, prey.id);
        const int64_t start = w->tick;
        // Outgrowing the limit does not end a hunt on.
        prey.mass = 35.0;
        // A bot of 40 may start on prey up to 40 / 1.3 = 30.8, so 35 would be refused as a new
        // hunt. The end tick also has to stay at start + 150, because a renewed one would let a
        // hunt run on without end.
        think_now(*w, bot);
        EXPECT_EQ(bot.brain->prey_id, prey.id);
        EXPECT_EQ(bot.brain->hunt_end, start + 150);
        if (by_time) {
            // Setting the tick directly lets the time run out without moving a snake, so distance
            // cannot be what ends this hunt.
            w->tick = start + 150;
        } else {
            w->place_snake(prey.id, Vec2(0, 790), 0.0, 20.0);  // beyond 1.5 x 520
            prey.shield_time = 0.0;
        }
        think_now(*w, bot);
        EXPECT_EQ(bot.brain->prey_id, -1);
        EXPECT_NE(bot.brain->last_goal, Goal::HUNT);
        // The cooldown is 240 to 480 ticks, four to eight seconds, counted from the think that
        // ended the hunt.
        EXPECT_GE(bot.brain->hunt_cooldown_end, w->tick + 240);
        EXPECT_LE(bot.brain->hunt_cooldown_end, w->tick + 480);
        // No hunt during the cooldown, however often it thinks.
        prey.mass = 20.0;
        // Prey mass and place are again those that started the first hunt, which leaves the
        // cooldown as the reason for a refusal.
        w->place_snake(prey.id, Vec2(250, 150), 0.0, 20.0);
        prey.shield_time = 0.0;
        EXPECT_FALSE(think_until_hunting(*w, bot, 100));
    }
}

// ---------------------------------------------------------------- food and the wall

TEST(BotBrain, GoesForTheRichestFoodAndBoostsOnlyWhenHungry) {
    for (bool sated : {false, true}) {
        SCOPED_TRACE(sated ? "sated" : "hungry");
        auto w = quiet_world();
        SimSnake& bot = place_bot(*w, Vec2(0, 0), 0.0, 30.0, Tier::HARD);
        // The bot weighs 30, so an ambition of 20 is already reached and one of 500 is far off.
        // This alone switches between sated and hungry.
        bot.brain->ambition = sated ? 20.0 : 500.0;
        // A rich heap 300 ahead to +y, crumbs to -y.
        for (int i = 0; i < 10; ++i)
            w->add_pellet(Vec2(300 + i, 200), 3.0, Color{});
        w->add_pellet(Vec2(250, -200), 0.5, Color{});
        bool boosted = false;
        int food = 0;
        // Boosting is not certain on each think, so the flag collects over 60 of them. One boost
        // is enough for the hungry bot, while the sated one may not boost even once.
        for (int i = 0; i < 60; ++i) {
            think_now(*w, bot);
            if (bot.brain->last_goal != Goal::FOOD) continue;
            ++food;
            boosted |= bot.brain->pending_boost;
            if (!bot.brain->last_feeler_search) {
                // 304.5 is the mean x of the ten pellets, which lie at 300 to 309.
                const double to_heap = std::atan2(200.0, 304.5);
                EXPECT_NEAR(bot.brain->pending_heading, to_heap, 0.09);  // plus the wobble
            }
        }
        if (sated) {
            // 0.55 of 660 is 363: the heap at 361 is still in range, but never boosted for.
            EXPECT_FALSE(boosted);
        } else {
            // The crumb of 0.5 is nearer than the heap, at about 320 against 361, yet no think may
            // leave food as the goal or head for the crumb.
            EXPECT_EQ(food, 60);
            EXPECT_TRUE(boosted);
        }
    }
}

TEST(BotBrain, APickupIsFoodWorthFourteenThatOnlyHardBotsBoostFor) {
    for (Tier tier : {Tier::HARD, Tier::NORMAL}) {
        SCOPED_TRACE(static_cast<int>(tier));
        GameSim w(Mode::ENDLESS, 8);
        // Bots and loose pellets are switched off before warm_start, so the world starts without
        // them and the pickup is what the bot has to go for.
        w.auto_bots = false;
        w.ambient_pellets = false;
        w.warm_start();
        w.drain_events();
        ASSERT_FALSE(w.pickups().empty());
        const Vec2 p = w.pickups()[0].pos;
        // 300 units from the pickup, facing it.
        const Vec2 at = p - Vec2::from_angle(0.3) * 300.0f;
        SimSnake& bot = place_bot(w, at, 0.3, 40.0, tier);
        int food = 0, boosts = 0;
        // At six in ten, 50 thinks give about 30 boosts. Asking for more than 10 leaves wide room
        // for chance.
        for (int i = 0; i < 50; ++i) {
            think_now(w, bot);
            food += bot.brain->last_goal == Goal::FOOD;
            boosts += bot.brain->pending_boost;
        }
        EXPECT_EQ(food, 50);
        if (tier == Tier::HARD)
            EXPECT_GT(boosts, 10);  // six in ten
        else
            EXPECT_EQ(boosts, 0);  // 14 is below NORMAL's 16
    }
}

TEST(BotBrain, PunchesAlongTheNearestBodyUnlessItsOwnerIsProtected) {
    struct Case {
        const char* what;
        bool human;
        double mass;
        bool shield;
        bool punch;
    };
    // The limits differ by kind: a bot has to weigh more than the start mass + 1, so 11 fails,
    // while a human counts from 25 on.
    const Case cases[] = {
        {"a bot", false, 20.0, false, true},
        {"a bot at the start mass + 1", false, 11.0, false, false},
        {"a shielded bot", false, 20.0, true, false},
        {"a human of 25", true, 25.0, false, true},
        {"a human lighter than 25", true, 24.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = quiet_world();
        SimSnake& bot = place_bot(*w, Vec2(0, 0), 0.0, 30.0, Tier::HARD);
        SimSnake& v = add_placed(*w, Vec2(100, 120), kPi, c.mass, !c.human);
        // A heavier body that would qualify lies farther away.
        add_placed(*w, Vec2(-60, -200), kPi, 20.0, true);
        w->step();  // the spawn shields are off in the segment attributes
        w->give_power(bot.id, PowerUp::PUNCH);
        if (c.shield) w->give_power(v.id, PowerUp::SHIELD);
        bot.brain->hunt_cooldown_end = w->tick + 1000;  // keep the hunt out of it
        think_now(*w, bot);
        EXPECT_EQ(bot.brain->last_goal == Goal::PUNCH, c.punch);
        if (c.punch && !bot.brain->last_feeler_search) {
            // Toward a point 240 units ahead beside the body: about -0.18 rad
            // from (5, 0) for a body sample near (95, 120).
            EXPECT_NEAR(bot.brain->pending_heading, -0.18, 0.1);
            EXPECT_FALSE(bot.brain->pending_boost);
        }
    }
}

TEST(BotBrain, WanderingFarOutTurnsBackTowardTheCentre) {
    auto w = quiet_world();
    const double out = 0.9 * w->arena_radius;
    SimSnake& bot = place_bot(*w, Vec2(static_cast<float>(out), 0), kPi / 2, 30.0, Tier::NORMAL);
    // The wander angle may drift by 0.55 before the pull, so at worst it is kPi / 2 + 0.55 = 2.12
    // from the centre's direction. Pulling 0.8 of the way leaves a fifth, about 0.42, which is the
    // bound checked below.
    bot.brain->wander_angle = kPi / 2;
    think_now(*w, bot);
    ASSERT_EQ(bot.brain->last_goal, Goal::WANDER);
    // Pull 0.8 of the way toward the centre (pi) from pi/2 +- 0.55.
    EXPECT_LT(std::abs(wrap_angle(bot.brain->wander_angle - kPi)), 0.2 * (kPi / 2 + 0.55) + 1e-9);
}

// The worked example of the feeler walk, in a world: fleeing straight ahead
// (goal offset 0, no wobble) toward the wall, which blocks only the last probe.
// The zero feeler scores 2.0, the clear -0.4 feeler 2.82, and the walk stops
// there: the bot steers own heading - 0.5.
TEST(BotBrain, FeelerWalkTurnsByAQuarterMoreThanTheFirstClearFeeler) {
    auto w = quiet_world();
    const double mass = 30.0;
    const double r = GameConfig::radius_for_mass(mass);
    const double hit = r * GameConfig::HITBOX_FACTOR;
    const double reach = r * 2.2 + GameConfig::BASE_SPEED * 0.55;  // NORMAL, not boosting
    const double wall = w->arena_radius - hit - BotBrain::WALL_KEEP;
    const double x0 = wall - 0.96 * reach;  // 0.67 of the reach is clear, 1.0 is not
    // The position is rounded to float here. The wall stands at 0.96 of the reach, well apart from
    // the probes at 0.67 and 1.0, so the rounding cannot change which of them is blocked.
    SimSnake& bot = place_bot(*w, Vec2(static_cast<float>(x0), 0), 0.0, mass, Tier::NORMAL);
    add_placed(*w, Vec2(static_cast<float>(x0 - 150.0), 0), 0.0, 40.0);  // chasing from behind
    think_now(*w, bot);
    ASSERT_EQ(bot.brain->last_goal, Goal::FLEE);
    EXPECT_TRUE(bot.brain->last_feeler_search);
    // The first clear feeler is at -0.4, and a quarter more makes -0.4 x 1.25 = -0.5.
    EXPECT_NEAR(bot.brain->pending_heading, -0.5, 1e-12);
}

TEST(BotBrain, KeepsOffTheWall) {
    auto w = quiet_world();
    const double wall = w->arena_radius - 30.0;
    SimSnake& bot =
        place_bot(*w, Vec2(static_cast<float>(wall - 40.0), 0), 0.0, 30.0, Tier::NORMAL);
    // The snake already wants to boost and faces the wall from 70 units inside the arena's edge.
    // The decision has to take the boost back, not just leave it unset.
    bot.want_boost = true;
    for (int i = 0; i < 10; ++i) {
        think_now(*w, bot);
        EXPECT_TRUE(bot.brain->last_feeler_search);
        EXPECT_GE(std::abs(wrap_angle(bot.brain->pending_heading)), 0.5);
        EXPECT_FALSE(bot.brain->pending_boost);
    }
}

// ---------------------------------------------------------------- whole worlds

struct Tally {
    // Goals are counted per think, not per tick, so a goal held over several thinks adds one for
    // each of them.
    int hunts = 0;
    int dodges = 0;
    int flees = 0;
    int thinks = 0;
};

void tally_thinks(const GameSim& w, Tally& t) {
    for (const auto& s : w.snake_list()) {
        if (!s->alive || !s->brain) continue;
        // Has to run right after a step, while w.tick is still the tick in which these brains
        // thought. Between thinks last_goal is left over from the last one, and without this test
        // each goal would count about twelve times.
        if ((w.tick + s->brain->phase) % w.think_interval() != 0) continue;
        ++t.thinks;
        t.hunts += s->brain->last_goal == Goal::HUNT;
        t.dodges += s->brain->last_goal == Goal::DODGE;
        t.flees += s->brain->last_goal == Goal::FLEE;
    }
}

double live_mass(const GameSim& w) {
    double m = 0.0;
    for (const auto& s : w.snake_list())
        if (s->alive) m += s->mass;
    return m;
}

TEST(BotBrain, EightBotsEatHuntDodgeAndKill) {
    int64_t kills = 0;
    for (uint64_t seed : {2024u, 2025u, 2026u}) {
        SCOPED_TRACE(seed);
        GameSim w(Mode::ENDLESS, seed);
        w.warm_start();
        ASSERT_EQ(w.snake_count(), 8u);
        const double start_mass = live_mass(w);
        Tally t;
        for (int i = 0; i < 6000; ++i) {
            w.step();
            w.drain_events();
            tally_thinks(w, t);
        }
        // Mass is summed over living snakes, so growth has to outweigh whatever the deaths take
        // out.
        EXPECT_GT(live_mass(w), start_mass * 1.5);
        EXPECT_GT(t.hunts, 0);
        EXPECT_GT(t.dodges, 0);
        // Eight bots over 6000 ticks, each thinking every 12, make 4000 thinks. Nine tenths of
        // that, 3600, allows for the time that dead bots miss.
        EXPECT_GT(t.thinks, 6000 * 8 / 12 * 9 / 10);
        // Kills are added up over the three seeds, since a single run may pass without one.
        kills += w.stats.kills;
    }
    EXPECT_GT(kills, 0);
}

TEST(BotBrain, SeededWorldsWithBotsReplayExactly) {
    // The two worlds take turns within one process, so state shared between them would upset the
    // replay as much as a draw that does not depend on the seed.
    GameSim a(Mode::ENDLESS, 777), b(Mode::ENDLESS, 777);
    a.bot_target_override = b.bot_target_override = 24;
    for (int i = 0; i < 3000; ++i) {
        a.step();
        b.step();
        // Comparing the event counts each tick stops the test close to where the worlds part,
        // instead of after 3000 ticks.
        ASSERT_EQ(a.drain_events().size(), b.drain_events().size()) << "tick " << i;
    }
    ASSERT_EQ(a.snake_count(), b.snake_count());
    for (std::size_t i = 0; i < a.snake_count(); ++i) {
        const SimSnake& x = *a.snake_list()[i];
        const SimSnake& y = *b.snake_list()[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.head(), y.head());
        // These are exact comparisons. A difference in the last bit is already a failure, because
        // it would grow with every further tick.
        EXPECT_EQ(x.mass, y.mass);
        EXPECT_EQ(x.target_angle, y.target_angle);
    }
}

}  // namespace
}  // namespace zibble

namespace zibble {
namespace {

// The pass view's neighbourhood query gives exactly the heads within reach, in
// list order, with and without its grid.
TEST(BotPassView, NearFindsEveryHeadWithinReachInListOrder) {
    // The two sizes lie on either side of the 64 entries from which the query narrows its answer,
    // so both ways are tried.
    for (int64_t bots : {20, 150}) {
        SCOPED_TRACE(bots);
        GameSim w(Mode::ENDLESS, 31);
        w.bot_target_override = bots;
        w.warm_start();
        for (int i = 0; i < 60; ++i)
            w.step();
        BotPassView view;
        view.prepare(w);
        const auto& e = view.entries();
        ASSERT_EQ(e.size(), static_cast<std::size_t>(bots));
        Rng rng(5);
        // One vector serves all queries, so near has to replace the former result. Left-over
        // indices would break the comparison.
        std::vector<int> got;
        for (int q = 0; q < 200; ++q) {
            const double x = rng.randf_range(-5000.0, 5000.0);
            const double y = rng.randf_range(-5000.0, 5000.0);
            const double r = rng.randf_range(0.0, 3000.0);
            view.near(x, y, r, got);
            std::vector<int> want;
            for (std::size_t i = 0; i < e.size(); ++i) {
                const double dx = e[i].x - x, dy = e[i].y - y;
                // A head exactly at distance r counts as within reach. Going through the entries
                // in order also fixes the order expected of the query, since comparing vectors
                // compares the sequence.
                if (dx * dx + dy * dy <= r * r) want.push_back(static_cast<int>(i));
            }
            if (bots < 64) {
                // Small worlds hand back everyone; callers test distances.
                EXPECT_EQ(got.size(), e.size());
            } else {
                EXPECT_EQ(got, want);
            }
        }
    }
}

// The pass view's unit headings are sincos of each entry's angle, bit for bit,
// and a new pass computes them afresh for the snakes as they then stand.
TEST(BotPassView, DirectionsAreTheSincosOfTheHeadsAsFilled) {
    GameSim w(Mode::ENDLESS, 31);
    w.bot_target_override = 150;
    w.warm_start();
    // The same view is kept for all three passes. The 20 steps in between let the snakes turn, so
    // a direction kept from an earlier pass would show up as wrong.
    BotPassView view;
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        for (int i = 0; i < 20; ++i)
            w.step();
        view.open();
        view.prepare(w);
        const auto& e = view.entries();
        ASSERT_FALSE(e.empty());
        // Twice each: the second answer comes from the kept value.
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < e.size(); ++i) {
                double s = 0.0, c = 0.0, dx = 0.0, dy = 0.0;
                dmath::sincos(e[i].snake->angle, s, c);
                view.direction(static_cast<int>(i), dx, dy);
                // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 for equal. The x
                // part is the cosine and the y part the sine.
                ASSERT_EQ(std::memcmp(&dx, &c, sizeof c), 0) << i;
                ASSERT_EQ(std::memcmp(&dy, &s, sizeof s), 0) << i;
            }
        }
        view.close();
    }
}

}  // namespace
}  // namespace zibble
