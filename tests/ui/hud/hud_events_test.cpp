// The overlay's answers to the match's events: kill and death banners with
// their deferral, revenge and nukes cancelling them in either order, the
// feed's pool, bursts, sounds near and far, and the round's changes.
#include <gtest/gtest.h>

#include "hud_fixture.h"
#include "platform/controls/texture_rect.h"
#include "ui/widgets/ui_burst.h"
#include "ui/widgets/ui_emote_player.h"
#include "ui/widgets/ui_punch_toast.h"

namespace zibble::ui {
namespace {

using test::HudTest;

// Plays match events to an overlay already bound to three living snakes: the local one (id 1, mass
// 50), Bob (2) and Cid (3). Tests emit the view's signals, then run frames to get past deferrals
// and fades, and read banners, bursts, sounds and vibration pulses. Some effects answer the signal
// at once, while kill and death banners wait briefly so that a revenge or a nuke can still cancel
// them. That makes the order of emits and the time between them part of what is tested.
class HudEvents : public HudTest {
  protected:
    void SetUp() override {
        HudTest::SetUp();
        local(50.0);
        view->add(2, "Bob", 30.0, 4);
        view->add(3, "Cid", 30.0, 5);
        start();
        frame();
    }
    // "TITLE / subtitle" of every burst on screen.
    std::vector<std::string> bursts() const {
        // In child order, so back() is the newest burst; one without a subtitle ends in " / ".
        std::vector<std::string> out;
        const controls::Control* layer = hud->burst_layer();
        for (std::size_t i = 0; i < layer->child_count(); ++i)
            if (auto* b = dynamic_cast<const UiBurst*>(layer->child(i)))
                out.push_back(b->text + " / " + b->sub);
        return out;
    }
    // The snake is marked dead before the signal goes out, so handlers that look at the view find
    // it so. The victim must be in the view, as at() throws for an unknown id, and it stays dead
    // until the test revives it.
    void kill(int64_t victim, int64_t killer) {
        view->at(victim).alive = false;
        view->snake_died.emit(victim, killer, view->at(victim).head, view->at(victim).mass);
    }
};

TEST_F(HudEvents, AKillShowsItsBannerAfterAShortDeferralAndALaterKillReplacesIt) {
    kill(2, 1);
    EXPECT_TRUE(banners().empty());
    // The sound waits with the banner, so the replaced kill is not heard either.
    EXPECT_EQ(played("kill"), 0);
    run(0.05);
    kill(3, 1);  // within 0.08 s: only this one is shown
    run(0.1);
    EXPECT_EQ(banners(), std::vector<std::string>{"You ate Cid!"});
    EXPECT_EQ(played("kill"), 1);
    const HudFeed::Banner& b = hud->feed()->banner(0);
    EXPECT_TRUE(b.emote->visible());  // the own emote, big
    EXPECT_FLOAT_EQ(b.emote->custom_minimum_size.x, 72.0f);
    EXPECT_FLOAT_EQ(b.head->custom_minimum_size.x, 60.0f);
    EXPECT_EQ(b.head->index_in_parent(), b.row->child_count() - 1);  // after the text
}

TEST_F(HudEvents, ARevengeKillGivesTheBurstAndNoKillBannerInEitherOrder) {
    for (bool revenge_first : {false, true}) {
        SCOPED_TRACE(revenge_first);
        // The first pass left Bob dead.
        view->at(2).alive = true;
        if (revenge_first) view->revenge.emit(1, 2);
        kill(2, 1);
        if (!revenge_first) view->revenge.emit(1, 2);
        // Well past the 0.08 s deferral, so a kill banner that had not been cancelled would be up
        // by now.
        run(0.2);
        EXPECT_FALSE(has_banner("You ate Bob!"));
        ASSERT_FALSE(bursts().empty());
        EXPECT_EQ(bursts().back(), "REVENGE! / You got Bob back!");
        run(2.5);  // the burst frees itself
    }
    EXPECT_EQ(played("revenge"), 2);
    // Cancelling the banner drops its sound too, leaving only the revenge to be heard.
    EXPECT_EQ(played("kill"), 0);
    EXPECT_TRUE(bursts().empty());
}

TEST_F(HudEvents, TheLocalSnakesNukeSilencesTheKillBannersOfItsVictimsForASecondAndAHalf) {
    view->nuked.emit(1, std::vector<int64_t>{2, 3});
    kill(2, 1);
    kill(3, 1);
    run(0.3);
    EXPECT_TRUE(banners().empty());
    EXPECT_EQ(bursts(), std::vector<std::string>{"KABOOM! / Everyone else is out!"});
    EXPECT_TRUE(hud->flash()->visible());
    EXPECT_EQ(played("boom"), 1);
    // With the 0.3 s before, 1.6 s since the nuke.
    run(1.3);
    view->at(2).alive = true;
    kill(2, 1);  // past the 1.5 s: a plain kill again
    run(0.1);
    EXPECT_TRUE(has_banner("You ate Bob!"));
    EXPECT_FALSE(hud->flash()->visible());  // its fade took 0.8 s
}

TEST_F(HudEvents, NukedByAnotherGivesNoEatenBannerInEitherOrderAndTheNukeCard) {
    for (bool nuke_first : {true, false}) {
        SCOPED_TRACE(nuke_first);
        // The local snake died in the first pass, so the second gets a new match; the overlay
        // itself stays and is bound again.
        view = std::make_shared<test::ScriptedView>();
        local(50.0);
        view->add(2, "Bob", 30.0, 4);
        start();
        frame();
        if (nuke_first) view->nuked.emit(2, std::vector<int64_t>{1});
        kill(1, 2);
        if (!nuke_first) view->nuked.emit(2, std::vector<int64_t>{1});
        // Long enough for both the deferred banner, which must not come, and the delayed death
        // card, which must.
        run(0.9);
        EXPECT_FALSE(has_banner("Bob ate you!"));
        EXPECT_EQ(bursts().back(), "KABOOM! / Bob nuked everyone!");
        const HudDeathCard& card = *hud->death_card();
        ASSERT_TRUE(card.visible());
        EXPECT_EQ(card.title()->text(), "NUKED BY");
        EXPECT_EQ(card.name()->text(), "Bob!");
        EXPECT_TRUE(card.boom()->visible());
        EXPECT_TRUE(card.keep_line()->visible());
        EXPECT_FALSE(card.emote()->visible());
        run(2.0);
    }
}

TEST_F(HudEvents, EatenByAnotherShowsTheirNameAfterTheDeferral) {
    kill(1, 2);
    // The killer is known at once; only the banner is deferred.
    EXPECT_EQ(hud->killer_name(), "Bob");
    run(0.1);
    EXPECT_EQ(banners(), std::vector<std::string>{"Bob ate you!"});
    const HudFeed::Banner& b = hud->feed()->banner(0);
    EXPECT_FALSE(b.emote->visible());
    EXPECT_EQ(b.head->index_in_parent(), 0u);  // before the text without an emote
}

TEST_F(HudEvents, ADeathSeenWhileTheLocalIdIsUnsetCountsByTheLastKnownId) {
    // The overlay saw id 1 during SetUp and must fall back on it: no frame passes between losing
    // the id and the death.
    view->local_id = -1;
    kill(1, 3);
    EXPECT_TRUE(hud->handling_death());
    EXPECT_EQ(hud->killer_name(), "Cid");
}

TEST_F(HudEvents, AFourthBannerReusesTheOldestWhichMovesToTheBottom) {
    // Power banners are not deferred, so all of these show without a frame passing.
    view->power_picked.emit(1, PowerUp::SHIELD, zibble::Vec2{});
    view->power_picked.emit(1, PowerUp::MAGNET, zibble::Vec2{});
    view->power_picked.emit(1, PowerUp::SPEED, zibble::Vec2{});
    EXPECT_EQ(banners(), (std::vector<std::string>{"SHIELD!", "MAGNET!", "SPEED!"}));
    view->power_picked.emit(1, PowerUp::PUNCH, zibble::Vec2{});
    EXPECT_EQ(banners(), (std::vector<std::string>{"MAGNET!", "SPEED!", "PUNCH!"}));
    // A banner holds 1.8 s and fades over 0.35 s.
    run(1.8);
    EXPECT_EQ(banners().size(), 3u);
    // 2.2 s in all, past the 2.15 s of hold and fade.
    run(0.4);
    EXPECT_TRUE(banners().empty());
}

TEST_F(HudEvents, CompactBannersAreSmaller) {
    tree.viewport().set_window_size(1280, 500);
    ASSERT_TRUE(hud->compact());
    kill(2, 1);
    // Lets the deferred kill banner take slot 0 before the revenge banner, which comes at once,
    // takes slot 1.
    run(0.1);
    view->revenge.emit(3, 1);  // "Cid got revenge!": a plain banner with a head
    const HudFeed::Banner& big = hud->feed()->banner(0);
    const HudFeed::Banner& plain = hud->feed()->banner(1);
    EXPECT_EQ(big.fs, 37.0f);
    EXPECT_EQ(plain.fs, 27.0f);
    // Compact sizes are 0.85 of the full ones: 60 gives 51 for the big head, and 72 gives 61.2 for
    // the emote.
    EXPECT_FLOAT_EQ(big.head->custom_minimum_size.x, 51.0f);
    EXPECT_FLOAT_EQ(plain.head->custom_minimum_size.x, 40.8f);
    EXPECT_FLOAT_EQ(big.emote->custom_minimum_size.x, 61.2f);
    EXPECT_EQ(plain.label->text(), "Cid got revenge!");
}

TEST_F(HudEvents, OtherSnakesAreHeardOnlyNearby) {
    view->at(1).head = {0, 0};
    view->at(2).head = {600, 0};
    view->at(3).head = {800, 0};
    // Bob dies 600 away from the local snake and is heard; Cid dies at 800 and is not, so the
    // limit lies between the two.
    kill(2, 3);
    kill(3, 2);
    ASSERT_EQ(played("death"), 1);
    EXPECT_DOUBLE_EQ(sounds.back().db, -16.0);
    EXPECT_DOUBLE_EQ(sounds.back().pitch, 1.35);

    // The puncher's id comes first and the punched snake's second. This one is between two others,
    // 650 away, and still near enough to hear.
    view->punched.emit(2, 3, 4.0, zibble::Vec2{650, 0}, 3);
    EXPECT_EQ(played("punch"), 1);
    EXPECT_DOUBLE_EQ(sounds.back().db, -14.0);
    view->punched.emit(2, 1, 4.0, zibble::Vec2{0, 0}, 3);
    EXPECT_EQ(hud->punch_toast()->text(), "Bob is punching you!");
    view->punched.emit(9, 1, 4.0, zibble::Vec2{0, 0}, 3);  // a puncher the view does not know
    EXPECT_EQ(hud->punch_toast()->text(), "Someone is punching you!");
}

TEST_F(HudEvents, EatingIsHeardAndFeltOnlyForTheLocalSnake) {
    // The last argument is the eater's id: Bob's pellet makes no sound and, as the pulse count
    // below shows, no vibration.
    view->pellet_eaten.emit(zibble::Vec2{}, Color::white(), 1.0, 2);
    EXPECT_EQ(sounds.size(), 0u);
    view->pellet_eaten.emit(zibble::Vec2{}, Color::white(), 1.0, 1);
    EXPECT_EQ(played("eat"), 1);
    // The same signal with a value of 5 instead of 1 counts as golden, with its own sound and a
    // longer pulse.
    view->pellet_eaten.emit(zibble::Vec2{}, Color::white(), 5.0, 1);
    EXPECT_EQ(played("golden"), 1);
    ASSERT_EQ(vibrator.pulses.size(), 2u);
    EXPECT_EQ(vibrator.pulses[0].ms, 8);   // a tick
    EXPECT_EQ(vibrator.pulses[1].ms, 14);  // light, for a golden pellet
}

TEST_F(HudEvents, ANewRoundAfterThePodiumSaysGoOnceWhicheverNoticesFirst) {
    view->mode = Mode::RUSH;
    // SetUp bound the view in its default mode, so it is bound again after the change.
    hud->bind(view);
    frame();
    view->round_state = RoundState::ENDED;
    view->round_state_changed.emit(RoundState::ENDED);
    frame();
    // The end was told by the signal and could also be seen by the frame, yet it sounds once.
    EXPECT_EQ(played("round_end"), 1);
    view->round_state = RoundState::PLAYING;
    frame();  // the frame sees it first
    // The late signal tells of a change already handled and must not add a second burst.
    view->round_state_changed.emit(RoundState::PLAYING);
    EXPECT_FALSE(hud->podium()->visible());
    EXPECT_EQ(bursts().back(), "GO! / ");
    // Looking at the last burst alone would not reveal a double, so all of them are counted.
    int go = 0;
    for (const auto& b : bursts())
        go += b == "GO! / ";
    EXPECT_EQ(go, 1);
}

TEST_F(HudEvents, InANarrowWindowTheFeedSitsUnderTheBoardAndMovesUpWhenItFolds) {
    tree.viewport().set_window_size(720, 1280);
    view->board = {{2, "Bob", 30, 4}, {3, "Cid", 30, 5}, {1, "Me", 50, 2}};
    run(1.5);  // eight slow ticks place the feed
    const float centre_bottom = hud->top_center()->rect().bottom();
    // Kept as a copy, since the fold below changes the board and the old bottom is needed for
    // comparison.
    const Rect2 board = hud->board()->global_rect();
    const Rect2 status = hud->status_area()->global_rect();
    // The feed's top is measured from the status area, hence the subtraction. The lower of two
    // bounds applies: 18 under the board or 12 under the centre block; with the board open it is
    // the board's.
    EXPECT_FLOAT_EQ(hud->feed()->top(), board.bottom() - status.top() + 18.0f);
    EXPECT_GT(hud->feed()->top(), centre_bottom + 12.0f);
    click(hud->board());
    run(0.2);  // folded, then placed at the end of a frame
    const Rect2 folded = hud->board()->global_rect();
    EXPECT_LT(folded.bottom(), board.bottom());
    // Folded, the board may end above the centre block, so either bound can decide now.
    EXPECT_FLOAT_EQ(hud->feed()->top(),
                    std::max(folded.bottom() - status.top() + 18.0f, centre_bottom + 12.0f));
}

}  // namespace
}  // namespace zibble::ui
