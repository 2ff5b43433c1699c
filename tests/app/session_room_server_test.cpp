// Sessions of two players against the real room server on a loopback port.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/game.h"
#include "app/session.h"
#include "net/client/net_world_view.h"
#include "net/server/server_process.h"
#include "platform/engine/scene_tree.h"
#include "platform/sys/app_info.h"

namespace zibble::test {
namespace {

// One player's app: a tree with the session, the game screen and a menu.
struct PlayerApp {
    // Both scenes are registered before the session exists, so it can switch to either from its
    // first frame. The handler captures `this`, so a PlayerApp has to stay at the address where it
    // was built.
    explicit PlayerApp(const std::string& name) {
        tree.register_scene(std::string(Session::GAME_SCENE),
                            [] { return std::make_unique<Game>(); });
        tree.register_scene(std::string(Session::MENU_SCENE),
                            [] { return std::make_unique<Node>("MenuScene"); });
        // The tree takes over the unique_ptr. `session` only borrows, and is valid as long as
        // `tree` lives.
        session = static_cast<Session*>(tree.add_singleton(std::make_unique<Session>()));
        session->player_name = name;
        session->failed.connect([this](const std::string& r) { failed.push_back(r); });
    }
    // The name of the current root node, not the key it was registered under, and empty while no
    // scene is current, so conditions need no null check.
    std::string scene() const { return tree.current_scene() ? tree.current_scene()->name() : ""; }
    SceneTree tree;
    Session* session = nullptr;
    std::vector<std::string> failed;
};

// Frames of every app in real time until the condition holds.
bool run_until(const std::vector<PlayerApp*>& apps, const std::function<bool()>& done,
               double seconds = 8.0) {
    const auto until = SteadyClock::now() + std::chrono::milliseconds(int(seconds * 1000));
    auto last = SteadyClock::now();
    while (SteadyClock::now() < until) {
        // `dt` is the measured time since the previous pass: near 0 on the first, then about 0.008
        // s plus the work done.
        const auto now = SteadyClock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // The apps take turns on this one thread. A player left out of `apps` gets no frames
        // during the wait, which is why the host stays in the list while the guest joins.
        for (PlayerApp* app : apps)
            app->tree.iteration(dt);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    // A last look after the deadline, for a condition met by other means than a frame.
    return done();
}

TEST(SessionWithRoomServer, PlayersCreateAndJoinARoomByCodeAndAnUnknownCodeIsRefused) {
    const int port = free_loopback_port();
    ServerProcess server({"--server", "--port=" + std::to_string(port), "--bind=127.0.0.1"});
    ASSERT_TRUE(server.started());
    // No client may start before the port accepts connections, or its first attempt could fail.
    ASSERT_TRUE(server.wait_listening(port)) << server.all_output();
    set_user_args(
        std::vector<std::string>{"--server-url=ws://127.0.0.1:" + std::to_string(port) + "/ws"});

    PlayerApp host("Host");
    host.session->create_room(Mode::RUSH);
    ASSERT_TRUE(run_until({&host}, [&] { return host.scene() == "Game"; })) << server.all_output();
    const std::string code = host.session->view()->room_code;
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(host.session->view()->mode, Mode::RUSH);
    EXPECT_EQ(host.session->match_url, "ws://127.0.0.1:" + std::to_string(port) + "/ws");

    PlayerApp guest("Guest");
    // The code goes back in lower case between blanks, "ABCD" as " abcd ", so joining works only
    // if the session trims and upper-cases it. The unsigned char cast keeps std::tolower defined
    // for negative chars.
    std::string asked = " ";
    for (char c : code)
        asked += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    guest.session->join_room(asked + " ");
    ASSERT_TRUE(run_until({&host, &guest}, [&] { return guest.scene() == "Game"; }))
        << server.all_output();
    EXPECT_EQ(guest.session->view()->room_code, code);
    EXPECT_EQ(guest.session->view()->mode, Mode::RUSH);  // the room's mode
    // Each sees the other's snake.
    ASSERT_TRUE(run_until({&host, &guest}, [&] {
        auto seen = [](Session* s, const std::string& name) {
            for (const auto& snake : s->view()->get_snakes())
                if (snake->name == name) return true;
            return false;
        };
        // Both directions have to hold in the same pass.
        return seen(host.session, "Guest") && seen(guest.session, "Host");
    }));

    // A code no room has: refused, and the player stays in the menu.
    guest.session->leave();
    ASSERT_TRUE(run_until({&host, &guest}, [&] { return guest.scene() == "MenuScene"; }));
    guest.session->join_room("ZZZZ");
    ASSERT_TRUE(run_until({&host, &guest}, [&] { return !guest.failed.empty(); }));
    // The list was never cleared, so this also shows that the earlier join reported no failure.
    EXPECT_EQ(guest.failed, std::vector<std::string>{"room_not_found"});
    EXPECT_EQ(guest.session->view(), nullptr);
    EXPECT_EQ(guest.scene(), "MenuScene");

    host.session->leave();
    EXPECT_TRUE(run_until({&host}, [&] { return host.scene() == "MenuScene"; }));
    set_user_args(std::vector<std::string>{});
}

}  // namespace
}  // namespace zibble::test
