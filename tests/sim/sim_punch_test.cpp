// Punches: the split of the stolen mass, whom a puncher strikes, its reach,
// and the order of several punchers in one tick.
#include <gtest/gtest.h>

#include <cmath>

#include "core/palette.h"
#include "sim/game_sim.h"
#include "sim/sim_test_util.h"

namespace zibble {
namespace {

using test::of_type;
using test::quiet_world;

constexpr double kHalfPi = 1.5707963267948966;

double radius_of(double mass) {
    return GameConfig::radius_for_mass(mass);
}

// A snake laid straight behind `head`, steering straight on, no spawn shield.
SimSnake& add_at(GameSim& w, Vec2 head, double mass, int skin = 0) {
    const int64_t id = w.add_snake("S", skin, false, 1, 2);
    w.place_snake(id, head, 0.0, mass);
    SimSnake& s = *w.get_snake(id);
    s.shield_time = 0.0;
    w.set_input(id, 0.0, false);
    return s;
}

// Nearest sample of `s` to `p` among its body (tail odometer and ahead), or
// among what trails behind its tail when `slack`.
struct Nearest {
    double distance = 1e18;
    Vec2 pos;
};
Nearest nearest_sample(const GameSim& w, const SimSnake& s, Vec2 p, bool slack) {
    Nearest n;
    for (std::size_t i = static_cast<std::size_t>(s.cs_start); i < s.cs_slots.size(); ++i) {
        const auto slot = static_cast<std::size_t>(s.cs_slots[i]);
        const bool behind = w.seg_odo[slot] < w.seg_tail[static_cast<std::size_t>(s.slot)];
        if (behind != slack) continue;
        const Vec2 q = w.seg_grid.items[slot].pos;
        if (p.distance_to(q) < n.distance) n = {p.distance_to(q), q};
    }
    return n;
}

// A puncher of mass 20 at the origin heading +x, with PUNCH.
SimSnake& add_puncher(GameSim& w, Vec2 head = Vec2(0, 0), double mass = 20) {
    SimSnake& p = add_at(w, head, mass);
    w.give_power(p.id, PowerUp::PUNCH);
    return p;
}

TEST(PunchTest, TheStolenMassIsSplitBetweenPuncherAndPellets) {
    struct Case {
        double victim;
        double to_puncher;
        double amount;
        int pellets;
        double value;
    };
    const Case cases[] = {
        {12, 0.8, 2.0, 1, 0.4},    // the least amount; its fifth in one pellet
        {11, 0.8, 1.0, 1, 0.2},    // never below the start mass
        {100, 0.8, 6.0, 2, 0.6},   // 6 %: the rest of 1.2 in ceil(1.2) pellets
        {400, 0.8, 24.0, 4, 1.2},  // at least four pellets
        {500, 0.0, 30.0, 5, 6.0},  // none to the puncher: pellets of at most 6
        {200, 1.0, 12.0, 0, 0.0},  // all to the puncher: nothing drops
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.victim << " " << c.to_puncher);
        test::TunablesGuard guard;
        GameConfig::PUNCH_TO_PUNCHER = c.to_puncher;
        auto w = quiet_world();
        SimSnake& p = add_puncher(*w);
        SimSnake& v = add_at(*w, Vec2::of(60, radius_of(c.victim) + 15.0), c.victim, 3);
        w->drain_events();
        w->step();
        auto ev = w->drain_events();
        auto punches = of_type(ev, SimEventType::PUNCH);
        ASSERT_EQ(punches.size(), 1u);
        EXPECT_EQ(punches[0].victim, v.id);
        EXPECT_NEAR(punches[0].amount, c.amount, 1e-9);
        EXPECT_NEAR(v.mass, c.victim - c.amount, 1e-9);
        EXPECT_NEAR(p.mass, 20.0 + c.amount * c.to_puncher, 1e-9);
        EXPECT_DOUBLE_EQ(v.radius, radius_of(v.mass));
        EXPECT_DOUBLE_EQ(p.radius, radius_of(p.mass));

        // The rest falls at once, around the struck sample pushed out by the
        // victim's (new) radius, away from the puncher's head.
        const Vec2 head = p.head();
        const Vec2 struck = punches[0].pos;
        const double away = head.distance_to(struck);
        const Vec2 at = Vec2::of(struck.x + (struck.x - head.x) * v.radius / away,
                                 struck.y + (struck.y - head.y) * v.radius / away);
        auto adds = of_type(ev, SimEventType::PELLET_ADD);
        ASSERT_EQ(adds.size(), static_cast<std::size_t>(c.pellets));
        for (const auto& a : adds) {
            EXPECT_NEAR(a.value, c.value, 1e-9);
            EXPECT_EQ(a.color, Palette::segment_color(3, 0, 1));
            EXPECT_LE(a.pos.distance_to(at), GameSim::PUNCH_DROP_SCATTER * v.radius + 1e-3);
        }
        EXPECT_DOUBLE_EQ(w->pending_drop_mass, 0.0);
    }
}

TEST(PunchTest, NoPunchWhenThereIsNothingToTake) {
    struct Case {
        double victim;
        double steal_min, steal_fraction;
    };
    // Not above the start mass; or a tuning that takes nothing.
    for (const Case& c : {Case{10.00005, 2.0, 0.06}, Case{50, 0.0, 0.0}}) {
        SCOPED_TRACE(c.victim);
        test::TunablesGuard guard;
        GameConfig::PUNCH_STEAL_MIN = c.steal_min;
        GameConfig::PUNCH_STEAL_FRACTION = c.steal_fraction;
        auto w = quiet_world();
        SimSnake& p = add_puncher(*w);
        SimSnake& v = add_at(*w, Vec2::of(60, radius_of(c.victim) + 15.0), c.victim);
        w->drain_events();
        for (int i = 0; i < 5; ++i)
            w->step();
        EXPECT_TRUE(of_type(w->drain_events(), SimEventType::PUNCH).empty());
        EXPECT_DOUBLE_EQ(v.mass, c.victim);
        EXPECT_DOUBLE_EQ(p.mass, 20.0);
        EXPECT_EQ(p.punch_hits_left, 10);
        EXPECT_DOUBLE_EQ(p.punch_cooldown, 0.0);  // a miss starts no cooldown
        EXPECT_EQ(w->stats.punches, 0);
        EXPECT_DOUBLE_EQ(w->pending_drop_mass, 0.0);
    }
}

TEST(PunchTest, TheSmallestGapWinsNotTheNearestSample) {
    // A light snake on one side, a heavy one on the other; the gap is the
    // distance less the owner's radius.
    struct Case {
        double light_gap, heavy_gap;
        bool heavy_struck;
    };
    for (const Case& c : {Case{20, 17, true}, Case{17, 20, false}}) {
        SCOPED_TRACE(c.heavy_struck);
        auto w = quiet_world();
        SimSnake& p = add_puncher(*w);
        SimSnake& light = add_at(*w, Vec2::of(60, radius_of(12) + c.light_gap), 12);
        SimSnake& heavy = add_at(*w, Vec2::of(60, -(radius_of(400) + c.heavy_gap)), 400);
        w->drain_events();
        w->step();
        auto punches = of_type(w->drain_events(), SimEventType::PUNCH);
        ASSERT_EQ(punches.size(), 1u);
        EXPECT_EQ(punches[0].victim, c.heavy_struck ? heavy.id : light.id);
        if (c.heavy_struck) {
            // Struck though its body is the farther of the two.
            EXPECT_GT(nearest_sample(*w, heavy, p.head(), false).distance,
                      nearest_sample(*w, light, p.head(), false).distance);
        }
    }
}

TEST(PunchTest, ReachIsMeasuredFromTheHeadToTheBodysEdge) {
    // A dry run without the power finds the victim's nearest sample after one
    // tick; the victim is then moved sideways so that the gap is reach +- 0.01.
    for (double delta : {-0.01, 0.01}) {
        SCOPED_TRACE(delta);
        const double y0 = 45.0;
        Vec2 offset;
        {
            auto dry = quiet_world();
            SimSnake& p = add_at(*dry, Vec2(0, 0), 20);
            SimSnake& v = add_at(*dry, Vec2::of(60, y0), 30);
            dry->step();
            const Nearest n = nearest_sample(*dry, v, p.head(), false);
            offset = Vec2::of(n.pos.x - p.head().x, n.pos.y - p.head().y);
        }
        const double reach = GameConfig::PUNCH_REACH * radius_of(20);
        const double want = reach + delta + radius_of(30);
        const double dy = std::sqrt(want * want - offset.x * offset.x);
        auto w = quiet_world();
        SimSnake& p = add_puncher(*w);
        SimSnake& v = add_at(*w, Vec2::of(60, y0 + dy - offset.y), 30);
        w->drain_events();
        w->step();
        const bool punched = !of_type(w->drain_events(), SimEventType::PUNCH).empty();
        EXPECT_EQ(punched, delta < 0);
        if (!punched) {
            const double gap = nearest_sample(*w, v, p.head(), false).distance - v.radius;
            EXPECT_GT(gap, reach);
            EXPECT_LT(gap, reach + 0.02);
        }
    }
}

TEST(PunchTest, TheTrailBehindTheTailCannotBeStruck) {
    // The puncher follows in line behind the victim's tail at the same speed,
    // its head among the samples that trail behind that tail.
    const double rv = radius_of(12), reach = GameConfig::PUNCH_REACH * radius_of(10);
    const double spacing = GameConfig::segment_spacing(rv);
    struct Case {
        double behind;  // from the victim's tail point to the puncher's head
        bool punched;
    };
    for (const Case& c : {Case{reach + rv + 1.0, false}, Case{reach + rv - spacing - 1.0, true}}) {
        SCOPED_TRACE(c.behind);
        auto w = quiet_world();
        SimSnake& v = add_at(*w, Vec2(300, 0), 12);
        SimSnake& p = add_puncher(*w, Vec2::of(300.0 - v.body_len - c.behind, 0.0), 10);
        w->drain_events();
        w->step();
        ASSERT_TRUE(p.alive);
        const bool punched = !of_type(w->drain_events(), SimEventType::PUNCH).empty();
        EXPECT_EQ(punched, c.punched);
        if (!punched) {
            // What trails behind the tail was within reach all the same.
            EXPECT_LT(nearest_sample(*w, v, p.head(), true).distance - v.radius, reach);
            EXPECT_GT(nearest_sample(*w, v, p.head(), false).distance - v.radius, reach);
        }
    }
}

TEST(PunchTest, APuncherThatDiesInTheTickStrikesNobody) {
    // Deaths are carried out before the punches: a puncher whose head runs
    // into a body this tick is gone before it could strike.
    for (bool crash : {false, true}) {
        SCOPED_TRACE(crash);
        auto w = quiet_world();
        SimSnake& p = add_puncher(*w);
        SimSnake& v = add_at(*w, Vec2::of(60, radius_of(100) + 15.0), 100);
        if (crash) {
            // Its body runs across the puncher's path, just where the head moves to.
            const int64_t k = w->add_snake("K", 0, false, 1, 2);
            w->place_snake(k, Vec2::of(281.0 * GameConfig::TICK_DT, -60.0), -kHalfPi, 10);
            w->get_snake(k)->shield_time = 0.0;
            w->set_input(k, -kHalfPi, false);
        }
        w->drain_events();
        w->step();
        auto ev = w->drain_events();
        EXPECT_EQ(p.alive, !crash);
        EXPECT_EQ(of_type(ev, SimEventType::PUNCH).size(), crash ? 0u : 1u);
        EXPECT_EQ(v.mass < 100.0, !crash);
    }
}

TEST(PunchTest, PunchersStrikeInListOrderOnTheMassLeft) {
    // Two punchers beside a victim of 12: the first takes 2, which leaves the
    // victim at the start mass for the second.
    for (bool upper_first : {true, false}) {
        SCOPED_TRACE(upper_first);
        auto w = quiet_world();
        const double y = radius_of(12) + 15.0;
        SimSnake& v = add_at(*w, Vec2(60, 0), 12);
        SimSnake& first = add_puncher(*w, Vec2::of(0, upper_first ? -y : y));
        SimSnake& second = add_puncher(*w, Vec2::of(0, upper_first ? y : -y));
        w->drain_events();
        w->step();
        auto punches = of_type(w->drain_events(), SimEventType::PUNCH);
        ASSERT_EQ(punches.size(), 1u);
        EXPECT_EQ(punches[0].puncher, first.id);
        EXPECT_DOUBLE_EQ(v.mass, 10.0);
        EXPECT_EQ(first.punch_hits_left, 9);
        EXPECT_EQ(second.punch_hits_left, 10);
        EXPECT_DOUBLE_EQ(second.punch_cooldown, 0.0);
    }
}

TEST(PunchTest, ARefreshedPunchStrikesAgainAtOnce) {
    auto w = quiet_world();
    SimSnake& p = add_puncher(*w);
    SimSnake& v = add_at(*w, Vec2::of(60, radius_of(300) + 15.0), 300);
    w->step();
    ASSERT_EQ(p.punch_hits_left, 9);
    ASSERT_GT(p.punch_cooldown, 0.0);
    w->give_power(p.id, PowerUp::PUNCH);
    EXPECT_EQ(p.punch_hits_left, 10);
    EXPECT_DOUBLE_EQ(p.punch_cooldown, 0.0);
    w->drain_events();
    w->step();  // one tick later instead of 18
    auto punches = of_type(w->drain_events(), SimEventType::PUNCH);
    ASSERT_EQ(punches.size(), 1u);
    EXPECT_EQ(punches[0].victim, v.id);
    EXPECT_EQ(punches[0].hits_left, 9);
    EXPECT_EQ(w->stats.punches, 2);
}

}  // namespace
}  // namespace zibble
