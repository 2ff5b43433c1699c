// The match session: its starts, its connection phase and its failures,
// against a scripted room server on an in-memory network.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/session_fixture.h"
#include "net/client/ws_client_transport.h"
#include "net/lan/lan_room_info.h"
#include "view/local_world_view.h"

namespace zibble::test {
namespace {

using State = NetWorldView::State;

// A local start sets the view inside the call, but the scene changes only when the frame ends.
// That is why the scene is still empty before frame() and "GameScene" after it.
TEST_F(SessionTest, OfflineAndBenchmarkStartsShowTheGameAtTheEndOfTheFrame) {
    session_->player_name = "Zed";
    session_->player_skin = 7;
    session_->start_offline(Mode::RUSH);
    auto offline = std::dynamic_pointer_cast<LocalWorldView>(session_->view());
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(offline->mode, Mode::RUSH);
    EXPECT_FALSE(offline->is_bench());
    ASSERT_NE(offline->get_snake(offline->local_id), nullptr);
    EXPECT_EQ(offline->get_snake(offline->local_id)->name, "Zed");
    EXPECT_EQ(offline->get_snake(offline->local_id)->skin, 7);
    EXPECT_EQ(session_->last_mode, Mode::RUSH);
    EXPECT_EQ(scene(), "");
    frame();
    EXPECT_EQ(scene(), "GameScene");

    session_->start_bench();
    auto bench = std::dynamic_pointer_cast<LocalWorldView>(session_->view());
    ASSERT_NE(bench, nullptr);
    EXPECT_TRUE(bench->is_bench());
    // Starting another match closes the previous view. The test's own shared_ptr keeps the old one
    // alive to be asked.
    EXPECT_TRUE(offline->closed());
    EXPECT_EQ(session_->last_mode, Mode::RUSH);  // the benchmark leaves it
    EXPECT_TRUE(status_.empty());
}

// An online start puts its view in pending_view() and leaves view() null. Only the server's
// welcome moves it across and brings up the game, so the player stays in the menu while
// connecting.
TEST_F(SessionTest, OnlineStartsAskForTheirRoomAndStayInTheMenuUntilJoined) {
    session_->player_id = "pid-1";
    session_->player_token = "tok-1";
    session_->player_name = "Ann";
    session_->last_mode = Mode::RUSH;

    // Blanks and the tab are trimmed and the letters upper-cased: "  wxyz \t" is sent as "WXYZ".
    session_->join_room("  wxyz \t");
    EXPECT_EQ(status_, std::vector<std::string>{"Connecting…"});
    EXPECT_EQ(session_->view(), nullptr);
    ASSERT_NE(session_->pending_view(), nullptr);
    EXPECT_EQ(session_->match_url, "ws://rooms.test/ws");
    EXPECT_FALSE(session_->match_lan);
    frames(0.1);
    ASSERT_EQ(joins().size(), 1u);
    const Protocol::JoinRequest j = joins()[0];
    EXPECT_EQ(j.action, Protocol::ACTION_JOIN);
    EXPECT_EQ(j.code, "WXYZ");
    // join_room takes no mode, so the request carries last_mode, set to RUSH above.
    EXPECT_EQ(j.mode, static_cast<int>(Mode::RUSH));
    EXPECT_EQ(j.name, "Ann");
    EXPECT_EQ(j.player_id, "pid-1");
    EXPECT_EQ(j.player_token, "tok-1");
    EXPECT_EQ(urls_, std::vector<std::string>{"ws://rooms.test/ws"});
    EXPECT_EQ(scene(), "");

    welcome("WXYZ");
    frame();
    ASSERT_NE(session_->view(), nullptr);
    // The very view that was pending becomes the match, not a copy or a second connection.
    EXPECT_EQ(session_->view(), views_.back());
    EXPECT_EQ(session_->pending_view(), nullptr);
    frame();
    EXPECT_EQ(scene(), "GameScene");
    EXPECT_EQ(session_->view()->room_code, "WXYZ");
    EXPECT_TRUE(failed_.empty());
}

TEST_F(SessionTest, CreateAndRejoinAfterAnOnlineMatchGoToTheRoomServer) {
    session_->create_room(Mode::RUSH);
    frames(0.1);
    ASSERT_EQ(joins().size(), 1u);
    EXPECT_EQ(joins()[0].action, Protocol::ACTION_CREATE);
    EXPECT_EQ(joins()[0].mode, static_cast<int>(Mode::RUSH));
    EXPECT_EQ(session_->last_mode, Mode::RUSH);

    // The menu offers to rejoin the room of a lost match.
    session_->last_room_code = "KLMN";
    // Without an argument the code comes from last_room_code and the mode from last_mode, which
    // create_room set to RUSH. The address is the room server's because the last match was not on
    // a LAN.
    session_->rejoin_room();
    frames(0.1);
    ASSERT_EQ(joins().size(), 2u);
    EXPECT_EQ(joins()[1].action, Protocol::ACTION_REJOIN);
    EXPECT_EQ(joins()[1].code, "KLMN");
    EXPECT_EQ(joins()[1].mode, static_cast<int>(Mode::RUSH));
    EXPECT_EQ(urls_.back(), "ws://rooms.test/ws");
    EXPECT_FALSE(session_->match_lan);
    EXPECT_FALSE(views_.back()->lan());
}

// The address is built from the room's ip and port, without the "/ws" path of the room server. The
// player has an id and a token set, yet both must arrive empty at a LAN host, on the first join
// and on the rejoin.
TEST_F(SessionTest, LanJoinsAndRejoinsGoToTheHostAndNeverSendThePlayersToken) {
    session_->player_id = "pid-1";
    session_->player_token = "tok-1";
    LanRoomInfo room;
    room.ip = "127.0.0.1";
    room.port = 9582;
    room.code = "PQRS";
    room.mode = Mode::RUSH;
    session_->join_lan_room(room);
    EXPECT_EQ(session_->match_url, "ws://127.0.0.1:9582");
    EXPECT_TRUE(session_->match_lan);
    EXPECT_TRUE(views_.back()->lan());
    frames(0.1);
    ASSERT_EQ(joins().size(), 1u);
    EXPECT_EQ(joins()[0].action, Protocol::ACTION_JOIN);
    EXPECT_EQ(joins()[0].code, "PQRS");
    EXPECT_EQ(joins()[0].mode, static_cast<int>(Mode::RUSH));
    EXPECT_EQ(joins()[0].player_id, "");
    EXPECT_EQ(joins()[0].player_token, "");
    // Joining a LAN room also takes over its mode as last_mode, so a later rejoin asks for the
    // same one.
    EXPECT_EQ(session_->last_mode, Mode::RUSH);

    // After a LAN match, rejoining goes back to the same host.
    session_->last_room_code = "pqrs";
    // An empty code falls back to last_room_code, and "pqrs" is upper-cased like a typed code. The
    // host's address is remembered from the join above.
    session_->rejoin_room("");
    frames(0.1);
    ASSERT_EQ(joins().size(), 2u);
    EXPECT_EQ(urls_.back(), "ws://127.0.0.1:9582");
    EXPECT_EQ(joins()[1].action, Protocol::ACTION_REJOIN);
    EXPECT_EQ(joins()[1].code, "PQRS");
    EXPECT_EQ(joins()[1].player_token, "");
    EXPECT_TRUE(views_.back()->lan());
}

// Codes of two, zero and five characters are refused for their length. The failure is held back
// until the next frame, so a caller never gets the signal while still inside join_room.
TEST_F(SessionTest, ABadCodeFailsAtTheFirstPollNotInsideTheCall) {
    for (const std::string code : {"AB", "", "ABCDE"}) {
        failed_.clear();
        session_->join_room(code);
        EXPECT_TRUE(failed_.empty()) << code;
        frame();
        EXPECT_EQ(failed_, std::vector<std::string>{"room_not_found"}) << code;
        EXPECT_EQ(session_->pending_view(), nullptr);
        EXPECT_EQ(views_.back()->state(), State::CLOSED);
    }
    // Rejoining with no room to go back to.
    failed_.clear();
    session_->rejoin_room();
    frame();
    EXPECT_EQ(failed_, std::vector<std::string>{"room_not_found"});
}

// Each protocol error maps to one reason string. After a refusal neither a pending nor a current
// view is left, and the session can start the next attempt at once.
TEST_F(SessionTest, RefusedJoinsFailWithTheServersReason) {
    const std::vector<std::pair<int, std::string>> refusals = {
        {Protocol::E_ROOM_NOT_FOUND, "room_not_found"}, {Protocol::E_ROOM_FULL, "room_full"},
        {Protocol::E_SERVER_FULL, "server_full"},       {Protocol::E_BAD_VERSION, "version"},
        {Protocol::E_ROOM_CLOSED, "room_closed"},       {Protocol::E_BAD_REQUEST, "bad_request"},
    };
    for (const auto& [error, reason] : refusals) {
        failed_.clear();
        session_->join_room("ABCD");
        frames(0.1);
        // Every round joins through a new view, so the counter starts from 0 again before the
        // refusal.
        seq_ = 0;
        refuse(error);
        frames(0.1);
        EXPECT_EQ(failed_, std::vector<std::string>{reason});
        EXPECT_EQ(session_->pending_view(), nullptr);
        EXPECT_EQ(session_->view(), nullptr);
        EXPECT_EQ(views_.back()->state(), State::CLOSED);
    }
    EXPECT_EQ(scene(), "");  // the menu stays
}

// Here the connection is up and the join has arrived, so the reason is "network" and not
// "unreachable". The two waits bracket the limit: nothing at 5.9 s, failed by 6.1 s.
TEST_F(SessionTest, AServerThatNeverAnswersTheJoinFailsAfterSixSecondsOfSilence) {
    session_->create_room(Mode::ENDLESS);
    frames(5.9);
    ASSERT_EQ(joins().size(), 1u);
    EXPECT_TRUE(failed_.empty());
    frames(0.2);
    EXPECT_EQ(failed_, std::vector<std::string>{"network"});
    EXPECT_EQ(session_->pending_view(), nullptr);
}

// Two ways to have no connection end in the same reason: no transport can be created, or one is
// created and then finds nobody listening.
TEST_F(SessionTest, AConnectionThatCannotBeMadeOrFailsIsUnreachable) {
    refuse_ = true;  // no transport can be made
    session_->create_room(Mode::ENDLESS);
    frame();
    EXPECT_EQ(failed_, std::vector<std::string>{"unreachable"});

    failed_.clear();
    refuse_ = false;
    server_->close();  // nothing listens any more
    session_->create_room(Mode::ENDLESS);
    frames(0.1);
    EXPECT_EQ(failed_, std::vector<std::string>{"unreachable"});
}

// A loopback port that takes connections into its backlog and never answers:
// the WebSocket handshake never completes.
class SilentListener {
  public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // The port in `a` is 0, so the system picks a free one, and getsockname reads back which.
        // If any of the three calls fails, port_ stays 0 and the test stops at its ASSERT_GT.
        // There is no accept: the kernel completes the TCP connection by itself, and only the
        // WebSocket reply is missing.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(SessionTest, AConnectionNotUpWithinTenSecondsIsUnreachable) {
    SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    session_->server_url = "ws://127.0.0.1:" + std::to_string(silent.port()) + "/ws";
    // These views are given a clock but no replacement transport, so they connect to the
    // listener's real socket while their time still comes from clock_. Each is added to views_ so
    // that its state can be checked later.
    session_->make_net_view = [this] {
        auto view = std::make_shared<NetWorldView>();
        view->debug_clock = clock_;
        view->diag_enabled = false;
        views_.push_back(view);
        return view;
    };
    session_->create_room(Mode::ENDLESS);
    // Still CONNECTING at 9.9 s and given up by 10.1 s. This limit is longer than the six seconds
    // allowed for the answer to a join.
    frames(9.9);
    EXPECT_TRUE(failed_.empty());
    EXPECT_EQ(views_.back()->state(), State::CONNECTING);
    frames(0.2);
    EXPECT_EQ(failed_, std::vector<std::string>{"unreachable"});
    EXPECT_EQ(session_->pending_view(), nullptr);
}

// failed belongs to the connection phase. Once joined, a loss shows only as the FAILED state of
// the view, which the session keeps as its current one.
TEST_F(SessionTest, ALossAfterJoiningNeverEmitsFailed) {
    join_match();
    const auto view = session_->view();
    refuse(Protocol::E_KICKED);  // a final loss, for the game screen to handle
    frame();
    view->update(0.05);
    EXPECT_EQ(std::dynamic_pointer_cast<NetWorldView>(view)->state(), State::FAILED);
    EXPECT_TRUE(failed_.empty());
    EXPECT_EQ(session_->view(), view);
}

// After a cancel neither a late welcome nor a timeout may have any effect. The 7 seconds run past
// the six-second join limit, so a timer left running would show up in failed_.
TEST_F(SessionTest, CancellingClosesThePendingViewWithoutASignal) {
    session_->cancel_connect();  // nothing pending: harmless
    EXPECT_TRUE(failed_.empty());

    session_->create_room(Mode::ENDLESS);
    frames(0.1);
    const auto pending = session_->pending_view();
    session_->cancel_connect();
    EXPECT_EQ(session_->pending_view(), nullptr);
    EXPECT_EQ(pending->state(), State::CLOSED);
    welcome();
    frames(7.0);
    EXPECT_TRUE(failed_.empty());
    EXPECT_EQ(session_->view(), nullptr);
    EXPECT_EQ(scene(), "");
}

// At most one view is pending. Whether the next start is online or offline, it closes the one
// before, and the late welcome for "EFGH" must leave the offline match in place.
TEST_F(SessionTest, EveryNewStartClosesAPendingViewSoALateJoinCannotReplaceTheMatch) {
    session_->create_room(Mode::ENDLESS);
    frames(0.1);
    const auto first = session_->pending_view();
    session_->join_room("EFGH");
    EXPECT_EQ(first->state(), State::CLOSED);
    const auto second = session_->pending_view();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);

    frames(0.1);
    session_->start_offline(Mode::ENDLESS);
    EXPECT_EQ(second->state(), State::CLOSED);
    EXPECT_EQ(session_->pending_view(), nullptr);
    const auto offline = session_->view();
    welcome("EFGH");
    frames(0.5);
    EXPECT_EQ(session_->view(), offline);
    EXPECT_TRUE(failed_.empty());
}

TEST_F(SessionTest, LeavingClosesTheMatchAndShowsTheMenu) {
    join_match();
    const auto view = std::dynamic_pointer_cast<NetWorldView>(session_->view());
    session_->leave();
    // The view is dropped and closed inside leave(). The menu appears with the next frame.
    EXPECT_EQ(session_->view(), nullptr);
    EXPECT_EQ(view->state(), State::CLOSED);
    frame();
    EXPECT_EQ(scene(), "MenuScene");
    // An online start closes the running match first.
    join_match();
    const auto second = session_->view();
    session_->create_room(Mode::ENDLESS);
    // The old match is gone as soon as the call returns, before the new room has answered, so
    // view() is null in between.
    EXPECT_EQ(session_->view(), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<NetWorldView>(second)->state(), State::CLOSED);
}

}  // namespace
}  // namespace zibble::test
