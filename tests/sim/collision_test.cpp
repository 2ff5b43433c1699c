// Head-on and body collisions, kill credit, revenge and nemesis, and drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/palette.h"
#include "sim/game_sim.h"
#include "sim/sim_test_util.h"

namespace zibble {
namespace {

using test::add_placed;
using test::of_type;
using test::quiet_world;

constexpr double kPi = std::numbers::pi;

// Owns the world; a and b point at snakes inside it, so they are valid only while w lives.
// Returning a Duel by value moves the pointer, not the world, and leaves both usable.
struct Duel {
    std::unique_ptr<GameSim> w;
    SimSnake* a;
    SimSnake* b;
};

// Two snakes whose heads meet head-on in the next tick.
Duel head_on(double mass_a, double mass_b) {
    Duel d{quiet_world(), nullptr, nullptr};
    d.a = &add_placed(*d.w, Vec2(-10, 0), 0.0, mass_a);
    d.b = &add_placed(*d.w, Vec2(10, 0), kPi, mass_b);
    // Placing snakes may queue events; dropping them here leaves the tests with only what their
    // own step produces.
    d.w->drain_events();
    return d;
}

TEST(CollisionTest, HeadOnIsSettledBySize) {
    struct Case {
        double a, b;
        bool a_dies, b_dies;
    };
    // Near-equal masses kill both: a 4% lead is not enough to survive, a 6% lead is. The last case
    // swaps the sides to show that the order of adding does not matter.
    const Case cases[] = {{100, 104, true, true}, {100, 106, true, false}, {106, 100, false, true}};
    for (const auto& c : cases) {
        Duel d = head_on(c.a, c.b);
        d.w->step();
        auto dies = of_type(d.w->drain_events(), SimEventType::SNAKE_DIE);
        EXPECT_EQ(!d.a->alive, c.a_dies) << c.a << " vs " << c.b;
        EXPECT_EQ(!d.b->alive, c.b_dies) << c.a << " vs " << c.b;
        ASSERT_EQ(dies.size(), static_cast<std::size_t>(c.a_dies + c.b_dies));
        for (const auto& e : dies) {
            EXPECT_EQ(e.cause, DeathCause::HEAD_ON);
            EXPECT_EQ(e.killer, e.id == d.a->id ? d.b->id : d.a->id);
            EXPECT_EQ(e.killer_emote, 1);
            EXPECT_EQ(e.killer_quip, 2);
        }
        // The statistic counts deaths, not collisions, so a mutual kill adds 2.
        EXPECT_EQ(d.w->stats.head_on, c.a_dies + c.b_dies);
    }
}

// With equal masses both would die. The shield time of 1.0 outlasts the single step, and it must
// save the unshielded snake as well as its owner.
TEST(CollisionTest, SpawnShieldDisarmsAndProtects) {
    Duel d = head_on(100, 100);
    d.b->shield_time = 1.0;
    d.w->step();
    EXPECT_TRUE(d.a->alive);
    EXPECT_TRUE(d.b->alive);
}

// Unlike the spawn shield, the power leaves its owner dangerous. The usual size rule still decides
// A's fate: 100 against 104 is near enough to equal to kill it, 100 against 90 is not.
TEST(CollisionTest, ShieldPowerProtectsButStillKills) {
    struct Case {
        double a, b;
        bool a_dies;
    };
    for (const Case& c : {Case{100, 104, true}, Case{100, 90, false}}) {
        Duel d = head_on(c.a, c.b);
        d.w->give_power(d.b->id, PowerUp::SHIELD);
        d.w->step();
        EXPECT_TRUE(d.b->alive);
        EXPECT_EQ(!d.a->alive, c.a_dies) << c.a << " vs " << c.b;
    }
}

TEST(CollisionTest, BodyHitKillsTheHeadsOwnerAndCreditsTheBody) {
    auto w = quiet_world();
    SimSnake& b = add_placed(*w, Vec2(200, 0), 0.0, 50);      // body along y = 0 behind x = 200
    SimSnake& a = add_placed(*w, Vec2(0, -20), kPi / 2, 50);  // heading down into it
    w->drain_events();
    // Stops at the tick of the death, with ten ticks as the limit. Events pile up over these steps
    // and are drained once afterwards, since draining empties the queue for both lookups.
    for (int i = 0; i < 10 && a.alive; ++i)
        w->step();
    ASSERT_FALSE(a.alive);
    EXPECT_TRUE(b.alive);
    auto ev = w->drain_events();
    auto dies = of_type(ev, SimEventType::SNAKE_DIE);
    ASSERT_EQ(dies.size(), 1u);
    EXPECT_EQ(dies[0].killer, b.id);
    EXPECT_EQ(dies[0].cause, DeathCause::BODY);
    EXPECT_DOUBLE_EQ(dies[0].mass, 50.0);
    EXPECT_EQ(b.kills, 1);
    EXPECT_EQ(a.nemesis_id, b.id);
    auto nem = of_type(ev, SimEventType::NEMESIS);
    ASSERT_EQ(nem.size(), 1u);
    EXPECT_EQ(nem[0].victim, a.id);
    EXPECT_EQ(nem[0].killer, b.id);
    EXPECT_EQ(w->stats.kills, 1);
    // A dead snake must leave no collision samples behind, or others could still run into it.
    EXPECT_EQ(a.cs_slots.size(), 0u);
    EXPECT_DOUBLE_EQ(a.respawn_wait, 0.0);  // a human in Endless
    EXPECT_TRUE(w->request_respawn(a.id));
}

// B runs along +x; A's head is put just beside the part of B's trail that has
// fallen behind its tail but was body `ago` ticks before.
struct SlackScene {
    std::unique_ptr<GameSim> w;
    SimSnake* a;
    SimSnake* b;
};

// Builds the same geometry with or without lag compensation, so the flag alone explains a
// different outcome. The 30 ticks run first give B a trail and cover more than the 15 ticks of
// lag.
SlackScene slack_scene(bool lag) {
    SlackScene s{quiet_world(), nullptr, nullptr};
    s.b = &add_placed(*s.w, Vec2(-600, 0), 0.0, 10);
    s.a = &add_placed(*s.w, Vec2(0, 900), 0.0, 10);
    if (lag) s.w->set_lag_comp(s.a->id, 0.25);  // 15 ticks
    for (int i = 0; i < 30; ++i)
        s.w->step();
    // A sample about 20 units behind B's tail odometer.
    const double want = s.b->odo - s.b->body_len - 20.0;
    Vec2 target;
    // Samples run from oldest to newest with a rising odometer, so the first one at or past the
    // wanted reading is the closest from that side. With odo 300 and body_len 100 the tail is at
    // 200 and the search wants 180.
    for (std::size_t i = s.b->cs_start; i < s.b->cs_slots.size(); ++i) {
        auto slot = static_cast<std::size_t>(s.b->cs_slots[i]);
        if (s.w->seg_odo[slot] >= want) {
            target = s.w->seg_grid.items[slot].pos;
            break;
        }
    }
    // A arrives 4 units above that sample, heading down, in the next tick.
    s.w->place_snake(s.a->id, Vec2::of(target.x - 4.7, target.y - 8.0), kPi / 2, 10);
    s.w->drain_events();
    return s;
}

TEST(CollisionTest, SlackBehindTheTailIsHarmlessWithoutLag) {
    SlackScene s = slack_scene(false);
    s.w->step();
    EXPECT_TRUE(s.a->alive);
}

// A moves about 4 units a tick, and at that pace B's tail left the sample some 5 ticks ago, well
// inside the 15 that A is granted. The body is judged as A saw it, so the hit counts.
TEST(CollisionTest, LagCompensationJudgesTheBodyOfEarlierTicks) {
    SlackScene s = slack_scene(true);
    s.w->step();
    EXPECT_FALSE(s.a->alive);
    auto dies = of_type(s.w->drain_events(), SimEventType::SNAKE_DIE);
    ASSERT_EQ(dies.size(), 1u);
    EXPECT_EQ(dies[0].killer, s.b->id);
}

// Masses 100 and 102 are close enough for both to die. A's death is dealt first, so B avenges
// first; A then takes its revenge although already dead. Revenge normally clears the avenger's
// nemesis, which must not wipe the one A's own death has just set.
TEST(CollisionTest, MutualNemesesBothTakeRevenge) {
    Duel d = head_on(100, 102);
    d.a->nemesis_id = d.b->id;
    d.b->nemesis_id = d.a->id;
    d.w->step();
    auto ev = d.w->drain_events();
    ASSERT_FALSE(d.a->alive);
    ASSERT_FALSE(d.b->alive);
    auto rev = of_type(ev, SimEventType::REVENGE);
    ASSERT_EQ(rev.size(), 2u);
    EXPECT_EQ(rev[0].avenger, d.b->id);
    EXPECT_EQ(rev[0].target, d.a->id);
    EXPECT_EQ(rev[1].avenger, d.a->id);
    EXPECT_EQ(d.w->stats.revenges, 2);
    // Each died by the other's hand, so each ends with the other as nemesis, whatever the
    // order the deaths were dealt in.
    EXPECT_EQ(d.a->nemesis_id, d.b->id);
    EXPECT_EQ(d.b->nemesis_id, d.a->id);
    // Order around the first death: die, revenge, nemesis.
    std::vector<SimEventType> kinds;
    for (const auto& e : ev)
        if (e.t != SimEventType::PELLET_ADD) kinds.push_back(e.t);
    EXPECT_EQ(kinds, (std::vector<SimEventType>{SimEventType::SNAKE_DIE, SimEventType::REVENGE,
                                                SimEventType::NEMESIS, SimEventType::SNAKE_DIE,
                                                SimEventType::REVENGE, SimEventType::NEMESIS}));
    // Death drops (0.8) and revenge bonuses (0.5), less this tick's 32 pellets.
    const double queued = 1.3 * (100 + 102);
    double released = 0.0;
    auto adds = of_type(ev, SimEventType::PELLET_ADD);
    EXPECT_EQ(adds.size(), 32u);
    for (const auto& e : adds)
        released += e.value;
    EXPECT_NEAR(d.w->pending_drop_mass, queued - released, 1e-6);
}

// Expected figures for one mass. Pellets times value is 0.8 of the mass, and ticks is pellets / 32
// rounded up: 667 / 32 gives 21.
struct DropCase {
    double mass;
    int positions;
    int pellets;
    double value;
    int ticks;
};

TEST(CollisionTest, DeathDropFigures) {
    const DropCase cases[] = {
        {10, 26, 8, 1.0, 1},
        {1000, 224, 224, 800.0 / 224, 7},
        {5000, 320, 667, 4000.0 / 667, 21},
    };
    for (const auto& c : cases) {
        auto w = quiet_world();
        SimSnake& s = add_placed(*w, Vec2(0, 0), 0.0, c.mass);
        w->place_snake_arc(s.id, 1200.0, 0.0, true, c.mass);  // the whole body inside the arena
        // Killer -1 means nobody is credited, so no revenge bonus mixes with the death drop.
        w->kill(s, -1, DeathCause::BODY);
        EXPECT_EQ(s.body_count, c.positions) << c.mass;
        w->drain_events();
        int total = 0, ticks = 0;
        std::vector<SimEvent> adds;
        // Ends at the first tick without pellets, so a gap in the release would show up as a low
        // total. The limit of 40 lies well above the longest case, 21.
        while (ticks < 40) {
            w->step();
            auto a = of_type(w->drain_events(), SimEventType::PELLET_ADD);
            if (a.empty()) break;
            EXPECT_LE(a.size(), 32u);
            adds.insert(adds.end(), a.begin(), a.end());
            total += static_cast<int>(a.size());
            ++ticks;
        }
        EXPECT_EQ(total, c.pellets) << c.mass;
        EXPECT_EQ(ticks, c.ticks) << c.mass;
        // This comparison has practically no tolerance at zero, so a rounding residue from
        // releasing the mass bit by bit would fail.
        EXPECT_DOUBLE_EQ(w->pending_drop_mass, 0.0);
        for (std::size_t k = 0; k < adds.size(); ++k) {
            EXPECT_NEAR(adds[k].value, c.value, 1e-9);
            // Spreads the pellets evenly over the body. With 320 positions and 667 pellets about
            // two share a position: k = 3 gives 960 / 667, cut to 1, and the last, k = 666, gives
            // 319.
            auto idx = std::min(static_cast<int>(static_cast<double>(k) * c.positions / c.pellets),
                                c.positions - 1);
            const Vec2 at = s.body[static_cast<std::size_t>(idx)];
            EXPECT_LE(adds[k].pos.distance_to(at), 0.7 * s.radius + 1e-3) << c.mass << " " << k;
            EXPECT_EQ(adds[k].color, Palette::segment_color(s.skin, idx, c.positions));
        }
    }
    // The first figures: a snake of mass 10 drops at body positions 0, 3, 6, ... 22.
    std::vector<int> idx;
    // Integer division cuts the fraction: k = 3 gives 78 / 8 = 9, k = 4 gives exactly 13, hence
    // the one step of 4.
    for (int k = 0; k < 8; ++k)
        idx.push_back(std::min(k * 26 / 8, 25));
    EXPECT_EQ(idx, (std::vector<int>{0, 3, 6, 9, 13, 16, 19, 22}));
}

TEST(CollisionTest, RevengeBonusScattersConfettiOverTheFrontHalf) {
    auto w = quiet_world();
    SimSnake& v = add_placed(*w, Vec2(0, 0), 0.0, 1000);
    w->place_snake_arc(v.id, 1200.0, 0.0, true, 1000);
    SimSnake& k = add_placed(*w, Vec2(0, 1000), 0.0, 20);
    k.nemesis_id = v.id;
    w->kill(v, k.id, DeathCause::BODY);
    // 800 from the death and 500 from the revenge bonus, both queued by the kill itself before any
    // step.
    EXPECT_NEAR(w->pending_drop_mass, 1300.0, 1e-9);
    w->drain_events();
    std::vector<SimEvent> adds;
    // 336 pellets at 32 a tick need 11 ticks, so 20 leave room to spare.
    for (int i = 0; i < 20; ++i) {
        w->step();
        auto a = of_type(w->drain_events(), SimEventType::PELLET_ADD);
        adds.insert(adds.end(), a.begin(), a.end());
    }
    ASSERT_EQ(adds.size(), 224u + 112u);
    // Death drops are released first, so the bonus starts at index 224. Its colours come from the
    // general pellet palette instead of the victim's skin.
    for (std::size_t i = 224; i < adds.size(); ++i) {
        EXPECT_NEAR(adds[i].value, 500.0 / 112, 1e-9);
        EXPECT_NE(
            std::find(Palette::PELLET_COLORS.begin(), Palette::PELLET_COLORS.end(), adds[i].color),
            Palette::PELLET_COLORS.end());
        // One bonus pellet per position: the index runs from 0 to 111, half of the 224 body
        // positions. The scatter allowed is wider than for death drops, 1.6 radii against 0.7.
        auto idx = static_cast<std::size_t>(std::min((static_cast<int>(i) - 224) * 112 / 112, 223));
        EXPECT_LE(adds[i].pos.distance_to(v.body[idx]), 1.6 * v.radius + 1e-3);
    }
    // Revenge settles the score, so the avenger's nemesis goes back to -1, meaning none.
    EXPECT_EQ(k.nemesis_id, -1);
}

}  // namespace
}  // namespace zibble
