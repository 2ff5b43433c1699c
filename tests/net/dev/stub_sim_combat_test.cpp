// The stub's fights: collisions, head-on settlement, death drops, revenge,
// punches, the nuke and power-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/palette.h"
#include "net/dev/stub_sim_fixture.h"

namespace zibble::test {
namespace {

using T = SimEventType;
constexpr double kPi = std::numbers::pi;

// Two snakes heading at each other, heads 30 apart: they meet head-on in one tick.
struct HeadOnCase {
    double a, b;
    bool a_dies, b_dies;
};

class StubHeadOnTest : public StubEmptyWorldTest,
                       public ::testing::WithParamInterface<HeadOnCase> {};

TEST_P(StubHeadOnTest, LighterDiesBothWithinTheTieRatio) {
    const HeadOnCase c = GetParam();
    make();
    int64_t a = add(c.a, Vec2(0, 0), 0);
    int64_t b = add(c.b, Vec2(30, 0), kPi);
    std::vector<SimEvent> ev = step_and_drain();
    EXPECT_EQ(snake(a).alive, !c.a_dies);
    EXPECT_EQ(snake(b).alive, !c.b_dies);
    std::vector<SimEvent> dies = events_of(ev, T::SNAKE_DIE);
    ASSERT_EQ(dies.size(), static_cast<std::size_t>(c.a_dies + c.b_dies));
    for (const SimEvent& d : dies) {
        EXPECT_EQ(d.cause, DeathCause::BODY);  // head-on is reported as a body death
        EXPECT_EQ(d.killer, d.id == a ? b : a);
        EXPECT_FALSE(d.has_killer_emote);
    }
    // Dying together is no revenge: neither had killed the other before.
    EXPECT_TRUE(events_of(ev, T::REVENGE).empty());
    if (c.a_dies) {
        EXPECT_EQ(snake(a).nemesis_id, b);
        EXPECT_EQ(snake(b).kills, 1);
    }
    if (c.b_dies) {
        EXPECT_EQ(snake(b).nemesis_id, a);
    }
}

INSTANTIATE_TEST_SUITE_P(Masses, StubHeadOnTest,
                         ::testing::Values(HeadOnCase{100, 104, true, true},
                                           HeadOnCase{104, 100, true, true},
                                           HeadOnCase{100, 110, true, false},
                                           HeadOnCase{110, 100, false, true}),
                         [](const auto& info) {
                             return "a" + std::to_string(static_cast<int>(info.param.a)) + "_b" +
                                    std::to_string(static_cast<int>(info.param.b));
                         });

// Snake `a` runs its head into the middle of `b`'s body, which lies along the x axis.
class StubBodyHitTest : public StubEmptyWorldTest {
  protected:
    void SetUp() override {
        StubEmptyWorldTest::SetUp();
        make();
    }
    void place_pair(double a_mass = 10, double b_mass = 50) {
        b = add(b_mass, Vec2(200, 0), 0);
        a = add(a_mass, Vec2(100, 20), -kPi / 2);
    }
    int64_t a = -1, b = -1;
};

TEST_F(StubBodyHitTest, HeadOnBodyKillsAndDropsTheMass) {
    place_pair();
    std::vector<SimEvent> ev = step_and_drain();
    ASSERT_FALSE(snake(a).alive);
    EXPECT_TRUE(snake(b).alive);
    EXPECT_EQ(snake(b).kills, 1);
    EXPECT_EQ(snake(a).nemesis_id, b);
    EXPECT_EQ(snake(a).respawn_wait, 0.0);  // Endless: at once

    // Mass 10 × 0.8 = 8 in ceil(8 / 6) = 2 pellets of 4, near the body, in skin colour a.
    std::vector<SimEvent> drops = events_of(ev, T::PELLET_ADD);
    ASSERT_EQ(drops.size(), 2u);
    for (const SimEvent& d : drops) {
        EXPECT_DOUBLE_EQ(d.value, 4.0);
        EXPECT_EQ(d.color, Palette::skin(3).a);
    }
    EXPECT_LT(drops[0].pos.distance_to(Vec2(100, 15.3f)), 12.0);  // the head sample
    // Pellets first, then the death, then the new nemesis.
    std::vector<SimEventType> order = kinds_of(ev);
    std::erase_if(order, [](SimEventType t) { return t == T::PICKUP_ADD; });
    EXPECT_EQ(order,
              (std::vector<SimEventType>{T::PELLET_ADD, T::PELLET_ADD, T::SNAKE_DIE, T::NEMESIS}));
    SimEvent die = events_of(ev, T::SNAKE_DIE)[0];
    EXPECT_EQ(die.id, a);
    EXPECT_EQ(die.killer, b);
    EXPECT_DOUBLE_EQ(die.mass, 10.0);
    SimEvent nem = events_of(ev, T::NEMESIS)[0];
    EXPECT_EQ(nem.victim, a);
    EXPECT_EQ(nem.killer, b);

    // A dead human comes back only when asked; a second request fails.
    step_and_drain(10);
    EXPECT_FALSE(snake(a).alive);
    EXPECT_TRUE(sim->request_respawn(a));
    EXPECT_FALSE(sim->request_respawn(a));
    EXPECT_EQ(snake(a).kills, 0);
    EXPECT_EQ(snake(a).nemesis_id, b);  // kept through the respawn
}

TEST_F(StubBodyHitTest, DeathDropCountFollowsTheMassUpToTheBodySamples) {
    struct Case {
        double mass;
        std::size_t pellets;
    };
    // 1000 × 0.8 = 800 in ceil(800 / 6) = 134 pellets; 20000 × 0.8 = 16000
    // would be 2667, capped at the 320 body samples.
    for (Case c : {Case{1000, 134}, Case{20000, 320}}) {
        sim = std::make_unique<StubSim>(Mode::ENDLESS, 4);
        place_pair(c.mass, 50);
        std::vector<SimEvent> ev = step_and_drain();
        ASSERT_FALSE(snake(a).alive) << c.mass;
        std::vector<SimEvent> drops = events_of(ev, T::PELLET_ADD);
        ASSERT_EQ(drops.size(), c.pellets) << c.mass;
        EXPECT_NEAR(drops[0].value, c.mass * 0.8 / static_cast<double>(c.pellets), 1e-9);
    }
}

struct ShieldCase {
    const char* name;
    bool a_spawn_shield, a_power, b_spawn_shield, b_power;
    bool a_dies;
};

class StubShieldTest : public StubBodyHitTest, public ::testing::WithParamInterface<ShieldCase> {};

TEST_P(StubShieldTest, ShieldsDecideWhoCanDieAndKill) {
    const ShieldCase c = GetParam();
    GameConfig::SPAWN_SHIELD_TIME = c.b_spawn_shield ? 2.0 : 0.0;
    b = add(50, Vec2(200, 0), 0);
    GameConfig::SPAWN_SHIELD_TIME = c.a_spawn_shield ? 2.0 : 0.0;
    a = add(10, Vec2(100, 20), -kPi / 2);
    if (c.a_power) sim->give_power(a, PowerUp::SHIELD);
    if (c.b_power) sim->give_power(b, PowerUp::SHIELD);
    step_and_drain();
    EXPECT_EQ(snake(a).alive, !c.a_dies) << c.name;
    EXPECT_TRUE(snake(b).alive) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StubShieldTest,
    ::testing::Values(ShieldCase{"none", false, false, false, false, true},
                      ShieldCase{"victim shield power", false, true, false, false, false},
                      ShieldCase{"victim spawn shield", true, false, false, false, false},
                      ShieldCase{"killer spawn shield", false, false, true, false, false},
                      ShieldCase{"killer shield power still kills", false, false, false, true,
                                 true}),
    [](const auto& info) {
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST_F(StubBodyHitTest, KillingOnesNemesisPaysTheRevengeBonus) {
    place_pair(10, 50);
    step_and_drain();  // b kills a
    ASSERT_EQ(snake(a).nemesis_id, b);
    ASSERT_TRUE(sim->request_respawn(a));
    // Now a's body lies across b's path.
    sim->place_snake(a, Vec2(300, 0), 0, 40);
    sim->place_snake(b, Vec2(200, 20), -kPi / 2, 30);
    sim->set_input(a, 0, false);
    sim->set_input(b, -kPi / 2, false);
    sim->drain_events();
    std::vector<SimEvent> ev = step_and_drain();
    ASSERT_FALSE(snake(b).alive);
    EXPECT_EQ(snake(a).nemesis_id, -1);  // avenged
    EXPECT_EQ(snake(b).nemesis_id, a);
    EXPECT_EQ(snake(a).kills, 1);
    std::vector<SimEvent> rev = events_of(ev, T::REVENGE);
    ASSERT_EQ(rev.size(), 1u);
    EXPECT_EQ(rev[0].avenger, a);
    EXPECT_EQ(rev[0].target, b);
    // 30 × (0.8 + 0.5) = 39 in 7 pellets; the revenge comes first.
    std::vector<SimEvent> drops = events_of(ev, T::PELLET_ADD);
    ASSERT_EQ(drops.size(), 7u);
    EXPECT_NEAR(drops[0].value, 39.0 / 7.0, 1e-9);
    std::vector<SimEventType> order = kinds_of(ev);
    std::erase_if(order, [](SimEventType t) { return t == T::PELLET_ADD || t == T::PICKUP_ADD; });
    EXPECT_EQ(order, (std::vector<SimEventType>{T::REVENGE, T::SNAKE_DIE, T::NEMESIS}));
}

// Both snakes run their heads into each other's bodies in one step, the one
// whose nemesis is the other first in line: the revenge is paid, and each ends
// with the other as its nemesis, whatever the order of the deaths.
TEST_F(StubEmptyWorldTest, MutualKillWithRevengeLeavesEachTheOtherAsNemesis) {
    make();
    int64_t k = add(10, Vec2(100, 20), -kPi / 2);
    int64_t v = add(50, Vec2(200, 0), 0);
    step_and_drain();  // v kills k
    ASSERT_EQ(snake(k).nemesis_id, v);
    ASSERT_TRUE(sim->request_respawn(k));
    // Side by side, heading opposite ways, each head beside the other's body.
    sim->place_snake(k, Vec2(0, 0), 0, 10);
    sim->place_snake(v, Vec2(-80, 15), kPi, 10);
    sim->set_input(k, 0, false);
    sim->set_input(v, kPi, false);
    sim->drain_events();
    std::vector<SimEvent> ev = step_and_drain();
    ASSERT_FALSE(snake(k).alive);
    ASSERT_FALSE(snake(v).alive);
    std::vector<SimEvent> rev = events_of(ev, T::REVENGE);
    ASSERT_EQ(rev.size(), 1u);
    EXPECT_EQ(rev[0].avenger, k);
    EXPECT_EQ(snake(k).nemesis_id, v);
    EXPECT_EQ(snake(v).nemesis_id, k);
}

TEST_F(StubEmptyWorldTest, RemovingASnakeWritesOnlyItsRemovalAndClearsNemeses) {
    make();
    int64_t b = add(50, Vec2(200, 0), 0);
    int64_t a = add(10, Vec2(100, 20), -kPi / 2);
    step_and_drain();
    ASSERT_EQ(snake(a).nemesis_id, b);
    ASSERT_TRUE(snake(b).alive);
    sim->remove_snake(b);
    std::vector<SimEvent> ev = sim->drain_events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].t, T::SNAKE_REMOVE);
    EXPECT_EQ(ev[0].id, b);
    EXPECT_EQ(snake(a).nemesis_id, -1);
    EXPECT_EQ(sim->find_snake(b), nullptr);
}

TEST_F(StubEmptyWorldTest, CollisionsAreJudgedOnOneState) {
    // Two snakes passing each other, each head touching the other's body: both
    // die, though the first death is found before the second is judged.
    make();
    int64_t a = add(20, Vec2(0, 0), 0);
    int64_t b = add(20, Vec2(-50, 15), kPi);
    std::vector<SimEvent> ev = step_and_drain();
    EXPECT_FALSE(snake(a).alive);
    EXPECT_FALSE(snake(b).alive);
    EXPECT_EQ(snake(a).nemesis_id, b);
    EXPECT_EQ(snake(b).nemesis_id, a);
    EXPECT_EQ(snake(a).kills, 1);
    EXPECT_EQ(snake(b).kills, 1);
    EXPECT_EQ(events_of(ev, T::SNAKE_DIE).size(), 2u);
    EXPECT_TRUE(events_of(ev, T::REVENGE).empty());
}

TEST_F(StubEmptyWorldTest, DeathsCanBeSwitchedOff) {
    make();
    sim->allow_deaths = false;
    int64_t a = add(100, Vec2(0, 0), 0);
    int64_t b = add(100, Vec2(30, 0), kPi);
    step_and_drain(3);
    EXPECT_TRUE(snake(a).alive);
    EXPECT_TRUE(snake(b).alive);
}

// ---- punches

struct PunchCase {
    double victim_mass;
    double amount;  // 0: no punch
};

class StubPunchTest : public StubEmptyWorldTest, public ::testing::WithParamInterface<PunchCase> {};

TEST_P(StubPunchTest, PunchStealsMassButNeverBelowTheStartMass) {
    const PunchCase c = GetParam();
    make();
    // The puncher swims alongside the victim's body, 40 units off: inside its
    // punch reach, outside the hit radius.
    int64_t v = add(c.victim_mass, Vec2(200, 0), 0);
    int64_t p = add(50, Vec2(100, 40), 0);
    sim->give_power(p, PowerUp::PUNCH);
    ASSERT_EQ(snake(p).punch_hits_left, GameConfig::PUNCH_MAX_HITS);
    std::vector<SimEvent> ev = step_and_drain();
    ASSERT_TRUE(snake(p).alive);
    std::vector<SimEvent> punches = events_of(ev, T::PUNCH);
    if (c.amount == 0) {
        EXPECT_TRUE(punches.empty());
        EXPECT_EQ(snake(v).mass, c.victim_mass);
        return;
    }
    ASSERT_EQ(punches.size(), 1u);
    EXPECT_EQ(punches[0].puncher, p);
    EXPECT_EQ(punches[0].victim, v);
    EXPECT_NEAR(punches[0].amount, c.amount, 1e-9);
    EXPECT_EQ(punches[0].hits_left, GameConfig::PUNCH_MAX_HITS - 1);
    EXPECT_NEAR(snake(v).mass, c.victim_mass - c.amount, 1e-9);
    EXPECT_NEAR(snake(p).mass, 50 + c.amount * GameConfig::PUNCH_TO_PUNCHER, 1e-9);
    EXPECT_GE(snake(v).mass, GameConfig::START_MASS);
    std::vector<SimEvent> drops = events_of(ev, T::PELLET_ADD);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_NEAR(drops[0].value, c.amount * (1 - GameConfig::PUNCH_TO_PUNCHER), 1e-9);
    EXPECT_EQ(drops[0].pos, punches[0].pos);
    if (snake(v).mass <= GameConfig::START_MASS) return;
    // The cooldown holds the next punch back for 0.3 s.
    EXPECT_TRUE(events_of(step_and_drain(17), T::PUNCH).empty());
    EXPECT_EQ(events_of(step_and_drain(2), T::PUNCH).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Masses, StubPunchTest,
                         ::testing::Values(PunchCase{100, 6},  // 6 % of the mass
                                           PunchCase{20, 2},   // the minimum of 2
                                           PunchCase{11, 1},   // only down to 10
                                           PunchCase{10, 0},   // at the start mass
                                           PunchCase{1000, 60}),
                         [](const auto& info) {
                             return "victim" +
                                    std::to_string(static_cast<int>(info.param.victim_mass));
                         });

TEST_F(StubEmptyWorldTest, ShieldedVictimsAreNotPunched) {
    make();
    int64_t v = add(100, Vec2(200, 0), 0);
    int64_t p = add(50, Vec2(100, 40), 0);
    sim->give_power(v, PowerUp::SHIELD);
    sim->give_power(p, PowerUp::PUNCH);
    EXPECT_TRUE(events_of(step_and_drain(), T::PUNCH).empty());
}

TEST_F(StubEmptyWorldTest, LastPunchEndsThePower) {
    GameConfig::PUNCH_MAX_HITS = 1;
    make();
    int64_t v = add(100, Vec2(200, 0), 0);
    int64_t p = add(50, Vec2(100, 40), 0);
    sim->give_power(p, PowerUp::PUNCH);
    std::vector<SimEvent> ev = step_and_drain();
    std::vector<SimEventType> order = kinds_of(ev);
    std::erase_if(order, [](SimEventType t) { return t == T::PELLET_ADD || t == T::PICKUP_ADD; });
    EXPECT_EQ(order, (std::vector<SimEventType>{T::POWER_START, T::PUNCH, T::POWER_END}));
    EXPECT_EQ(snake(p).punch_hits_left, 0);
    EXPECT_FALSE(snake(p).has_power(PowerUp::PUNCH));
    EXPECT_EQ(snake(p).power, PowerUp::NONE);
    (void)v;
}

// ---- the nuke

TEST_F(StubEmptyWorldTest, NukeKillsEveryOtherLiveSnakeAndLeavesNoPellets) {
    make();
    int64_t n = add(5000, Vec2(0, 0), 0);
    int64_t x = add(40, Vec2(-900, -900), 0);
    int64_t y = add(12, Vec2(900, -900), 0);
    int64_t dead = add(100, Vec2(-900, 900), 0);
    int64_t z = add(300, Vec2(900, 900), 0);
    // `dead` dies first, on x's nuke.
    sim->place_snake(x, Vec2(-900, -900), 0, 5000);
    ASSERT_TRUE(sim->request_nuke(x));
    ASSERT_TRUE(sim->request_respawn(n));
    ASSERT_TRUE(sim->request_respawn(y));
    ASSERT_TRUE(sim->request_respawn(z));
    sim->place_snake(n, Vec2(0, 0), 0, 5000);
    sim->place_snake(x, Vec2(-900, -900), 0, 40);
    sim->place_snake(y, Vec2(900, -900), 0, 12);
    sim->place_snake(z, Vec2(900, 900), 0, 300);
    sim->drain_events();
    ASSERT_FALSE(snake(dead).alive);

    ASSERT_TRUE(snake(n).nuke_ready());
    ASSERT_TRUE(sim->request_nuke(n));
    std::vector<SimEvent> ev = sim->drain_events();
    // The victims' deaths in insertion order, then the nuke; nothing else.
    ASSERT_EQ(ev.size(), 4u);
    std::vector<int64_t> victims = {x, y, z};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ev[i].t, T::SNAKE_DIE);
        EXPECT_EQ(ev[i].id, victims[i]);
        EXPECT_EQ(ev[i].killer, n);
        EXPECT_EQ(ev[i].cause, DeathCause::NUKE);
    }
    EXPECT_EQ(ev[3].t, T::NUKE);
    EXPECT_EQ(ev[3].nuker, n);
    EXPECT_EQ(ev[3].victims, victims);
    EXPECT_EQ(snake(n).kills, 0);
    EXPECT_EQ(snake(x).nemesis_id, -1);
    EXPECT_TRUE(snake(n).nuke_used);
    EXPECT_FALSE(snake(n).nuke_ready());
    EXPECT_FALSE(sim->request_nuke(n));  // one per life

    // Victims come back with half their mass, never below the start mass.
    ASSERT_TRUE(sim->request_respawn(x));
    ASSERT_TRUE(sim->request_respawn(y));
    ASSERT_TRUE(sim->request_respawn(z));
    EXPECT_EQ(snake(x).mass, 20);
    EXPECT_EQ(snake(y).mass, GameConfig::START_MASS);
    EXPECT_EQ(snake(z).mass, 150);
}

TEST_F(StubEmptyWorldTest, NukeIsRefusedBelowTheMassAndOutsideAPlayingRound) {
    make();
    int64_t a = add(4999, Vec2(0, 0), 0);
    EXPECT_FALSE(sim->request_nuke(a));
    EXPECT_TRUE(sim->drain_events().empty());

    GameConfig::RUSH_DURATION = 1.0;
    make(Mode::RUSH);
    int64_t r = add(6000, Vec2(0, 0), 0);
    step_and_drain(61);
    ASSERT_EQ(sim->round_state, RoundState::ENDED);
    EXPECT_FALSE(sim->request_nuke(r));
}

// ---- power-ups

TEST_F(StubEmptyWorldTest, ThirdPowerEvictsTheOneWithLeastTimeLeft) {
    make();
    int64_t s = add(10, Vec2(0, 0), 0);
    sim->give_power(s, PowerUp::SHIELD);  // 12 s
    step_and_drain(60);
    sim->give_power(s, PowerUp::MAGNET);  // 20 s; the shield has 11 s left
    ASSERT_EQ(snake(s).powers.size(), 2u);
    EXPECT_EQ(snake(s).power, PowerUp::SHIELD);  // the mirror shows the first entry
    EXPECT_NEAR(snake(s).power_time, 11.0, 1e-6);
    sim->drain_events();

    sim->give_power(s, PowerUp::SPEED);
    std::vector<SimEvent> ev = sim->drain_events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].t, T::POWER_END);
    EXPECT_EQ(ev[0].kind, PowerUp::SHIELD);
    EXPECT_EQ(ev[1].t, T::POWER_START);
    EXPECT_EQ(ev[1].kind, PowerUp::SPEED);
    EXPECT_DOUBLE_EQ(ev[1].duration, 12.0);
    ASSERT_EQ(snake(s).powers.size(), 2u);
    EXPECT_EQ(snake(s).powers[0].kind, PowerUp::MAGNET);
    EXPECT_EQ(snake(s).powers[1].kind, PowerUp::SPEED);
    EXPECT_EQ(snake(s).power, PowerUp::MAGNET);

    // A held kind is refreshed in its place; nothing is evicted.
    step_and_drain(30);
    sim->give_power(s, PowerUp::MAGNET);
    ev = sim->drain_events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].t, T::POWER_START);
    EXPECT_EQ(snake(s).powers[0].kind, PowerUp::MAGNET);
    EXPECT_DOUBLE_EQ(snake(s).powers[0].time_left, 20.0);
}

TEST_F(StubEmptyWorldTest, PowersRunOutAndSpeedMakesASnakeFaster) {
    make();
    int64_t s = add(10, Vec2(-800, 0), 0);
    sim->give_power(s, PowerUp::SPEED);
    sim->drain_events();
    sim->step();
    double step = GameConfig::BASE_SPEED * GameConfig::SPEED_POWER_MULT * GameConfig::TICK_DT;
    EXPECT_NEAR(snake(s).head().x, -800 + step, 1e-3);
    // 12 s in all: the power ends on the 720th tick.
    std::vector<SimEvent> ev = step_and_drain(718);
    EXPECT_TRUE(events_of(ev, T::POWER_END).empty());
    ev = step_and_drain(1);
    ASSERT_EQ(events_of(ev, T::POWER_END).size(), 1u);
    EXPECT_TRUE(snake(s).powers.empty());
    EXPECT_EQ(snake(s).power, PowerUp::NONE);
}

TEST_F(StubEmptyWorldTest, PickupsAppearAndAreTakenByTheFirstSnakeInReach) {
    GameConfig::POWER_PICKUPS_PER_SNAKE = 1.0;
    GameConfig::PUNCH_SPAWN_CHANCE = 0.0;
    make();
    int64_t a = add(10, Vec2(0, 0), 0);
    std::vector<SimEvent> ev = step_and_drain();
    std::vector<SimEvent> adds = events_of(ev, T::PICKUP_ADD);
    ASSERT_EQ(adds.size(), 1u);  // one per snake
    EXPECT_LE(adds[0].pos.length(), 0.8 * sim->arena_radius + 1);
    EXPECT_NE(adds[0].kind, PowerUp::PUNCH);
    ASSERT_EQ(sim->pickup_count(), 1u);
    Pickup p = sim->pickup_at(0);

    // Drive onto it: taken, a cooldown runs, and the power follows the take.
    double step = GameConfig::BASE_SPEED * GameConfig::TICK_DT;
    sim->place_snake(a, Vec2::of(p.pos.x - step, p.pos.y), 0, 10);
    ev = step_and_drain();
    std::vector<SimEventType> order = kinds_of(ev);
    ASSERT_EQ(order, (std::vector<SimEventType>{T::PICKUP_TAKE, T::POWER_START}));
    EXPECT_EQ(ev[0].id, p.id);
    EXPECT_EQ(ev[0].snake, a);
    EXPECT_EQ(ev[1].kind, p.kind);
    EXPECT_FALSE(sim->has_pickup(p.id));
    // No new pickup until the 8 s cooldown has run.
    EXPECT_TRUE(events_of(step_and_drain(60 * 8 - 2), T::PICKUP_ADD).empty());
    EXPECT_EQ(events_of(step_and_drain(2), T::PICKUP_ADD).size(), 1u);
}

}  // namespace
}  // namespace zibble::test
