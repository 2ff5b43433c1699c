// The start screen: skins, swipes, the name field, keys, the build badge and
// the layout for portrait and landscape screens.
#include "core/palette.h"
#include "platform/sys/app_info.h"
#include "ui/kit/ui_assets.h"
#include "ui/menus/menu_fixture.h"
#include "ui/menus/ui_friends_panel.h"
#include "ui/menus/ui_settings_panel.h"
#include "ui/menus/ui_snake_preview.h"

namespace zibble::ui::test {
namespace {

using StartScreen = MenuTest;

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
    field->grab_focus();
    field->set_text("   ");
    field->release_focus();
    EXPECT_EQ(field->text(), "Kim");
    EXPECT_EQ(UiProfile::player_name, "Kim");

    field->grab_focus();
    field->set_text(" Ada   Lee ");
    field->release_focus();
    EXPECT_EQ(UiProfile::player_name, "Ada Lee");
    EXPECT_EQ(field->text(), "Ada Lee");
    EXPECT_TRUE(profile_saved());

    // The dice draws a new name and keeps it.
    m->on_dice();
    EXPECT_EQ(field->text(), UiProfile::player_name);
    EXPECT_FALSE(UiProfile::player_name.empty());
    EXPECT_LE(UiProfile::player_name.size(), 40u);
}

TEST_F(StartScreen, EnterInTheNameFieldSubmitsItAndTheNextEnterPlays) {
    MainMenu* m = open_menu();
    m->name_field()->grab_focus();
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
    for (const Case c : {Case{1150, 1000, 0}, Case{1151, 1000, 1}, Case{720, 1280, 0},
                         Case{1280, 720, 1}, Case{1000, 1000, 0}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        tree.viewport().set_window_size(c.w, c.h);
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
    tap({r.pos.x + 3, r.pos.y + 3});
    EXPECT_FALSE(m->settings_panel()->visible());
    tap({r.center().x, r.center().y});
    EXPECT_TRUE(m->settings_panel()->visible());
}

}  // namespace
}  // namespace zibble::ui::test
