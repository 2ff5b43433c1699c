// The world's registry, inputs, events, queries, think scheduling and the
// light-events mode.
#include "sim/game_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/sim_test_util.h"

namespace zibble {
namespace {

using test::add_placed;
using test::of_type;
using test::quiet_world;

TEST(GameSimTest, ConstructionFigures) {
    test::TunablesGuard guard;
    GameSim w(Mode::RUSH, 5);
    // The tests run at 60 ticks a second, so 12 ticks between thinks means five thinks a second.
    EXPECT_EQ(w.think_interval(), 12);
    EXPECT_NEAR(w.arena_radius, 2687.94, 0.01);
    EXPECT_DOUBLE_EQ(w.prev_arena_radius, w.arena_radius);
    EXPECT_NEAR(w.seg_grid.half_extent, 4856.31, 0.01);
    EXPECT_EQ(w.seg_grid.dim, 102);
    EXPECT_EQ(w.pellet_grid.dim, 76);
    EXPECT_EQ(w.seg_grid.capacity, 512);
    // The odometer array is indexed by grid slot, so it has to be as long as the grid's capacity.
    EXPECT_EQ(w.seg_odo.size(), 512u);
    EXPECT_EQ(w.round_state, RoundState::PLAYING);
    EXPECT_DOUBLE_EQ(w.time_left, 180.0);
    EXPECT_DOUBLE_EQ(GameSim(Mode::ENDLESS, 5).time_left, 0.0);
    // The interval is ticks per second over the rate: 60 / 0.5 = 120 here, and 60 / 60 = 1 below,
    // a think on each tick. A new world is built after each change.
    GameConfig::BOT_THINK_RATE = 0.5;
    EXPECT_EQ(GameSim(Mode::ENDLESS, 5).think_interval(), 120);
    GameConfig::BOT_THINK_RATE = 60;
    EXPECT_EQ(GameSim(Mode::ENDLESS, 5).think_interval(), 1);
}

TEST(GameSimTest, StepWarmStartsOnceAndFillsTheArena) {
    GameSim w(Mode::ENDLESS, 12345);
    // The first step does the warm start by itself, which is why the explicit call further down
    // must add no events.
    w.step();
    auto ev = w.drain_events();
    EXPECT_EQ(w.snake_count(), 8u);
    EXPECT_EQ(of_type(ev, SimEventType::SNAKE_SPAWN).size(), 8u);
    ASSERT_FALSE(of_type(ev, SimEventType::ROUND).empty());
    EXPECT_EQ(w.pellet_count(), 1621u);  // the eight-snake arena
    EXPECT_NEAR(w.arena_radius, 2687.94, 0.01);
    EXPECT_EQ(w.pickup_count(), 2u);
    w.warm_start();
    EXPECT_TRUE(w.drain_events().empty());
    EXPECT_TRUE(w.drain_events().empty());  // a second drain is empty too
}

TEST(GameSimTest, InputsAreWrappedAndUnknownIdsIgnored) {
    auto w = quiet_world();
    int64_t id = w->add_snake("A", 0, false);
    w->set_input(id, 4.0, true);
    // 4.0 lies past pi, so one full turn is taken off: about -2.283.
    EXPECT_DOUBLE_EQ(w->get_snake(id)->target_angle, 4.0 - 2.0 * std::numbers::pi);
    EXPECT_TRUE(w->get_snake(id)->want_boost);
    // A NaN angle is stored as 0, which keeps it out of the later turning maths.
    w->set_input(id, std::nan(""), false);
    EXPECT_DOUBLE_EQ(w->get_snake(id)->target_angle, 0.0);
    // Emptying the queue here lets the last check speak for the calls with unknown ids alone.
    w->drain_events();
    w->set_input(999, 1.0, true);
    w->remove_snake(999);
    w->set_lag_comp(999, 0.1);
    EXPECT_FALSE(w->request_respawn(999));
    EXPECT_FALSE(w->request_nuke(999));
    EXPECT_EQ(w->get_snake(999), nullptr);
    EXPECT_EQ(w->get_snake(-1), nullptr);
    EXPECT_EQ(w->rank_of(999), 0);
    EXPECT_TRUE(w->drain_events().empty());
}

TEST(GameSimTest, AddSnakeWrapsSkinsAndDrawsMissingEmotes) {
    auto w = quiet_world();
    int64_t a = w->add_snake("A", -1, false);
    int64_t b = w->add_snake("B", 21, false, 7, 9);
    int64_t c = w->add_snake("C", 3, true, 7, 9);
    // Skins wrap around a set of 20, negatives included: -1 becomes 19 and 21 becomes 1. A bare
    // C++ remainder would leave -1 as it is.
    EXPECT_EQ(w->get_snake(a)->skin, 19);
    EXPECT_EQ(w->get_snake(b)->skin, 1);
    const SimSnake& sa = *w->get_snake(a);
    // A was added without an emote or quip, so both are drawn; the check is on the range because
    // the value depends on the generator.
    EXPECT_GE(sa.emote, 0);
    EXPECT_LE(sa.emote, 255);
    EXPECT_GE(sa.quip, 0);
    EXPECT_LE(sa.quip, 255);
    EXPECT_EQ(w->get_snake(b)->emote, 7);
    EXPECT_EQ(w->get_snake(b)->quip, 9);
    EXPECT_NE(w->get_snake(c)->brain, nullptr);
    EXPECT_EQ(w->get_snake(a)->brain, nullptr);
    // A and B are human, C is a bot and is left out of the count.
    EXPECT_EQ(w->human_count(), 2);
    auto spawns = of_type(w->drain_events(), SimEventType::SNAKE_SPAWN);
    ASSERT_EQ(spawns.size(), 3u);
    EXPECT_EQ(spawns[1].id, b);
    EXPECT_EQ(spawns[1].name, "B");
    EXPECT_EQ(spawns[1].emote, 7);
    EXPECT_TRUE(spawns[2].is_bot);
    EXPECT_DOUBLE_EQ(spawns[0].mass, 10.0);
    EXPECT_EQ(spawns[0].pos, w->get_snake(a)->head());
}

// Players come and go in a long-lived room (and bots die and are replaced):
// ids keep rising, but a removed snake's storage goes to the next one, so the
// per-snake arrays stay the size of the most snakes held at once.
TEST(GameSimTest, PerSnakeStorageDoesNotGrowWithJoinsAndLeaves) {
    GameSim w(Mode::ENDLESS, 99);
    w.step();  // warm start and bot fill
    for (int i = 0; i < 5; ++i)
        w.step();
    // The baseline is read after the bot fill has had a few ticks to settle.
    const std::size_t held = w.snake_list().size();
    const std::size_t slots = w.seg_tail.size();
    int64_t last_id = -1;
    // The two players leave on different ticks, so slots are given back and handed out again in
    // changing order while bots may also come and go.
    for (int round = 0; round < 500; ++round) {
        const int64_t a = w.add_snake("Ann", 1, false);
        const int64_t b = w.add_snake("Bo", 2, false);
        w.step();
        w.remove_snake(a);
        w.step();
        w.remove_snake(b);
        // Ids must rise across rounds, because code holding an old id must get null from get_snake
        // and not a newer snake in the same slot.
        EXPECT_GT(a, last_id);  // ids are never used twice
        last_id = b;
        ASSERT_EQ(w.get_snake(a), nullptr);
    }
    // A couple of slots more for the two players, whatever the bot fill does.
    EXPECT_LE(w.seg_tail.size(), std::max(slots, held) + 4);
    // The history is one flat array with HIST_LEN entries for each slot, so it must grow together
    // with seg_tail.
    EXPECT_EQ(w.hist_odo.size(), w.seg_tail.size() * GameSim::HIST_LEN);
    // The slots left by removed snakes hold nothing a live snake could hit.
    for (std::size_t i = 0; i < w.seg_hit.size(); ++i) {
        if (!w.snake_in_slot(static_cast<int32_t>(i))) {
            EXPECT_EQ(w.seg_hit[i], 0.0f) << i;
        }
    }
}

TEST(GameSimTest, LeaderboardAndRank) {
    auto w = quiet_world();
    SimSnake& a = add_placed(*w, Vec2(-800, 0), 0, 50);
    SimSnake& b = add_placed(*w, Vec2(0, 800), 0, 50);
    SimSnake& c = add_placed(*w, Vec2(800, 0), 0, 70);
    SimSnake& d = add_placed(*w, Vec2(0, -800), 0, 90);
    // A dead snake stays in the world but must vanish from the board. Its rank is 0, the same
    // answer as for an unknown id.
    w->kill(d, -1, DeathCause::BODY);
    auto lb = w->leaderboard(10);
    ASSERT_EQ(lb.size(), 3u);
    EXPECT_EQ(lb[0].id, c.id);
    EXPECT_EQ(lb[1].id, a.id);  // equal mass: the lower id first
    EXPECT_EQ(lb[2].id, b.id);
    EXPECT_EQ(lb[1].name, "S");
    EXPECT_EQ(w->leaderboard(1).size(), 1u);
    EXPECT_TRUE(w->leaderboard(0).empty());
    EXPECT_EQ(w->rank_of(c.id), 1);
    EXPECT_EQ(w->rank_of(a.id), 2);
    EXPECT_EQ(w->rank_of(b.id), 3);
    EXPECT_EQ(w->rank_of(d.id), 0);
}

TEST(GameSimTest, EndlessAnnouncesTheRoundEverySecond) {
    auto w = quiet_world();
    w->add_snake("A", 0, false);
    w->drain_events();
    std::vector<int64_t> ticks;
    // 200 ticks span three whole seconds, so the announcements are due at ticks 60, 120 and 180
    // and the remaining 20 ticks must add none.
    for (int i = 0; i < 200; ++i) {
        w->step();
        for (const auto& e : w->drain_events()) {
            if (e.t != SimEventType::ROUND) continue;
            ticks.push_back(w->tick);
            EXPECT_EQ(e.state, RoundState::PLAYING);
            EXPECT_DOUBLE_EQ(e.time_left, 0.0);
        }
    }
    EXPECT_EQ(ticks, (std::vector<int64_t>{60, 120, 180}));
}

TEST(GameSimTest, ThinkPhasesSpreadOverTheInterval) {
    GameSim w(Mode::ENDLESS, 1);
    std::vector<int64_t> got;
    for (int i = 0; i < 13; ++i)
        got.push_back(w.next_think_phase(12));
    // Each phase is the one before plus 5, modulo 12. As 5 and 12 share no factor, twelve calls
    // visit each phase once and the thirteenth is back at 0. Neighbours in the order of calls
    // therefore think well apart.
    EXPECT_EQ(got, (std::vector<int64_t>{0, 5, 10, 3, 8, 1, 6, 11, 4, 9, 2, 7, 0}));
    // The sequence is kept in the world, so a fresh one starts at 0 again. With an interval of 10
    // the stride is 7: 0, 7, then 14 - 10 = 4.
    GameSim v(Mode::ENDLESS, 1);
    EXPECT_EQ(v.next_think_phase(10), 0);
    EXPECT_EQ(v.next_think_phase(10), 7);
    EXPECT_EQ(v.next_think_phase(10), 4);
}

TEST(GameSimTest, RemovingALiveSnakeDropsItsMassWithoutKiller) {
    auto w = quiet_world();
    SimSnake& a = add_placed(*w, Vec2(0, 0), 0, 40);
    SimSnake& b = add_placed(*w, Vec2(500, 500), 0, 40);
    // Naming a as b's nemesis makes the removal owe b a NEMESIS event, here with no killer.
    b.nemesis_id = a.id;
    // The id is copied because the reference to a must not be used once the snake is removed.
    const int64_t id = a.id;
    w->drain_events();
    w->remove_snake(id);
    auto ev = w->drain_events();
    // The order matters to a reader of the stream: the death, then what follows from it, then the
    // removal that retires the id.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].t, SimEventType::SNAKE_DIE);
    EXPECT_EQ(ev[0].killer, -1);
    EXPECT_EQ(ev[0].killer_emote, -1);
    EXPECT_EQ(ev[1].t, SimEventType::NEMESIS);
    EXPECT_EQ(ev[1].victim, b.id);
    EXPECT_EQ(ev[1].killer, -1);
    EXPECT_EQ(ev[2].t, SimEventType::SNAKE_REMOVE);
    EXPECT_EQ(w->get_snake(id), nullptr);
    EXPECT_EQ(w->snake_count(), 1u);
    // 80 % of the mass of 40 is owed as pellets. The removal just books it; the pellets are laid
    // during the next step.
    EXPECT_NEAR(w->pending_drop_mass, 32.0, 1e-9);
    w->step();
    EXPECT_EQ(of_type(w->drain_events(), SimEventType::PELLET_ADD).size(),
              32u);  // one pellet per unit of mass
}

// A world with three ambient pellets far apart, in the light-events mode.
std::unique_ptr<GameSim> light_world(test::TunablesGuard&) {
    // Density times a disc of radius 1920 comes to 3 pellets. The 1e-12 lifts the product to about
    // 3.00001, so that rounding down cannot turn 2.9999 into 2. As this writes a global tunable,
    // the caller has to hand in its guard.
    GameConfig::PELLET_DENSITY = 3.0 / (std::numbers::pi * 1920.0 * 1920.0) + 1e-12;
    auto w = std::make_unique<GameSim>(Mode::ENDLESS, 4242);
    w->set_light_events(true);
    w->auto_bots = false;
    w->pickups_enabled = false;
    // This must be the first snake added, because eat_dense looks it up as id 1.
    w->add_snake("Eater", 0, false);
    w->warm_start();
    w->drain_events();
    return w;
}

void eat_dense(GameSim& w, std::size_t index) {
    // The position is copied before the step, since eating reorders the dense arrays. The index
    // must be in range and the pellet far from the others, or more than one would be eaten.
    const Vec2 target = w.dense_pos[index];
    SimSnake& s = *w.get_snake(1);
    w.place_snake(s.id, target, 0.0, 10.0);
    w.step();
}

TEST(GameSimTest, LightEventsSwapRemoveFromTheDenseArrays) {
    test::TunablesGuard guard;
    auto w = light_world(guard);
    ASSERT_EQ(w->dense_pos.size(), 3u);
    const auto before = w->dense_pos;
    const int64_t version = w->pellet_version;
    eat_dense(*w, 2);  // the last entry: nothing moves
    auto ev = w->drain_events();
    EXPECT_TRUE(of_type(ev, SimEventType::PELLET_EAT).empty());
    EXPECT_TRUE(of_type(ev, SimEventType::PELLET_ADD).empty());
    ASSERT_EQ(w->eaten_count, 1);
    EXPECT_EQ(w->eaten_pos[0], before[2]);
    EXPECT_EQ(w->eaten_eater[0], 1);
    // The eaten arrays are longer than what they hold; entries from eaten_count on carry no
    // meaning.
    EXPECT_EQ(w->eaten_pos.size(), 32u);
    ASSERT_EQ(w->dense_pos.size(), 3u);  // topped up again at the end
    EXPECT_EQ(w->dense_pos[0], before[0]);
    EXPECT_EQ(w->dense_pos[1], before[1]);
    // One change for the pellet taken out and one for the pellet that replaced it.
    EXPECT_EQ(w->pellet_version, version + 2);
    // The reader sets the count back after use, so the next meal is counted from zero.
    w->eaten_count = 0;

    const auto now = w->dense_pos;
    // Here the freed place is not the last one, so now[2] moves to index 0, index 1 stays, and the
    // replacement goes on the end.
    eat_dense(*w, 0);  // the first: the last entry moves into its place
    EXPECT_EQ(w->eaten_count, 1);
    EXPECT_EQ(w->dense_pos[0], now[2]);
    EXPECT_EQ(w->dense_pos[1], now[1]);
    // Every pellet's dense index points at its own entry.
    for (std::size_t i = 0; i < w->dense_id.size(); ++i) {
        const SimPellet* p = w->find_pellet(w->dense_id[i]);
        ASSERT_NE(p, nullptr);
        // The moved pellet's own index must be rewritten with the swap. A stale one would make a
        // later removal take out the wrong entry.
        EXPECT_EQ(p->dense, static_cast<int>(i));
        EXPECT_EQ(p->pos, w->dense_pos[i]);
    }
}

TEST(GameSimTest, InterfaceViewsOfPelletsAndPickups) {
    GameSim w(Mode::ENDLESS, 77);
    w.warm_start();
    // The calls below go through the base interface, so its answers are what is tested.
    const Simulation& sim = w;
    std::size_t n = 0;
    // Starting from 0 also checks that the first id is above 0, the value has_pellet must refuse.
    int64_t last_id = 0;
    sim.for_each_pellet([&](const PelletRecord& p) {
        EXPECT_GT(p.id, last_id);  // in order of creation
        EXPECT_TRUE(sim.has_pellet(p.id));
        last_id = p.id;
        ++n;
    });
    EXPECT_EQ(n, sim.pellet_count());
    EXPECT_FALSE(sim.has_pellet(0));
    ASSERT_EQ(sim.pickup_count(), 2u);
    EXPECT_TRUE(sim.has_pickup(sim.pickup_at(1).id));
    EXPECT_FALSE(sim.has_pickup(99));
    EXPECT_EQ(sim.snake_at(0).id, 1);
    EXPECT_EQ(sim.find_snake(3)->id, 3);
    EXPECT_TRUE(sim.has_warm_start());
    EXPECT_TRUE(sim.has_rank_of());
}

}  // namespace
}  // namespace zibble
