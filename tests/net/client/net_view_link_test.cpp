/*
 * Checks the life of a view's link, from the join request through loss, retry and resync to
 * closing. Most tests join through the fixture, play one server message or a stretch of silence,
 * and compare the signals, the state and the messages sent. Before the first completed join a loss
 * ends the view. After it, a network loss or a server restart moves the view to waiting and
 * rejoining with its token. The last tests cover what a joined view sends by itself and the
 * leaderboard.
 */
#include <algorithm>

#include "net/client/net_linger.h"
#include "net/protocol/constants.h"
#include "net_view_fixture.h"

namespace zibble::test {
namespace {

using State = NetWorldView::State;

TEST_F(NetViewTest, AJoinWithACodeThatIsNotFourLettersOpensNoSocketAndFailsAtTheNextPoll) {
    // I, O, 0 and 1 are not room-code characters: "io01x" normalises to "X".
    view_->connect_to("ws://room.test/ws", "join", "io01x", Mode::ENDLESS, "Me", 0);
    EXPECT_EQ(view_->state(), State::CONNECTING);
    EXPECT_TRUE(lost_.empty());  // connect_to itself emits nothing
    // Had this valid create been taken, a socket would open at the next poll; the count of 0 below
    // shows the first request still stands.
    view_->connect_to("ws://room.test/ws", "create", "", Mode::ENDLESS, "Me", 0);  // ignored
    step(0.01);
    EXPECT_EQ(transports_opened_, 0);
    EXPECT_EQ(lost_, std::vector<std::string>{"room_not_found"});
    EXPECT_EQ(view_->state(), State::FAILED);
    EXPECT_EQ(view_->last_reason(), "room_not_found");
    EXPECT_EQ(view_->last_reason_text(), NetWorldView::describe("room_not_found"));
}

TEST_F(NetViewTest, TheJoinCarriesTheRequestAndCompletesAfterTheLastAnnouncedChunk) {
    connect("create", "zzzz");
    const auto join = last_join();
    ASSERT_TRUE(join);
    EXPECT_EQ(join->action, Protocol::ACTION_CREATE);
    EXPECT_EQ(join->name, "Me");
    EXPECT_EQ(join->skin, 3);
    EXPECT_EQ(join->emote, 1);
    EXPECT_EQ(join->quip, 2);
    EXPECT_EQ(join->token, 0u);
    EXPECT_EQ(join->player_id, "pid");
    EXPECT_EQ(join->player_token, "ptok");
    EXPECT_EQ(view_->state(), State::JOINING);

    std::vector<Protocol::WirePellet> pellets(3001);
    for (uint32_t i = 0; i < pellets.size(); ++i) {
        pellets[i].id = i + 1;
        pellets[i].pos = Vec2(static_cast<float>(i % 100), static_cast<float>(i / 100));
        pellets[i].value = 1.0;
    }
    Protocol::Welcome w = welcome();
    w.pellet_chunks = Protocol::pellet_chunk_count(pellets.size());
    ASSERT_EQ(w.pellet_chunks, 3);
    send_welcome(w);
    step(0.0);
    // The welcome alone makes is_joined() true, but the joined signal waits for the chunks it
    // announced, so listeners start with a full set of pellets.
    EXPECT_TRUE(view_->is_joined());
    EXPECT_TRUE(joined_.empty());
    const auto chunks = Protocol::encode_pellet_chunks(pellets);
    send_reliable(Protocol::S_PELLETS, chunks[0]);
    send_reliable(Protocol::S_PELLETS, chunks[1]);
    step(0.0);
    EXPECT_TRUE(joined_.empty());
    send_reliable(Protocol::S_PELLETS, chunks[2]);
    step(0.0);
    EXPECT_EQ(joined_, std::vector<std::string>{"ABCD"});
    EXPECT_EQ(view_->pellet_count, 3001);
    EXPECT_EQ(view_->room_code, "ABCD");
    EXPECT_EQ(view_->local_id, 1);
}

TEST_F(NetViewTest, AFirstRejoinHasNoTokenAndIdentityComesFromTheSessionButNeverForLan) {
    SessionStub session;
    // No identity is passed to connect_to() below, so the view falls back to the one in the
    // session.
    session.player_id = "session-id";
    session.player_token = "session-token";
    view_->connect_to("ws://room.test/ws", "rejoin", "abcd", Mode::RUSH, "Me", 0);
    step(0.0);
    step(0.0);
    auto join = last_join();
    ASSERT_TRUE(join);
    EXPECT_EQ(join->action, Protocol::ACTION_REJOIN);
    EXPECT_EQ(join->code, "ABCD");
    EXPECT_EQ(join->mode, static_cast<int>(Mode::RUSH));
    // A token comes with a welcome, and this view has had none yet.
    EXPECT_EQ(join->token, 0u);
    EXPECT_EQ(join->player_id, "session-id");
    EXPECT_EQ(join->player_token, "session-token");
    view_->close();

    // Emptied so that the join found below can only come from the new view.
    received_.clear();
    make_view();
    view_->set_lan(true);
    view_->connect_to("ws://room.test/ws", "join", "ABCD", Mode::ENDLESS, "Me", 0, -1, -1, "given",
                      "secret");
    step(0.0);
    step(0.0);
    join = last_join();
    ASSERT_TRUE(join);
    // Even the identity passed in explicitly is blanked on LAN.
    EXPECT_EQ(join->player_id, "");
    EXPECT_EQ(join->player_token, "");
}

TEST_F(NetViewTest, ErrorCodesEndTheAttemptWithTheirReason) {
    struct Case {
        std::optional<int> code;
        const char* reason;
    };
    // The last two cases are the fallbacks: a code without a reason of its own, and an error
    // message with no body to decode.
    const Case cases[] = {{1, "room_not_found"},
                          {2, "room_full"},
                          {3, "version"},
                          {4, "bad_request"},
                          {5, "server_full"},
                          {6, "kicked"},
                          {7, "kicked_idle"},
                          {8, "room_closed"},
                          {9, "server_restart"},
                          {200, "bad_request"},
                          {std::nullopt, "bad_request"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        lost_.clear();
        make_view();
        connect();
        Protocol::Bytes body;
        if (c.code) body = Protocol::encode_error_body(*c.code, "text");
        send_reliable(Protocol::S_ERROR, body);
        step(0.0);
        // Before a completed join every loss is final, retryable or not.
        EXPECT_EQ(lost_, std::vector<std::string>{c.reason});
        EXPECT_EQ(view_->state(), State::FAILED);
        EXPECT_FALSE(view_->reconnecting());
    }
}

TEST_F(NetViewTest, AVersionFailureAfterAJoinLeavesTheUpdateTextForTheMenu) {
    SessionStub session;
    join();
    // The server's text is empty, so what ends up in the session is the client's own constant.
    send_reliable(Protocol::S_ERROR, Protocol::encode_error_body(Protocol::E_BAD_VERSION, ""));
    step(0.0);
    EXPECT_EQ(lost_, std::vector<std::string>{"version"});
    EXPECT_EQ(session.last_error, std::string(Protocol::UPDATE_TEXT));
}

TEST_F(NetViewTest, AWelcomeOfAnotherVersionOrMalformedFailsTheView) {
    connect();
    Protocol::Welcome w = welcome();
    w.version = Protocol::VERSION + 1;
    send_welcome(w);
    step(0.0);
    EXPECT_EQ(lost_, std::vector<std::string>{"version"});

    lost_.clear();
    make_view();
    connect();
    // The cut is at the very end, so your_id could still be read. That local_id stays -1 shows the
    // message is decoded whole before anything is applied.
    Protocol::Bytes body = Protocol::encode_welcome_body(welcome());
    body.resize(body.size() - 1);  // the final ranking's count is missing
    send_reliable(Protocol::S_WELCOME, body);
    step(0.0);
    EXPECT_EQ(lost_, std::vector<std::string>{"bad_request"});
    EXPECT_EQ(view_->local_id, -1);  // nothing of it was applied
}

TEST_F(NetViewTest, SilenceAfterAJoinStartsReconnectingOnTheBackOffScheduleUntilTheWindowCloses) {
    join();
    idle(6.0);
    EXPECT_TRUE(lost_.empty());
    // Three more polls take the silence to 6.15 s, past the limit of 6 s.
    idle(0.15);
    EXPECT_EQ(lost_, std::vector<std::string>{"network"});
    EXPECT_EQ(lost_reconnecting_, std::vector<bool>{true});
    EXPECT_EQ(view_->state(), State::WAIT_RECONNECT);
    EXPECT_EQ(view_->reconnect_attempt(), 0);

    // Every attempt fails at once; note when each one starts.
    refuse_ = true;
    const double lost_at = clock_;
    std::vector<double> starts;
    int opened = transports_opened_;
    // The 120 s bound ends the loop should the view never give up.
    while (view_->state() != State::FAILED && clock_ < lost_at + 120.0) {
        step(0.05);
        if (transports_opened_ != opened) {
            opened = transports_opened_;
            starts.push_back(clock_ - lost_at);
        }
    }
    // Each attempt fails at its first poll (50 ms); the next one waits
    // 1, 2, 4, 8, 8, ... seconds from that failure.
    ASSERT_GE(starts.size(), 6u);
    // Starts are seen at 50 ms polls, so one poll of error is allowed.
    EXPECT_NEAR(starts[0], 1.0, 0.051);
    const double waits[] = {2.0, 4.0, 8.0, 8.0, 8.0};
    for (std::size_t i = 0; i < std::size(waits); ++i)
        EXPECT_NEAR(starts[i + 1] - starts[i], waits[i] + 0.05, 0.051) << "attempt " << i + 2;
    // The first failure more than 60 s after the loss ends it.
    EXPECT_EQ(lost_, (std::vector<std::string>{"network", "reconnect_failed"}));
    EXPECT_EQ(lost_reconnecting_, (std::vector<bool>{true, false}));
    // Adding up the waits and the 50 ms failures, attempts start near 1, 3.05, 7.1, 15.15 and then
    // every 8.05 s up to 55.4 and 63.45. The one at 55.4 fails inside the window and is followed
    // by another; the one at 63.45 fails near 63.5, past 60 s, and ends it.
    EXPECT_GT(clock_ - lost_at, 60.0);
    EXPECT_LT(clock_ - lost_at, 64.0);
}

TEST_F(NetViewTest, ARejoinWithTheTokenEmitsReconnectedNeverASecondJoined) {
    join();
    const int first_peer = peer_;
    view_->debug_drop_connection();
    EXPECT_EQ(lost_, std::vector<std::string>{"network"});
    // The first wait is 1 s, so this step starts the attempt; the two empty steps let the link
    // open and the rejoin arrive.
    step(1.0);
    step(0.0);
    step(0.0);
    EXPECT_EQ(view_->reconnect_attempt(), 1);
    EXPECT_NE(peer_, first_peer);
    const auto join = last_join();
    ASSERT_TRUE(join);
    EXPECT_EQ(join->action, Protocol::ACTION_REJOIN);
    EXPECT_EQ(join->token, 77u);
    EXPECT_EQ(join->code, "ABCD");
    send_welcome(welcome());
    step(0.0);
    EXPECT_EQ(joined_.size(), 1u);
    EXPECT_EQ(reconnected_, std::vector<std::string>{"ABCD"});
    EXPECT_FALSE(view_->reconnecting());
    // Back to 0, so a later loss starts again with the shortest wait.
    EXPECT_EQ(view_->reconnect_attempt(), 0);
}

TEST_F(NetViewTest, ALossBeforeTheFirstJoinIsFinalAndAServerRestartAfterItRetries) {
    connect();
    server_->disconnect_peer(peer_);
    server_->poll();
    step(0.0);
    EXPECT_EQ(lost_, std::vector<std::string>{"network"});
    EXPECT_EQ(view_->state(), State::FAILED);

    lost_.clear();
    make_view();
    join();
    // A message type of its own with an empty body, not an error code, yet it carries its reason
    // into the signal like one.
    send_reliable(Protocol::S_SERVER_RESTART, {});
    step(0.0);
    EXPECT_EQ(lost_, std::vector<std::string>{"server_restart"});
    EXPECT_TRUE(view_->reconnecting());
}

TEST_F(NetViewTest, ASuspensionWithTheLinkOpenFiresNoTimeOut) {
    join();
    idle(2.0);
    step(30.0);  // suspended: one poll 30 s after the last
    EXPECT_TRUE(lost_.empty());
    EXPECT_TRUE(view_->is_joined());
    idle(3.9);  // 5.9 s of silence that counts
    EXPECT_TRUE(lost_.empty());
    // 2.0 + 3.9 + 0.2 is 6.1 s, over the limit of 6 s without the suspended 30 s, which do not
    // count as silence.
    idle(0.2);
    EXPECT_EQ(lost_, std::vector<std::string>{"network"});
}

TEST_F(NetViewTest, ASequenceGapResyncsAndDropsSequencedMessagesUntilAWelcome) {
    join();
    // The welcome had number 0, so the view expects 1 and the events arrive with 2.
    seq_ += 1;  // one message lost
    send_events(1000, {Protocol::EvPelletAdd{{5, Vec2(1, 1), 1.0}}});
    step(0.0);
    EXPECT_EQ(sent(Protocol::C_RESYNC).size(), 1u);
    send_pellets({{9, Vec2(2, 2), 1.0}});
    step(0.0);
    EXPECT_EQ(view_->pellet_count, 0);
    EXPECT_EQ(sent(Protocol::C_RESYNC).size(), 1u);  // dropped, not answered again
    // An unanswered resync is repeated after 3 s: 2.9 s is too soon, 0.2 s more is enough, and the
    // next needs another 3 s.
    step(2.9);
    EXPECT_EQ(sent(Protocol::C_RESYNC).size(), 1u);
    step(0.2);
    EXPECT_EQ(sent(Protocol::C_RESYNC).size(), 2u);
    step(3.1);
    EXPECT_EQ(sent(Protocol::C_RESYNC).size(), 3u);

    Protocol::Welcome w = welcome(1, 1200);
    w.pellet_chunks = 1;
    // Restarts the numbering at 0, so the chunk after it is accepted again. The count stays at one
    // pellet, as the events and pellets sent during the gap are gone for good.
    send_welcome(w);
    send_pellets({{9, Vec2(2, 2), 1.0}});
    step(0.0);
    EXPECT_EQ(view_->pellet_count, 1);
    // A welcome that answers a resync is not a new join.
    EXPECT_EQ(joined_.size(), 1u);
    step(3.5);
    EXPECT_EQ(sent(Protocol::C_RESYNC).size(), 3u);
}

TEST_F(NetViewTest, InputsGoOutThirtyTimesASecondAndTheFirstTickSendsOne) {
    join();
    view_->send_input(4.0, true);  // wrapped to -pi..pi
    step(0.0, true);               // the first played frame has no length
    EXPECT_TRUE(sent(Protocol::C_INPUT).empty());
    // Slightly more than one tick of 1/60 s, so exactly one tick runs.
    step(0.017, true);
    ASSERT_EQ(sent(Protocol::C_INPUT).size(), 1u);
    auto first = Protocol::decode_input(sent(Protocol::C_INPUT)[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->seq, 1);
    EXPECT_NEAR(first->angle, 4.0 - 2 * 3.14159265358979, 1e-3);
    EXPECT_TRUE(first->boost);
    // No snapshot has been sent, so the acknowledged tick is the welcome's.
    EXPECT_EQ(first->snapshot_ack, 1000);
    play(1.0);
    const auto n = sent(Protocol::C_INPUT).size();
    // Sixty frames at one input per two ticks add 30 to the first one; the range allows for a tick
    // more or less at the edges.
    EXPECT_GE(n, 30u);
    EXPECT_LE(n, 32u);
    // A frame of 0.25 s runs eight client ticks: four inputs.
    step(0.25, true);
    // 0.25 s would be 15 ticks, but a single frame runs at most eight, so a long stall does not
    // cause a burst of inputs.
    EXPECT_EQ(sent(Protocol::C_INPUT).size(), n + 4);
    const auto last = Protocol::decode_input(sent(Protocol::C_INPUT).back());
    EXPECT_EQ(last->seq, static_cast<uint16_t>(n + 4));
}

TEST_F(NetViewTest, NukeRequestsAreSpacedBySecondAndRespawnIsSentOnlyWhenJoined) {
    // Before the join this is dropped, not kept for later, which is why one respawn is counted
    // below.
    view_->request_respawn();
    join();
    view_->request_respawn();
    step(0.0);
    EXPECT_EQ(sent(Protocol::C_RESPAWN).size(), 1u);
    view_->request_nuke();  // not ready
    step(0.0);
    EXPECT_TRUE(sent(Protocol::C_NUKE).empty());
    view_->nuke_ready = true;
    view_->request_nuke();
    step(0.5);
    // 0.5 s after the first request, so it is swallowed. The third comes at 1.1 s and goes out,
    // making two.
    view_->request_nuke();
    step(0.6);
    view_->request_nuke();
    step(0.0);
    EXPECT_EQ(sent(Protocol::C_NUKE).size(), 2u);
}

TEST_F(NetViewTest, ClosingAJoinedViewSendsLeaveAndLingersThenNothingMoreIsHeard) {
    Signal<double> frame;
    // The list is shared by the whole process and keeps a pointer to this local signal, so it must
    // be cleared again before the test returns.
    LingerList::instance().set_frame_signal(&frame);
    join();
    int after_close = 0;
    view_->snake_died.connect([&](int64_t, int64_t, Vec2, double) { ++after_close; });
    view_->close();
    EXPECT_EQ(view_->state(), State::CLOSED);
    server_->poll();
    EXPECT_EQ(sent(Protocol::C_LEAVE).size(), 1u);
    EXPECT_EQ(LingerList::instance().size(), 1u);
    // The closed link is polled by this signal and no longer by the view, and it stays until the
    // other side hangs up.
    frame.emit(0.016);
    EXPECT_EQ(LingerList::instance().size(), 1u);  // still polled
    server_->disconnect_peer(peer_);
    server_->poll();
    frame.emit(0.016);
    EXPECT_EQ(LingerList::instance().size(), 0u);
    view_->close();  // a second close does nothing
    send_events(1000, {die(1, -1)});
    step(0.1, true);
    EXPECT_EQ(after_close, 0);
    EXPECT_EQ(view_->pellet_count, 0);
    LingerList::instance().set_frame_signal(nullptr);
}

TEST_F(NetViewTest, ClosingWhileConnectingOrWaitingSendsNoLeaveAndLeavesNothingLingering) {
    Signal<double> frame;
    LingerList::instance().set_frame_signal(&frame);
    view_->connect_to("ws://room.test/ws", "create", "", Mode::ENDLESS, "Me", 0);
    // No step has run, so there is no link yet to say goodbye on.
    ASSERT_EQ(view_->state(), State::CONNECTING);
    view_->close();
    server_->poll();
    EXPECT_TRUE(sent(Protocol::C_LEAVE).empty());
    EXPECT_EQ(LingerList::instance().size(), 0u);

    make_view();
    join();
    view_->debug_drop_connection();
    // The old link is already gone here and the next attempt has not begun.
    ASSERT_EQ(view_->state(), State::WAIT_RECONNECT);
    view_->close();
    server_->poll();
    EXPECT_TRUE(sent(Protocol::C_LEAVE).empty());
    EXPECT_EQ(LingerList::instance().size(), 0u);
    LingerList::instance().set_frame_signal(nullptr);
}

TEST_F(NetViewTest, ALeaderboardListsTheLiveLocalSnakeWhenItIsNotAmongTheTop) {
    Protocol::Welcome w = welcome(14);
    w.snakes = {wire_snake(14, Vec2(0, 0), 42.0)};
    join(w);
    Protocol::Leaderboard lb;
    lb.your_rank = 14;
    lb.total = 14;
    // Thirteen others, ids 100 to 112, fill the list, so asking for 10 rows gives 10 plus the
    // player's own.
    for (int i = 0; i < 13; ++i)
        lb.top.push_back(LeaderboardEntry{100 + i, "B", 500.0 - i, 0});
    send_reliable(Protocol::S_LEADERBOARD, Protocol::encode_leaderboard_body(lb));
    step(0.0);
    EXPECT_EQ(view_->local_rank(), 14);
    auto board = view_->get_leaderboard(10);
    ASSERT_EQ(board.size(), 11u);
    EXPECT_EQ(board.back().id, 14);
    // The message has no row for snake 14, so its mass comes from the snake the view holds.
    EXPECT_DOUBLE_EQ(board.back().mass, 42.0);
    send_events(1000, {die(14, -1)});
    step(0.0);
    EXPECT_EQ(view_->get_leaderboard(10).size(), 10u);
}

}  // namespace
}  // namespace zibble::test
