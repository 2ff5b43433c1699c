/*
 * Checks the names and factory functions of simulation events, and the small ordered list that
 * holds a snake's powers. Neither test needs a running world.
 */
#include "sim/sim_event.h"

#include <gtest/gtest.h>

#include "core/power_list.h"

namespace zibble {
namespace {

TEST(SimEventTest, TypeNamesAreTheLowerCaseKinds) {
    EXPECT_EQ(SimEvent::type_name(SimEventType::SNAKE_SPAWN), "snake_spawn");
    EXPECT_EQ(SimEvent::type_name(SimEventType::PICKUP_TAKE), "pickup_take");
    EXPECT_EQ(SimEvent::make_round(RoundState::ENDED, 0, 8).type_name(), "round");
    // The last two arguments are the killer's emote and quip; giving an emote also sets
    // has_killer_emote.
    SimEvent die = SimEvent::make_snake_die(3, 7, DeathCause::HEAD_ON, Vec2(1, 2), 55.0, 4, 5);
    EXPECT_EQ(die.t, SimEventType::SNAKE_DIE);
    EXPECT_EQ(die.killer, 7);
    EXPECT_EQ(die.killer_quip, 5);
    EXPECT_TRUE(die.has_killer_emote);
}

TEST(PowerListTest, KeepsOrderAndCapacity) {
    PowerList p;
    EXPECT_TRUE(p.push_back({PowerUp::SHIELD, 3, 12}));
    EXPECT_TRUE(p.push_back({PowerUp::SPEED, 5, 12}));
    EXPECT_TRUE(p.full());
    // Two entries fill the list. A third is refused with false, and the lookup of MAGNET below
    // shows that nothing was stored.
    EXPECT_FALSE(p.push_back({PowerUp::MAGNET, 1, 20}));
    EXPECT_EQ(p.index_of(PowerUp::SPEED), 1);
    EXPECT_EQ(p.index_of(PowerUp::MAGNET), -1);
    // Erasing closes the gap, so SPEED moves from index 1 to 0.
    p.erase(0);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].kind, PowerUp::SPEED);
    p.erase(5);  // out of range: nothing
    EXPECT_EQ(p.size(), 1u);
}

}  // namespace
}  // namespace zibble
