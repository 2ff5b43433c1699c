/*
 * Runs the feeler search on hand-made clearance functions, so no world is needed. order_feelers
 * ranks the offsets by the best score each could still reach, walk_feelers probes them in that
 * order until the rest cannot win, and steer turns the result into a heading. Clearance is a share
 * from 0 to 1, and negative offsets lie to the left.
 */
#include "sim/bot_feelers.h"

#include <gtest/gtest.h>

#include <vector>

namespace zibble {
namespace {

std::vector<double> walk_order(const FeelerWalk& w, int n) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
        out.push_back(
            FEELER_OFFSETS[static_cast<std::size_t>(w.order[static_cast<std::size_t>(i)])]);
    return out;
}

TEST(BotFeelers, BoundsAndOrderForAGoalStraightAhead) {
    std::array<int, FEELER_COUNT> order{};
    std::array<double, FEELER_COUNT> bound{};
    order_feelers(0.0, order, bound);
    // A bound is 3 less 0.35 per radian from the goal and 0.1 per radian from straight ahead: 0.4
    // gives 3 - 0.14 - 0.04 = 2.82.
    const double want[] = {3.0, 2.82, 2.82, 2.6175, 2.6175, 2.3925, 2.3925};
    for (int k = 0; k < FEELER_COUNT; ++k)
        EXPECT_NEAR(bound[static_cast<std::size_t>(k)], want[k], 1e-12) << k;
    EXPECT_EQ(order, (std::array<int, FEELER_COUNT>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(BotFeelers, OrderForAGoalOneRadianRight) {
    std::array<int, FEELER_COUNT> order{};
    std::array<double, FEELER_COUNT> bound{};
    order_feelers(1.0, order, bound);
    FeelerWalk w;
    w.order = order;
    EXPECT_EQ(walk_order(w, 7), (std::vector<double>{0.85, 0.4, 1.35, 0.0, -0.4, -0.85, -1.35}));
}

TEST(BotFeelers, WalkStopsOnceNoFeelerCanBeatTheBest) {
    // Goal ahead, blocked at the last probe (2/3); the -0.4 feeler is clear.
    std::vector<double> asked;
    auto clearance = [&](double o) {
        asked.push_back(o);
        return 1.0;
    };
    const FeelerWalk w = walk_feelers(0.0, 0.0, 2.0 / 3.0, clearance);
    // The clear -0.4 feeler scores 2.82, which equals the bound of 0.4, and a tie is enough to
    // stop.
    EXPECT_EQ(w.walked, 2);
    EXPECT_EQ(asked, (std::vector<double>{-0.4}));  // the zero feeler reuses the goal probe
    EXPECT_DOUBLE_EQ(w.best_offset, -0.4);
    EXPECT_DOUBLE_EQ(w.best_clear, 1.0);
    EXPECT_NEAR(w.steer(1.0), 1.0 - 0.5, 1e-12);
}

TEST(BotFeelers, AllBlockedTurnsHardTowardTheClearerSide) {
    const FeelerWalk none = walk_feelers(0.0, 0.0, 0.0, [](double) { return 0.0; });
    EXPECT_EQ(none.walked, 7);
    EXPECT_EQ(none.left_sum, 0.0);
    EXPECT_EQ(none.right_sum, 0.0);
    // Equal side sums turn left.
    EXPECT_DOUBLE_EQ(none.steer(0.5), 0.5 - 2.4);
    // Only the right side gets past its first probe, and not far enough.
    const FeelerWalk right =
        walk_feelers(0.0, 0.0, 0.0, [](double o) { return o > 0.0 ? 1.0 / 3.0 : 0.0; });
    EXPECT_LT(right.best_clear, 0.34);
    EXPECT_GT(right.right_sum, right.left_sum);
    EXPECT_DOUBLE_EQ(right.steer(0.0), 2.4);
}

TEST(BotFeelers, PrefersAClearWayOverThePartlyClearGoal) {
    // Goal 1 rad right is blocked early; everything left of 0.4 is clear.
    const FeelerWalk w = walk_feelers(1.0, 1.0, 0.0, [](double o) { return o < 0.5 ? 1.0 : 0.0; });
    // 0.4 scores 3 - 0.21 - 0.04 = 2.75, just over the 2.7425 bound of 1.35.
    EXPECT_DOUBLE_EQ(w.best_offset, 0.4);
    EXPECT_DOUBLE_EQ(w.best_clear, 1.0);
    EXPECT_DOUBLE_EQ(w.steer(0.0), 0.5);
}

}  // namespace
}  // namespace zibble
