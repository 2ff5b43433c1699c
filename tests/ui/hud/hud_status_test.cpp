// The status read-outs: the TOP SNAKES board, the Rush timer and its shrink
// warning, the mass pill, the rank line and the room button.
#include <gtest/gtest.h>

#include "hud_fixture.h"
#include "platform/controls/button.h"
#include "ui/kit/ui_icon.h"

namespace zibble::ui {
namespace {

using test::HudTest;

// board() writes the scripted view, start() and refetch() make the HUD take it up, and rows()
// reads back what the widgets show. The order matters: rows() looks at the HUD alone, so a board
// written after the refetch would not be in it yet.
class HudStatus : public HudTest {
  protected:
    // Eight snakes by mass (ids 10 to 17); the local snake (id 1) at `own_place`
    // (1-based, 0: dead and absent).
    void board(int own_place) {
        view->board.clear();
        // Moves on for the other snakes alone, so their ids have no gap: with own_place 7 they
        // take 10 to 15, the local snake comes next and id 16 ends the list.
        int other = 10;
        for (int place = 1; place <= 8; ++place) {
            const bool own = place == own_place;
            const int64_t id = own ? 1 : other++;
            // The mass falls by one per place, from 899 to 892, so the list is already in mass
            // order.
            view->board.push_back({id, own ? "Me" : "Snake" + std::to_string(id), 900.0 - place,
                                   static_cast<int>(id % 5)});
        }
        view->rank = own_place;
    }
    // The board's rows as shown: rank (or "crown"), name, own mark.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        const HudBoard& b = *hud->board();
        for (int i = 0; i < HudBoard::ROWS; ++i) {
            const HudBoard::Row& r = b.row(i);
            // Unused slots stay in the widget but hidden. Skipping them first also means that a
            // separator set before a hidden row is not reported.
            if (!r.panel->visible()) continue;
            if (b.separator_before() == i) out.push_back("---");
            std::string rank = r.crown->visible() ? "crown" : r.rank->text();
            out.push_back(rank + " " + r.name->text() +
                          (r.panel->theme_type_variation == "HighlightPanel" ? " *" : ""));
        }
        return out;
    }
    void refetch() {
        frame(Hud::SLOW_RATE);  // binding marked the board: the first slow tick fetches it
    }
};

TEST_F(HudStatus, TheBoardShowsTheTopRowsAndTheOwnRowBelowThem) {
    struct Case {
        int own_place;
        bool compact;
        std::vector<std::string> rows;
        std::string rank_line;
    };
    // The tall window lists five top rows, the compact one three, and a local snake ranked below
    // them gets one more row under a separator. Place 4 on the compact board directly follows
    // place 3 and still has the separator. Place 1 is among the top rows, so no row is added;
    // place 0 has neither an own row nor a rank line.
    const Case cases[] = {
        {7,
         false,
         {"crown Snake10", "2 Snake11", "3 Snake12", "4 Snake13", "5 Snake14", "---", "7 Me *"},
         "#7 of 8"},
        {4, true, {"crown Snake10", "2 Snake11", "3 Snake12", "---", "4 Me *"}, "#4 of 8"},
        {1, false, {"crown Me *", "2 Snake10", "3 Snake11", "4 Snake12", "5 Snake13"}, "#1 of 8"},
        {0, false, {"crown Snake10", "2 Snake11", "3 Snake12", "4 Snake13", "5 Snake14"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own_place);
        tree.viewport().set_window_size(1280, c.compact ? 500 : 720);
        // A fresh view for each case keeps the snakes and the board of the last one out.
        view = std::make_shared<test::ScriptedView>();
        local();
        // Ids 10 to 16 are the seven others on a board that has the local snake. With own_place 0
        // the board also lists id 17 at place 8, which has no snake here but lies below the five
        // rows shown.
        for (int64_t id = 10; id < 17; ++id)
            view->add(id, "Snake" + std::to_string(id));
        if (c.own_place == 0) view->at(1).alive = false;
        board(c.own_place);
        start();
        refetch();
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(hud->rank_label()->text(), c.rank_line);
        EXPECT_EQ(hud->board()->title(), "TOP SNAKES");
    }
}

TEST_F(HudStatus, ATapFoldsTheBoardToTheRankAndIsNeverSteering) {
    local();
    board(7);
    start();
    refetch();
    ASSERT_EQ(hud->board()->shown_rows(), 6);
    const Vec2 at = hud->board()->global_rect().center();

    // The platform's mouse click made from the touch does not count again.
    InputEvent press = InputEvent::touch(0, true, {at.x, at.y});
    tree.dispatch_input(press);
    EXPECT_TRUE(press.handled);
    InputEvent lift = InputEvent::touch(0, false, {at.x, at.y});
    tree.dispatch_input(lift);
    EXPECT_TRUE(lift.handled);
    // Carries the touch emulation device id, which tells it from a real mouse release. If it
    // counted, the board would unfold again at once and a second click would sound.
    InputEvent emulated =
        InputEvent::mouse_button(MouseButton::Left, false, {at.x, at.y}, kTouchEmulationDevice);
    tree.dispatch_input(emulated);
    EXPECT_TRUE(HudBoard::collapsed);
    EXPECT_EQ(played("click"), 1);
    frame();  // the tap asked for the board at the next refresh
    EXPECT_EQ(hud->board()->shown_rows(), 0);
    EXPECT_EQ(hud->board()->title(), "#7");
    EXPECT_EQ(hud->board()->chevron()->kind, UiIcon::Kind::ARROW_RIGHT);

    // Dead: "TOP". A click opens it again; the state outlives this overlay.
    view->rank = 0;
    hud->bind(view);
    refetch();
    EXPECT_EQ(hud->board()->title(), "TOP");
    click(hud->board());
    frame();
    EXPECT_FALSE(HudBoard::collapsed);
    EXPECT_EQ(hud->board()->title(), "TOP SNAKES");
    EXPECT_EQ(hud->board()->chevron()->kind, UiIcon::Kind::ARROW_DOWN);
}

TEST_F(HudStatus, TheRushTimerTurnsUrgentForTheLastTenSecondsWithRisingTicks) {
    view->mode = Mode::RUSH;
    local();
    start();
    auto show = [&](double left) {
        view->time_left = left;
        frame();
        return hud->timer_label()->text();
    };
    EXPECT_TRUE(hud->timer_pill()->visible());
    // Seconds round up, so 10.4 still reads 0:11 in white; the urgent colour starts together with
    // the text 0:10.
    EXPECT_EQ(show(10.4), "0:11");
    EXPECT_EQ(hud->timer_label()->get_theme_color("font_color"), Color::white());
    EXPECT_EQ(played("countdown_tick"), 0);
    EXPECT_EQ(show(10.0), "0:10");
    EXPECT_EQ(hud->timer_label()->get_theme_color("font_color"), Color::rgb(0xffb3bb));
    ASSERT_EQ(played("countdown_tick"), 1);
    EXPECT_DOUBLE_EQ(sounds.back().pitch, 1.0);
    EXPECT_DOUBLE_EQ(sounds.back().db, -2.0);
    EXPECT_EQ(show(9.95), "0:10");  // the same second: nothing new
    EXPECT_EQ(played("countdown_tick"), 1);
    // Nine new seconds, 9 to 1, follow the tick at 10 and make ten. The pitch goes from 1.0 to
    // 1.27 over those nine steps, which is 0.03 a step.
    for (int s = 9; s >= 1; --s)
        show(s);
    EXPECT_EQ(played("countdown_tick"), 10);
    EXPECT_NEAR(sounds.back().pitch, 1.27, 1e-9);
    EXPECT_EQ(show(-3.0), "0:00");

    // The round's end freezes it; the next round starts at 3:00 in white.
    view->round_state = RoundState::ENDED;
    // A running timer would read 0:01 here, so the unchanged 0:00 shows that the label ignores the
    // time once the round has ended.
    show(0.5);
    EXPECT_EQ(hud->timer_label()->text(), "0:00");
    view->round_state = RoundState::PLAYING;
    EXPECT_EQ(show(180.0), "3:00");
    EXPECT_EQ(hud->timer_label()->get_theme_color("font_color"), Color::white());
}

TEST_F(HudStatus, TheShrinkWarningComesOncePerRound) {
    view->mode = Mode::RUSH;
    local();
    start();
    int warned = 0;
    for (int round = 0; round < 2; ++round) {
        // Steps of 0.5 are exact in binary, so the comparison with 45.5 below does hit. The loop
        // ends at 11.5, before the countdown of the last ten seconds begins.
        for (double left = 60.0; left > 11.0; left -= 0.5) {
            view->time_left = left;
            frame();
            if (left == 45.5) {
                EXPECT_FALSE(has_banner("The arena is shrinking!"));
            }
        }
        warned += has_banner("The arena is shrinking!") ? 1 : 0;
        // Without this wait the first round's banner could still be up at 45.5 in the second round
        // and fail the check there.
        run(3.0);  // the banner fades
        view->time_left = 180.0;
        frame();
    }
    // A pass adds at most one to this count, so a warning repeated within a round would show up in
    // the sound count instead.
    EXPECT_EQ(warned, 2);
    EXPECT_EQ(played("power_end"), 2);
}

TEST_F(HudStatus, TheMassBumpsWhenItRisesByThreeOrMore) {
    SnakeView& me = local(10.0);
    start();
    refetch();
    EXPECT_EQ(hud->mass_label()->text(), "10");
    me.mass = 12.4;
    run(0.2);
    EXPECT_EQ(hud->mass_label()->text(), "12");
    EXPECT_FLOAT_EQ(hud->mass_label()->draw_scale.x, 1.0f);
    // The raw mass rises by only 2.6 from 12.4, but the shown number goes from 12 to 15, a step of
    // 3, and the bump must come.
    me.mass = 15.0;
    hud->refresh(Hud::SLOW_RATE);  // seen before the bump's spring moves
    EXPECT_EQ(hud->mass_label()->text(), "15");
    EXPECT_GT(hud->mass_label()->draw_scale.x, 1.1f);
}

TEST_F(HudStatus, TheRoomButtonOpensTheInvitePanelOrCopiesTheCode) {
    struct Case {
        bool lan;
        int panel;  // 0: none installed, 1: opens, 2: refuses
        bool copied;
        std::string banner;
    };
    // On a LAN the code is copied and the installed panel is not asked. Elsewhere a panel that
    // opens leaves the clipboard alone, while a refusal or no panel at all falls back to copying.
    const Case cases[] = {
        {true, 1, true, "Friends on your Wi-Fi see this room in PARTY ROOM"},
        {false, 1, false, ""},
        {false, 2, true, "Code QRST copied!"},
        {false, 0, true, "Code QRST copied!"},
    };
    for (const Case& c : cases) {
        // A LAN case adds 10, so the traces read 11, 1, 2 and 0.
        SCOPED_TRACE(c.panel + (c.lan ? 10 : 0));
        // The first case leaves QRST in the clipboard and the second expects it empty, so it must
        // start clean each time.
        clipboard.set_text("");
        int asked = 0;
        Hud::invite_panel = {};
        if (c.panel)
            Hud::invite_panel = [&, c](const std::string& code) {
                ++asked;
                EXPECT_EQ(code, "QRST");
                return c.panel == 1;
            };
        view = std::make_shared<test::ScriptedView>();
        view->room_code = "QRST";
        view->on_lan = c.lan;
        local();
        start();
        EXPECT_EQ(hud->room_label()->text(), "ROOM QRST");
        click(hud->room_button());
        EXPECT_EQ(asked, c.lan || !c.panel ? 0 : 1);
        EXPECT_EQ(clipboard.get_text(), c.copied ? "QRST" : "");
        EXPECT_EQ(c.banner.empty() ? false : has_banner(c.banner), !c.banner.empty());
        // The last two cases expect the same text, so the banner of one must be gone before the
        // next looks for its own.
        run(3.0);
    }
    // The hook is static and its lambda refers to the loop's local counter, so it must not outlive
    // this test.
    Hud::invite_panel = {};
}

TEST_F(HudStatus, OfflineThereIsNoRoomButtonAndACodeThatAppearsLaterShows) {
    local();
    start();
    frame();
    EXPECT_FALSE(hud->room_button()->visible());
    view->room_code = "LATE";
    // The code changes without a new bind(), so it is the slow tick that has to notice it.
    frame(Hud::SLOW_RATE);
    EXPECT_TRUE(hud->room_button()->visible());
    EXPECT_EQ(hud->room_label()->text(), "ROOM LATE");
}

}  // namespace
}  // namespace zibble::ui
