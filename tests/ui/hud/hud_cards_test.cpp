// The cards: the death card and RESPAWN, the podium and its countdown, the
// pause card's sound switch, leaving, and the reconnecting notice.
#include <gtest/gtest.h>

#include "hud_fixture.h"
#include "platform/controls/button.h"
#include "ui/hud/hud_notices.h"
#include "ui/kit/ui_emotes.h"
#include "ui/widgets/ui_emote_player.h"
#include "ui/widgets/ui_podium.h"
#include "ui/widgets/ui_speech_bubble.h"

namespace zibble::ui {
namespace {

using test::HudTest;

// Drives the overlay's cards from a match written by hand: a test sets fields on the scripted
// view, emits a signal or flips the round state, then lets frames pass and reads texts, colours
// and sounds back. local() and start() must come before die() or any look at a card, since the
// view begins with no snakes and the overlay is only created by start(). The scripted view never
// moves on by itself, so a wait or a dead snake stays as set until the test changes it.
class HudCards : public HudTest {
  protected:
    void die(int64_t killer) {
        view->at(1).alive = false;
        view->snake_died.emit(1, killer, zibble::Vec2{}, 10.0);
    }
    const controls::Button& respawn() const { return *hud->death_card()->respawn_button(); }
};

// Waits are shown rounded up, so 2.3 reads "WAIT 3" and 0.7 reads "WAIT 1", but a sliver such as
// 0.05 already counts as over.
TEST_F(HudCards, RespawnWaitsCountDownAndAPressLocksTheButton) {
    view->mode = Mode::RUSH;
    local();
    start();
    frame();
    die(-1);
    view->respawn_wait = 2.3;
    // The card comes up with a delay after the death, hence 48 frames before looking.
    run(0.8);
    ASSERT_TRUE(hud->death_card()->visible());
    EXPECT_EQ(respawn().text(), "WAIT 3");
    EXPECT_TRUE(respawn().disabled);
    for (auto [wait, text] : {std::pair{1.9, "WAIT 2"}, {0.7, "WAIT 1"}, {0.05, "RESPAWN"}}) {
        view->respawn_wait = wait;
        frame();
        EXPECT_EQ(respawn().text(), text);
    }
    EXPECT_FALSE(respawn().disabled);

    // Pressed and ignored by the view: "…" for 1.2 s, then offered again.
    click(hud->death_card()->respawn_button());
    EXPECT_EQ(view->respawns, 1);
    EXPECT_EQ(respawn().text(), "…");
    EXPECT_TRUE(respawn().disabled);
    // 69 frames end just short of the 1.2 s lock; the 6 after them reach 1.25 s.
    run(1.15);
    EXPECT_EQ(respawn().text(), "…");
    run(0.1);
    EXPECT_EQ(respawn().text(), "RESPAWN");
    // Pressed and granted: the card goes once the snake is seen alive.
    click(hud->death_card()->respawn_button());
    view->at(1).alive = true;
    frame();
    EXPECT_FALSE(hud->death_card()->visible());
}

TEST_F(HudCards, TheKillersEmoteQuipAndSoundShowOnTheCard) {
    local();
    SnakeView& bob = view->add(2, "Bob", 40.0, 7);
    bob.quip = 3;  // the emote is derived from the id
    start();
    frame();
    die(2);
    run(0.76);
    const HudDeathCard& card = *hud->death_card();
    ASSERT_TRUE(card.visible());
    EXPECT_EQ(card.title()->text(), "EATEN BY");
    EXPECT_EQ(card.name()->text(), "Bob");
    EXPECT_TRUE(card.stage()->visible());
    EXPECT_FALSE(card.boom()->visible());
    EXPECT_EQ(card.bubble()->text(), UiEmotes::quip(3));
    const int64_t emote = UiEmotes::snake_emote(&bob);
    // Id 2 and quip 3 give 17 before the modulo.
    EXPECT_EQ(emote, (2 * 7 + 3) % UiEmotes::emote_count());
    EXPECT_EQ(card.emote()->emote_id(), emote);
    EXPECT_FLOAT_EQ(card.emote()->custom_minimum_size.x, 250.0f);

    const std::string sound = UiEmotes::emote(emote).sound;
    ASSERT_FALSE(sound.empty());
    // The sound follows the card: 0.76 s and 0.18 s make 57 whole frames, 0.95 s after the death,
    // still silent; five more frames bring 1.03 s and the one play.
    run(0.18);
    EXPECT_EQ(played(sound), 0);
    run(0.08);
    EXPECT_EQ(played(sound), 1);
    EXPECT_EQ(card.stats()->text(), "This run: 10   ·   Your best: 10");
}

TEST_F(HudCards, MenuOnTheDeathCardRecordsTheRunAndLeaves) {
    local(30.0);
    start();
    frame();
    die(-1);
    // Recorded in answer to the signal, before any frame passes and before MENU can be pressed.
    EXPECT_TRUE(hud->run_recorded());
    run(0.8);
    click(hud->death_card()->menu_button());
    EXPECT_EQ(session.leaves, 1);
    // die() emits a mass of 10 while the view's snake weighs 30, so the best shows that the score
    // is not simply the signal's mass.
    EXPECT_EQ(svc->best("endless"), 30);
}

TEST_F(HudCards, ThePodiumShowsThePlaceAndCountsDownToTheNextRound) {
    struct Case {
        std::vector<LeaderboardEntry> ranking;
        int local_rank;
        std::string line;
        Color color;
    };
    const std::vector<LeaderboardEntry> top = {{1, "Me", 90, 2}, {2, "B", 80, 1}, {3, "C", 70, 1}};
    const std::vector<LeaderboardEntry> fourth = {
        {2, "B", 90, 1}, {3, "C", 80, 1}, {4, "D", 70, 1}, {1, "Me", 60, 2}};
    // The place comes from the local id's position in the final ranking. When id 1 is missing
    // there, the view's own rank is used (6 gives "#6"), and a rank of 0 means no place is known.
    const Case cases[] = {
        {top, 0, "YOU WON!", Color::rgb(0xffd23f)},
        {fourth, 0, "You came #4!", Color::white()},
        {{{2, "B", 90, 1}}, 0, "Great game!", Color::white()},
        {{{2, "B", 90, 1}}, 6, "You came #6!", Color::white()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh view for each case; start() keeps the overlay from the case before and binds it
        // to the new match.
        view = std::make_shared<test::ScriptedView>();
        view->mode = Mode::RUSH;
        local();
        start();
        // One frame in play first, so that the next one sees the round end as a change.
        frame();
        view->final_ranking = c.ranking;
        view->rank = c.local_rank;
        view->round_state = RoundState::ENDED;
        // Clears the earlier cases' sounds, or the count of "round_end" would add up over the
        // loop.
        sounds.clear();
        frame();
        const HudPodium& podium = *hud->podium();
        ASSERT_TRUE(podium.visible());
        EXPECT_EQ(podium.place_line()->text(), c.line);
        EXPECT_EQ(podium.place_line()->get_theme_color("font_color"), c.color);
        EXPECT_EQ(podium.drawing()->entries().front().id, c.ranking.front().id);
        EXPECT_EQ(played("round_end"), 1);
    }

    // The countdown: 8 at the start, ticks at 3, 2 and 1, then "Get ready!".
    const HudPodium& podium = *hud->podium();
    EXPECT_EQ(podium.next_line()->text(), "Next round in 8");
    // 8 - 4.9 leaves 3.1, rounded up to 4: the last moment before the ticks begin.
    run(4.9);
    EXPECT_EQ(podium.next_line()->text(), "Next round in 4");
    EXPECT_EQ(played("countdown_tick"), 0);
    // 7.9 s in, the display has passed 3, 2 and 1, one tick each.
    run(3.0);
    EXPECT_EQ(played("countdown_tick"), 3);
    EXPECT_DOUBLE_EQ(sounds.back().db, -4.0);
    run(0.1);
    EXPECT_EQ(podium.next_line()->text(), "Get ready!");
}

TEST_F(HudCards, WithoutAFinalRankingThePodiumTakesTheBoard) {
    view->mode = Mode::RUSH;
    local();
    view->board = {{5, "E", 99, 1}, {1, "Me", 50, 2}, {6, "F", 20, 1}, {7, "G", 10, 1}};
    start();
    frame();
    view->round_state = RoundState::ENDED;
    frame();
    // The board has four entries but the podium takes the top three; the local snake is second on
    // it, which gives "#2" although the view's rank is still 0.
    EXPECT_EQ(hud->podium()->drawing()->entries().size(), 3u);
    EXPECT_EQ(hud->podium()->place_line()->text(), "You came #2!");
}

TEST_F(HudCards, TheSoundButtonSwitchesAndClicksOnlyWhenTurnedOn) {
    local();
    start();
    frame();
    press_key(Key::P);
    const controls::Button& button = *hud->pause_card()->sound_button();
    EXPECT_EQ(button.text(), "SOUND: ON");
    click(hud->pause_card()->sound_button());
    EXPECT_EQ(button.text(), "SOUND: OFF");
    EXPECT_TRUE(Sfx::muted());
    EXPECT_FALSE(UiProfile::sound);
    // The switch is already off when the click would sound, so turning it off is silent and
    // turning it on is heard.
    EXPECT_EQ(played("click"), 0);
    frame();
    click(hud->pause_card()->sound_button());
    EXPECT_EQ(button.text(), "SOUND: ON");
    EXPECT_EQ(played("click"), 1);
    // LEAVE GAME leaves, and the pause goes with it.
    click(hud->pause_card()->leave_button());
    EXPECT_EQ(session.leaves, 1);
    EXPECT_FALSE(tree.paused());
}

TEST_F(HudCards, TheReconnectingNoticeFollowsTheViewWithItsAttempt) {
    view->room_code = "ABCD";
    view->offers_reconnect = true;
    local();
    start();
    // The notice is refreshed on the overlay's slow tick, so each step passes a whole tick's time
    // in one frame.
    frame(Hud::SLOW_RATE);
    HudReconnectPill& pill = *hud->reconnect_pill();
    EXPECT_FALSE(pill.visible());
    // The number appears from the second attempt on; 0 and 1 read the same.
    for (auto [attempt, text] :
         {std::pair{0, "Reconnecting…"}, {1, "Reconnecting…"}, {2, "Reconnecting… (try 2)"}}) {
        view->is_reconnecting = true;
        view->attempt = attempt;
        frame(Hud::SLOW_RATE);
        EXPECT_TRUE(pill.visible());
        EXPECT_EQ(pill.label()->text(), text);
    }
    view->is_reconnecting = false;
    frame(Hud::SLOW_RATE);
    EXPECT_FALSE(pill.visible());
}

}  // namespace
}  // namespace zibble::ui
