// Connections and joins: create, join, rejoin, reserved slots, takeover,
// fullness, rejections, bad packets, idle players, join timeout, empty rooms.
#include "room_server_harness.h"

namespace zibble::test {
namespace {

// Runs a room server in-process against in-memory clients and checks how connections enter, hold,
// lose and regain a place in a room. Clients queue packets, and run or run_active then moves
// simulated time on. A client left out of run_active's list falls silent, which is how the quiet
// and idle cases are made. Results are read from what a client received, from the server's log and
// from the server's own peer, room and simulation state. Timing tests check just before and just
// after a limit.
class RoomServerJoins : public RoomServerHarness {
  protected:
    void SetUp() override {
        RoomServerHarness::SetUp();
        // Comes after the harness's own set-up. The server reads its settings from there, so a
        // fixture that needs others changes them between these two calls.
        start();
    }
};

TEST_F(RoomServerJoins, CreateAndJoinByCode) {
    MemClient& a = creator("Alice");
    const std::string code = a.code();
    ASSERT_EQ(code.size(), 4u);
    for (char ch : code)
        EXPECT_NE(std::string("ABCDEFGHJKLMNPQRSTUVWXYZ").find(ch), std::string::npos);
    EXPECT_NE(a.token(), 0u);
    EXPECT_GE(a.got.welcome.your_id, 1);
    EXPECT_TRUE(logged("[room " + code + "] created (endless) by 'Alice' (peer"));
    EXPECT_TRUE(logged("[room " + code + "] 'Alice' joined (1/12 players)"));
    // One room made, one seed drawn. The low bit is set in it, and an odd number cannot be zero.
    EXPECT_EQ(seeds.size(), 1u);
    EXPECT_EQ(seeds[0] & 1u, 1u);  // never 0

    MemClient& b = joiner(code, "Bob");
    EXPECT_EQ(b.got.welcomes, 1);
    EXPECT_EQ(b.code(), code);
    EXPECT_NE(b.token(), a.token());
    EXPECT_TRUE(logged("'Bob' joined (2/12 players)"));
    EXPECT_EQ(sim_of(code).human_count(), 2);
    run_active(0.5, {&a, &b});
    // More than 10 snapshots in half a second means a stream above 20 a second, and seq_gaps shows
    // that none was lost on the way.
    EXPECT_GT(a.got.snapshots, 10);
    EXPECT_EQ(a.got.seq_gaps, 0);
    EXPECT_EQ(a.got.malformed, 0);
    EXPECT_EQ(a.got.snapshot.head.your_id, a.got.welcome.your_id);
}

TEST_F(RoomServerJoins, RushModeAndUnknownModesFallBackToEndless) {
    auto& a = connect();
    a->join(Protocol::ACTION_CREATE, "", "R", 0, /*mode=*/1);
    auto& b = connect();
    // 7 names no mode. The join is still accepted, and the room becomes an endless one rather than
    // being refused.
    b->join(Protocol::ACTION_CREATE, "", "X", 0, /*mode=*/7);
    run(0.1);
    EXPECT_EQ(a->got.welcome.mode, Mode::RUSH);
    EXPECT_EQ(b->got.welcome.mode, Mode::ENDLESS);
    EXPECT_TRUE(logged("created (rush) by 'R'"));
    EXPECT_TRUE(logged("created (endless) by 'X'"));
}

TEST_F(RoomServerJoins, RefusedJoinsGetTheirErrorAndAreClosedASecondLater) {
    MemClient& a = creator();
    struct Case {
        std::string what;
        Protocol::Bytes join;
        int error;
        std::string text;
        std::string log;
    };
    // An empty log text skips the log check. The short head has three bytes after its type byte,
    // where the cut packet further down allows nine for a whole head.
    const std::vector<Case> cases = {
        {"not found", Protocol::make_join(1, "ZZZZ", 0, "N", 0), Protocol::E_ROOM_NOT_FOUND,
         "Room not found. Check the code and try again!", "join failed: room 'ZZZZ' not found"},
        {"old version", Protocol::make_join(1, a.code(), 0, "V", 0, -1, -1, 0, "", "", 3),
         Protocol::E_BAD_VERSION, std::string(Protocol::UPDATE_TEXT), ""},
        {"short head", Protocol::Bytes{Protocol::C_JOIN, 4, 0, 1}, Protocol::E_BAD_REQUEST,
         "Bad join request.", ""},
        {"rejoin code of three", Protocol::make_join(2, "ABC", 0, "S", 0, -1, -1, 5),
         Protocol::E_BAD_REQUEST, "Bad join request.", ""},
        {"unknown action", Protocol::make_join(9, a.code(), 0, "U", 0), Protocol::E_BAD_REQUEST,
         "Bad join request.", ""},
    };
    for (const Case& c : cases) {
        // A fresh connection for each row, since a refused one is closed and cannot try again.
        auto& cl = connect();
        cl->send(c.join);
        run(0.1);
        ASSERT_EQ(cl->got.errors.size(), 1u) << c.what;
        EXPECT_EQ(cl->got.errors[0], c.error) << c.what;
        EXPECT_EQ(cl->got.error_texts[0], c.text) << c.what;
        if (!c.log.empty()) {
            EXPECT_TRUE(logged(c.log)) << c.what;
        }
        // The error has arrived after 0.1 s while the connection is still open. After 1.2 s more,
        // 1.3 s in all, it is closed.
        EXPECT_FALSE(cl->closed) << c.what;
        run(1.2);
        EXPECT_TRUE(cl->closed) << c.what;
    }
    // A name cut short: the head is read, the name is not.
    Protocol::Bytes cut = Protocol::make_join(1, a.code(), 0, "Someone", 0);
    // Keeps 13 bytes: the type, nine of head and three beyond it, too few for the seven letters of
    // the name.
    cut.resize(1 + 9 + 3);
    auto& cl = connect();
    cl->send(cut);
    run(0.1);
    EXPECT_EQ(cl->got.last_error(), Protocol::E_BAD_REQUEST);
    // The creator's slot is the one in use: none of the refused joins has left a slot behind.
    EXPECT_EQ(server().get_room(a.code())->human_slots(), 1);
}

TEST_F(RoomServerJoins, FullnessCountsJoiningPlayersAndReservedSlots) {
    MemClient& a = creator("P0");
    const std::string code = a.code();
    std::vector<MemClient*> players{&a};
    for (int i = 1; i < 11; ++i)
        players.push_back(&joiner(code, "P" + std::to_string(i)));
    // The creator and ten joiners make 11, so one of the 12 slots is free for the race below.
    EXPECT_EQ(room(code).peers.size(), 11u);

    // Two joins into the last free slot in one frame: the first counts in
    // `joining`, so the second is refused.
    auto& x = connect();
    auto& y = connect();
    x->join(Protocol::ACTION_JOIN, code, "X");
    y->join(Protocol::ACTION_JOIN, code, "Y");
    run(0.1);
    EXPECT_EQ(x->got.welcomes, 1);
    EXPECT_EQ(y->got.last_error(), Protocol::E_ROOM_FULL);
    EXPECT_EQ(y->got.error_texts.back(), "That room is full (12 players).");
    EXPECT_TRUE(logged("[room " + code + "] join refused: full (peer"));

    // 11 admitted and one reserved slot: still full for JOIN and for a rejoin
    // without the token, but the reserved player comes back.
    const uint32_t token = x->token();
    const int wire = x->got.welcome.your_id;
    x->link->close();
    run(0.1);
    // The count shows connected players, so it reads 11, yet the kept slot still fills the room
    // for newcomers.
    EXPECT_TRUE(logged("'X' dropped, slot kept 30s (11/12 players)"));
    auto& z = connect();
    z->join(Protocol::ACTION_JOIN, code, "Z");
    auto& w = connect();
    w->join(Protocol::ACTION_REJOIN, code, "W", 12345);
    run(0.1);
    EXPECT_EQ(z->got.last_error(), Protocol::E_ROOM_FULL);
    EXPECT_EQ(w->got.last_error(), Protocol::E_ROOM_FULL);
    EXPECT_TRUE(logged("[room " + code + "] rejoin refused: full (peer"));

    auto& back = connect();
    back->join(Protocol::ACTION_REJOIN, code, "X", token);
    run(0.1);
    // The rejoin turns its own reserved slot into a player and needs no free one. The count goes
    // from 11 to 12, and token and wire id are those from before the drop.
    EXPECT_EQ(back->got.welcomes, 1);
    EXPECT_EQ(back->token(), token);
    EXPECT_EQ(back->got.welcome.your_id, wire);
    EXPECT_TRUE(logged("'X' rejoined their snake (12/12 players)"));
}

TEST_F(RoomServerJoins, DroppedPlayerKeepsItsSnakeUnderItsTokenForThirtySeconds) {
    MemClient& a = creator("Alice");
    MemClient& b = joiner(a.code(), "Bob");
    const std::string code = a.code();
    // This is the id that the simulation looks snakes up by, so it can prove later that the same
    // snake was kept, not a new one under an old name.
    const int64_t snake = peer_named("Bob")->snake_id;
    const uint32_t token = b.token();
    b.link->close();
    run(0.1);
    EXPECT_TRUE(logged("[room " + code + "] 'Bob' dropped, slot kept 30s (1/12 players)"));
    ASSERT_EQ(room(code).reserved.size(), 1u);
    EXPECT_NE(sim_of(code).find_snake(snake), nullptr);

    // A JOIN with that token gets a new snake: only a rejoin claims.
    auto& j = connect();
    j->join(Protocol::ACTION_JOIN, code, "Bob", token);
    run(0.1);
    // The dropped connection is no longer among the peers, so the name Bob now finds the new one.
    EXPECT_NE(peer_named("Bob")->snake_id, snake);
    EXPECT_NE(j->token(), token);
    EXPECT_EQ(room(code).reserved.size(), 1u);

    // The rejoin with the token takes the snake over and keeps the token.
    auto& r = connect();
    // The slot is found by its token and not by its name: Bob's snake goes to a player now called
    // Bobby, and later log lines use the new name.
    r->join(Protocol::ACTION_REJOIN, code, "Bobby", token);
    run(0.1);
    EXPECT_EQ(r->token(), token);
    EXPECT_TRUE(room(code).reserved.empty());
    // Three players: Alice, the second Bob and Bobby.
    EXPECT_TRUE(logged("'Bobby' rejoined their snake (3/12 players)"));
    EXPECT_EQ(peer_named("Bobby")->snake_id, snake);

    // Dropped again and never back: the slot expires after 30 s.
    r->link->close();
    // Checks both sides of the 30 s: after 29.5 s the snake is still there, after 30.5 s it is
    // gone. Alice stays active throughout, because a room without active players pauses.
    run_active(29.5, {&a});
    EXPECT_NE(sim_of(code).find_snake(snake), nullptr);
    run_active(1.0, {&a});
    EXPECT_TRUE(logged("[room " + code + "] reserved slot of 'Bobby' expired"));
    EXPECT_EQ(sim_of(code).find_snake(snake), nullptr);
}

TEST_F(RoomServerJoins, RejoinWhileTheOldConnectionLivesReplacesIt) {
    MemClient& a = creator("Alice");
    const std::string code = a.code();
    const int64_t snake = peer_named("Alice")->snake_id;
    auto& again = connect();
    again->join(Protocol::ACTION_REJOIN, code, "Alice", a.token());
    run(0.1);
    // The line reads 0 of 12 because the old connection has been taken out and the new one is not
    // counted yet.
    EXPECT_TRUE(logged("[room " + code + "] 'Alice' replaced by a reconnect (0/12 players)"));
    EXPECT_TRUE(a.closed);
    EXPECT_EQ(again->token(), a.token());
    EXPECT_EQ(again->got.welcome.your_id, a.got.welcome.your_id);
    EXPECT_EQ(server().peer_count(), 1u);
    EXPECT_EQ(peer_named("Alice")->snake_id, snake);
    EXPECT_NE(sim_of(code).find_snake(snake), nullptr);
    // No removal at all: the snake changed hands without leaving the simulation, so other players
    // never see it vanish.
    EXPECT_EQ(sim_of(code).removals, 0);
}

TEST_F(RoomServerJoins, RejoinOfAnUnknownCodeRecreatesTheRoomUnderIt) {
    auto& c = connect();
    // Lower case is raised, and the digits pass although CreateAndJoinByCode allows letters only
    // in a drawn code. A JOIN for a missing room is refused, as ZZZZ above shows; a REJOIN makes
    // the room.
    c->join(Protocol::ACTION_REJOIN, "q7k2", "Carl", 99);
    run(0.1);
    EXPECT_EQ(c->code(), "Q7K2");
    // Token 99 matches no slot in the new room, so the player gets a new one.
    EXPECT_NE(c->token(), 99u);
    EXPECT_TRUE(logged("[room Q7K2] recreated (endless) by rejoin of 'Carl' (peer"));
}

TEST_F(RoomServerJoins, AnAloneDroppedPlayerFindsItsSnakeWhereItWas) {
    MemClient& a = creator("Alice");
    const std::string code = a.code();
    run_active(0.5, {&a});
    a.link->close();
    run(0.1);
    // Read after a short run, so that the pause has already taken hold. The 5 s that follow stay
    // well inside the 30 s for which the slot is kept.
    const int64_t steps = sim_of(code).steps;
    run(5);
    EXPECT_EQ(sim_of(code).steps, steps);  // paused: nothing moved
    // Logged once for the whole pause, not again on later frames.
    EXPECT_EQ(count_logged("[room " + code + "] paused (no active players)"), 1);
    auto& r = connect();
    r->join(Protocol::ACTION_REJOIN, code, "Alice", a.token());
    run(0.1);
    EXPECT_TRUE(logged("'Alice' rejoined their snake (1/12 players)"));
    EXPECT_TRUE(logged("[room " + code + "] resumed"));
}

TEST_F(RoomServerJoins, BadPacketsCountToFortyThenKick) {
    MemClient& a = creator("Alice");
    const Protocol::Bytes junk{200, 1, 2};
    // One below the limit: all 39 are counted, and the client is told nothing yet.
    for (int i = 0; i < 39; ++i)
        a.send(junk);
    run(0.05);
    EXPECT_TRUE(a.got.errors.empty());
    EXPECT_EQ(peer_named("Alice")->bad, 39);
    a.send(Protocol::Bytes{});  // an empty one is the 40th
    run(0.05);
    // The kicked peer stays in the table until its connection closes about a second later, so its
    // counter can still be read here.
    EXPECT_EQ(peer_named("Alice")->bad, 40);
    EXPECT_TRUE(logged("sent too many bad packets, kicking"));
    // Rejection came with the 40th; later packets are ignored and do not count.
    a.send(Protocol::Bytes(600, 2));
    run(0.05);
    // One error in all, although a further oversized packet followed the 40th.
    ASSERT_EQ(a.got.errors.size(), 1u);
    EXPECT_EQ(a.got.errors[0], Protocol::E_KICKED);
    EXPECT_EQ(a.got.error_texts[0], "Disconnected: bad data.");
    EXPECT_EQ(peer_named("Alice")->bad, 40);
    run(1.2);
    EXPECT_TRUE(a.closed);
    EXPECT_TRUE(logged("'Alice' kicked (0/12 players)"));
}

TEST_F(RoomServerJoins, BadPacketKinds) {
    MemClient& a = creator("Alice");
    // The type byte is a valid one here, so the length of 513 alone makes the packet bad.
    a.send(Protocol::Bytes(513, Protocol::C_RESYNC));  // over the cap
    a.send(Protocol::Bytes{Protocol::C_INPUT, 1, 2});  // input of the wrong size
    a.send(Protocol::Bytes{99});                       // unknown type
    run(0.05);
    EXPECT_EQ(peer_named("Alice")->bad, 3);
    // 512 bytes is the longest packet accepted. The bytes after the type do not make a respawn
    // bad, unlike an input, whose size must match.
    a.send(Protocol::Bytes(512, Protocol::C_RESPAWN));  // at the cap: taken
    run(0.05);
    EXPECT_EQ(peer_named("Alice")->bad, 3);
}

TEST_F(RoomServerJoins, MoreThanMaxPeersConnectionsGetServerFull) {
    std::vector<std::unique_ptr<MemClient>> many;
    // One client more than the limit: 601 connections for 600 places.
    for (int i = 0; i < net::RoomServer::MAX_PEERS + 1; ++i)
        many.push_back(std::make_unique<MemClient>(net));
    // These clients are not made through connect(), so the test runs the server frame itself and
    // then polls each link for the answer.
    server().frame();
    for (auto& c : many)
        c->link->poll();
    // The refused connection counts as a peer too until it is closed, hence 601 here and 600 at
    // the end.
    EXPECT_EQ(server().peer_count(), 601u);
    int full = 0;
    for (auto& c : many)
        full += c->got.last_error() == Protocol::E_SERVER_FULL ? 1 : 0;
    EXPECT_EQ(full, 1);
    EXPECT_EQ(many.back()->got.error_texts.at(0), "The server is busy. Try again in a minute.");
    // 80 frames of 1/60 s make 1.33 s, enough to pass the second that a refused connection stays
    // open.
    for (int i = 0; i < 80; ++i) {
        clock.advance(1.0 / 60);
        server().frame();
        for (auto& c : many)
            c->link->poll();
    }
    EXPECT_TRUE(many.back()->closed);
    EXPECT_EQ(server().peer_count(), 600u);
}

TEST_F(RoomServerJoins, RoomsBeyondTheLimitAreRefusedUntilOneIsRemoved) {
    // Each connection creates a room and leaves it: the empty rooms stay for 30 s.
    for (int i = 0; i < net::RoomTable::MAX_ROOMS; ++i) {
        // The client lives for one turn, so connections do not pile up against the peer limit. The
        // clock stands still during the loop, so no room reaches its 30 s while the table is being
        // filled.
        MemClient c(net);
        c.link->poll();
        server().frame();
        c.join(Protocol::ACTION_CREATE, "", "R" + std::to_string(i));
        c.simple(Protocol::C_LEAVE);
        c.link->poll();
        server().frame();
        c.link->poll();
    }
    ASSERT_EQ(server().rooms().size(), static_cast<std::size_t>(net::RoomTable::MAX_ROOMS));
    const std::string kept = server().rooms().rooms().front()->code;

    auto& create = connect();
    create->join(Protocol::ACTION_CREATE, "", "Late");
    // Codes are drawn at random: the rejoin asks for one that no room holds.
    std::string gone = "QQQQ";
    while (server().get_room(gone))
        gone[3] = static_cast<char>(gone[3] == 'Z' ? 'A' : gone[3] + 1);
    auto& recreate = connect();
    recreate->join(Protocol::ACTION_REJOIN, gone, "Back", 77);
    auto& join = connect();
    join->join(Protocol::ACTION_JOIN, kept, "Joiner");
    run(0.1);
    EXPECT_EQ(create->got.last_error(), Protocol::E_SERVER_FULL);
    // A rejoin of an unknown code would make a room, so it falls under the same limit as a create.
    EXPECT_EQ(recreate->got.last_error(), Protocol::E_SERVER_FULL);
    EXPECT_EQ(server().get_room(gone), nullptr);
    EXPECT_EQ(join->got.welcomes, 1);  // joining an existing room still works
    // Two refusals, one line: the log does not grow with the number of attempts.
    EXPECT_EQ(count_logged("room limit of 600 reached: new rooms refused"), 1);
    EXPECT_EQ(server().rooms().size(), static_cast<std::size_t>(net::RoomTable::MAX_ROOMS));

    // Once the empty rooms are gone, rooms can be made again.
    run_active(31.0, {join.get()});
    // Of the 600 rooms, the one that Joiner entered is left, as it was not empty.
    EXPECT_EQ(server().rooms().size(), 1u);
    auto& again = connect();
    again->join(Protocol::ACTION_CREATE, "", "Again");
    run(0.1);
    EXPECT_EQ(again->got.welcomes, 1);
}

TEST_F(RoomServerJoins, ConnectionWithoutAJoinIsClosedAfterTenSecondsSilently) {
    auto& c = connect();
    // 9.8 s is just inside the limit, and 0.5 s more makes 10.3 s, just past it.
    run(9.8);
    EXPECT_FALSE(c->closed);
    run(0.5);
    EXPECT_TRUE(c->closed);
    // No packet of any type came, so unlike a refused join this close sends no error first.
    EXPECT_TRUE(c->got.types.empty());
    EXPECT_EQ(server().peer_count(), 0u);
}

TEST_F(RoomServerJoins, LeaveForgetsTheConnectionWithoutASlot) {
    MemClient& a = creator("Alice");
    MemClient& b = joiner(a.code(), "Bob");
    b.simple(Protocol::C_LEAVE);
    run(0.1);
    EXPECT_TRUE(b.closed);
    EXPECT_TRUE(logged("'Bob' left (1/12 players)"));
    // Leaving on purpose gives the slot up at once. A dropped link would have kept it for 30 s.
    EXPECT_TRUE(room(a.code()).reserved.empty());

    auto& c = connect();
    c->simple(Protocol::C_LEAVE);  // without a room: no line
    const auto lines = log.size();
    run(0.1);
    EXPECT_TRUE(c->closed);
    EXPECT_EQ(log.size(), lines);
}

TEST_F(RoomServerJoins, QuietPlayersPauseThenComeBackWithAWelcome) {
    MemClient& a = creator("Alice");
    MemClient& b = joiner(a.code(), "Bob");
    run_active(1, {&a, &b});
    // Bob is missing from the list, so he sends nothing for 3.3 s while Alice keeps the room
    // running.
    run_active(3.3, {&a});
    EXPECT_TRUE(
        logged("[room " + a.code() + "] 'Bob' went quiet (backgrounded?), pausing its stream"));
    // Counted once the pause has begun. Both numbers must stand still for the next 2 s, though the
    // room itself plays on.
    const int snaps = b.got.snapshots, lbs = b.got.leaderboards;
    run_active(2, {&a});
    EXPECT_EQ(b.got.snapshots, snaps);
    EXPECT_EQ(b.got.leaderboards, lbs);

    b.send(Protocol::Bytes{250});  // any packet, even a bad one, brings it back
    run_active(0.1, {&a});
    EXPECT_TRUE(logged("'Bob' is back"));
    // The first welcome came with the join. The second gives him the full state again after the
    // part of the stream he missed.
    EXPECT_EQ(b.got.welcomes, 2);
}

TEST_F(RoomServerJoins, LongQuietIsAnIdleKickWithAFiveMinuteLinger) {
    MemClient& a = creator("Alice");
    MemClient& b = joiner(a.code(), "Bob");
    const int64_t snake = peer_named("Bob")->snake_id;
    run_active(45.5, {&a});
    EXPECT_TRUE(logged("'Bob' idle for 45s, dropping"));
    EXPECT_TRUE(logged("'Bob' idle (1/12 players)"));
    EXPECT_EQ(b.got.last_error(), Protocol::E_KICKED_IDLE);
    // An idle kick removes the snake right away and keeps no slot for it.
    EXPECT_EQ(sim_of(a.code()).find_snake(snake), nullptr);
    // Input after the kick neither brings the player back nor closes the connection early. It is
    // still open 200 s later and closed after 301 s, past the five minutes, where other refusals
    // wait about one second.
    b.input(1);
    run_active(200, {&a});
    EXPECT_FALSE(b.closed);
    run_active(101, {&a});
    EXPECT_TRUE(b.closed);
}

TEST_F(RoomServerJoins, EmptyRoomIsRemovedAfterThirtySecondsUnlessSomeoneJoins) {
    MemClient& a = creator("Alice");
    const std::string code = a.code();
    a.simple(Protocol::C_LEAVE);
    // 20 of the 30 s pass before Bob enters. His visit starts the count afresh: 29.8 s after he
    // leaves the room still stands, though it has been without players for nearly 50 s in total.
    run(20);
    MemClient& b = joiner(code, "Bob");
    b.simple(Protocol::C_LEAVE);
    run(29.8);
    EXPECT_NE(server().get_room(code), nullptr);
    run(0.5);
    EXPECT_EQ(server().get_room(code), nullptr);
    EXPECT_TRUE(logged("[room " + code + "] removed (empty for 30s, lived 50s)"));
}

TEST_F(RoomServerJoins, RespawnResyncAndNukeAreSpaced) {
    MemClient& a = creator("Alice");
    run_active(0.2, {&a});
    ScriptedSnake* me = sim_of(a.code()).get(peer_named("Alice")->snake_id);
    a.simple(Protocol::C_RESPAWN);
    run_active(0.1, {&a});
    a.simple(Protocol::C_RESPAWN);  // 0.1 s later: dropped
    run_active(0.15, {&a});
    a.simple(Protocol::C_RESPAWN);  // 0.25 s after the first
    run_active(0.05, {&a});
    // The first and third requests reached the snake; the one after 0.1 s did not.
    EXPECT_EQ(me->respawn_requests, 2);

    a.simple(Protocol::C_RESYNC);
    run_active(0.1, {&a});
    a.simple(Protocol::C_RESYNC);
    run_active(0.1, {&a});
    EXPECT_EQ(count_logged("resync for peer"), 1);
    // One welcome from the join and one from the first resync. The second resync, 0.1 s later,
    // gets no answer.
    EXPECT_EQ(a.got.welcomes, 2);

    // The simulation now turns the nuke down, which shows that a refused request starts the
    // waiting time as well.
    sim_of(a.code()).nuke_answer = false;
    a.simple(Protocol::C_NUKE);
    run_active(0.5, {&a});
    sim_of(a.code()).nuke_answer = true;
    a.simple(Protocol::C_NUKE);  // within a second of a refused one: ignored
    run_active(0.6, {&a});
    a.simple(Protocol::C_NUKE);
    run_active(0.05, {&a});
    // Requests are sent at 0, 0.5 and 1.1 s. The first is asked and refused, the second never
    // reaches the snake, and the third is asked and fires: two requests, one log line.
    EXPECT_EQ(me->nuke_requests, 2);
    EXPECT_EQ(count_logged("'Alice' fired a NUKE"), 1);
}

TEST_F(RoomServerJoins, InputsNewestPerTickCappedAndInOrder) {
    MemClient& a = creator("Alice");
    ScriptedSnake* me = sim_of(a.code()).get(peer_named("Alice")->snake_id);
    // Drops whatever the join itself brought in, so that the sizes below count this test's inputs
    // alone.
    me->inputs.clear();
    // Two inputs between two ticks: only the second reaches the simulation.
    a.input(1, 0.1);
    a.input(2, 0.2);
    run(1.0 / 60);
    ASSERT_EQ(me->inputs.size(), 1u);
    EXPECT_NEAR(me->inputs[0].first, 0.2, 1e-3);
    run(1.0 / 60);
    // The acknowledgement names the newest input taken, 2, although input 1 was never simulated.
    // It is checked one frame later, when a snapshot has carried it to the client.
    EXPECT_EQ(a.got.snapshot.head.input_ack, 2u);

    // Sequence numbers equal to or behind the last one taken are dropped,
    // on the 16-bit circle: 65535 and 0 are both behind 2.
    for (int stale : {2, 1, 65535, 0}) {
        // Going back from 2, the number 1 is one step behind, 0 is two and 65535 is three: 65535 +
        // 3 = 65538, and 65538 - 65536 = 2.
        a.input(stale, 0.9);
        run(1.0 / 60);
    }
    EXPECT_EQ(me->inputs.size(), 1u);
    a.input(3, 0.5);
    run(1.0 / 60);
    EXPECT_NEAR(me->inputs.back().first, 0.5, 1e-3);

    // More than six inputs between two ticks: the seventh is not taken.
    for (int s = 10; s < 17; ++s)
        a.input(s, 0.01 * s, false, 0, 40);
    // Numbers 10 to 16 carry the angles 0.10 to 0.16. The first six are taken and the newest of
    // them, number 15, wins with 0.15; number 16 is over the limit.
    run(1.0 / 60);
    EXPECT_NEAR(me->inputs.back().first, 0.15, 1e-3);
    // The client sends its delay in milliseconds and the peer holds seconds: 40 becomes 0.04.
    EXPECT_NEAR(peer_named("Alice")->render_delay, 0.04, 1e-9);
}

TEST_F(RoomServerJoins, SkinEmoteAndNameAreCleanedAtTheJoin) {
    auto& c = connect();
    c->send(Protocol::make_join(0, "", 0, "  Zed  ", 25, 255, 7));
    run(0.1);
    // Finding the peer as Zed already proves that the spaces round the name were trimmed. Of the
    // numbers sent, skin 25 becomes 5, emote 255 becomes -1 and quip 7 stays.
    const net::PeerInfo* p = peer_named("Zed");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->skin, 5);
    EXPECT_EQ(p->emote, -1);
    EXPECT_EQ(p->quip, 7);
}

TEST_F(RoomServerJoins, WithoutAnInternalKeyNoPlayerTokenIsKept) {
    auto& c = connect();
    c->send(Protocol::make_join(0, "", 0, "Id", 0, -1, -1, 0, " player-1 ", " secret-token "));
    run(0.1);
    const net::PeerInfo* p = peer_named("Id");
    ASSERT_NE(p, nullptr);
    // The id is trimmed and kept even though it cannot be verified. The token is dropped and must
    // not show up in a log line either.
    EXPECT_EQ(p->player_id, "player-1");
    EXPECT_TRUE(p->player_token.empty());
    for (const auto& line : log)
        EXPECT_EQ(line.find("secret-token"), std::string::npos);
}

}  // namespace
}  // namespace zibble::test
