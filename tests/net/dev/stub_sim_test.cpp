// The stub's world: set-up, bot fill, movement, eating, ranking, inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "core/palette.h"
#include "net/dev/stub_sim_fixture.h"

namespace zibble::test {
namespace {

using T = SimEventType;
constexpr double kPi = std::numbers::pi;

TEST_F(StubWorldTest, NewEndlessWorldHoldsBotsArenaAndPellets) {
    StubSim sim(Mode::ENDLESS, 7);
    EXPECT_EQ(sim.mode, Mode::ENDLESS);
    EXPECT_EQ(sim.round_state, RoundState::PLAYING);
    EXPECT_EQ(sim.time_left, 0.0);
    ASSERT_EQ(sim.snake_count(), 8u);
    EXPECT_EQ(sim.human_count(), 0);
    EXPECT_DOUBLE_EQ(sim.arena_radius, GameConfig::arena_radius_for(8));
    // This exact count returns twice: in the event total below, and in MagnetWidensTheReach as the
    // highest id of a set-up pellet. A change to the default pellet or arena tunables has to
    // update all three.
    EXPECT_EQ(sim.pellet_count(), 1621u);
    EXPECT_EQ(sim.pickup_count(), 0u);

    std::set<std::string_view> names(StubSim::BOT_NAMES.begin(), StubSim::BOT_NAMES.end());
    for (const StubSnake& s : sim.stub_snakes()) {
        EXPECT_TRUE(s.is_bot);
        EXPECT_TRUE(s.alive);
        EXPECT_EQ(s.mass, GameConfig::START_MASS);
        EXPECT_EQ(s.shield_time, GameConfig::SPAWN_SHIELD_TIME);
        EXPECT_TRUE(names.count(s.name)) << s.name;
        EXPECT_GE(s.skin, 0);
        EXPECT_LT(s.skin, Palette::skin_count());
        // Spawned inside the disc the arena had while the bots were placed.
        EXPECT_LE(s.head().length(), 0.75 * GameConfig::ARENA_BASE_RADIUS + 0.01);
    }

    // The set-up's events wait in the queue: the spawns, then the pellets.
    std::vector<SimEvent> ev = sim.drain_events();
    ASSERT_EQ(ev.size(), 8u + 1621u);
    // The queue keeps world order: spawn event i belongs to snake i, and no pellet event comes
    // before the last spawn.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(ev[i].t, T::SNAKE_SPAWN);
        EXPECT_EQ(ev[i].id, sim.snake_at(i).id);
    }
    double limit = sim.arena_radius - 30.0;
    for (std::size_t i = 8; i < ev.size(); ++i) {
        ASSERT_EQ(ev[i].t, T::PELLET_ADD);
        EXPECT_LE(ev[i].pos.length(), limit + 0.01);
        bool golden = ev[i].value >= 5.0;
        // Comparing the two booleans checks both directions: a pellet worth 5 or more is golden,
        // and a golden pellet is worth at least 5.
        EXPECT_EQ(ev[i].color == Palette::GOLDEN, golden);
    }
    EXPECT_TRUE(sim.drain_events().empty());
}

TEST_F(StubWorldTest, RushWorldStartsWithAFullRound) {
    StubSim sim(Mode::RUSH, 7);
    EXPECT_EQ(sim.mode, Mode::RUSH);
    EXPECT_EQ(sim.time_left, GameConfig::RUSH_DURATION);
    EXPECT_EQ(sim.pause_left, 0.0);
    // No round event is written at construction.
    EXPECT_TRUE(events_of(sim.drain_events(), T::ROUND).empty());
}

// The default fill gives 8 snakes with one or two humans and 12 with three. Adding and removing a
// human both adjust the bots at once, without a step.
TEST_F(StubWorldTest, BotFillMakesRoomForHumansOldestBotFirst) {
    StubSim sim(Mode::ENDLESS, 9);
    sim.drain_events();
    int64_t h1 = sim.add_snake("Ann", 2, false);
    std::vector<SimEvent> ev = sim.drain_events();
    ASSERT_EQ(sim.snake_count(), 8u);
    EXPECT_EQ(sim.find_snake(1), nullptr);  // the oldest bot went
    ASSERT_EQ(ev.size(), 2u);
    // The newcomer's spawn is written before the bot's removal, so a reader of the events briefly
    // counts nine snakes.
    EXPECT_EQ(ev[0].t, T::SNAKE_SPAWN);
    EXPECT_EQ(ev[0].id, h1);
    EXPECT_EQ(ev[1].t, T::SNAKE_REMOVE);
    EXPECT_EQ(ev[1].id, 1);

    sim.add_snake("Bob", 2, false);
    int64_t h3 = sim.add_snake("Cy", 2, false);
    EXPECT_EQ(sim.snake_count(), 12u);
    EXPECT_EQ(sim.human_count(), 3);

    // One human leaves but four snakes go: 3 humans and 9 bots become 2 humans and 6 bots.
    sim.remove_snake(h3);
    EXPECT_EQ(sim.snake_count(), 8u);
    EXPECT_EQ(sim.human_count(), 2);
    // Every step keeps the count too.
    sim.step();
    EXPECT_EQ(sim.snake_count(), 8u);
}

TEST_F(StubWorldTest, BotFillNeverRemovesHumans) {
    // Set before the world is built, because the constructor already fills in the bots. The target
    // stays at 2 while four humans join, so the count of 4 must come from dropping both bots and
    // no human.
    GameConfig::BOT_MIN_SNAKES = 2;
    GameConfig::BOT_PER_HUMAN = 0;
    StubSim sim(Mode::ENDLESS, 9);
    for (int i = 0; i < 4; ++i)
        sim.add_snake("h", 0, false);
    EXPECT_EQ(sim.snake_count(), 4u);
    EXPECT_EQ(sim.human_count(), 4);
}

TEST_F(StubWorldTest, NewSnakeKeepsItsChoicesAndSpawnsShielded) {
    StubSim sim(Mode::ENDLESS, 3);
    int64_t a = sim.add_snake("Ann", 25, false, 4, 7);
    int64_t b = sim.add_snake("Bob", 1, false);
    const StubSnake* sa = sim.find_stub_snake(a);
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(sa->name, "Ann");
    EXPECT_EQ(sa->skin, 25);  // stored as given
    EXPECT_EQ(sa->emote, 4);
    EXPECT_EQ(sa->quip, 7);
    EXPECT_EQ(sim.find_stub_snake(b)->emote, -1);
    EXPECT_EQ(sim.find_stub_snake(b)->quip, -1);
    EXPECT_GT(sa->shield_time, 0.0);
    // The eight bots of the set-up hold ids 1 to 8, and ids go on from there; an id freed by a
    // removed bot is not given out again.
    EXPECT_GT(a, 8);
    EXPECT_EQ(b, a + 1);
    // The trail is a straight body behind the head.
    std::vector<Vec2> body;
    int n = sa->body_points(body);
    EXPECT_GT(n, 10);
    EXPECT_EQ(body[0], sa->head());
}

TEST_F(StubEmptyWorldTest, SpawnKeepsAwayFromLiveHeads) {
    make();
    int64_t a = add(10, Vec2(0, 0), 0);
    // Of 12 candidates, the one farthest from every head: never right next to one.
    for (int i = 0; i < 20; ++i) {
        int64_t b = sim->add_snake("b", 0, false);
        EXPECT_GT(snake(b).head().distance_to(snake(a).head()), 100.0);
        // Taken out again so that each of the 20 spawns is measured against the one snake at the
        // centre, with no crowd building up.
        sim->remove_snake(b);
    }
}

TEST_F(StubEmptyWorldTest, SnakeTurnsAtItsRateAndTheWallHoldsIt) {
    make();
    int64_t a = add(10, Vec2(0, 0), 0);
    // A quarter turn is more than one tick can cover, so the step turns by the full rate and stops
    // short of the target. With a nearer target the angle check below would not measure the rate.
    sim->set_input(a, kPi / 2, false);
    sim->step();
    double rate = GameConfig::turn_rate_for_radius(GameConfig::radius_for_mass(10));
    EXPECT_NEAR(snake(a).angle, rate * GameConfig::TICK_DT, 1e-9);
    // The snake started at the origin, so the head's distance from it is the length of the move.
    EXPECT_NEAR(snake(a).head().length(), GameConfig::BASE_SPEED * GameConfig::TICK_DT, 1e-3);

    // Headed straight out: the head stops at the wall, alive.
    double r = sim->arena_radius;
    sim->place_snake(a, Vec2::of(r - 20, 0), 0, 10);
    // Replaces the quarter-turn aim from above, so that the snake keeps pressing outward for the
    // whole half second.
    sim->set_input(a, 0, false);
    step_and_drain(30);
    EXPECT_TRUE(snake(a).alive);
    // The wall holds the body and not just the head's centre: the centre stays one body radius
    // inside. The arena radius is read again after the steps, not taken from r.
    EXPECT_LE(snake(a).head().length(), sim->arena_radius - snake(a).radius + 1e-3);
}

TEST_F(StubEmptyWorldTest, InputIsWrappedAndLagCompClamped) {
    make();
    int64_t a = add(10, Vec2(0, 0), 0);
    sim->set_input(a, 3 * kPi, true);
    // 3π wraps to the seam where π and -π are the same heading, so only the size is checked and
    // either sign passes.
    EXPECT_NEAR(std::abs(snake(a).target_angle), kPi, 1e-9);
    EXPECT_TRUE(snake(a).boost_wanted);
    sim->set_input(a, std::nan(""), false);
    // The target was ±π before, so 0 shows that NaN resets the heading; ignoring the call would
    // have left the old one.
    EXPECT_EQ(snake(a).target_angle, 0.0);

    struct Case {
        double in;
        double want;
    };
    // Finite values are clamped to the range from 0 to the maximum, so -1 gives 0 and 9 gives the
    // maximum. Infinity is not clamped to the maximum: like NaN it gives 0.
    for (Case c : {Case{0.1, 0.1}, Case{-1, 0}, Case{9, GameConfig::LAG_COMP_MAX},
                   Case{std::nan(""), 0}, Case{INFINITY, 0}}) {
        sim->set_lag_comp(a, c.in);
        EXPECT_EQ(snake(a).lag_comp, c.want) << c.in;
    }
    // Unknown ids change nothing and answer false.
    sim->set_input(999, 1, true);
    sim->set_lag_comp(999, 0.1);
    sim->remove_snake(999);
    EXPECT_FALSE(sim->request_respawn(999));
    EXPECT_FALSE(sim->request_nuke(999));
    EXPECT_TRUE(sim->drain_events().empty());
}

TEST_F(StubEmptyWorldTest, BoostDrainsMassAndDropsItBehind) {
    make();
    int64_t a = add(100, Vec2(-500, 0), 0);
    // Placed at exactly the minimum mass to pin the edge: boosting needs more than the minimum, so
    // this snake must neither speed up nor lose mass.
    int64_t small = add(GameConfig::BOOST_MIN_MASS, Vec2(500, 300), 0);
    sim->set_input(a, 0, true);
    sim->set_input(small, 0, true);
    sim->step();
    EXPECT_TRUE(snake(a).boosting);
    EXPECT_FALSE(snake(small).boosting);  // only above the minimum mass
    EXPECT_NEAR(snake(a).head().x, -500 + GameConfig::BOOST_SPEED * GameConfig::TICK_DT, 1e-3);
    // Five more ticks make six with the step above. That step's events were not drained, so this
    // drain covers all six.
    std::vector<SimEvent> ev = step_and_drain(5);
    // Six ticks of 1/60 s reach the drop interval of 0.1 s: one pellet at the tail.
    std::vector<SimEvent> drops = events_of(ev, T::PELLET_ADD);
    ASSERT_EQ(drops.size(), 1u);
    // Six ticks are 0.1 s, so the drain is a tenth of the rate per second. The snake loses all of
    // it, while the pellet carries only the share given by the drop efficiency.
    double drain = GameConfig::BOOST_DRAIN_PER_SEC * GameConfig::TICK_DT * 6;
    EXPECT_NEAR(snake(a).mass, 100 - drain, 1e-9);
    EXPECT_NEAR(drops[0].value, drain * GameConfig::BOOST_DROP_EFFICIENCY, 1e-9);
    // The fixture's add() gives its snakes skin 3, and a dropped pellet takes the first colour of
    // its owner's skin.
    EXPECT_EQ(drops[0].color, Palette::skin(3).a);
    std::vector<Vec2> body;
    int n = snake(a).body_points(body);
    EXPECT_LT(drops[0].pos.distance_to(body[static_cast<std::size_t>(n - 1)]), 30.0);
    EXPECT_EQ(snake(small).mass, GameConfig::BOOST_MIN_MASS);
}

TEST_F(StubWorldTest, SnakeEatsPelletsWithinItsReach) {
    StubSim sim(Mode::ENDLESS, 21);
    // Changed after construction, so the bots keep their spawn shields and only the eater starts
    // without one.
    GameConfig::SPAWN_SHIELD_TIME = 0;
    int64_t a = sim.add_snake("eater", 0, false);
    // Pick a pellet and arrive exactly on it after one tick's move.
    const StubPellet& target = sim.pellet_grid().pellets().rbegin()->second;
    double step = GameConfig::BASE_SPEED * GameConfig::TICK_DT;
    sim.place_snake(a, Vec2::of(target.pos.x - step, target.pos.y), 0, 10);
    sim.set_input(a, 0, false);
    sim.drain_events();
    // The target is a reference into the grid, and the step removes that pellet when it is eaten.
    // Its id and value have to be copied first.
    int64_t id = target.id;
    double value = target.value;
    sim.step();
    std::vector<SimEvent> eats = events_of(sim.drain_events(), T::PELLET_EAT);
    auto it = std::find_if(eats.begin(), eats.end(), [&](const SimEvent& e) { return e.id == id; });
    ASSERT_NE(it, eats.end());
    EXPECT_EQ(it->eater, a);
    EXPECT_FALSE(sim.has_pellet(id));
    // At least, not exactly: other pellets within reach may be eaten in the same tick.
    EXPECT_GE(sim.find_stub_snake(a)->mass, 10 + value);
    EXPECT_DOUBLE_EQ(sim.find_stub_snake(a)->radius,
                     GameConfig::radius_for_mass(sim.find_stub_snake(a)->mass));
}

TEST_F(StubWorldTest, MagnetWidensTheReach) {
    StubSim sim(Mode::ENDLESS, 22);
    int64_t a = sim.add_snake("eater", 0, false);
    sim.give_power(a, PowerUp::MAGNET);
    sim.set_input(a, sim.find_stub_snake(a)->angle, false);
    sim.step();
    // Every pellet within radius + both ranges of the head is gone.
    const StubSnake& s = *sim.find_stub_snake(a);
    double reach =
        GameConfig::radius_for_mass(10) + GameConfig::MAGNET_RANGE + GameConfig::MAGNET_POWER_RANGE;
    // Keeps the loop below from passing for nothing: in a bare patch no pellet would be near the
    // head even without the magnet.
    EXPECT_GT(s.mass, 12.0);
    for (const auto& [id, p] : sim.pellet_grid().pellets()) {
        // Pellets the step added (boost drops, top-up) may lie anywhere.
        if (id > 1621) continue;
        EXPECT_GT(p.pos.distance_to(s.head()), reach - 1.0) << id;
    }
}

TEST_F(StubEmptyWorldTest, LeaderboardRanksLiveSnakesByMassLowerIdFirst) {
    make();
    int64_t a = add(50, Vec2(-600, -600), 0);
    int64_t b = add(80, Vec2(600, -600), 0);
    int64_t c = add(50, Vec2(-600, 600), 0);
    int64_t d = add(5000, Vec2(600, 600), 0);
    // The nuke provides the dead snakes: b stays dead to show that the ranking leaves it out,
    // while a and c come back.
    ASSERT_TRUE(sim->request_nuke(d));  // a, b and c die
    // c returns before a, and both are set to mass 50 again. The tie must then be settled by the
    // lower id, as an order by time of return would put c first.
    sim->request_respawn(c);
    sim->place_snake(c, Vec2(-600, 600), 0, 50);
    sim->request_respawn(a);
    sim->place_snake(a, Vec2(-600, -600), 0, 50);
    std::vector<LeaderboardEntry> top = sim->leaderboard(10);
    ASSERT_EQ(top.size(), 3u);  // b is dead
    EXPECT_EQ(top[0].id, d);
    EXPECT_EQ(top[1].id, a);
    EXPECT_EQ(top[2].id, c);
    EXPECT_EQ(top[1].name, "p");
    EXPECT_EQ(top[1].skin, 3);
    EXPECT_EQ(top[1].mass, 50);
    EXPECT_EQ(sim->leaderboard(1).size(), 1u);
    EXPECT_TRUE(sim->leaderboard(0).empty());
    EXPECT_TRUE(sim->leaderboard(-3).empty());
    (void)b;
}

TEST_F(StubWorldTest, SameSeedSameWorld) {
    auto run = [](uint64_t seed) {
        StubSim sim(Mode::RUSH, seed);
        int64_t h = sim.add_snake("h", 1, false);
        std::vector<SimEvent> all;
        for (int i = 0; i < 600; ++i) {
            // The heading sweeps from 0 to almost 6 radians over the 600 ticks, past π and so
            // through the wrap, and the snake asks to boost in 10 of every 50 ticks.
            sim.set_input(h, i * 0.01, i % 50 < 10);
            sim.step();
            std::vector<SimEvent> ev = sim.drain_events();
            all.insert(all.end(), ev.begin(), ev.end());
        }
        return all;
    };
    std::vector<SimEvent> a = run(77), b = run(77), c = run(78);
    // Must stop the test on a mismatch, because the loop below indexes b with a's length.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].t, b[i].t) << i;
        ASSERT_EQ(a[i].id, b[i].id) << i;
        ASSERT_EQ(a[i].pos, b[i].pos) << i;
    }
    // A different length already counts as a different world. The length test also has to come
    // first, since std::equal reads as many events from c as a holds.
    EXPECT_FALSE(a.size() == c.size() &&
                 std::equal(a.begin(), a.end(), c.begin(),
                            [](const SimEvent& x, const SimEvent& y) { return x.pos == y.pos; }));
}

// A long match with humans steering at random: the world stays whole.
TEST_F(StubWorldTest, LongRushMatchKeepsTheWorldConsistent) {
    StubSim sim(Mode::RUSH, 5);
    // The steering has its own seeded generator, so the match is repeatable and takes no draws
    // from the world's generator.
    Rng rng(99);
    std::vector<int64_t> humans;
    for (int i = 0; i < 3; ++i)
        humans.push_back(sim.add_snake("h", i, false));
    std::set<int64_t> pellets;
    std::set<int64_t> snakes;
    std::size_t rounds = 0;
    // Rebuilds the sets of live pellets and snakes from the events alone, as a reader of the
    // stream would. An ASSERT in here leaves only the lambda: the rest of that batch is skipped
    // and the match goes on.
    auto apply = [&](const std::vector<SimEvent>& ev) {
        for (const SimEvent& e : ev) {
            switch (e.t) {
                case T::PELLET_ADD:
                    ASSERT_TRUE(pellets.insert(e.id).second);
                    break;
                case T::PELLET_EAT:
                    ASSERT_EQ(pellets.erase(e.id), 1u);
                    ASSERT_NE(e.eater, -1);
                    break;
                case T::SNAKE_SPAWN:
                    // Not checked for being new, unlike a pellet: a respawn or a new round spawns
                    // a snake under the id it already has.
                    snakes.insert(e.id);
                    break;
                case T::SNAKE_REMOVE:
                    ASSERT_EQ(snakes.erase(e.id), 1u);
                    break;
                case T::ROUND:
                    ++rounds;
                    break;
                default:
                    break;
            }
        }
    };
    apply(sim.drain_events());
    for (int tick = 0; tick < 60 * 200; ++tick) {
        for (int64_t h : humans) {
            sim.set_input(h, rng.randf_range(-4, 4), rng.randf() < 0.2);
            // Asked on every tick with the answer ignored; the world refuses while the respawn
            // delay or the round pause runs.
            sim.request_respawn(h);
        }
        sim.step();
        apply(sim.drain_events());
        if (tick % 600 == 0) {
            EXPECT_EQ(sim.snake_count(), 12u);
            for (const StubSnake& s : sim.stub_snakes()) {
                ASSERT_TRUE(std::isfinite(s.mass) && s.mass > 0);
                ASSERT_TRUE(std::isfinite(s.head().x) && std::isfinite(s.head().y));
                if (s.alive) {
                    // The slack of 100 units allows for the wall moving inward as the arena
                    // shrinks.
                    ASSERT_LE(s.head().length(), sim.arena_radius + 100);
                }
            }
        }
    }
    // Equal sizes, together with each world pellet being found in the set, mean that the two hold
    // the same ids. A pellet added or removed without an event would show up here.
    EXPECT_EQ(pellets.size(), sim.pellet_count());
    std::size_t seen = 0;
    sim.for_each_pellet([&](const PelletRecord& p) {
        EXPECT_TRUE(pellets.count(p.id));
        ++seen;
    });
    EXPECT_EQ(seen, sim.pellet_count());
    EXPECT_EQ(snakes.size(), sim.snake_count());
    EXPECT_GE(rounds, 2u);  // ended once, started again
}

}  // namespace
}  // namespace zibble::test
