// Rush rounds: the clock, the shrink, the end with its ranking, the pause and
// the reset; culling outside a shrunk arena.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/game_sim.h"
#include "sim/sim_test_util.h"

namespace zibble {
namespace {

using test::add_placed;
using test::of_type;

// Eight snakes: the human gets id 1 and the bots 2 to 8, which the tests below rely on. The final
// drain discards the events of the setup, so a test counts only its own.
std::unique_ptr<GameSim> rush_world() {
    auto w = std::make_unique<GameSim>(Mode::RUSH, 2024);
    w->add_snake("Human", 4, false, 3, 4);
    w->warm_start();
    w->drain_events();
    return w;
}

TEST(RushTest, ShrinkFactor) {
    struct Case {
        double time_left;
        double factor;
    };
    // The figures fit a straight line from 1.0 at 45 s left to 0.55 at the end: 0.55 + 0.45 * 22.5
    // / 45 = 0.775. The other two cases lie before the shrink.
    for (const Case& c : {Case{45.5, 1.0}, Case{22.5, 0.775}, Case{90.0, 1.0}}) {
        auto w = rush_world();
        w->time_left = c.time_left + GameConfig::TICK_DT;  // the clock runs first
        w->step();
        EXPECT_NEAR(w->time_left, c.time_left, 1e-9);
        EXPECT_NEAR(w->arena_radius, GameConfig::arena_radius_for(8) * c.factor, 1e-6);
    }
}

TEST(RushTest, TheClockAnnouncesEveryWholeSecond) {
    auto w = rush_world();
    int rounds = 0;
    // 600 ticks are 10 s, hence ten events. Draining on each step adds every event to the count
    // once.
    for (int i = 0; i < 600; ++i) {
        w->step();
        rounds += static_cast<int>(of_type(w->drain_events(), SimEventType::ROUND).size());
    }
    EXPECT_EQ(rounds, 10);
}

TEST(RushTest, RoundEndRankingPauseAndReset) {
    auto w = rush_world();
    SimSnake& human = *w->get_snake(1);
    // Two deaths before the end: they rank last with mass 0, in id order.
    SimSnake& b3 = *w->get_snake(3);
    SimSnake& b6 = *w->get_snake(6);
    // Makes bot 4 the clear leader, so the first place is known.
    w->get_snake(4)->mass = 77.0;
    // Snake 6 dies before snake 3, so a ranking by time of death would differ from the expected
    // order by id.
    w->kill(b6, -1, DeathCause::BODY);
    w->kill(b3, -1, DeathCause::BODY);
    // Keeps the two dead bots dead through the next step; respawned, they would no longer rank
    // with mass 0.
    w->auto_respawn_bots = false;
    // Gives the reset exactly one nemesis to clear, checked by the single NEMESIS event further
    // down.
    w->get_snake(2)->nemesis_id = 1;
    // Half a tick is left, so the next step passes zero, and the clock must then read exactly 0.0,
    // not a negative rest.
    w->time_left = 0.5 * GameConfig::TICK_DT;
    w->drain_events();
    w->step();
    ASSERT_EQ(w->round_state, RoundState::ENDED);
    EXPECT_DOUBLE_EQ(w->time_left, 0.0);
    EXPECT_DOUBLE_EQ(w->pause_left, 8.0);
    auto ev = w->drain_events();
    auto rounds = of_type(ev, SimEventType::ROUND);
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0].state, RoundState::ENDED);
    EXPECT_DOUBLE_EQ(rounds[0].pause_left, 8.0);
    const auto& fr = w->final_ranking;
    ASSERT_EQ(fr.size(), 8u);
    EXPECT_EQ(fr[0].id, 4);
    EXPECT_DOUBLE_EQ(fr[0].mass, 77.0);
    EXPECT_EQ(fr[6].id, 3);
    EXPECT_DOUBLE_EQ(fr[6].mass, 0.0);
    EXPECT_EQ(fr[7].id, 6);

    // The pause: nothing moves or eats, respawns are refused; culling goes on.
    const Vec2 head = human.head();
    EXPECT_FALSE(w->request_respawn(3));
    // One second of the eight second pause; these 60 steps count in the length checked below.
    for (int i = 0; i < 60; ++i)
        w->step();
    EXPECT_EQ(human.head(), head);
    EXPECT_NEAR(w->arena_radius, GameConfig::arena_radius_for(8) * 0.55, 1e-6);
    for (const auto& e : w->drain_events()) {
        EXPECT_NE(e.t, SimEventType::PELLET_ADD);
        if (e.t == SimEventType::PELLET_EAT) {
            // An eater of -1 marks a pellet removed by the arena and not by a snake.
            EXPECT_EQ(e.eater, -1);
        }
    }
    // A snake that joins during the pause spawns at once and stands still; the
    // fill removes a bot for it (the first dead one).
    const int64_t late = w->add_snake("Late", 2, false);
    const Vec2 late_head = w->get_snake(late)->head();
    w->step();
    EXPECT_EQ(w->get_snake(late)->head(), late_head);
    EXPECT_EQ(w->get_snake(3), nullptr);
    // Counted before the drain, so the PELLET_EAT events from here on must add up to this number,
    // whether a pellet goes by culling or by the reset.
    const auto pellets = w->pellet_count();
    w->drain_events();

    // The reset, about 8 s after the end.
    int ticks = 0;
    // The cap of 1000 ends the loop if the round never restarts; the tick count below then fails.
    while (w->round_state == RoundState::ENDED && ticks < 1000) {
        w->step();
        ++ticks;
    }
    // The pause is 480 ticks, of which 60 + 1 have already run, which leaves about 419.
    EXPECT_NEAR(ticks, 8 * 60 - 61, 2);
    EXPECT_DOUBLE_EQ(w->time_left, GameConfig::RUSH_DURATION);
    EXPECT_TRUE(w->final_ranking.empty());
    for (const auto& s : w->snake_list()) {
        EXPECT_TRUE(s->alive);
        EXPECT_DOUBLE_EQ(s->mass, GameConfig::START_MASS);
        EXPECT_EQ(s->kills, 0);
        EXPECT_EQ(s->nemesis_id, -1);
    }
    EXPECT_NE(w->get_snake(late)->head(), late_head);
    EXPECT_NEAR(w->arena_radius, GameConfig::arena_radius_for(8), 1e-6);
    ev = w->drain_events();
    // The reset clears old pickups through the same event as a real take, with no snake named.
    for (const auto& t : of_type(ev, SimEventType::PICKUP_TAKE))
        EXPECT_EQ(t.snake, -1);
    EXPECT_EQ(static_cast<int64_t>(w->pickup_count()), w->target_pickup_count());
    // The reset puts snakes back without killing them, so eight spawns come with no deaths.
    EXPECT_EQ(of_type(ev, SimEventType::SNAKE_DIE).size(), 0u);
    EXPECT_EQ(of_type(ev, SimEventType::SNAKE_SPAWN).size(), 8u);
    auto nem = of_type(ev, SimEventType::NEMESIS);
    ASSERT_EQ(nem.size(), 1u);
    EXPECT_EQ(nem[0].victim, 2);
    EXPECT_EQ(of_type(ev, SimEventType::PELLET_EAT).size(), pellets);
    EXPECT_EQ(static_cast<int64_t>(w->pellet_count()), w->target_pellet_count());
    // Only the last ROUND event is checked, as the one that tells the clients' side of the state
    // after the reset.
    EXPECT_EQ(of_type(ev, SimEventType::ROUND).back().state, RoundState::PLAYING);
}

TEST(RushTest, CullingRemovesWhatAShrunkArenaLeftOutside) {
    auto w = rush_world();
    w->time_left = 10.0;  // deep in the shrink
    w->drain_events();
    // Two seconds of shrinking, from 10 s left to 8 s. The events are left to gather and are
    // drained once afterwards.
    for (int i = 0; i < 120; ++i)
        w->step();
    auto ev = w->drain_events();
    const double lim = w->arena_radius + 8.0;
    // Positions are measured from the origin, the arena's centre. With both margins a pellet may
    // lie up to 68 beyond the current radius.
    w->for_each_pellet([&](const PelletRecord& p) { EXPECT_LE(p.pos.length(), lim + 60.0); });
    bool culled = false;
    for (const auto& e : ev)
        if (e.t == SimEventType::PELLET_EAT && e.eater == -1) culled = true;
    // Without this the distance checks could pass merely because nothing had ever been outside.
    EXPECT_TRUE(culled);
    for (std::size_t i = 0; i < w->pickup_count(); ++i)
        EXPECT_LE(w->pickup_at(i).pos.length(), lim + 60.0);
}

}  // namespace
}  // namespace zibble
