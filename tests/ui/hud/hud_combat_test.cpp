// The power rings, the nuke button and its readiness, driven from the view.
#include <gtest/gtest.h>

#include "hud_fixture.h"
#include "ui/input/input_controller.h"
#include "ui/widgets/ui_nuke_button.h"
#include "ui/widgets/ui_power_ring.h"

namespace zibble::ui {
namespace {

using test::HudTest;

class HudCombat : public HudTest {
  protected:
    void SetUp() override {
        HudTest::SetUp();
        InputController::touch_ui_on = false;
        me = &local(50.0);
        start();
        frame();
    }
    void TearDown() override {
        InputController::touch_ui_on = false;
        HudTest::TearDown();
    }
    // Sets the snake's active powers (first = oldest) with their times.
    void powers(std::vector<PowerView> list) {
        me->powers = list;
        me->power = list.empty() ? PowerUp::NONE : list[0].kind;
        me->power_time_left = list.empty() ? 0.0 : list[0].time_left;
        me->power_duration = list.empty() ? 0.0 : list[0].duration;
        frame();
    }
    SnakeView* me = nullptr;
};

TEST_F(HudCombat, ASecondPowerTakesTheRingToTheRightAndTheSurvivorGlidesBack) {
    powers({{PowerUp::SHIELD, 5.0, 6.0}});
    UiPowerRing& a = *hud->ring(0);
    UiPowerRing& b = *hud->ring(1);
    EXPECT_EQ(a.kind(), PowerUp::SHIELD);
    EXPECT_FLOAT_EQ(a.slide_x, 0.0f);
    EXPECT_NEAR(a.remaining(), 5.0 / 6.0, 1e-9);

    powers({{PowerUp::SHIELD, 4.9, 6.0}, {PowerUp::MAGNET, 8.0, 8.0}});
    EXPECT_EQ(b.kind(), PowerUp::MAGNET);
    EXPECT_FLOAT_EQ(b.slide_x, hud->ring_step());
    EXPECT_FLOAT_EQ(b.x(), hud->ring_step());  // there at once
    EXPECT_FLOAT_EQ(a.slide_x, 0.0f);

    // SHIELD picked again while MAGNET runs: the pair of kinds is the same, nothing moves.
    powers({{PowerUp::SHIELD, 6.0, 6.0}, {PowerUp::MAGNET, 7.9, 8.0}});
    EXPECT_EQ(a.kind(), PowerUp::SHIELD);
    EXPECT_FLOAT_EQ(b.slide_x, hud->ring_step());

    // SHIELD ends: its ring empties and MAGNET's glides to the edge.
    powers({{PowerUp::MAGNET, 7.0, 8.0}});
    EXPECT_EQ(a.kind(), PowerUp::NONE);
    EXPECT_EQ(b.kind(), PowerUp::MAGNET);
    EXPECT_FLOAT_EQ(b.slide_x, 0.0f);
    EXPECT_NEAR(b.remaining(), 7.0 / 8.0, 1e-9);
    run(1.0);
    EXPECT_NEAR(b.x(), 0.0f, 0.5f);

    // A new power now takes the free ring, to the right of MAGNET.
    powers({{PowerUp::MAGNET, 6.0, 8.0}, {PowerUp::SPEED, 5.0, 5.0}});
    EXPECT_EQ(a.kind(), PowerUp::SPEED);
    EXPECT_FLOAT_EQ(a.slide_x, hud->ring_step());
    EXPECT_FLOAT_EQ(b.slide_x, 0.0f);
}

TEST_F(HudCombat, APunchRingCountsTheHitsLeftAndDeathEmptiesBothRings) {
    me->punch_hits_left = 5;
    powers({{PowerUp::PUNCH, 9.0, 10.0}, {PowerUp::SPEED, 3.0, 5.0}});
    EXPECT_EQ(hud->ring(0)->hits(), 5);
    EXPECT_EQ(hud->ring(1)->hits(), -1);
    me->punch_hits_left = 4;
    frame();
    EXPECT_EQ(hud->ring(0)->hits(), 4);

    me->alive = false;
    frame();
    EXPECT_EQ(hud->ring(0)->kind(), PowerUp::NONE);
    EXPECT_EQ(hud->ring(1)->kind(), PowerUp::NONE);
}

TEST_F(HudCombat, TheNukeButtonComesOncePerReadinessAndFiresOnce) {
    view->nuke_ready = true;
    frame();
    EXPECT_TRUE(hud->nuke_button()->shown());
    EXPECT_TRUE(has_banner("NUKE READY!"));
    EXPECT_EQ(played("power_pick"), 1);
    hud->nuke_button()->press();
    hud->nuke_button()->press();
    EXPECT_EQ(view->nukes, 1);
    EXPECT_FALSE(hud->nuke_button()->shown());
    // Refused (still ready): it stays away until readiness drops and returns.
    run(0.5);
    EXPECT_FALSE(hud->nuke_button()->shown());
    view->nuke_ready = false;
    frame();
    view->nuke_ready = true;
    frame();
    EXPECT_TRUE(hud->nuke_button()->shown());
    EXPECT_EQ(played("power_pick"), 2);
}

TEST_F(HudCombat, TheNukeButtonHidesBehindThePauseCardAndOutsidePlay) {
    view->room_code = "ABCD";  // online: the match runs on behind the card
    hud->bind(view);
    frame();
    press_key(Key::Escape);
    view->nuke_ready = true;
    frame();
    EXPECT_FALSE(hud->nuke_button()->shown());
    EXPECT_TRUE(has_banner("NUKE READY!"));  // the news comes anyway
    press_key(Key::N);
    EXPECT_EQ(view->nukes, 0);
    press_key(Key::Escape);
    frame();
    EXPECT_TRUE(hud->nuke_button()->shown());
    EXPECT_EQ(played("power_pick"), 1);

    // Ready through a round that leaves play and comes back: hidden meanwhile,
    // and the news again.
    view->round_state = RoundState::ENDED;
    frame();
    EXPECT_FALSE(hud->nuke_button()->shown());
    run(3.0);
    view->round_state = RoundState::PLAYING;
    frame();
    EXPECT_TRUE(hud->nuke_button()->shown());
    EXPECT_EQ(played("power_pick"), 2);
}

TEST_F(HudCombat, TheNukeButtonSitsLeftOfTheBoostButtonOnTouchScreensAndOnItWithKeys) {
    view->nuke_ready = true;
    frame();
    const Rect2 boost = InputController::boost_rect(&tree.viewport());
    Rect2 at = hud->nuke_button()->rect();
    EXPECT_EQ(at.center(), boost.center());
    EXPECT_TRUE(hud->nuke_button()->key_hint);

    InputController::touch_ui_on = true;
    frame();
    draw_layout();
    at = hud->nuke_button()->rect();
    EXPECT_FLOAT_EQ(at.size.x, 160.0f);
    EXPECT_FLOAT_EQ(at.center().x, boost.left() - 14.0f - 80.0f);
    EXPECT_FLOAT_EQ(at.center().y, boost.center().y - 48.0f);
    EXPECT_FALSE(hud->nuke_button()->key_hint);
}

}  // namespace
}  // namespace zibble::ui
