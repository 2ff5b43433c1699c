// Two players' apps on one machine, each with its real session and menu: the
// first makes a Wi-Fi room from its party room, the second's party room
// lists it (found by scanning loopback) and joins it from its button. Real
// room server, WebSocket and datagrams, all on 127.0.0.1.
#include <gtest/gtest.h>

#include "app/game.h"
#include "app/session.h"
#include "net/lan/lan_fixture.h"
#include "net/lan/lan_host.h"
#include "net/lan/lan_scan.h"
#include "net/server/room_server.h"
#include "platform/engine/scene_tree.h"
#include "platform/gfx/gl_fixture.h"
#include "platform/sys/files.h"
#include "ui/kit/ui_profile.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/ui_invites.h"

namespace zibble::ui::test {
namespace {

using zibble::test::free_tcp_port;
using zibble::test::free_udp_port;
using zibble::test::wait_until;

// One player's app: a scene tree with its own session, starting at the menu. Two of these live
// side by side in the test, and each moves on when its own tree is iterated.
struct App {
    explicit App(std::function<void(LanScan&)> scan) {
        tree.register_scene(std::string(Session::GAME_SCENE),
                            [] { return std::make_unique<Game>(); });
        // The scan setup is captured by value, so a menu built later, after a match for instance,
        // gets the same settings as the first.
        tree.register_scene(std::string(Session::MENU_SCENE), [scan] {
            auto m = std::make_unique<MainMenu>();
            m->lan_scan_setup = scan;
            return m;
        });
        session = static_cast<Session*>(tree.add_singleton(std::make_unique<Session>()));
        tree.change_scene(Session::MENU_SCENE);
    }
    // Leaves any match while the session still exists, then drops the scene. The iteration with no
    // elapsed time gives the tree a pass to carry out that change before the members are
    // destroyed.
    ~App() {
        session->leave();
        tree.change_scene_to(nullptr);
        tree.iteration(0.0);
    }
    // Null while the game is the current scene, so fetch it again after a scene change instead of
    // keeping the pointer.
    MainMenu* menu() const { return dynamic_cast<MainMenu*>(tree.current_scene()); }
    bool in_game() const { return dynamic_cast<Game*>(tree.current_scene()) != nullptr; }
    // Press and release at the same point, the middle of the control's current rectangle. The
    // control must have been laid out by a frame first, or the tap lands elsewhere.
    void tap(controls::Control* c) {
        const Rect2 r = c->global_rect();
        const ScreenPoint at{r.center().x, r.center().y};
        InputEvent down = InputEvent::mouse_button(MouseButton::Left, true, at);
        tree.dispatch_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::Left, false, at);
        tree.dispatch_input(up);
    }
    SceneTree tree;
    Session* session = nullptr;
};

class MenuLan : public gfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        if (!LanScan::supported()) GTEST_SKIP();
        // Two trees share this process, so neither is made the main one.
        previous_ = SceneTree::set_main(nullptr);
        set_user_data_dir(::testing::TempDir() + "menus_lan");
        UiProfile::reset();
        UiInvites::reset();
    }
    void TearDown() override {
        SceneTree::set_main(previous_);
        UiInvites::reset();
        set_user_data_dir("");
        GlTest::TearDown();
    }

  private:
    SceneTree* previous_ = nullptr;
};

TEST_F(MenuLan, AWiFiRoomMadeInOneMenuIsListedAndJoinedFromAnother) {
    // Host and guest must agree on this port: the host's room is announced there and the guest's
    // scan probes it.
    const int discovery = free_udp_port();
    App host(
        [](LanScan& s) { s.interfaces = [] { return std::vector<udp::InterfaceAddress>{}; }; });
    // Has to be in place before CREATE ROOM is tapped, since that is when the room's host is set
    // up. Binding to loopback keeps the room off the real network.
    host.session->lan_host_setup = [&](LanHost& h) {
        h.room_ports = {free_tcp_port()};
        h.discovery_port = discovery;
        h.bind_address = "127.0.0.1";
        h.log_sink = [](const std::string&) {};
        h.server_setup = [](net::RoomServerSettings&, net::RoomServerHooks& hooks) {
            hooks.log_sink = [](const std::string&) {};
        };
    };
    // With no interfaces listed, the extra target is the one address left to probe, so rooms of
    // other machines cannot turn up in the list.
    App guest([discovery](LanScan& s) {
        s.interfaces = [] { return std::vector<udp::InterfaceAddress>{}; };
        s.extra_targets = {"127.0.0.1"};
        s.discovery_port = discovery;
    });
    // Both apps advance together. Waiting on one of them still needs the other to run, because it
    // has to answer.
    auto step = [&] {
        host.tree.iteration(1.0 / 60);
        guest.tree.iteration(1.0 / 60);
    };
    for (int i = 0; i < 3; ++i)
        step();
    ASSERT_NE(host.menu(), nullptr);
    ASSERT_NE(guest.menu(), nullptr);

    // The host: PARTY ROOM, then CREATE ROOM (a Wi-Fi room is the default).
    host.tap(host.menu()->party_button());
    ASSERT_TRUE(host.menu()->party_open());
    EXPECT_TRUE(host.menu()->create_lan());
    // A frame between opening the party room and tapping inside it, so that CREATE ROOM has its
    // place.
    step();
    host.tap(host.menu()->create_button());
    EXPECT_EQ(host.menu()->toast(), MainMenu::Toast::Connecting);
    // From here the host has no menu, so the code is read from the session's view.
    ASSERT_TRUE(wait_until([&] { return host.in_game(); }, step, 8.0));
    const std::string code = host.session->view()->room_code;
    EXPECT_EQ(code.size(), 4u);
    EXPECT_TRUE(host.session->is_hosting_lan());

    // The guest's party room lists the room and joins it from its button.
    guest.tap(guest.menu()->party_button());
    ASSERT_TRUE(wait_until([&] { return !guest.menu()->lan_buttons().empty(); }, step, 6.0));
    EXPECT_EQ(guest.menu()->lan_status(), "On your Wi-Fi:");
    ASSERT_EQ(guest.menu()->lan_rooms().size(), 1u);
    EXPECT_EQ(guest.menu()->lan_rooms()[0].code, code);
    step();  // the button has been laid out
    controls::Button* join = guest.menu()->lan_buttons()[0];
    // rfind from position 0 can match at the very start alone, which makes this a "starts with"
    // test.
    EXPECT_EQ(join->text().rfind("JOIN ", 0), 0u) << join->text();
    guest.tap(join);
    ASSERT_TRUE(wait_until([&] { return guest.in_game(); }, step, 8.0));
    // The same code on both sides shows that the guest reached the host's room and not one of its
    // own.
    EXPECT_EQ(guest.session->view()->room_code, code);
    EXPECT_TRUE(guest.session->view()->lan());
    EXPECT_FALSE(guest.session->is_hosting_lan());
}

}  // namespace
}  // namespace zibble::ui::test
