#include <gtest/gtest.h>

#include "ui/widgets/ui_best_bar.h"
#include "ui/widgets/ui_power_ring.h"
#include "widget_fixture.h"

namespace zibble::ui {
namespace {

using State = UiBestBar::State;
using Bars = test::WidgetTest;

TEST_F(Bars, TheBestBarEasesToItsTargetAndRestsWhenStill) {
    auto* bar = add(std::make_unique<UiBestBar>(), {0, 0, 236, 44});
    bar->set_best(100);
    bar->set_value(100);
    const int before = bar->redraws();
    step(1.2);
    EXPECT_LT(bar->shown_fraction(), 0.99);
    step(0.1);
    EXPECT_NEAR(bar->shown_fraction(), 1.0, 0.002);  // a full bar takes 1.25 s
    // Redrawn at most every 0.05 s while moving (about 26 times in 1.3 s).
    EXPECT_LE(bar->redraws() - before, 27);
    EXPECT_GE(bar->redraws() - before, 20);
    const int settled = bar->redraws();
    step(1.0);
    EXPECT_EQ(bar->redraws(), settled);  // still and NORMAL: not redrawn
    bar->set_state(State::NEAR);
    EXPECT_EQ(bar->redraws(), settled + 1);
    step(0.5);
    EXPECT_GE(bar->redraws(), settled + 9);  // glowing: redrawn on its clock
}

// The fill usually comes to rest between two throttled redraws: the drawing
// still catches up with it, once, and then rests.
TEST_F(Bars, TheBestBarShowsWhereItsFillCameToRest) {
    for (const double value : {37.0, 50.0, 61.0, 88.0}) {
        SCOPED_TRACE(value);
        auto* bar = add(std::make_unique<UiBestBar>(), {0, 0, 236, 44});
        bar->set_best(100);
        bar->set_value(value);
        step(1.5);
        EXPECT_NEAR(bar->shown_fraction(), value / 100.0, 0.002);
        const int settled = bar->redraws();
        step(0.5);
        EXPECT_EQ(bar->redraws(), settled);
        bar->queue_free();
        step(0.02);
    }
}

TEST_F(Bars, APowerRingPopsInCountsDownAndShrinksAwayAsItWas) {
    auto* ring = add(std::make_unique<UiPowerRing>(), {0, 0, 168, 220});
    ring->set_state(PowerUp::SHIELD, 8, 10);
    EXPECT_FLOAT_EQ(ring->pop_scale(), 0.2f);
    EXPECT_DOUBLE_EQ(ring->remaining(), 0.8);
    step(0.45);
    EXPECT_NEAR(ring->pop_scale(), 1.0f, 1e-4);
    ring->set_state(PowerUp::NONE, 0, 1);
    EXPECT_EQ(ring->shown_kind(), PowerUp::SHIELD);  // shrinks showing the shield
    step(0.25);
    EXPECT_NEAR(ring->pop_scale(), 0.0f, 1e-4);
    // A new power while shrinking pops in again from 0.2.
    ring->set_state(PowerUp::SPEED, 3, 0);
    EXPECT_FLOAT_EQ(ring->pop_scale(), 0.2f);
    EXPECT_DOUBLE_EQ(ring->remaining(), 0.0);  // no duration: no arc
    EXPECT_EQ(ring->shown_kind(), PowerUp::SPEED);
}

TEST_F(Bars, PunchBadgesBumpOnlyWhenAPunchIsUsed) {
    auto* ring = add(std::make_unique<UiPowerRing>(), {0, 0, 168, 220});
    ring->set_state(PowerUp::PUNCH, 5, 10);
    ring->set_hits(3);  // from -1: no bump
    EXPECT_FLOAT_EQ(ring->badge_bump(), 0.0f);
    ring->set_hits(2);
    EXPECT_FLOAT_EQ(ring->badge_bump(), 1.0f);
    step(0.25);
    EXPECT_NEAR(ring->badge_bump(), 0.0f, 1e-4);  // decays by 4 a second
    step(0.1);
    ring->set_hits(5);
    EXPECT_FLOAT_EQ(ring->badge_bump(), 0.0f);
}

TEST_F(Bars, ARingGlidesBackToItsPlace) {
    auto* ring = add(std::make_unique<UiPowerRing>(), {0, 0, 168, 220});
    ring->slide_x = 158;
    ring->snap_x();
    ring->slide_x = 0;
    step(0.25);
    EXPECT_LT(ring->x(), 158 * 0.05f);  // 95 % of the way within 0.25 s
    step(0.5);
    EXPECT_LE(ring->x(), 0.5f);  // and it stops within 0.5 of it
    const float rest = ring->x();
    step(0.2);
    EXPECT_EQ(ring->x(), rest);
}

}  // namespace
}  // namespace zibble::ui
