// Pellets and eating, spawning, respawns, bot fill, the arena and culling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "core/det_math.h"
#include "core/palette.h"
#include "sim/game_sim.h"
#include "sim/sim_test_util.h"

namespace zibble {
namespace {

using test::add_placed;
using test::of_type;
using test::quiet_world;

TEST(WorldTest, APelletExactlyAtReachIsEaten) {
    test::TunablesGuard guard;
    GameConfig::MIN_RADIUS = 14.0;
    GameConfig::RADIUS_PER_SQRT_MASS = 0.0;  // radius 14, reach 30
    for (float dy : {30.0f, 30.001f}) {
        auto w = quiet_world();
        SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10);
        ASSERT_DOUBLE_EQ(s.radius, 14.0);
        // Where the head will be after one tick, computed as the world does.
        const float x1 =
            Vec2::of(0.0 + dmath::cos(0.0) * GameConfig::BASE_SPEED * GameConfig::TICK_DT, 0.0).x;
        const int64_t id = w->add_pellet(Vec2(x1, dy), 2.0, Palette::GOLDEN);
        w->step();
        ASSERT_FLOAT_EQ(s.head().x, x1);
        const bool eaten = dy == 30.0f;
        EXPECT_EQ(w->has_pellet(id), !eaten) << dy;
        EXPECT_DOUBLE_EQ(s.mass, eaten ? 12.0 : 10.0);
        auto eats = of_type(w->drain_events(), SimEventType::PELLET_EAT);
        ASSERT_EQ(eats.size(), eaten ? 1u : 0u);
        if (eaten) {
            EXPECT_EQ(eats[0].eater, s.id);
        }
    }
}

// A snake that found nothing near it passes later ticks without looking again
// while nothing can have come within reach: whatever is within reach after a
// tick must still have been eaten in it, however the pellet got there.
TEST(WorldTest, NothingWithinReachOutlivesATick) {
    test::TunablesGuard guard;
    GameConfig::MIN_RADIUS = 14.0;
    GameConfig::RADIUS_PER_SQRT_MASS = 0.0;  // radius 14, reach 30 throughout
    constexpr double kReachSq = 30.0 * 30.0;
    auto w = quiet_world(Mode::ENDLESS, 5);
    SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10);
    s.shield_time = 1e9;
    std::mt19937 gen(17);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    struct Placed {
        int64_t id;
        Vec2 pos;
    };
    std::vector<Placed> placed;
    auto add_near = [&](double spread) {
        const Vec2 h = s.head();
        const Vec2 p = Vec2::of(h.x + spread * u(gen), h.y + spread * u(gen));
        placed.push_back({w->add_pellet(p, 1.0, Palette::GOLDEN), p});
    };
    for (int i = 0; i < 200; ++i)
        add_near(600.0);
    int eaten = 0;
    for (int tick = 0; tick < 900; ++tick) {
        // A winding path, and pellets dropped now and then just ahead of the
        // head, beside it or out of its way.
        w->set_input(s.id, 2.0 * std::sin(tick * 0.01), false);
        if (tick % 7 == 0) add_near(60.0);
        if (tick % 11 == 0) add_near(150.0);
        w->step();
        ASSERT_TRUE(s.alive);
        const Vec2 h = s.head();
        for (const Placed& p : placed) {
            const bool within = h.distance_squared_to(p.pos) <= kReachSq;
            if (within) {
                ASSERT_FALSE(w->has_pellet(p.id)) << "tick " << tick;
            }
        }
        eaten += static_cast<int>(of_type(w->drain_events(), SimEventType::PELLET_EAT).size());
    }
    EXPECT_GT(eaten, 50);  // the path met pellets often enough to tell
}

// A reach that grows after a clear look (a magnet) reaches past the disc
// that look left: the snake looks again, and eats what the magnet brings in.
TEST(WorldTest, AMagnetEatsAtOnceBeyondTheLastClearLook) {
    test::TunablesGuard guard;
    GameConfig::MIN_RADIUS = 14.0;
    GameConfig::RADIUS_PER_SQRT_MASS = 0.0;  // radius 14, reach 30, with a magnet 250
    auto w = quiet_world(Mode::ENDLESS, 5);
    SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10);
    // Beside its path, 60 units off: beyond the plain reach, within the magnet's.
    const int64_t id = w->add_pellet(Vec2(40, 60), 1.0, Palette::GOLDEN);
    w->step();
    ASSERT_TRUE(w->has_pellet(id));
    w->give_power(s.id, PowerUp::MAGNET);
    w->step();
    EXPECT_FALSE(w->has_pellet(id));
}

TEST(WorldTest, TheEarlierSnakeEatsAContestedPellet) {
    auto w = quiet_world();
    SimSnake& a = add_placed(*w, Vec2(-20, 0), 0.0, 10);
    SimSnake& b = add_placed(*w, Vec2(20, 40), -std::numbers::pi / 2, 10);
    b.shield_time = 1.0;  // keep them from colliding
    a.shield_time = 1.0;
    const int64_t id = w->add_pellet(Vec2(0, 10), 5.0, Palette::GOLDEN);
    w->step();
    EXPECT_FALSE(w->has_pellet(id));
    EXPECT_DOUBLE_EQ(a.mass, 15.0);
    EXPECT_DOUBLE_EQ(b.mass, 10.0);
}

TEST(WorldTest, AmbientPelletsFollowTheWeights) {
    GameSim w(Mode::ENDLESS, 8);
    w.warm_start();
    int golden = 0, ones = 0;
    w.for_each_pellet([&](const PelletRecord& p) {
        if (p.value >= 5.0) {
            ++golden;
            EXPECT_EQ(p.color, Palette::GOLDEN);
        } else {
            ones += p.value == 1.0 ? 1 : 0;
            EXPECT_NE(
                std::find(Palette::PELLET_COLORS.begin(), Palette::PELLET_COLORS.end(), p.color),
                Palette::PELLET_COLORS.end());
        }
        EXPECT_LE(p.pos.length(), w.arena_radius - 40.0 + 1e-3);
    });
    EXPECT_NEAR(golden / 1621.0, 0.05, 0.02);
    EXPECT_NEAR(ones / 1621.0, 0.8, 0.04);
}

TEST(WorldTest, SpawnsAvoidHeadsAndFaceTheCentre) {
    GameSim w(Mode::ENDLESS, 31);
    w.warm_start();
    for (const auto& s : w.snake_list()) {
        EXPECT_LE(s->head().length(), w.arena_radius * 0.8 + 1.0);
        if (s->head().length() > 100.0) {
            double to_centre = (-s->head()).angle();
            EXPECT_LE(std::abs(wrap_angle(s->angle - to_centre)), 0.9 + 1e-9);
        }
        EXPECT_DOUBLE_EQ(s->shield_time, 2.0);
        EXPECT_GE(s->path.total_length, s->body_len + GameSim::TRIM_SLACK);
    }
    // The heads keep their distance from each other.
    double closest = 1e9;
    for (const auto& a : w.snake_list())
        for (const auto& b : w.snake_list())
            if (a != b) closest = std::min(closest, a->head().distance_to(b->head()));
    EXPECT_GT(closest, 300.0);
}

TEST(WorldTest, RespawnWaitsByMode) {
    struct Case {
        Mode mode;
        int wait_ticks;
    };
    for (const Case& c : {Case{Mode::ENDLESS, 0}, Case{Mode::RUSH, 180}}) {
        auto w = quiet_world(c.mode);
        SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, 10);
        w->kill(s, -1, DeathCause::BODY);
        int ticks = 0;
        while (!w->request_respawn(s.id) && ticks < 1000) {
            w->step();
            ++ticks;
        }
        EXPECT_NEAR(ticks, c.wait_ticks, 1) << static_cast<int>(c.mode);
        EXPECT_TRUE(s.alive);
        EXPECT_FALSE(w->request_respawn(s.id));  // alive now
    }
}

TEST(WorldTest, BotFillFollowsTheHumans) {
    GameSim w(Mode::ENDLESS, 3);
    int64_t h1 = w.add_snake("H1", 0, false);
    w.warm_start();
    EXPECT_EQ(w.snake_count(), 8u);
    int64_t h2 = w.add_snake("H2", 0, false);
    w.step();
    EXPECT_EQ(w.snake_count(), 8u);
    int64_t h3 = w.add_snake("H3", 0, false);
    w.step();
    EXPECT_EQ(w.snake_count(), 12u);
    EXPECT_EQ(w.human_count(), 3);
    (void)h1;
    (void)h2;

    // When the target drops, dead bots go first, then the lightest live ones.
    std::vector<SimSnake*> bots;
    for (const auto& s : w.snake_list())
        if (s->is_bot) bots.push_back(s.get());
    ASSERT_EQ(bots.size(), 9u);
    bots[5]->shield_time = 0.0;
    w.kill(*bots[5], -1, DeathCause::BODY);
    w.auto_respawn_bots = false;
    for (std::size_t i = 0; i < bots.size(); ++i)
        if (bots[i]->alive) bots[i]->mass = 100.0 + static_cast<double>(i);
    bots[7]->mass = 50.0;
    bots[2]->mass = 50.0;
    const int64_t dead = bots[5]->id, light_first = bots[2]->id, light_second = bots[7]->id;
    w.drain_events();
    w.remove_snake(h3);
    w.step();
    EXPECT_EQ(w.snake_count(), 8u);
    std::vector<int64_t> removed;
    for (const auto& e : w.drain_events())
        if (e.t == SimEventType::SNAKE_REMOVE) removed.push_back(e.id);
    ASSERT_EQ(removed.size(), 4u);
    EXPECT_EQ(removed[0], h3);
    EXPECT_EQ(removed[1], dead);
    EXPECT_EQ(removed[2], light_first);
    EXPECT_EQ(removed[3], light_second);
}

TEST(WorldTest, BotOverrideAndBotRespawnAsANewBot) {
    GameSim w(Mode::ENDLESS, 10);
    w.bot_target_override = 3;
    w.warm_start();
    ASSERT_EQ(w.snake_count(), 3u);
    SimSnake& bot = *w.get_snake(1);
    SimSnake& other = *w.get_snake(2);
    bot.shield_time = 0.0;
    other.nemesis_id = bot.id;
    bot.nemesis_id = other.id;
    bot.kills = 4;
    w.kill(bot, -1, DeathCause::BODY);
    EXPECT_GE(bot.respawn_wait, 1.5);
    EXPECT_LE(bot.respawn_wait, 3.0);
    w.drain_events();
    int ticks = 0;
    while (!bot.alive && ticks < 400) {
        w.step();
        ++ticks;
    }
    EXPECT_GE(ticks, 90);
    EXPECT_LE(ticks, 181);
    EXPECT_EQ(bot.kills, 0);
    EXPECT_EQ(bot.nemesis_id, other.id);  // still hunting its old killer
    EXPECT_EQ(other.nemesis_id, -1);      // references to it are cleared
    auto nem = of_type(w.drain_events(), SimEventType::NEMESIS);
    ASSERT_FALSE(nem.empty());
    EXPECT_EQ(nem[0].victim, other.id);
    EXPECT_EQ(nem[0].killer, -1);
}

TEST(WorldTest, ArenaFollowsTheSnakeCountAtItsSpeed) {
    GameSim w(Mode::ENDLESS, 10);
    w.bot_target_override = 8;
    w.warm_start();
    const double start = w.arena_radius;
    w.bot_target_override = 20;
    w.step();
    EXPECT_EQ(w.snake_count(), 20u);
    EXPECT_DOUBLE_EQ(w.arena_radius, start);  // the fill came after this tick's arena update
    w.step();
    EXPECT_NEAR(w.arena_radius - start, 1.0, 1e-9);  // 60 units a second
    EXPECT_NEAR(w.arena_radius - w.prev_arena_radius, 1.0, 1e-9);
    w.snap_arena();
    EXPECT_DOUBLE_EQ(w.arena_radius, GameConfig::arena_radius_for(20));
    EXPECT_GE(w.target_pellet_count(), 1621);
    EXPECT_EQ(w.target_pickup_count(), 5);
}

}  // namespace
}  // namespace zibble
