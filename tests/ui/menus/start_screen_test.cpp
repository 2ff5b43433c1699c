// The start screen: skins, swipes, the name field, keys, the build badge and
// the layout for portrait and landscape screens.
#include "core/palette.h"
#include "platform/sys/app_info.h"
#include "ui/kit/ui_assets.h"
#include "ui/menus/menu_fixture.h"
#include "ui/menus/ui_friends_panel.h"
#include "ui/menus/ui_settings_panel.h"
#include "ui/menus/ui_snake_preview.h"
#include "ui/menus/ui_title.h"

namespace zibble::ui::test {
namespace {

using StartScreen = MenuTest;

// Starts at skin 0 and steps left, which must land on the last index, then right, which must come
// back to 0. The profile is saved by the first key, not by the opening.
TEST_F(StartScreen, SkinsWrapBothWaysAndOnlyThePlayersStepsAreSaved) {
    UiProfile::loaded = true;
    UiProfile::player_name = "Kim";
    UiProfile::skin = 0;
    MainMenu* m = open_menu();
    EXPECT_FALSE(profile_saved());  // the start-up selection is not a choice
    EXPECT_EQ(m->preview()->skin(), 0);
    EXPECT_EQ(m->skin_name(), std::string(Palette::skin(0).name));

    key(Key::Left);
    EXPECT_EQ(UiProfile::skin, Palette::skin_count() - 1);
    EXPECT_EQ(m->preview()->skin(), Palette::skin_count() - 1);
    // Palette::skin(-1) has to give the last skin here, so the lookup must wrap an index below
    // zero.
    EXPECT_EQ(m->skin_name(), std::string(Palette::skin(-1).name));
    EXPECT_TRUE(profile_saved());
    key(Key::Right);
    EXPECT_EQ(UiProfile::skin, 0);
    m->set_skin(Palette::skin_count() - 1, true);
    key(Key::Right);
    EXPECT_EQ(UiProfile::skin, 0);
}

TEST_F(StartScreen, ASwipeOfMoreThanSixtyUnitsTurnsTheSkinCard) {
    UiProfile::loaded = true;
    UiProfile::skin = 5;
    MainMenu* m = open_menu();
    step(0.1);
    const Rect2 r = m->skin_card()->global_rect();
    const float s = m->content_scale();
    // Takes dx in card units and multiplies it by the content scale, since events carry screen
    // points: at a scale of 0.5, a dx of 61 becomes 30.5 on the screen. Without the press, just
    // the release is sent.
    auto drag = [&](float dx, bool with_press = true) {
        const ScreenPoint from{r.center().x, r.center().y};
        const ScreenPoint to{from.x + dx * s, from.y};
        if (with_press) {
            InputEvent down = InputEvent::touch(0, true, from);
            tree.dispatch_input(down);
        }
        InputEvent up = InputEvent::touch(0, false, to);
        tree.dispatch_input(up);
    };
    // The cases share one menu and run in order, each starting from the skin the one before left:
    // 5 twice, then 4 after a swipe right, 5 after one left, and 6 after a long one, which still
    // counts as one step. The last release has no press before it and changes nothing.
    struct Case {
        float dx;
        bool press;
        int skin;
    };
    // Units of the card, before the content's scale.
    for (const Case c : {Case{59.9f, true, 5}, Case{-59.9f, true, 5}, Case{61, true, 4},
                         Case{-61, true, 5}, Case{-150, true, 6}, Case{150, false, 6}}) {
        SCOPED_TRACE(c.dx);
        drag(c.dx, c.press);
        EXPECT_EQ(UiProfile::skin, c.skin);
    }
}

TEST_F(StartScreen, TheNameFieldKeepsTheSavedNameForBlankInput) {
    UiProfile::loaded = true;
    UiProfile::player_name = "Kim";
    MainMenu* m = open_menu();
    controls::LineEdit* field = m->name_field();
    EXPECT_EQ(field->text(), "Kim");
    // The field takes the focus before its text is set, because losing the focus is what commits
    // the text.
    field->grab_focus();
    field->set_text("   ");
    field->release_focus();
    EXPECT_EQ(field->text(), "Kim");
    EXPECT_EQ(UiProfile::player_name, "Kim");

    field->grab_focus();
    // The ends are trimmed and the run of three spaces inside becomes one.
    field->set_text(" Ada   Lee ");
    field->release_focus();
    EXPECT_EQ(UiProfile::player_name, "Ada Lee");
    EXPECT_EQ(field->text(), "Ada Lee");
    EXPECT_TRUE(profile_saved());

    // The dice draws a new name and keeps it.
    m->on_dice();
    EXPECT_EQ(field->text(), UiProfile::player_name);
    EXPECT_FALSE(UiProfile::player_name.empty());
    // size() counts bytes, so a name with letters beyond ASCII reaches 40 with fewer characters.
    EXPECT_LE(UiProfile::player_name.size(), 40u);
}

TEST_F(StartScreen, EnterInTheNameFieldSubmitsItAndTheNextEnterPlays) {
    MainMenu* m = open_menu();
    m->name_field()->grab_focus();
    // The first Return goes to the focused field, which gives up the focus and starts no game.
    // With the field out of the way, the second one reaches the menu and starts endless play.
    key(Key::Return);
    EXPECT_FALSE(m->name_field()->has_focus());
    EXPECT_TRUE(session.calls.empty());
    key(Key::Return);
    EXPECT_EQ(session.calls, std::vector<std::string>{"offline endless"});
    // What the player chose reaches the session before the start.
    EXPECT_EQ(session.player_name, UiProfile::player_name);
    EXPECT_EQ(session.player_skin, UiProfile::skin);
    m->on_rush();
    EXPECT_EQ(session.calls.back(), "offline rush");
}

TEST_F(StartScreen, ArrowsAndEnterDoNothingWhileAModalOrPanelIsOpen) {
    UiProfile::loaded = true;
    UiProfile::skin = 3;
    MainMenu* m = open_menu();
    // Each entry opens one thing on the same menu, so the Escape in each turn must close it before
    // the next turn opens another.
    const std::vector<std::pair<const char*, std::function<void()>>> opens = {
        {"party room", [&] { m->open_party(); }},
        {"settings", [&] { m->open_settings(); }},
        {"friends", [&] { m->open_friends(); }},
        {"toast", [&] { m->on_session_failed("room_full"); }},
    };
    for (const auto& [what, open] : opens) {
        SCOPED_TRACE(what);
        open();
        step(0.05);
        key(Key::Left);
        key(Key::Right);
        key(Key::Return);
        EXPECT_EQ(UiProfile::skin, 3);
        // The message is built only when the check fails, and calls then has a front element to
        // print.
        EXPECT_TRUE(session.calls.empty()) << session.calls.front();
        key(Key::Escape);  // each closes on Escape
        step(0.05);
        EXPECT_FALSE(m->party_open());
        EXPECT_FALSE(m->settings_panel()->visible());
        EXPECT_FALSE(m->friends_panel()->visible());
        EXPECT_EQ(m->toast(), MainMenu::Toast::Hidden);
    }
    key(Key::Right);
    EXPECT_EQ(UiProfile::skin, 4);
}

TEST_F(StartScreen, TheBadgeShowsVersionPatchAndConfigWithoutAnUpdater) {
    MainMenu* m = open_menu();
    // The badge falls back to 0.1.0 when app_version() is empty, and the expected text follows the
    // same rule.
    EXPECT_EQ(m->badge_text(), "v" +
                                   (app_version().empty() ? std::string("0.1.0") : app_version()) +
                                   " · patch 0 · config 0");
}

TEST_F(StartScreen, TheLandscapeSetNeedsAWindowWiderThanOnePointOneFiveTimesItsHeight) {
    struct Case {
        float w, h;
        int landscape;
    };
    MainMenu* m = open_menu();
    // 1150 by 1000 is exactly 1.15 and stays portrait, while one unit more is landscape: the limit
    // itself does not count as wider.
    for (const Case c : {Case{1150, 1000, 0}, Case{1151, 1000, 1}, Case{720, 1280, 0},
                         Case{1280, 720, 1}, Case{1000, 1000, 0}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        tree.viewport().set_window_size(c.w, c.h);
        // A frame has to run before the checks, since a relayout happens at the end of a frame and
        // not at the resize.
        step(1.0 / 60);
        EXPECT_EQ(m->layout_landscape(), c.landscape);
        // The content fits inside the screen (scale and all).
        const Rect2 r = m->content_rect();
        EXPECT_GE(r.pos.x, 0);
        EXPECT_GE(r.pos.y, 0);
        EXPECT_LE(r.end().x, c.w + 0.5f);
        EXPECT_LE(r.end().y, c.h + 0.5f);
    }
}

TEST_F(StartScreen, TheContentScalesWithinItsClamps) {
    MainMenu* m = open_menu();
    struct Case {
        float w, h, scale;
    };
    // Huge screens stop at 1.5 (landscape) and 1.2 (portrait); a tiny one at 0.4.
    for (const Case c : {Case{7680, 4320, 1.5f}, Case{4320, 7680, 1.2f}, Case{200, 200, 0.4f}}) {
        tree.viewport().set_window_size(c.w, c.h);
        step(1.0 / 60);
        EXPECT_FLOAT_EQ(m->content_scale(), c.scale) << c.w << "x" << c.h;
    }
}

TEST_F(StartScreen, SizeNoticesWithinAFrameGiveOneRelayoutAtItsEnd) {
    MainMenu* m = open_menu();
    // Lets the relayouts of the opening finish, so the count below starts from a quiet menu.
    step(0.5);
    const int before = m->relayouts();
    for (int i = 0; i < 5; ++i)
        m->queue_relayout();
    EXPECT_TRUE(m->relayout_queued());
    EXPECT_EQ(m->relayouts(), before);
    tree.iteration(1.0 / 60);
    EXPECT_EQ(m->relayouts(), before + 1);
    EXPECT_FALSE(m->relayout_queued());
    // A relayout that changes nothing settles: no more follow.
    step(0.2);
    EXPECT_EQ(m->relayouts(), before + 1);
    // A text that changes the content's minimum size asks for one.
    m->on_dice();
    m->name_field()->set_text("A much much longer name");
    step(1.0 / 60);
    // Both changes fall within one frame and share a relayout. The bound is an upper one because a
    // new text need not change the minimum size, and then no relayout is added.
    EXPECT_LE(m->relayouts(), before + 2);
}

TEST_F(StartScreen, TheSoundButtonFlipsTheSwitchAndItsIcon) {
    UiProfile::loaded = true;
    UiProfile::sound = true;
    MainMenu* m = open_menu();
    EXPECT_EQ(m->sound_icon()->kind, UiIcon::Kind::SOUND_ON);
    m->toggle_sound();
    EXPECT_FALSE(UiProfile::sound);
    EXPECT_EQ(m->sound_icon()->kind, UiIcon::Kind::SOUND_OFF);
    m->toggle_sound();
    EXPECT_TRUE(UiProfile::sound);
    EXPECT_EQ(m->sound_icon()->kind, UiIcon::Kind::SOUND_ON);
}

}  // namespace
}  // namespace zibble::ui::test

namespace zibble::ui::test {
namespace {

TEST_F(StartScreen, RoundButtonsTakeTheirCircleNotTheSquaresCorners) {
    MainMenu* m = open_menu();
    step(0.1);
    const Rect2 r = m->gear_button()->global_rect();
    auto tap = [&](ScreenPoint at) {
        InputEvent down = InputEvent::mouse_button(MouseButton::Left, true, at);
        tree.dispatch_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::Left, false, at);
        tree.dispatch_input(up);
    };
    // This point is inside the button's rectangle but outside its circle: with a radius of 30, for
    // example, it lies 27 off the centre on both axes, about 38 away.
    tap({r.pos.x + 3, r.pos.y + 3});
    EXPECT_FALSE(m->settings_panel()->visible());
    tap({r.center().x, r.center().y});
    EXPECT_TRUE(m->settings_panel()->visible());
}

}  // namespace
}  // namespace zibble::ui::test

namespace zibble::ui::test {
namespace {

// The intro pops the title, the card and the three rows in, each from its
// own scale after its own delay; a frame later PLAY starts pulsing for good.
TEST_F(StartScreen, TheIntroPopsEachPartInOnItsTimesAndPlayPulsesForever) {
    // The raw pointer is taken before the move, since the tree owns the menu afterwards.
    auto m_owned = std::make_unique<MainMenu>();
    MainMenu* m = m_owned.get();
    tree.change_scene_to(std::move(m_owned));
    tree.iteration(1.0 / 60);  // the intro runs at the end of this frame
    struct Part {
        const char* name;
        controls::Control* c;
        float from;
        double ends;  // delay + time
    };
    const auto rows = m->play_button()->parent();
    const std::vector<Part> parts = {
        {"title", m->title(), 0.3f, 0.6},
        {"card", m->skin_card(), 0.6f, 0.12 + 0.42},
        {"name row", dynamic_cast<controls::Control*>(m->name_field()->parent()), 0.6f, 0.2 + 0.42},
        {"play row", dynamic_cast<controls::Control*>(rows), 0.6f, 0.27 + 0.42},
        {"tiles row", dynamic_cast<controls::Control*>(m->rush_button()->parent()), 0.6f,
         0.34 + 0.42},
    };
    for (const Part& p : parts) {
        ASSERT_NE(p.c, nullptr) << p.name;
        EXPECT_FLOAT_EQ(p.c->draw_scale.x, p.from) << p.name;
    }
    // Where each has come to rest, frame by frame.
    const double dt = 1.0 / 120;
    std::vector<double> settled(parts.size(), -1.0);
    // The loop ends before 1 s. That is later than the last part, due at 0.34 + 0.42 = 0.76, and
    // earlier than PLAY's first rise, which follows 1.2 s of rest and would reset the play row.
    for (double t = dt; t < 1.0; t += dt) {
        tree.iteration(dt);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // Rest means exactly 1 in both scale and opacity. A part that overshoots can pass
            // through 1 and move on, which resets its time, so the time kept is the start of its
            // final rest.
            const bool still = parts[i].c->draw_scale.x == 1.0f && parts[i].c->opacity == 1.0f;
            if (!still)
                settled[i] = -1.0;
            else if (settled[i] < 0)
                settled[i] = t;
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        EXPECT_NEAR(settled[i], parts[i].ends, 2 * dt) << parts[i].name;

    // PLAY's holder: 1.2 s at rest, up to 1.045 in 0.22 s, back in 0.5 s, and again.
    auto* holder = dynamic_cast<controls::Control*>(rows);
    std::vector<double> peaks;
    float last = holder->draw_scale.x, before = last;
    // One cycle lasts 1.92 s, so 4 s hold two peaks wherever in the cycle the loop begins.
    for (double t = 0; t < 4.0; t += dt) {
        tree.iteration(dt);
        const float s = holder->draw_scale.x;
        // A peak is a sample higher than its neighbours on both sides, so it is noticed one frame
        // late. That delay is the same for each peak and drops out of the difference. The floor of
        // 1.03 keeps smaller bumps out.
        if (last > before && last > s && last > 1.03f) peaks.push_back(t);
        before = last;
        last = s;
    }
    ASSERT_GE(peaks.size(), 2u);
    EXPECT_NEAR(peaks[1] - peaks[0], 1.2 + 0.22 + 0.5, 0.05);
}

}  // namespace
}  // namespace zibble::ui::test
