// Rush rounds in the stub: the clock, the end, the pause, the reset, the shrink.
#include <gtest/gtest.h>

#include <cmath>

#include "net/dev/stub_sim_fixture.h"

namespace zibble::test {
namespace {

using T = SimEventType;

class StubRushTest : public StubWorldTest {
  protected:
    void SetUp() override {
        GameConfig::RUSH_DURATION = 20.0;
        GameConfig::RESPAWN_DELAY_RUSH = 0.0;  // only the round may refuse a respawn
    }
    // Steps until the round has ended; answers the events of the last step.
    std::vector<SimEvent> run_to_end(StubSim& sim) {
        for (int i = 0; i < 60 * 30; ++i) {
            sim.step();
            std::vector<SimEvent> ev = sim.drain_events();
            if (sim.round_state == RoundState::ENDED) return ev;
        }
        ADD_FAILURE() << "the round never ended";
        return {};
    }
};

TEST_F(StubRushTest, RoundEndsRanksPausesAndStartsAfresh) {
    StubSim sim(Mode::RUSH, 31);
    int64_t nuker = sim.add_snake("Nuker", 1, false);
    int64_t victim = sim.add_snake("Victim", 2, false);
    sim.drain_events();

    // Just before the end, the nuker clears the arena; the victim keeps half its mass.
    for (int i = 0; i < 60 * 20 - 5; ++i)
        sim.step();
    sim.place_snake(victim, Vec2(-500, 0), 0, 100);
    sim.place_snake(nuker, Vec2(500, 0), 0, 6000);
    ASSERT_TRUE(sim.request_nuke(nuker));
    sim.drain_events();
    int64_t ticks_before = sim.tick;

    std::vector<SimEvent> ev = run_to_end(sim);
    EXPECT_EQ(sim.tick - ticks_before, 5);  // 20 s = 1200 ticks in all
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].t, T::ROUND);
    EXPECT_EQ(ev[0].state, RoundState::ENDED);
    EXPECT_EQ(ev[0].time_left, 0.0);
    EXPECT_EQ(ev[0].pause_left, GameConfig::ROUND_END_PAUSE);
    EXPECT_EQ(sim.time_left, 0.0);
    EXPECT_EQ(sim.pause_left, GameConfig::ROUND_END_PAUSE);
    // The ranking holds the live snakes by mass; the nuker is on top.
    ASSERT_FALSE(sim.final_ranking.empty());
    EXPECT_LE(sim.final_ranking.size(), 12u);
    EXPECT_EQ(sim.final_ranking[0].id, nuker);
    EXPECT_EQ(sim.final_ranking, sim.leaderboard(12));
    for (const LeaderboardEntry& e : sim.final_ranking)
        EXPECT_TRUE(sim.find_snake(e.id)->alive);

    // The pause: nothing moves, respawns are refused, the pause counts down.
    std::vector<Vec2> heads;
    for (const StubSnake& s : sim.stub_snakes())
        heads.push_back(s.head());
    std::size_t pellets = sim.pellet_count();
    for (int i = 0; i < 60; ++i)
        sim.step();
    EXPECT_FALSE(sim.request_respawn(victim));
    EXPECT_TRUE(sim.drain_events().empty());
    for (std::size_t i = 0; i < heads.size(); ++i)
        EXPECT_EQ(sim.stub_snakes()[i].head(), heads[i]);
    EXPECT_EQ(sim.pellet_count(), pellets);
    EXPECT_NEAR(sim.pause_left, GameConfig::ROUND_END_PAUSE - 1.0, 1e-9);
    EXPECT_EQ(sim.round_state, RoundState::ENDED);

    // After the pause every snake is spawned afresh and a new round starts.
    int pause_ticks = static_cast<int>(std::lround(GameConfig::ROUND_END_PAUSE * 60)) - 60;
    for (int i = 0; i < pause_ticks - 1; ++i)
        sim.step();
    EXPECT_EQ(sim.round_state, RoundState::ENDED);
    sim.drain_events();
    sim.step();
    EXPECT_EQ(sim.round_state, RoundState::PLAYING);
    ev = sim.drain_events();
    std::vector<SimEvent> spawns = events_of(ev, T::SNAKE_SPAWN);
    ASSERT_EQ(spawns.size(), sim.snake_count());
    std::vector<SimEvent> rounds = events_of(ev, T::ROUND);
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0].state, RoundState::PLAYING);
    EXPECT_EQ(rounds[0].time_left, GameConfig::RUSH_DURATION);
    EXPECT_EQ(rounds[0].pause_left, 0.0);
    // The round event follows the spawns.
    auto round_at =
        std::find_if(ev.begin(), ev.end(), [](const SimEvent& e) { return e.t == T::ROUND; });
    EXPECT_EQ(round_at - ev.begin(), static_cast<std::ptrdiff_t>(sim.snake_count()));
    EXPECT_TRUE(sim.final_ranking.empty());
    EXPECT_EQ(sim.pause_left, 0.0);
    EXPECT_EQ(sim.time_left, GameConfig::RUSH_DURATION);  // the clock ran before the reset
    for (const StubSnake& s : sim.stub_snakes())
        EXPECT_TRUE(s.alive);
    // The nuker starts small again (bar a first bite); its victims come back
    // with the mass the nuke left them.
    EXPECT_LE(sim.find_stub_snake(nuker)->mass, GameConfig::START_MASS + 10);
    EXPECT_GE(sim.find_stub_snake(victim)->mass, 50.0);
    EXPECT_FALSE(sim.find_stub_snake(nuker)->nuke_used);
}

TEST_F(StubRushTest, ArenaShrinksTowardTheEnd) {
    GameConfig::RUSH_DURATION = 60.0;
    GameConfig::RUSH_SHRINK_START = 30.0;
    StubSim sim(Mode::RUSH, 32);
    double full = GameConfig::arena_radius_for(8);
    for (int i = 0; i < 60 * 30; ++i)
        sim.step();
    EXPECT_NEAR(sim.arena_radius, full, 1e-9);  // no shrink before the last 30 s
    for (int i = 0; i < 60 * 10; ++i)
        sim.step();
    // 10 s into the shrink the target is full × lerp(0.55, 1, 20/30) = 0.85 full,
    // which the arena approaches at 60 units a second.
    double target = full * (0.55 + 0.45 * (20.0 / 30.0));
    EXPECT_NEAR(sim.arena_radius, std::max(target, full - 600.0), 1.0);
    for (const StubSnake& s : sim.stub_snakes())
        if (s.alive) {
            EXPECT_LE(s.head().length(), sim.arena_radius);
        }
}

TEST_F(StubRushTest, DeadHumansWaitBeforeRespawning) {
    GameConfig::RESPAWN_DELAY_RUSH = 3.0;
    StubSim sim(Mode::RUSH, 33);
    int64_t n = sim.add_snake("n", 0, false);
    int64_t v = sim.add_snake("v", 0, false);
    sim.place_snake(n, Vec2(0, 0), 0, 6000);
    ASSERT_TRUE(sim.request_nuke(n));
    EXPECT_EQ(sim.find_stub_snake(v)->respawn_wait, 3.0);
    EXPECT_FALSE(sim.request_respawn(v));
    for (int i = 0; i < 60 * 3 - 1; ++i)
        sim.step();
    EXPECT_FALSE(sim.request_respawn(v));
    sim.step();
    EXPECT_TRUE(sim.request_respawn(v));
}

TEST_F(StubWorldTest, BotsDecideAtTheirThinkRate) {
    GameConfig::BOT_MIN_SNAKES = 1;  // one bot, alone
    StubSim sim(Mode::ENDLESS, 35);
    ASSERT_EQ(sim.stub_snakes().size(), 1u);
    const int64_t bot = sim.stub_snakes()[0].id;
    // A decision sets the timer to a full period; count the steps that do.
    const double period = 1.0 / GameConfig::BOT_THINK_RATE;
    std::vector<int> decided;
    for (int step = 1; step <= 600; ++step) {
        sim.step();
        const StubSnake* s = sim.find_stub_snake(bot);
        ASSERT_NE(s, nullptr);
        if (s->think_timer == period) decided.push_back(step);
    }
    ASSERT_EQ(decided.size(), 50u);  // 10 s at 5 a second
    for (std::size_t i = 1; i < decided.size(); ++i)
        EXPECT_EQ(decided[i] - decided[i - 1], 12) << "decision " << i;
}

TEST_F(StubWorldTest, DeadBotsComeBackByThemselves) {
    StubSim sim(Mode::ENDLESS, 34);
    int64_t n = sim.add_snake("n", 0, false);
    sim.place_snake(n, Vec2(0, 0), 0, 6000);
    ASSERT_TRUE(sim.request_nuke(n));
    int64_t bot = -1;
    for (const StubSnake& s : sim.stub_snakes())
        if (s.is_bot) bot = s.id;
    ASSERT_FALSE(sim.find_stub_snake(bot)->alive);
    for (int i = 0; i < 90; ++i)
        sim.step();  // 1.5 s exactly: not yet
    EXPECT_FALSE(sim.find_stub_snake(bot)->alive);
    sim.step();
    EXPECT_TRUE(sim.find_stub_snake(bot)->alive);
    EXPECT_GE(sim.find_stub_snake(bot)->mass, GameConfig::START_MASS);
}

}  // namespace
}  // namespace zibble::test
