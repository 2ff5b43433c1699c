// The session's in-app LAN host: when it lives, and a LAN room found and
// joined for real on loopback.
#include <gtest/gtest.h>

#include "app/game.h"
#include "app/session_fixture.h"
#include "net/lan/lan_fixture.h"
#include "net/lan/lan_host.h"
#include "net/lan/lan_scan.h"
#include "net/server/room_server.h"

namespace zibble::test {
namespace {

// Hosting here starts a real LanHost on loopback, but the session's own client still goes through
// the in-memory network. The test therefore answers the join itself with welcome() or refuse(),
// although a real room server is running.
class SessionLanTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Called when the session makes a host, not during SetUp, so it sees room_ports_ as they
        // are at that moment. Set them before create_lan_room().
        session_->lan_host_setup = [this](LanHost& host) {
            host.room_ports = room_ports_;
            host.discovery_port = free_udp_port();
            host.bind_address = "127.0.0.1";
            host.log_sink = [](const std::string&) {};
            host.server_setup = [](net::RoomServerSettings&, net::RoomServerHooks& s) {
                s.log_sink = [](const std::string&) {};
            };
        };
    }
    // Hosts a LAN room; answers the host.
    NodeRef<LanHost> host_room() {
        // Each host gets a new port, so hosting again does not depend on the previous host having
        // released its own.
        room_ports_ = {free_tcp_port()};
        EXPECT_TRUE(session_->create_lan_room(Mode::ENDLESS));
        LanHost* host = session_->lan_host();
        EXPECT_NE(host, nullptr);
        // EXPECT_NE does not stop the function, so null is handled here and the callers'
        // ASSERT_TRUE catches the empty reference. The reference turns false once the host is
        // freed, which lets a test watch its end without a dangling pointer.
        return host ? host->ref_as<LanHost>() : NodeRef<LanHost>();
    }
    std::vector<int> room_ports_;
};

TEST_F(SessionLanTest, HostingStartsTheRoomServerAndJoinsItOverLoopback) {
    session_->player_name = "Hostess";
    session_->player_id = "pid-1";
    session_->player_token = "tok-1";
    const NodeRef<LanHost> host = host_room();
    ASSERT_TRUE(host);
    EXPECT_TRUE(session_->is_hosting_lan());
    EXPECT_EQ(host->name(), "LanHost");
    EXPECT_EQ(host->parent(), session_);
    EXPECT_EQ(host->host_name, "Hostess");
    EXPECT_EQ(status_, std::vector<std::string>{"Connecting…"});
    // The address comes from the port the host really opened, and it is loopback because the
    // host's own player joins from the same machine.
    EXPECT_EQ(session_->match_url, "ws://127.0.0.1:" + std::to_string(host->port()));
    EXPECT_TRUE(session_->match_lan);
    ASSERT_NE(session_->pending_view(), nullptr);
    EXPECT_TRUE(session_->pending_view()->lan());
    frames(0.1);
    ASSERT_EQ(joins().size(), 1u);
    EXPECT_EQ(joins()[0].action, Protocol::ACTION_CREATE);
    // The session holds "tok-1", but a join to a LAN room must go out without it.
    EXPECT_EQ(joins()[0].player_token, "");
}

TEST_F(SessionLanTest, WithEveryRoomPortTakenNothingIsAttempted) {
    // Both objects hold their ports until the test ends, so each candidate fails to open. The
    // checks then ask for a complete absence of side effects: no host node, no status line and no
    // pending view.
    TakenTcpPort a, b;
    room_ports_ = {a.port(), b.port()};
    EXPECT_FALSE(session_->create_lan_room(Mode::ENDLESS));
    EXPECT_FALSE(session_->is_hosting_lan());
    EXPECT_EQ(session_->lan_host(), nullptr);
    EXPECT_EQ(session_->find_child("LanHost"), nullptr);
    EXPECT_TRUE(status_.empty());
    EXPECT_EQ(session_->pending_view(), nullptr);
}

TEST_F(SessionLanTest, TheHostLivesUntilTheMatchEndsOrAnotherKindOfMatchStarts) {
    LanRoomInfo other;
    other.ip = "127.0.0.1";
    other.port = 9999;
    other.code = "PQRS";
    struct Case {
        const char* what;
        bool joined_first;  // the host's own client got into the room first
        std::function<void()> act;
        bool kept;
    };
    // The host is kept only while its own room is still wanted. The two cancel rows show the
    // difference: cancel_connect() ends the host while its client is still joining, but changes
    // nothing once the match runs. A refused creation ends it too, since nobody would be in the
    // room.
    const std::vector<Case> cases = {
        {"leave", true, [&] { session_->leave(); }, false},
        {"an offline match", true, [&] { session_->start_offline(Mode::ENDLESS); }, false},
        {"the benchmark", true, [&] { session_->start_bench(); }, false},
        {"an online room", true, [&] { session_->create_room(Mode::ENDLESS); }, false},
        {"an online join", false, [&] { session_->join_room("ABCD"); }, false},
        {"joining another LAN room", true, [&] { session_->join_lan_room(other); }, false},
        {"cancelling before the match began", false, [&] { session_->cancel_connect(); }, false},
        {"cancelling with nothing pending in a match", true, [&] { session_->cancel_connect(); },
         true},
        {"rejoining the LAN room", true, [&] { session_->rejoin_room(); }, true},
        {"the room's creation refused", false, [&] { refuse(Protocol::E_BAD_REQUEST); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NodeRef<LanHost> host = host_room();
        ASSERT_TRUE(host);
        // Lets the join reach the scripted server first, so that welcome() or refuse() has a peer
        // to answer.
        frames(0.1);
        if (c.joined_first) {
            welcome("WXYZ");
            frames(0.1);
            ASSERT_NE(session_->view(), nullptr);
            // The rejoin row passes no room code, so the session needs a last room to return to.
            session_->last_room_code = "WXYZ";
        }
        c.act();
        // A refusal has to arrive and a stopped host has to be freed before the checks, and both
        // take frames.
        frames(0.1);
        EXPECT_EQ(session_->is_hosting_lan(), c.kept);
        EXPECT_EQ(static_cast<bool>(host), c.kept);  // a stopped host is freed
        // Rows that kept their host end it here, so the next row starts without one.
        session_->leave();
        frames(0.1);
        EXPECT_FALSE(session_->is_hosting_lan());
    }
    // Hosting again stops the host that ran.
    const NodeRef<LanHost> first = host_room();
    const NodeRef<LanHost> second = host_room();
    // The reference to the first host turns false only when the node is freed, so a frame passes
    // before the check.
    frame();
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_TRUE(session_->is_hosting_lan());
}

// Two players' apps: one hosts, the other finds the room by scanning
// loopback and joins it. Real room server, WebSocket and datagrams.
TEST(SessionLanRoom, ARoomHostedOnOneDeviceIsFoundAndJoinedFromAnother) {
    // Each App has its own tree and session, so one process can play two devices. Here
    // make_net_view is left alone, so the traffic does not pass through the fixture's in-memory
    // network.
    struct App {
        App() {
            tree.register_scene(std::string(Session::GAME_SCENE),
                                [] { return std::make_unique<Game>(); });
            tree.register_scene(std::string(Session::MENU_SCENE),
                                [] { return std::make_unique<Node>("MenuScene"); });
            session = static_cast<Session*>(tree.add_singleton(std::make_unique<Session>()));
        }
        std::string scene() const {
            return tree.current_scene() ? tree.current_scene()->name() : "";
        }
        SceneTree tree;
        Session* session = nullptr;
    };
    App host_app, guest_app;
    // Chosen once and given to both the host and the scan, which find each other only on the same
    // port.
    const int discovery = free_udp_port();
    host_app.session->player_name = "Hostess";
    // Both players have an API identity, which must not reach a LAN room.
    host_app.session->player_id = "pid-host";
    host_app.session->player_token = "tok-host";
    guest_app.session->player_id = "pid-guest";
    guest_app.session->player_token = "tok-guest";
    host_app.session->lan_host_setup = [&](LanHost& host) {
        host.room_ports = {free_tcp_port()};
        host.discovery_port = discovery;
        host.bind_address = "127.0.0.1";
        // With a key the room server would keep a token that was sent.
        host.server_setup = [](net::RoomServerSettings& settings, net::RoomServerHooks&) {
            settings.internal_key = "test-key";
            settings.api_url = "http://127.0.0.1:" + std::to_string(free_tcp_port());
        };
    };
    ASSERT_TRUE(host_app.session->create_lan_room(Mode::RUSH));
    // Both trees advance in every wait. The room server lives under the host's session, so the
    // guest would get no answer if only its own tree ran.
    auto step = [&] {
        host_app.tree.iteration(0.016);
        guest_app.tree.iteration(0.016);
    };
    ASSERT_TRUE(wait_until([&] { return host_app.scene() == "Game"; }, step, 8.0));
    const std::string code = host_app.session->view()->room_code;

    auto made = std::make_unique<LanScan>();
    // The pointer is taken before ownership moves to the tree and is used only until queue_free()
    // below.
    LanScan* scan = made.get();
    // With no interfaces listed, the scan is left with the loopback target and stays off the local
    // network.
    scan->interfaces = [] { return std::vector<udp::InterfaceAddress>{}; };
    scan->extra_targets = {"127.0.0.1"};
    scan->discovery_port = discovery;
    guest_app.tree.root()->add_child(std::move(made));
    ASSERT_TRUE(wait_until([&] { return !scan->rooms.empty(); }, step, 5.0));
    // A copy, because the list belongs to the scan, which is released before the room is joined.
    const LanRoomInfo room = scan->rooms[0];
    EXPECT_EQ(room.code, code);
    EXPECT_EQ(room.host, "Hostess");
    EXPECT_EQ(room.mode, Mode::RUSH);
    scan->queue_free();

    guest_app.session->join_lan_room(room);
    ASSERT_TRUE(wait_until([&] { return guest_app.scene() == "Game"; }, step, 8.0));
    EXPECT_EQ(guest_app.session->view()->room_code, code);
    EXPECT_TRUE(guest_app.session->view()->lan());
    EXPECT_FALSE(guest_app.session->is_hosting_lan());
    // Looks into the server's own records, where an identity sent by either client would show.
    // Expecting exactly two peers also keeps the loop from passing on an empty room.
    const net::Room* hosted = host_app.session->lan_host()->server()->get_room(code);
    ASSERT_NE(hosted, nullptr);
    ASSERT_EQ(hosted->peers.size(), 2u);
    for (const net::PeerInfo* peer : hosted->peers) {
        EXPECT_EQ(peer->player_id, "") << peer->name;
        EXPECT_EQ(peer->player_token, "") << peer->name;
    }

    host_app.session->leave();
    // No step() lies between leave() and this check, so hosting must end at once and not a frame
    // later. The guest then leaves a room whose host has already gone.
    EXPECT_FALSE(host_app.session->is_hosting_lan());
    guest_app.session->leave();
    step();
}

}  // namespace
}  // namespace zibble::test
