// The run against the personal best: the bar and its steps, recording each
// run once (online or offline), the brag card, SHARE and the invite prompt.
#include <gtest/gtest.h>

#include "hud_fixture.h"
#include "platform/controls/button.h"
#include "platform/sys/app_info.h"
#include "ui/hud/hud_notices.h"
#include "ui/widgets/ui_best_bar.h"
#include "ui/widgets/ui_burst.h"

namespace zibble::ui {
namespace {

using test::HudTest;

// Plays scripted runs by changing a snake's mass in the view and letting frames pass, then checks
// the best bar, the player service and the cards. A test that needs a best records it before
// start(), so that the run is measured against a best held from its beginning. die() ends a run;
// the time run after it opens the death card and, a second later, fills in the brag card. The user
// arguments and the share data live outside the overlay, so they outlast it and have to be set or
// cleared separately.
class HudRun : public HudTest {
  protected:
    // Both the arguments and the remembered bench flag are reset, or a test after the benchmark
    // one could still count as a benchmark and record nothing.
    void TearDown() override {
        set_user_args(std::vector<std::string>{});
        Hud::forget_bench_flag();
        HudTest::TearDown();
    }
    // A best already held (an online run, so nothing is queued).
    void best(int mass) { svc->record_run("endless", mass, 0, true); }
    // The snake is marked dead before the signal goes out, so a listener that looks at the view
    // finds it dead already. The -1 means no killer, and the mass sent is the one the run ended
    // with.
    void die() {
        view->at(1).alive = false;
        view->snake_died.emit(1, -1, zibble::Vec2{}, view->at(1).mass);
    }
    // Lets the player service talk to the fake player API until it is done.
    void settle_service() {
        for (int i = 0; i < 4; ++i)
            settle();
    }
    // Counts the difference, so beats heard before the call are left out.
    int beats_in(double seconds) {
        const int before = played("countdown_tick");
        run(seconds);
        return played("countdown_tick") - before;
    }
};

TEST_F(HudRun, TheBestBarShowsFromABestOfStartMassPlusEight) {
    // 17 is one short of the limit and 18 is the limit itself. The bests rise from round to round,
    // so the one just recorded is the one held.
    for (auto [held, shown] : {std::pair{0, false}, {17, false}, {18, true}}) {
        SCOPED_TRACE(held);
        best(held);
        view = std::make_shared<test::ScriptedView>();
        local();
        start();
        EXPECT_EQ(hud->best_bar()->visible(), shown);
        if (shown) {
            EXPECT_EQ(hud->best_bar()->best(), 18);
            EXPECT_EQ(hud->best_bar()->state(), UiBestBar::State::NORMAL);
        }
    }
}

TEST_F(HudRun, NearingTheBestBringsTheBannerTheHeartbeatAndTheNewBest) {
    best(100);
    SnakeView& me = local(50.0);
    start();
    // The short run after each change lets the overlay see the new mass before its state is read.
    auto grow = [&](double mass) {
        me.mass = mass;
        run(0.2);
    };
    // With a best of 100 the masses read as percentages: 79 is still normal, 80 is near and 95 is
    // hot.
    grow(79.0);
    EXPECT_EQ(hud->best_bar()->state(), UiBestBar::State::NORMAL);
    grow(80.0);
    EXPECT_EQ(hud->best_bar()->state(), UiBestBar::State::NEAR);
    EXPECT_TRUE(has_banner("Almost your best!"));
    grow(85.0);
    run(3.0);
    EXPECT_FALSE(has_banner("Almost your best!"));  // once

    grow(95.0);
    EXPECT_EQ(hud->best_bar()->state(), UiBestBar::State::HOT);
    // 3.4 s hold four beats of 0.85 s. One more or less is allowed, because the count may begin
    // anywhere between two beats.
    EXPECT_NEAR(beats_in(0.85 * 4), 4, 1);  // a beat every 0.85 s at 95 %
    // Equal to the best is not above it: the state stays hot and the heart beats at its fastest,
    // 3.0 / 0.3 = 10.
    grow(100.0);
    EXPECT_NEAR(beats_in(3.0), 10, 1);  // every 0.3 s at 100 %
    // Falling back keeps the state; below 93 % the heart stops.
    grow(92.0);
    EXPECT_EQ(hud->best_bar()->state(), UiBestBar::State::HOT);
    EXPECT_EQ(beats_in(2.0), 0);

    // The bar compares the unrounded mass, so 100.3 already beats 100, while the record made at
    // the death is rounded.
    grow(100.3);
    EXPECT_EQ(hud->best_bar()->state(), UiBestBar::State::NEW);
    EXPECT_EQ(played(Hud::FANFARE), 1);
    bool burst = false;
    for (std::size_t i = 0; i < hud->burst_layer()->child_count(); ++i)
        if (auto* b = dynamic_cast<UiBurst*>(hud->burst_layer()->child(i)))
            burst |= b->text == "NEW BEST!" && b->sub == "Keep going!";
    EXPECT_TRUE(burst);
    // Recorded as 100: not above the best, so no ribbon.
    die();
    run(0.8);
    EXPECT_FALSE(hud->run_new_best());
    EXPECT_FALSE(hud->death_card()->ribbon()->visible());
}

TEST_F(HudRun, ARunThatRoundsAboveTheBestShowsTheRibbonAndAJumpSkipsTheSteps) {
    best(100);
    SnakeView& me = local(50.0);
    start();
    run(0.2);
    // 100.5 rounds to 101, which is above 100 as a record too, unlike a run of 100.3.
    me.mass = 100.5;  // straight past 80 and 95
    run(0.2);
    EXPECT_EQ(hud->best_bar()->state(), UiBestBar::State::NEW);
    EXPECT_FALSE(has_banner("Almost your best!"));
    die();
    run(0.8);
    EXPECT_TRUE(hud->run_new_best());
    EXPECT_TRUE(hud->death_card()->ribbon()->visible());
    EXPECT_EQ(hud->death_card()->stats()->text(), "This run: 101   ·   Your best: 101");
}

TEST_F(HudRun, AFirstRunBecomesTheBestWithoutARibbon) {
    SnakeView& me = local(10.0);
    start();
    run(0.2);
    EXPECT_FALSE(hud->best_bar()->visible());
    me.mass = 40.0;
    run(0.2);
    die();
    // No frame has passed since the death, so the run is recorded while the signal is being
    // handled.
    EXPECT_EQ(svc->best("endless"), 40);
    // With no best held before, there was nothing to beat, so the run does not count as a new
    // best.
    EXPECT_FALSE(hud->run_new_best());
}

TEST_F(HudRun, ARunIsRecordedOnceWhereverItEnds) {
    view->mode = Mode::RUSH;
    SnakeView& me = local(30.0);
    start();
    run(0.2);
    die();
    // Only the field is changed and no signal is sent, so the frames have to notice the end of the
    // round themselves.
    view->round_state = RoundState::ENDED;
    run(0.5);
    ASSERT_TRUE(hud->podium()->visible());
    // The third possible end of the same run, after the death and the end of the round; one score
    // must come out of all three.
    click(hud->podium()->menu_button());
    EXPECT_EQ(session.leaves, 1);
    settle_service();
    auto scores = sent("POST", "/scores");
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(body_of(scores[0])["mass"], 30);
    EXPECT_EQ(body_of(scores[0])["mode"], "rush");

    // A new round is a new run: recorded once more, when the overlay goes.
    me.alive = true;
    me.mass = 25.0;
    view->round_state = RoundState::PLAYING;
    run(0.5);
    // The driver's pointer is cleared first, since removing the overlay destroys it and the driver
    // must not use it afterwards.
    driver->hud = nullptr;
    tree.root()->remove_child(hud);
    hud = nullptr;
    settle_service();
    scores = sent("POST", "/scores");
    ASSERT_EQ(scores.size(), 2u);
    // 25 is below the 30 recorded before and is sent all the same: each run is reported, not just
    // a better one.
    EXPECT_EQ(body_of(scores[1])["mass"], 25);
}

TEST_F(HudRun, OnlineAndLanRunsAreRecordedButNeverQueued) {
    for (bool lan : {false, true}) {
        view = std::make_shared<test::ScriptedView>();
        view->room_code = "ROOM";
        view->on_lan = lan;
        local(20.0 + (lan ? 10 : 0));
        start();
        run(0.2);
        die();
    }
    settle_service();
    // 30 is the LAN run's mass, 20 + 10, so a LAN run does raise the best although no score is
    // posted.
    EXPECT_EQ(svc->best("endless"), 30);
    EXPECT_TRUE(sent("POST", "/scores").empty());
}

TEST_F(HudRun, TheBenchmarkMatchRecordsNothingAndShowsNoBar) {
    set_user_args(std::vector<std::string>{"--bench"});
    // The flag has to be forgotten after the arguments change, so that it is read from them again.
    Hud::forget_bench_flag();
    best(100);
    // 200 is twice the best and 100 is well over the bar's limit of 18, so only the benchmark flag
    // can keep the record and the bar away.
    local(200.0);
    start();
    run(0.2);
    EXPECT_FALSE(hud->best_bar()->visible());
    die();
    EXPECT_FALSE(hud->run_recorded());
    EXPECT_EQ(svc->best("endless"), 100);
}

TEST_F(HudRun, TheBragCardIsPreparedASecondAfterTheDeathCardAndShareSaysWhatHappened) {
    best(60);
    SnakeView& me = local(20.0);
    start();
    run(0.2);
    me.mass = 44.0;
    run(0.2);
    die();
    run(0.8);
    ASSERT_TRUE(hud->death_card()->visible());
    // The death card has just opened, 0.75 s after the death, and the brag card is still empty.
    EXPECT_EQ(UiShare::card_info.name, "");
    // This makes 1.85 s since the death, just past the 0.75 s delay and the second after it.
    run(1.05);
    const BragInfo& info = UiShare::card_info;
    EXPECT_EQ(info.name, "Zed");  // the session's player
    EXPECT_EQ(info.skin, 3);
    EXPECT_EQ(info.best, 60);
    EXPECT_EQ(info.mode, "endless");
    EXPECT_EQ(info.run, 44);
    EXPECT_EQ(info.new_best, false);

    click(hud->death_card()->share_button());
    EXPECT_TRUE(has_banner("Link copied! Paste it to a friend."));
    EXPECT_NE(clipboard.get_text().find("Zibble Room"), std::string::npos);
}

TEST_F(HudRun, AChallengedFriendIsOfferedTheRoomOnceItOpens) {
    struct Case {
        std::string code, name, text;
    };
    for (const Case& c : {Case{"ABCD", "Ann", "Send the code to Ann"},
                          Case{"EFGH", "", "Send the code to your friend"}}) {
        SCOPED_TRACE(c.code);
        UiShare::pending_invite = {c.name, "p9"};
        view = std::make_shared<test::ScriptedView>();
        view->room_code = c.code;
        local();
        start();
        // Starting with a room takes the invite out of the shared slot, so a later match does not
        // offer it again.
        EXPECT_TRUE(UiShare::pending_invite.empty());
        frame();  // shown at the end of the frame
        HudInvitePrompt& prompt = *hud->invite_prompt();
        ASSERT_TRUE(prompt.visible());
        EXPECT_EQ(prompt.title()->text(), "Room " + c.code + " is ready!");
        EXPECT_EQ(prompt.text()->text(), c.text);
        draw_layout();
        // The prompt's top edge lies at 32 % of the screen's height, 230.4 of 720.
        EXPECT_FLOAT_EQ(prompt.rect().top(), 720.0f * 0.32f);
        EXPECT_NEAR(prompt.rect().center().x, 640.0f, 0.5f);
        EXPECT_EQ(prompt.index_in_parent() + 1, prompt.parent()->child_count());  // on top
        click(prompt.send_button());
        EXPECT_FALSE(prompt.visible());
        EXPECT_TRUE(has_banner("Invite copied! Paste it to your friend."));
        EXPECT_NE(clipboard.get_text().find("/?join=" + c.code), std::string::npos);
        run(2.5);
    }
    // Offline: no prompt, and the invite waits for a room.
    UiShare::pending_invite = {"Bo", "p8"};
    view = std::make_shared<test::ScriptedView>();
    local();
    start();
    frame();
    EXPECT_FALSE(hud->invite_prompt()->visible());
    EXPECT_EQ(UiShare::pending_invite.name, "Bo");
}

}  // namespace
}  // namespace zibble::ui
