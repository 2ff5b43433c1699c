// The menu on a real GL context, drawn and read back: its main elements at
// the size of a desktop window and of an upright phone (the pictures are kept
// beside the test as menu_1280x720.png and menu_720x1280.png), and PLAY
// taking the real session into an offline match on the game screen.
#include <gtest/gtest.h>

#include "app/game.h"
#include "app/session.h"
#include "net/lan/lan_scan.h"
#include "platform/gfx/frame_renderer.h"
#include "platform/gfx/gl_fixture.h"
#include "platform/gfx/pixel_helpers.h"
#include "platform/gfx/render_target.h"
#include "ui/hud/hud.h"
#include "ui/kit/ui_theme.h"
#include "ui/menus/menu_fixture.h"
#include "ui/menus/ui_background.h"
#include "ui/menus/ui_credits_panel.h"
#include "ui/menus/ui_settings_panel.h"

namespace zibble::ui::test {
namespace {

using gfx::test::pixel;
using gfx::test::Rgba;

// Puts the real session, menu and game in one tree and draws them off to an image. Tests set a
// window size, change to the menu scene, run some frames, and then compare control rectangles with
// the pixels read back.
class MenuScreen : public gfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        previous_ = SceneTree::set_main(&tree);
        set_user_data_dir(::testing::TempDir() + "menus_screen");
        // The folder is shared by the tests of this fixture, so a profile saved by an earlier one
        // is removed. The folder has to be set first, because the path is built from it, and the
        // profile in memory is reset afterwards.
        remove_file(user_data_path("profile.cfg"));
        UiProfile::reset();
        UiInvites::reset();
        // The scanner setup sits in the factory because the session also changes scenes by this
        // name, and a menu made that way must not probe the machine's networks either.
        tree.register_scene(std::string(Session::MENU_SCENE), [] {
            auto m = std::make_unique<MainMenu>();
            m->lan_scan_setup = no_networks;
            return m;
        });
        tree.register_scene(std::string(Session::GAME_SCENE),
                            [] { return std::make_unique<Game>(); });
        session = static_cast<Session*>(tree.add_singleton(std::make_unique<Session>()));
    }
    void TearDown() override {
        // The match is left first, while the session and its scenes still exist. The main tree is
        // put back after this tree has been emptied.
        session->leave();
        tree.change_scene_to(nullptr);
        tree.iteration(0.0);
        // Runs from the last child to the first, so a removal does not shift the indices still to
        // come. With no children the body never runs.
        for (std::size_t i = tree.root()->child_count(); i-- > 0;)
            tree.root()->remove_child(tree.root()->child(i));
        UiInvites::reset();
        SceneTree::set_main(previous_);
        set_user_data_dir("");
        GlTest::TearDown();
    }
    MainMenu* menu() const { return dynamic_cast<MainMenu*>(tree.current_scene()); }
    // Steps of a sixtieth of a second: 90 frames are 1.5 seconds of the menu's time, however long
    // they really take.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            tree.iteration(1.0 / 60);
    }
    // Control rectangles are used directly as pixel positions in this image, which works as long
    // as w and h are the size the viewport was laid out for.
    gfx::Image frame(int w, int h) {
        return gfx::test::render_tree(renderer, tree, w, h, Color::black());
    }
    // The share of pixels in a rectangle near a colour.
    static double share_near(const gfx::Image& img, Rect2 r, Rgba want, int tol) {
        int hits = 0, all = 0;
        // Looks at each second pixel both ways, so a 40 by 40 rectangle gives 400 samples.
        for (int y = static_cast<int>(r.pos.y); y < static_cast<int>(r.end().y); y += 2)
            for (int x = static_cast<int>(r.pos.x); x < static_cast<int>(r.end().x); x += 2) {
                const Rgba p = pixel(img, x, y);
                ++all;
                // Each channel must be within the tolerance by itself, and alpha is ignored. With
                // 30, the yellow ff d2 3f accepts red from 225, green from 180 to 240 and blue
                // from 33 to 93.
                if (std::abs(p.r - want.r) <= tol && std::abs(p.g - want.g) <= tol &&
                    std::abs(p.b - want.b) <= tol)
                    ++hits;
            }
        // An empty rectangle gives 0 instead of dividing by zero, so a control without a size
        // fails the "greater than" checks.
        return all ? static_cast<double>(hits) / all : 0.0;
    }
    Rect2 on_screen(const controls::Control* c) const { return c->global_rect(); }
    // The end is one past the last pixel: a rectangle flush with the right edge of a 1280 screen
    // ends at 1280, so the corner tested is 1279.
    static bool inside(const Rect2& screen, const Rect2& r) {
        return screen.contains(r.pos) && screen.contains(r.end() - Vec2{1, 1});
    }
    // Runs `check` on a fresh menu at a desktop window's shape and at an
    // upright phone's, with the shape's name ("1280x720").
    template <typename F>
    void at_both_shapes(F&& check) {
        for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1280, 720}, {720, 1280}}) {
            const std::string shape = std::to_string(w) + "x" + std::to_string(h);
            SCOPED_TRACE(shape);
            // The size is set before the menu is made, so its first layout already has the right
            // shape.
            tree.viewport().set_window_size(static_cast<float>(w), static_cast<float>(h));
            tree.change_scene(Session::MENU_SCENE);
            frames(3);
            ASSERT_NE(menu(), nullptr);
            // A fatal assertion inside the check returns from the check alone. The menu is still
            // dropped below, and the other shape still runs.
            check(*menu(), w, h, shape);
            // Without a scene in between, the next shape begins with a newly built menu, with no
            // open panels or typed letters carried over.
            tree.change_scene_to(nullptr);
            frames(1);
        }
    }

    SceneTree tree;
    Session* session = nullptr;
    gfx::FrameRenderer renderer;

  private:
    SceneTree* previous_ = nullptr;
};

TEST_F(MenuScreen, TheMenuShowsItsMainElementsAtBothShapes) {
    struct Shape {
        int w, h;
        bool landscape;
    };
    for (const Shape s : {Shape{1280, 720, true}, Shape{720, 1280, false}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        tree.viewport().set_window_size(static_cast<float>(s.w), static_cast<float>(s.h));
        tree.change_scene(Session::MENU_SCENE);
        frames(90);  // the intro is over
        MainMenu* m = menu();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->layout_landscape(), s.landscape ? 1 : 0);
        const gfx::Image img = frame(s.w, s.h);
        ASSERT_TRUE(
            img.save_png("menu_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png"));
        // Everything lies on the screen.
        const Rect2 screen(0, 0, static_cast<float>(s.w), static_cast<float>(s.h));
        const std::vector<const controls::Control*> shown = {
            m->play_button(),    m->skin_card(),   m->rush_button(), m->party_button(),
            m->friends_button(), m->gear_button(), m->sound_button()};
        // The trace and the message name the shape, the control and its rectangle, so a failure
        // can be placed without opening the picture.
        for (const controls::Control* c : shown) {
            const Rect2 r = on_screen(c);
            EXPECT_TRUE(inside(screen, r)) << c->name() << " at " << r.pos.x << "," << r.pos.y
                                           << " " << r.size.x << "x" << r.size.y;
        }
        // The backdrop's blue at the top edge's middle.
        const Rgba top = pixel(img, s.w / 2, 3);
        EXPECT_LT(top.r, 90);
        EXPECT_GT(top.b, 230);
        // PLAY's yellow face, the tiles' orange and purple, the white skin card.
        // A band of the face left of the text, below the gloss.
        const auto centre_band = [&](const controls::Control* c) {
            // For a button of 400 by 100 at the origin, this is x from 24 to 56 and y from 50 to
            // 60.
            const Rect2 r = on_screen(c);
            return Rect2(r.pos.x + r.size.x * 0.06f, r.pos.y + r.size.y * 0.5f, r.size.x * 0.08f,
                         r.size.y * 0.1f);
        };
        EXPECT_GT(share_near(img, centre_band(m->play_button()), {0xff, 0xd2, 0x3f, 255}, 30), 0.4);
        EXPECT_GT(share_near(img, centre_band(m->rush_button()), {0xff, 0x94, 0x31, 255}, 30),
                  0.25);
        EXPECT_GT(share_near(img, centre_band(m->party_button()), {0xa6, 0x5c, 0xff, 255}, 30),
                  0.25);
        const Rect2 card = on_screen(m->skin_card());
        EXPECT_GT(share_near(img, Rect2(card.pos.x + 20, card.pos.y + 20, 40, card.size.y * 0.5f),
                             {255, 255, 255, 255}, 12),
                  0.5);
        // The title's yellow letters above the card.
        const Rect2 above(0, 0, static_cast<float>(s.w), card.pos.y);
        // The area is the full width of the screen down to the card, and the letters fill little
        // of it, so one sample in a hundred is enough.
        EXPECT_GT(share_near(img, above, {0xff, 0xd2, 0x3f, 255}, 30), 0.01);
        // The PARTY ROOM tile's two heads lean apart.
        const Node* heads = m->party_button()->child(0)->find_child("Heads");
        ASSERT_NE(heads, nullptr);
        ASSERT_EQ(heads->child_count(), 2u);
        // The angle of the drawn x axis, in radians. As y grows downwards, a positive angle is
        // clockwise, so the first head leans left and the second right. An even scale on the head
        // does not change the result.
        const auto lean = [&](std::size_t i) {
            const auto& x =
                dynamic_cast<const controls::Control*>(heads->child(i))->draw_transform().x_axis;
            return std::atan2(x.y, x.x);
        };
        EXPECT_LT(lean(0), -0.1f);
        EXPECT_GT(lean(1), 0.1f);
        tree.change_scene_to(nullptr);
        frames(1);
    }
}

TEST_F(MenuScreen, ThePartyRoomAndItsNoticeFitBothShapes) {
    at_both_shapes([&](MainMenu& menu, int w, int h, const std::string& shape) {
        MainMenu* m = &menu;
        m->open_party();
        // Three rooms nearby (one too old to join) widen the card after it opened.
        if (m->scanner()) {
            std::vector<LanRoomInfo> rooms;
            for (const char* host : {"Annabelle", "Bo", "Cyrus Longname"}) {
                LanRoomInfo r;
                r.ip = "127.0.0.1";
                r.port = 9100;
                r.code = "ABCD";
                r.host = host;
                r.players = 3;
                // The host is a plain character pointer here; making it a string compares the text
                // and not the addresses.
                r.compatible = std::string(host) != "Bo";
                rooms.push_back(r);
            }
            // This menu's scanner probes no network, so the rooms are put in by hand. The signal
            // tells the menu that the list has changed.
            m->scanner()->rooms = rooms;
            m->scanner()->rooms_changed.emit(rooms);
        }
        for (char c : std::string("ZIB"))
            m->type_code(c);
        // Two thirds of a second for the card to settle at its new size before its rectangle is
        // read.
        frames(40);
        const Rect2 screen(0, 0, static_cast<float>(w), static_cast<float>(h));
        const Rect2 card = m->party_card_rect();
        EXPECT_TRUE(inside(screen, card));
        // The close button over the card's top-right corner, however the rooms
        // found changed the card's size: 64 units inside its right edge, 22 above it.
        const Rect2 close = m->party_close_button()->global_rect();
        // The button is 84 units wide, so its width on screen gives the pixels in a unit. Drawn 42
        // pixels wide, the scale is 0.5, and the offsets become 32 and 11 pixels.
        const float s = close.size.x / 84.0f;
        EXPECT_NEAR(close.pos.x, card.end().x - 64.0f * s, 1.0f);
        EXPECT_NEAR(close.pos.y, card.pos.y - 22.0f * s, 1.0f);
        gfx::Image img = frame(w, h);
        ASSERT_TRUE(img.save_png("party_" + shape + ".png"));
        // The card's white face; the veil darkens the backdrop around it.
        EXPECT_GT(share_near(img, Rect2(card.pos.x + 30, card.pos.y + 30, 40, 40),
                             {255, 255, 255, 255}, 12),
                  0.5);
        // Two pixels from the left and near the bottom, away from the card, so this reads the
        // veiled backdrop.
        const Rgba corner = pixel(img, 2, h - 3);
        EXPECT_LT(corner.b, 200);
        // The active slot's pale yellow, after the two letters typed.
        const Rect2 slot = m->code_slot(2)->global_rect();
        EXPECT_GT(share_near(img, Rect2(slot.pos.x + 8, slot.pos.y + 20, slot.size.x - 16, 8),
                             {0xff, 0xf4, 0xc2, 255}, 12),
                  0.3);
        // The divider's lines are thin: across the columns when they stand side
        // by side, along them when they stack.
        const bool landscape = w > h;
        // Walks 61 pixels through each line's centre, at right angles to it, and counts those in
        // its grey. Fewer than 2 means the line is missing there; more than 7 means it is too
        // thick or runs along the walk.
        for (int i = 0; i < 2; ++i) {
            const Rect2 line = m->divider_line(i)->global_rect();
            const Vec2 mid = line.center();
            int grey = 0;
            for (int k = -30; k <= 30; ++k) {
                const int x = static_cast<int>(mid.x) + (landscape ? k : 0);
                const int y = static_cast<int>(mid.y) + (landscape ? 0 : k);
                const Rgba p = pixel(img, x, y);
                if (std::abs(p.r - 0xc3) <= 12 && std::abs(p.g - 0xcb) <= 12 &&
                    std::abs(p.b - 0xe0) <= 12)
                    ++grey;
            }
            EXPECT_GE(grey, 2) << "line " << i;
            EXPECT_LE(grey, 7) << "line " << i;
        }
        // The status is handed straight to the menu, so the notice appears with no connection
        // being made.
        m->on_session_status("Connecting…");
        frames(40);
        // The image is a snapshot, so the notice needs a new one before its pixels are read.
        img = frame(w, h);
        ASSERT_TRUE(img.save_png("connecting_" + shape + ".png"));
        const Rect2 cancel = m->toast_button()->global_rect();
        EXPECT_TRUE(inside(screen, cancel));
        EXPECT_GT(share_near(img,
                             Rect2(cancel.pos.x + cancel.size.x * 0.06f,
                                   cancel.pos.y + cancel.size.y * 0.5f, cancel.size.x * 0.08f,
                                   cancel.size.y * 0.1f),
                             {0xff, 0x4d, 0x5e, 255}, 30),
                  0.3);
    });
}

// The notice of a match that ended for good, with its REJOIN beside OK
// (kept as closed_1280x720.png and closed_720x1280.png).
TEST_F(MenuScreen, TheRoomClosedNoticeFitsBothShapes) {
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1280, 720}, {720, 1280}}) {
        const std::string shape = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(shape);
        // Set before the menu is made, since the notice comes up as the menu opens. The helper for
        // both shapes builds the menu before it calls its check, so this test has its own loop.
        session->last_error = "kicked_idle";
        session->last_room_code = "ABCD";
        tree.viewport().set_window_size(static_cast<float>(w), static_cast<float>(h));
        tree.change_scene(Session::MENU_SCENE);
        frames(60);
        MainMenu* m = menu();
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->toast(), MainMenu::Toast::RoomClosed);
        // The session holds just the error's code; the sentence for the player is the menu's.
        EXPECT_EQ(m->toast_text(), "You were away too long.");
        const gfx::Image img = frame(w, h);
        ASSERT_TRUE(img.save_png("closed_" + shape + ".png"));
        const Rect2 screen(0, 0, static_cast<float>(w), static_cast<float>(h));
        const Rect2 rejoin = m->rejoin_button()->global_rect();
        const Rect2 ok = m->toast_button()->global_rect();
        EXPECT_TRUE(inside(screen, rejoin));
        EXPECT_TRUE(inside(screen, ok));
        EXPECT_NEAR(rejoin.size.x, ok.size.x, 1.0f);  // sharing the row's width
        EXPECT_LT(rejoin.end().x, ok.pos.x);
        // One pixel, a tenth of the width in from the left and a tenth of the height below the
        // middle. On a button of 200 by 80 that is 20 across and 48 down.
        const auto face = [&](const Rect2& r) {
            return pixel(img, static_cast<int>(r.pos.x + r.size.x * 0.1f),
                         static_cast<int>(r.center().y + r.size.y * 0.1f));
        };
        EXPECT_GT(face(rejoin).g, 150);  // green
        EXPECT_GT(face(ok).b, 200);      // blue
        EXPECT_LT(face(ok).r, 120);
        tree.change_scene_to(nullptr);
        frames(1);
    }
}

TEST_F(MenuScreen, TheSettingsAndCreditsCardsFitTheScreen) {
    at_both_shapes([&](MainMenu& menu, int w, int h, const std::string& size) {
        MainMenu* m = &menu;
        m->open_settings();
        frames(40);
        gfx::Image img = frame(w, h);
        ASSERT_TRUE(img.save_png("settings_" + size + ".png"));
        const Rect2 screen(0, 0, static_cast<float>(w), static_cast<float>(h));
        // The card is judged by controls on it: if one of them runs off the screen, the card does
        // not fit.
        for (const controls::Control* c : std::vector<const controls::Control*>{
                 m->settings_panel()->credits_button(), m->settings_panel()->emote_cell(11),
                 m->settings_panel()->quip_chip(5)}) {
            const Rect2 r = c->global_rect();
            EXPECT_TRUE(inside(screen, r));
        }
        // The credits card is opened and reached through the settings panel, so the panel stays
        // open underneath.
        m->settings_panel()->open_credits();
        frames(40);
        img = frame(w, h);
        ASSERT_TRUE(img.save_png("credits_" + size + ".png"));
        const Rect2 ok = m->settings_panel()->credits()->ok_button()->global_rect();
        EXPECT_TRUE(inside(screen, ok));
    });
}

TEST_F(MenuScreen, PlayStartsAnOfflineMatchOnTheGameScreen) {
    tree.change_scene(Session::MENU_SCENE);
    frames(3);
    MainMenu* m = menu();
    ASSERT_NE(m, nullptr);
    // Typed before PLAY is tapped, since the tap has to carry the name into the session, where it
    // is checked below.
    m->name_field()->set_text("Tester");
    const Rect2 r = m->play_button()->global_rect();
    const ScreenPoint at{r.center().x, r.center().y};
    // The tap goes through the tree's input and not straight to the button, so something lying
    // over PLAY would make this test fail.
    InputEvent down = InputEvent::mouse_button(MouseButton::Left, true, at);
    tree.dispatch_input(down);
    InputEvent up = InputEvent::mouse_button(MouseButton::Left, false, at);
    tree.dispatch_input(up);
    // Gives the tree time to swap the menu for the game. The menu pointer must not be used after
    // this.
    frames(2);
    ASSERT_NE(session->view(), nullptr);
    EXPECT_EQ(session->view()->mode, Mode::ENDLESS);
    // An offline match has a view like any other, but no room and so no code.
    EXPECT_TRUE(session->view()->room_code.empty());
    auto* game = dynamic_cast<Game*>(tree.current_scene());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(session->player_name, "Tester");
    // Half a second of play, so that the overlay is up and drawn before the picture is taken.
    frames(30);
    // The in-game overlay is on: its top-left panel, dark blue over the match.
    ASSERT_NE(game->hud(), nullptr);
    EXPECT_TRUE(game->hud()->is_inside_tree());
    const gfx::Image img = frame(1280, 720);
    ASSERT_TRUE(img.save_png("match_from_menu_1280x720.png"));
    int dark_blue = 0;
    // Reads 40 pixels down one column, of which at least 31 must match, leaving room for a few of
    // another colour. Blue must beat red by more than 30: 40, 60, 110 counts, while the greyer 60,
    // 60, 80 does not.
    for (int y = 40; y < 80; ++y) {
        const Rgba p = pixel(img, 30, y);
        if (p.r < 70 && p.g < 80 && p.b > 70 && p.b > p.r + 30) ++dark_blue;
    }
    EXPECT_GT(dark_blue, 30);
    // Leaving brings a fresh menu back.
    session->leave();
    // The session asks for the menu scene and the frames carry it out. The game pointer is stale
    // afterwards, so the check asks the tree for its current scene.
    frames(2);
    EXPECT_NE(menu(), nullptr);
}

}  // namespace
}  // namespace zibble::ui::test
