// The nuke: who may fire it, what it records and in which order, what its
// victims keep, and its once-per-life and 300 s limits.
#include <gtest/gtest.h>

#include <functional>

#include "sim/game_sim.h"
#include "sim/sim_test_util.h"

namespace zibble {
namespace {

using test::add_placed;
using test::of_type;
using test::quiet_world;

// Checks request_nuke on small hand-built worlds, from the refusal rules through the record order
// and the respawn mass to the cooldown. A test places a nuker of mass 5000 and other snakes well
// away from it, fires, and reads the outcome from the return value, the snakes' fields, the stats
// and the drained records. Where records are compared, those of the setup are drained first. The
// references from add_placed are read again after deaths and respawns, so a snake has to keep its
// object across lives.
TEST(NukeTest, OnlyALiveHumanOfFiveThousandWhoHasNotFiredMayNuke) {
    struct Case {
        const char* what;
        std::function<void(GameSim&, SimSnake&)> prepare;
        bool fires;
    };
    // The rows after the first break one condition of a snake that could fire, so a failure points
    // at that condition. 4999.9 falls 0.1 short of the 5000 needed.
    const Case cases[] = {
        {"ready", [](GameSim&, SimSnake&) {}, true},
        {"just under the mass", [](GameSim&, SimSnake& n) { n.mass = 4999.9; }, false},
        {"dead", [](GameSim& w, SimSnake& n) { w.kill(n, -1, DeathCause::BODY); }, false},
        {"fired this life", [](GameSim&, SimSnake& n) { n.nuke_used = true; }, false},
        {"cooling down", [](GameSim&, SimSnake& n) { n.nuke_cooldown = 0.5; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = quiet_world();
        SimSnake& n = add_placed(*w, Vec2(0, 0), 0.0, 5000);
        SimSnake& other = add_placed(*w, Vec2(900, 900), 0.0, 30);
        c.prepare(*w, n);
        // The dead row's kill leaves records of its own; they must go before the request, or the
        // check for an empty drain would trip over them.
        w->drain_events();
        // Read after prepare, which may have changed them: the cooling row must still show 0.5
        // after the refusal, neither 0 nor 300.
        const bool used = n.nuke_used;
        const double cooldown = n.nuke_cooldown;
        EXPECT_EQ(w->request_nuke(n.id), c.fires);
        EXPECT_EQ(other.alive, !c.fires);
        if (c.fires) {
            EXPECT_TRUE(n.nuke_used);
            EXPECT_DOUBLE_EQ(n.nuke_cooldown, 300.0);
            EXPECT_FALSE(n.nuke_ready());
        } else {
            EXPECT_TRUE(w->drain_events().empty());
            EXPECT_EQ(n.nuke_used, used);
            EXPECT_DOUBLE_EQ(n.nuke_cooldown, cooldown);
            EXPECT_EQ(w->stats.nukes, 0);
        }
    }
    auto w = quiet_world();
    SimSnake& bot = add_placed(*w, Vec2(0, 0), 0.0, 5000, true);
    add_placed(*w, Vec2(900, 900), 0.0, 30);
    // A heavy bot passes nuke_ready, so its refusal has to come from request_nuke itself. An id
    // that no snake holds gives false too.
    EXPECT_TRUE(bot.nuke_ready());
    EXPECT_FALSE(w->request_nuke(bot.id));
    EXPECT_FALSE(w->request_nuke(9999));
}

TEST(NukeTest, TheRecordComesFirstThenEachVictimInListOrder) {
    auto w = quiet_world();
    // The nuker's long body runs along y = 0 to the left, clear of the others.
    SimSnake& a = add_placed(*w, Vec2(900, 900), 0.0, 40);
    // The nuker stands between its two victims in the list, which shows that it is skipped
    // wherever it comes.
    SimSnake& n = add_placed(*w, Vec2(0, 0), 0.0, 5000);
    SimSnake& b = add_placed(*w, Vec2(-900, 900), 0.0, 60, true);
    SimSnake& dead = add_placed(*w, Vec2(0, -900), 0.0, 60);
    w->kill(dead, -1, DeathCause::BODY);
    w->give_power(a.id, PowerUp::SHIELD);
    w->give_power(a.id, PowerUp::MAGNET);
    // Relations that a credited kill would change; a nuke leaves them be.
    a.nemesis_id = n.id;
    n.nemesis_id = b.id;
    // Sixty ticks are one second. Pellets still owed from this earlier death would otherwise turn
    // up after the nuke and fail the no-pellet checks at the end.
    for (int i = 0; i < 60; ++i)  // the dead one's pellets fall
        w->step();
    w->drain_events();
    // Counted after the earlier death, so that the nuke alone accounts for the deaths + 2 below.
    const int64_t deaths = w->stats.deaths, kills = w->stats.kills;
    const double mass = n.mass;

    ASSERT_TRUE(w->request_nuke(n.id));
    auto ev = w->drain_events();
    // One NUKE, two POWER_END for a and two SNAKE_DIE; a's powers end before its death is
    // recorded.
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].t, SimEventType::NUKE);
    EXPECT_EQ(ev[0].nuker, n.id);
    // The snake that was already dead is left out, while the bot is a victim like a human.
    EXPECT_EQ(ev[0].victims, (std::vector<int64_t>{a.id, b.id}));
    EXPECT_EQ(ev[1].t, SimEventType::POWER_END);
    EXPECT_EQ(ev[1].kind, PowerUp::SHIELD);
    EXPECT_EQ(ev[2].t, SimEventType::POWER_END);
    EXPECT_EQ(ev[2].kind, PowerUp::MAGNET);
    for (std::size_t i : {3u, 4u}) {
        EXPECT_EQ(ev[i].t, SimEventType::SNAKE_DIE);
        EXPECT_EQ(ev[i].cause, DeathCause::NUKE);
        EXPECT_EQ(ev[i].killer, n.id);
        EXPECT_EQ(ev[i].killer_emote, -1);
        EXPECT_EQ(ev[i].killer_quip, -1);
    }
    EXPECT_EQ(ev[3].id, a.id);
    EXPECT_DOUBLE_EQ(ev[3].mass, 40.0);
    EXPECT_EQ(ev[4].id, b.id);
    EXPECT_EQ(a.nemesis_id, n.id);
    EXPECT_EQ(n.nemesis_id, b.id);
    // The death records name n as the killer, yet neither its own count nor the world's kills go
    // up.
    EXPECT_EQ(n.kills, 0);
    EXPECT_EQ(w->stats.deaths, deaths + 2);
    EXPECT_EQ(w->stats.kills, kills);
    EXPECT_EQ(w->stats.revenges, 0);
    EXPECT_DOUBLE_EQ(n.mass, mass);
    EXPECT_TRUE(n.alive);
    EXPECT_EQ(a.body_count, 0);

    // No pellets follow, however long one waits.
    for (int i = 0; i < 60; ++i)
        w->step();
    EXPECT_TRUE(of_type(w->drain_events(), SimEventType::PELLET_ADD).empty());
    EXPECT_DOUBLE_EQ(w->pending_drop_mass, 0.0);
}

TEST(NukeTest, VictimsRespawnWithHalfTheirMassAtLeastTheStartMass) {
    struct Case {
        double mass;
        bool bot;
        double keep;
        double respawn;
    };
    // The expected mass is the larger of mass * keep and 10: 15 * 0.5 = 7.5 is raised to 10, 3000
    // * 0.5 gives 1500, and a keep of 0 leaves 10 even for 3000.
    const Case cases[] = {
        {15, false, 0.5, 10}, {40, false, 0.5, 20},   {3000, false, 0.5, 1500},
        {40, true, 0.5, 20},  {3000, false, 0.0, 10}, {300, false, 1.0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mass << " " << c.bot << " " << c.keep);
        test::TunablesGuard guard;
        // The setting is static and would outlive the row, so the guard is built before it is
        // changed.
        GameConfig::NUKE_RESPAWN_KEEP = c.keep;
        auto w = quiet_world();
        SimSnake& n = add_placed(*w, Vec2(0, 0), 0.0, 5000);
        SimSnake& v = add_placed(*w, Vec2(900, 900), 0.0, c.mass, c.bot);
        ASSERT_TRUE(w->request_nuke(n.id));
        EXPECT_DOUBLE_EQ(v.respawn_mass, c.respawn);
        if (c.bot) {
            // Up to 240 ticks, four seconds. The loop stops in the tick of the return, before
            // later ticks can alter the mass compared below.
            for (int i = 0; i < 240 && !v.alive; ++i)
                w->step();  // bots come back by themselves
            ASSERT_TRUE(v.alive);
        } else {
            ASSERT_TRUE(w->request_respawn(v.id));
        }
        EXPECT_DOUBLE_EQ(v.mass, c.respawn);
        EXPECT_DOUBLE_EQ(v.radius, GameConfig::radius_for_mass(c.respawn));
        // The respawn uses up the kept mass; left standing, it would also apply to the ordinary
        // death further down.
        EXPECT_DOUBLE_EQ(v.respawn_mass, 0.0);
        auto spawns = of_type(w->drain_events(), SimEventType::SNAKE_SPAWN);
        ASSERT_FALSE(spawns.empty());
        // The drain may still hold spawns from the setup, so the last one is the respawn.
        EXPECT_DOUBLE_EQ(spawns.back().mass, c.respawn);
        // A later ordinary death leaves it at the start mass again.
        w->kill(v, -1, DeathCause::BODY);
        // With the wait cleared the request can succeed at once, without stepping the world.
        v.respawn_wait = 0.0;
        ASSERT_TRUE(w->request_respawn(v.id));
        EXPECT_DOUBLE_EQ(v.mass, GameConfig::START_MASS);
    }
}

TEST(NukeTest, TheCooldownRunsThroughDeathAndLastsThreeHundredSeconds) {
    auto w = quiet_world();
    SimSnake& n = add_placed(*w, Vec2(0, 0), 0.0, 5000);
    SimSnake& v = add_placed(*w, Vec2(900, 900), 0.0, 30);
    ASSERT_TRUE(w->request_nuke(n.id));
    EXPECT_FALSE(v.alive);
    const int64_t fired = w->tick;

    // Dead for most of the cooldown: it keeps counting.
    w->kill(n, -1, DeathCause::BODY);
    // 17000 ticks are 283.33 s, which leaves 16.67 s of the 300.
    while (w->tick < fired + 17000)
        w->step();
    EXPECT_NEAR(n.nuke_cooldown, 300.0 - 17000.0 / 60.0, 1e-6);
    ASSERT_TRUE(w->request_respawn(n.id));
    EXPECT_FALSE(n.nuke_used);  // a new life
    w->place_snake(n.id, Vec2(0, 0), 0.0, 5000);
    // One tick short of 18000, so 1/60 s is left. The snake is alive, weighs 5000 and has not
    // fired in this life: only the cooldown can refuse it.
    while (w->tick < fired + 17999)
        w->step();
    ASSERT_TRUE(n.alive);
    EXPECT_FALSE(w->request_nuke(n.id));
    // 18000 ticks make the 300 s; the second step leaves room for rounding in so many small
    // subtractions.
    w->step();
    w->step();
    EXPECT_DOUBLE_EQ(n.nuke_cooldown, 0.0);
    EXPECT_TRUE(w->request_nuke(n.id));
    EXPECT_EQ(w->stats.nukes, 2);
}

}  // namespace
}  // namespace zibble
