/*
 * Makes simulations through SimFactory::create, once with the stub forced by the third argument
 * and once without it, and checks which kind comes back. The calls whose result is inspected for
 * its kind run under a stderr capture, so a simulation made with a warning fails the test as well.
 */
#include "net/server/sim_factory.h"

#include <gtest/gtest.h>

#include <string>

#include "net/dev/stub_sim.h"

namespace zibble {
namespace {

TEST(SimFactoryTest, ForcedStubIsMadeQuietlyWithModeAndSeed) {
    for (Mode mode : {Mode::ENDLESS, Mode::RUSH}) {
        testing::internal::CaptureStderr();
        std::unique_ptr<Simulation> sim = SimFactory::create(mode, 42, true);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_NE(sim, nullptr);
        EXPECT_TRUE(SimFactory::is_stub(*sim));
        EXPECT_EQ(sim->mode, mode);
        EXPECT_FALSE(sim->has_warm_start());
        EXPECT_FALSE(sim->has_rank_of());
    }
    // The seed reaches the stub: two worlds with one seed are the same world.
    auto a = SimFactory::create(Mode::ENDLESS, 42, true);
    auto b = SimFactory::create(Mode::ENDLESS, 42, true);
    // Must be an ASSERT: the loop indexes both worlds by a's count, so unequal counts would read
    // past the end of b.
    ASSERT_EQ(a->snake_count(), b->snake_count());
    for (std::size_t i = 0; i < a->snake_count(); ++i) {
        EXPECT_EQ(a->snake_at(i).name, b->snake_at(i).name);
        EXPECT_EQ(a->snake_at(i).head(), b->snake_at(i).head());
    }
}

TEST(SimFactoryTest, UnforcedMakesTheFullSimulation) {
    testing::internal::CaptureStderr();
    std::unique_ptr<Simulation> sim = SimFactory::create(Mode::RUSH, 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->mode, Mode::RUSH);
    EXPECT_TRUE(SimFactory::has_real_sim());
    EXPECT_FALSE(SimFactory::is_stub(*sim));
}

}  // namespace
}  // namespace zibble
