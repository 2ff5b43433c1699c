/*
 * Checks how bots get their tier, personality and timing, and how many random draws the first two
 * cost. Where draws matter, two generators are seeded alike: one goes to the code under test, the
 * other repeats the expected draws by hand. Equal next values then show that both advanced equally
 * far, so an added, dropped or reordered draw fails even when the result still looks plausible.
 */
#include "sim/bot_tiers.h"

#include <gtest/gtest.h>

#include <numbers>

namespace zibble {
namespace {

// Adds bots one by one, none removed: each joins the tier furthest below its share.
TEST(BotTiers, TierSequenceFollowsTheTargetShares) {
    Rng rng(1);
    std::array<int, 3> counts{};
    const Tier want[] = {Tier::NORMAL, Tier::HARD,   Tier::EASY, Tier::NORMAL,
                         Tier::HARD,   Tier::NORMAL, Tier::HARD};
    for (Tier w : want) {
        Tier t = choose_tier(counts, rng);
        EXPECT_EQ(t, w);
        counts[static_cast<std::size_t>(t)] += 1;
    }
    // Eighth bot: EASY and NORMAL are both 0.6 below target; the draws decide.
    bool saw_easy = false, saw_normal = false;
    // One seed shows only one outcome, so 63 are tried: both tied tiers must turn up and HARD must
    // not.
    for (uint64_t seed = 1; seed < 64; ++seed) {
        Rng r(seed);
        Tier t = choose_tier(counts, r);
        EXPECT_NE(t, Tier::HARD);
        saw_easy |= t == Tier::EASY;
        saw_normal |= t == Tier::NORMAL;
    }
    EXPECT_TRUE(saw_easy);
    EXPECT_TRUE(saw_normal);
}

TEST(BotTiers, TierChoiceDrawsOncePerTierInOrder) {
    Rng rng(77), mirror(77);
    const std::array<int, 3> counts{1, 3, 3};  // EASY and NORMAL tied at 0.6
    const Tier t = choose_tier(counts, rng);
    const double re = mirror.randf(), rn = mirror.randf();
    // HARD's draw cannot win here but is still consumed; without this call the mirror would lag
    // one draw behind.
    mirror.randf();
    // The draws add at most about 0.01, so they settle only near ties; equal sums go to EASY.
    EXPECT_EQ(t, re * 0.01 + 0.6 >= rn * 0.01 + 0.6 ? Tier::EASY : Tier::NORMAL);
    EXPECT_EQ(rng.next_u32(), mirror.next_u32()) << "three draws, no more, no fewer";
}

TEST(BotTiers, PersonalityDrawsGreedAmbitionThenWobble) {
    for (Tier tier : {Tier::EASY, Tier::NORMAL, Tier::HARD}) {
        Rng rng(9), mirror(9);
        const BotPersonality p = draw_personality(rng, tier);
        const DrawRange a = BotTiers::of(BotTiers::AMBITION, tier);
        EXPECT_DOUBLE_EQ(p.greed, 0.8 + 0.45 * mirror.randf());
        EXPECT_DOUBLE_EQ(p.ambition, a.lo + (a.hi - a.lo) * mirror.randf());
        EXPECT_DOUBLE_EQ(p.wobble_phase, 2.0 * std::numbers::pi * mirror.randf());
        EXPECT_GE(p.ambition, a.lo);
        EXPECT_LT(p.ambition, a.hi);
        EXPECT_EQ(rng.next_u32(), mirror.next_u32());
    }
}

TEST(BotTiers, ThinkIntervalsAndReactionDelays) {
    // The interval is 60 divided by the rate, rounded to whole ticks: 60 / 5 = 12, 60 / 0.5 = 120.
    EXPECT_EQ(think_interval_for(5.0), 12);
    EXPECT_EQ(think_interval_for(0.5), 120);
    EXPECT_EQ(think_interval_for(60.0), 1);
    EXPECT_EQ(think_interval_for(8.0), 8);  // 7.5 rounds away from zero
    EXPECT_EQ(react_ticks(Tier::EASY), 3);
    EXPECT_EQ(react_ticks(Tier::NORMAL), 1);
    EXPECT_EQ(react_ticks(Tier::HARD), 0);
}

}  // namespace
}  // namespace zibble
