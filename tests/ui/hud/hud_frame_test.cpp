// The overlay's frame: binding, the death and respawn timeline, the slow
// tick, the status area's fade, keys and leaving the screen.
#include <gtest/gtest.h>

#include "hud_fixture.h"
#include "ui/kit/ui_emotes.h"
#include "ui/widgets/ui_nuke_button.h"

namespace zibble::ui {
namespace {

using test::HudTest;

TEST_F(HudTest, ARespawnWithinTheFirstThirdOfASecondIsTakenAsOneAfterIt) {
    local();
    view->add(2, "Bob");
    start();
    run(0.5);
    view->at(1).alive = false;
    view->snake_died.emit(1, 2, zibble::Vec2{}, 10.0);
    EXPECT_TRUE(hud->handling_death());
    EXPECT_EQ(played("death"), 1);
    run(0.2);
    view->at(1).alive = true;
    view->snake_spawned.emit(1);
    EXPECT_EQ(played("power_pick"), 1);  // the spawn sound while the death is handled
    run(0.09);                           // 0.29 s after the death: not yet counted
    EXPECT_TRUE(hud->handling_death());
    run(0.03);
    EXPECT_FALSE(hud->handling_death());
    run(1.0);
    EXPECT_FALSE(hud->death_card()->visible());
}

TEST_F(HudTest, TheDeathCardOpensThreeQuartersOfASecondAfterTheDeathButNotWhileTheRoundIsOver) {
    view->mode = Mode::RUSH;
    view->time_left = 30;
    local();
    start();
    run(0.5);
    view->at(1).alive = false;
    view->snake_died.emit(1, -1, zibble::Vec2{}, 10.0);
    run(0.7);
    EXPECT_FALSE(hud->death_card()->visible());
    run(0.1);
    EXPECT_TRUE(hud->death_card()->visible());
    EXPECT_EQ(hud->death_card()->title()->text(), "OOPS!");

    // The round ends: the podium takes over; no death card meanwhile.
    view->round_state = RoundState::ENDED;
    view->round_state_changed.emit(RoundState::ENDED);
    EXPECT_TRUE(hud->podium()->visible());
    EXPECT_FALSE(hud->death_card()->visible());
    run(2.0);
    EXPECT_FALSE(hud->death_card()->visible());
    // The next round with the snake still dead: the card comes back at once.
    view->round_state = RoundState::PLAYING;
    frame();
    EXPECT_FALSE(hud->podium()->visible());
    EXPECT_TRUE(hud->death_card()->visible());
}

TEST_F(HudTest, ANewRoundThatBringsTheSnakeBackOpensNoDeathCard) {
    view->mode = Mode::RUSH;
    view->time_left = 30;
    local();
    view->add(2, "Bob", 40.0, 7);
    start();
    frame();
    view->at(1).alive = false;
    view->snake_died.emit(1, 2, zibble::Vec2{}, 10.0);
    run(0.2);
    view->round_state = RoundState::ENDED;
    view->round_state_changed.emit(RoundState::ENDED);
    run(2.0);
    // The new round respawns every snake within the update that announces it.
    const std::string killer_sound = UiEmotes::emote(UiEmotes::snake_emote(&view->at(2))).sound;
    ASSERT_FALSE(killer_sound.empty());
    const int heard = played(killer_sound);
    view->round_state = RoundState::PLAYING;
    view->at(1).alive = true;
    view->round_state_changed.emit(RoundState::PLAYING);
    view->snake_spawned.emit(1);
    EXPECT_FALSE(hud->death_card()->visible());
    frame();
    EXPECT_FALSE(hud->death_card()->visible());
    EXPECT_FALSE(hud->handling_death());
    run(1.0);
    EXPECT_EQ(played(killer_sound), heard);  // no card, so no killer's emote either
}

TEST_F(HudTest, ASnakeThatVanishesWithoutADeathIsCaughtByTheFrame) {
    local();
    start();
    frame();
    view->remove(1);
    frame();
    EXPECT_TRUE(hud->handling_death());
    EXPECT_EQ(played("death"), 1);
    EXPECT_EQ(hud->killer_name(), "");
    run(0.8);
    EXPECT_EQ(hud->death_card()->title()->text(), "OOPS!");
    // Only once.
    run(1.0);
    EXPECT_EQ(played("death"), 1);
}

TEST_F(HudTest, NoDeathIsSeenForASnakeNeverSeenAlive) {
    view->local_id = 1;
    view->add(1, "Me").alive = false;
    start();
    run(1.0);
    EXPECT_FALSE(hud->handling_death());
    EXPECT_TRUE(hud->mass_pill()->visible());  // its record exists
}

TEST_F(HudTest, TheSlowTickComesOnFrameBoundariesAndFetchesTheBoardEveryThirdTick) {
    local();
    start();
    // Binding asks for a slow tick at the next refresh (with the board).
    frame(0.1);
    EXPECT_EQ(hud->slow_ticks(), 1);
    EXPECT_EQ(view->board_fetches, 1);
    // Frames of 0.1 s: a tick every second frame, the remainder dropped.
    for (int i = 0; i < 18; ++i)
        frame(0.1);
    EXPECT_EQ(hud->slow_ticks(), 10);
    EXPECT_EQ(view->board_fetches, 4);  // ticks 1 (marked), 3, 6 and 9
    // The feed is first placed on the eighth tick: under the top centre.
    EXPECT_FLOAT_EQ(hud->feed()->top(), 12.0f);
}

TEST_F(HudTest, TheStatusAreaFadesOutUnderACardAndBackWithinAFifthOfASecond) {
    local();
    start();
    frame();
    EXPECT_FLOAT_EQ(hud->status_area()->opacity, 1.0f);
    view->at(1).alive = false;
    view->snake_died.emit(1, -1, zibble::Vec2{}, 10.0);
    run(0.75);
    ASSERT_TRUE(hud->death_card()->visible());
    run(0.1);  // fading since the frame that opened the card: 7 frames at 5 a second
    EXPECT_NEAR(hud->status_area()->opacity, 1.0f - 5.0f * 7.0f / 60.0f, 1e-4f);
    run(0.11);
    EXPECT_FLOAT_EQ(hud->status_area()->opacity, 0.0f);
    view->at(1).alive = true;
    frame();
    EXPECT_FALSE(hud->death_card()->visible());
    run(0.21);
    EXPECT_FLOAT_EQ(hud->status_area()->opacity, 1.0f);
}

TEST_F(HudTest, BindingSwapsTheSignalsAndNoViewLeavesTheOverlayIdle) {
    auto first = std::make_shared<test::ScriptedView>();
    first->local_id = 1;
    first->add(1, "Me");
    start(first);
    local();
    hud->bind(view);
    first->power_picked.emit(1, PowerUp::SHIELD, zibble::Vec2{});
    EXPECT_EQ(played("power_pick"), 0);
    view->power_picked.emit(1, PowerUp::SHIELD, zibble::Vec2{});
    EXPECT_EQ(played("power_pick"), 1);
    EXPECT_TRUE(has_banner("SHIELD!"));

    hud->bind(nullptr);
    const int ticks = hud->slow_ticks();
    view->power_picked.emit(1, PowerUp::MAGNET, zibble::Vec2{});
    run(0.5);
    EXPECT_EQ(played("power_pick"), 1);
    EXPECT_EQ(hud->slow_ticks(), ticks);
    EXPECT_NEAR(hud->clock(), 0.5, 1e-6);  // the clock runs on
    // Keys still open the pause card, which pauses nothing without a match.
    press_key(Key::P);
    EXPECT_TRUE(hud->pause_card()->visible());
    EXPECT_EQ(hud->pause_card()->title()->text(), "MENU");
    EXPECT_FALSE(tree.paused());
}

TEST_F(HudTest, KeysOpenAndCloseThePauseCardRespawnAndFire) {
    local();
    start();
    frame();
    press_key(Key::P);
    EXPECT_TRUE(hud->pause_card()->visible());
    EXPECT_EQ(hud->pause_card()->title()->text(), "PAUSED");
    EXPECT_TRUE(tree.paused());
    press_key(Key::Escape);
    EXPECT_FALSE(hud->pause_card()->visible());
    EXPECT_FALSE(tree.paused());

    // N fires the nuke while its button shows.
    view->nuke_ready = true;
    frame();
    ASSERT_TRUE(hud->nuke_button()->shown());
    press_key(Key::N);
    EXPECT_EQ(view->nukes, 1);

    // Enter, Space or R press RESPAWN while the death card shows.
    view->at(1).alive = false;
    view->snake_died.emit(1, -1, zibble::Vec2{}, 10.0);
    press_key(Key::Return);
    EXPECT_EQ(view->respawns, 0);
    run(0.8);
    ASSERT_TRUE(hud->death_card()->visible());
    press_key(Key::R);
    EXPECT_EQ(view->respawns, 1);
    press_key(Key::Space);  // locked for 1.2 s after a press
    EXPECT_EQ(view->respawns, 1);
}

TEST_F(HudTest, EscapeOverThePodiumIsTakenAndDoesNothing) {
    view->mode = Mode::RUSH;
    local();
    start();
    frame();
    view->round_state = RoundState::ENDED;
    frame();
    ASSERT_TRUE(hud->podium()->visible());
    InputEvent e = InputEvent::key_event(Key::Escape, PhysicalKey::Escape, true);
    tree.dispatch_input(e);
    EXPECT_TRUE(e.handled);
    EXPECT_FALSE(hud->pause_card()->visible());
    click(hud->pause_button());
    EXPECT_FALSE(hud->pause_card()->visible());
}

TEST_F(HudTest, LeavingTheScreenUndoesItsOwnPauseRecordsTheRunAndStopsTheBoost) {
    local(40.0).boosting = true;
    start();
    frame();
    ASSERT_TRUE(Sfx::instance()->boost_on());
    press_key(Key::P);
    ASSERT_TRUE(tree.paused());
    driver->hud = nullptr;
    tree.root()->remove_child(hud);  // gone, as with the game screen
    hud = nullptr;
    EXPECT_FALSE(tree.paused());
    EXPECT_FALSE(Sfx::instance()->boost_on());
    EXPECT_EQ(svc->best("endless"), 40);
}

TEST_F(HudTest, APauseMadeByAnotherIsLeftAlone) {
    local();
    start();
    frame();
    tree.set_paused(true);
    press_key(Key::P);
    EXPECT_TRUE(hud->pause_card()->visible());
    EXPECT_FALSE(hud->paused_by_me());
    press_key(Key::P);
    EXPECT_TRUE(tree.paused());
    tree.set_paused(false);
}

TEST_F(HudTest, OnlineThePauseCardReadsMenuAndTheMatchRunsOn) {
    view->room_code = "ABCD";
    local();
    start();
    frame();
    press_key(Key::Escape);
    EXPECT_EQ(hud->pause_card()->title()->text(), "MENU");
    EXPECT_FALSE(tree.paused());
}

}  // namespace
}  // namespace zibble::ui
