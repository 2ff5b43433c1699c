/*
 * Tests the room reports against a fake HTTP API served in the same process. A test adds peers,
 * has them verified, runs ticks that accrue time, mass and pair figures in the room, and then
 * triggers a report whose body is read back from the fake server. Requests complete while both
 * sides are being polled, so a test has to call pump() or settle() between sending something and
 * checking its outcome. The fixture's peers, admission list, living snakes and log lines are plain
 * members, which tests alter directly to stage a situation.
 */
#include "net/server/room_reports.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "support/fake_http_server.h"

namespace zibble::net {
namespace {

using test::FakeHttpServer;
using test::poll_until;
using Reply = FakeHttpServer::Reply;
using nlohmann::json;

// Sent as the X-Internal-Key header. TearDown() searches the log lines for this text, so it has to
// be distinctive enough not to occur in one by chance.
constexpr const char* KEY = "k3y-that-must-stay-secret";

struct TestRoom;

// The fields of a connection that the reports read, named as the server's.
struct TestPeer {
    int id = 0;
    std::string player_id;
    std::string player_token;
    bool verified = false;
    std::string name;
    int skin = 0;
    // -1 means no snake. The killer argument of count_kill() uses the same value when nobody made
    // the kill.
    int snake_id = -1;
    bool idle = false;
    // May be null for a connection outside any room; verification then has no record to create.
    TestRoom* room = nullptr;
};

// The room members the reports work on. The stats and pairs live here and not in the reports
// object, so tests can read and preset them between calls.
struct TestRoom {
    std::string code = "ABCD";
    std::string session = "ABCD-1700000000";
    PlayerStatsTable stats;
    PairTable pairs;
};

class RoomReportsTest : public ::testing::Test {
  protected:
    // The default answers accept everything, so a test overrides just the path whose failure it is
    // about. A later api.on() for the same path takes the place of the one set here.
    void SetUp() override {
        ASSERT_TRUE(api.listening());
        api.on("/internal/v1/verify", Reply::json("{\"ok\":true}"));
        api.on("/internal/v1/match", Reply::json("{}"));
        reports.configure(api.url(), KEY);
    }

    // Runs after each test and checks the lines still in logs at that point; lines a test has
    // cleared are not seen here.
    void TearDown() override {
        for (const auto& line : logs)
            EXPECT_EQ(line.find(KEY), std::string::npos) << line;
    }

    // Adds a connection that is admitted but not yet verified. The map keeps its nodes in place,
    // so the returned reference and the pointer in admitted stay valid until that id is erased.
    // Use a fresh id for each call: a repeated one would overwrite the peer and list it twice in
    // admitted.
    TestPeer& add_peer(int id, std::string player_id, std::string name, int snake = -1) {
        TestPeer& p = peers[id];
        p.id = id;
        p.player_id = std::move(player_id);
        // Built from p.player_id because the parameter has been moved from by now.
        p.player_token = "tok-" + p.player_id;
        p.name = std::move(name);
        p.snake_id = snake;
        p.room = &room;
        admitted.push_back(&p);
        return p;
    }

    TestPeer* find(int id) {
        auto it = peers.find(id);
        return it == peers.end() ? nullptr : &it->second;
    }

    // The lookup runs when the reports call it, not when the request is sent, so an answer meets
    // the peers as they are then and gets null for an id that has gone.
    auto finder() {
        return [this](int id) { return find(id); };
    }

    // Polls the fake API and the reports until no request is in flight.
    bool settle() {
        // The result tells whether the requests finished; callers assert on it, since checks made
        // with a request still in flight would prove nothing.
        return poll_until([&] { return reports.pending() == 0; }, [&] { pump(); });
    }

    void pump() {
        api.poll();
        reports.poll();
    }

    // Sends the requests in id order, all before the first poll, and waits for them together. The
    // ASSERT leaves this helper but not the calling test.
    void verify_all() {
        for (auto& [id, p] : peers)
            reports.verify(p, finder());
        ASSERT_TRUE(settle());
    }

    // With the default dt, 30 calls make one second. The sum of many 1/30 steps is not exact, so
    // tests compare raw seconds with a tolerance, while reported seconds are rounded and can be
    // compared directly.
    void ticks(int n, double dt = 1.0 / 30.0) {
        for (int i = 0; i < n; ++i)
            reports.track_players(
                room, admitted, [&](std::int64_t snake) { return mass_of(snake); }, dt);
    }

    // An empty optional means the snake is not alive, which is different from a living snake of
    // mass 0.
    std::optional<double> mass_of(std::int64_t snake) {
        auto it = live.find(snake);
        if (it == live.end()) return std::nullopt;
        return it->second;
    }

    // Reports and returns the body the API received, or null when none came.
    json report(std::string_view reason, const std::vector<std::string>& final_ids = {}) {
        // The fake server keeps all requests of the test, so a new one shows as a higher count
        // than before. Without this, a report that was not posted would return the body of the
        // previous one.
        const std::size_t before = api.count("/internal/v1/match");
        reports.report(room, "endless", reason, final_ids);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
        EXPECT_TRUE(settle());
        auto got = api.requests_to("/internal/v1/match");
        if (got.size() == before) return nullptr;
        return json::parse(got.back().body);
    }

    FakeHttpServer api;
    // Filled by the callback given to reports. Declared before it, so the vector is built first
    // and destroyed last.
    std::vector<std::string> logs;
    RoomReports reports{[this](const std::string& line) { logs.push_back(line); }};
    TestRoom room;
    // Owns the peers; admitted merely points into it, so erasing a peer here means removing its
    // pointer there too.
    std::map<int, TestPeer> peers;
    std::vector<TestPeer*> admitted;      // admission order
    std::map<std::int64_t, double> live;  // living snakes and their mass
};

// With an empty key the reports are off: verify() and report() send nothing, yet kills are still
// counted in the room and report() still clears the players named as final.
TEST_F(RoomReportsTest, WithoutKeyNothingIsEverRequested) {
    reports.configure(api.url(), "");
    EXPECT_FALSE(reports.enabled());
    TestPeer& a = add_peer(1, "pa", "Ann", 10);
    reports.verify(a, finder());
    // Figures that were somehow kept are dropped at each report point.
    a.verified = true;
    ticks(30);
    reports.count_kill(room, admitted, 10, 11);
    EXPECT_FALSE(room.stats.empty());
    reports.report(room, "endless", "shutdown", room.stats.ids());
    EXPECT_TRUE(room.stats.empty());
    EXPECT_TRUE(room.pairs.empty());
    // Gives a request sent by mistake several rounds to reach the fake server before its list is
    // checked.
    for (int i = 0; i < 20; ++i)
        pump();
    EXPECT_TRUE(api.requests().empty());
    EXPECT_EQ(reports.pending(), 0);
    EXPECT_EQ(reports.reports_sent(), 0);
}

// One peer lacks the id and the other the token; either gap is enough to skip the request.
TEST_F(RoomReportsTest, EmptyIdOrTokenNeverTriggersARequest) {
    TestPeer& a = add_peer(1, "", "Ann");
    TestPeer& b = add_peer(2, "pb", "Bob");
    b.player_token.clear();
    reports.verify(a, finder());
    reports.verify(b, finder());
    EXPECT_EQ(reports.pending(), 0);
    for (int i = 0; i < 20; ++i)
        pump();
    EXPECT_TRUE(api.requests().empty());
}

// The record exists as soon as the answer is handled, before any tick, and takes name and skin
// from the peer.
TEST_F(RoomReportsTest, VerificationSuccessMarksPlayerAndCreatesRecord) {
    TestPeer& a = add_peer(7, "player-1", "Ann");
    a.skin = 4;
    reports.verify(a, finder());
    EXPECT_EQ(reports.pending(), 1);
    ASSERT_TRUE(settle());

    ASSERT_EQ(api.requests().size(), 1u);
    const auto& req = api.requests()[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, "/internal/v1/verify");
    EXPECT_EQ(req.header("Content-Type"), "application/json");
    EXPECT_EQ(req.header("X-Internal-Key"), KEY);
    // Compared as parsed JSON, so key order does not matter here.
    EXPECT_EQ(json::parse(req.body), json({{"player_id", "player-1"}, {"token", "tok-player-1"}}));

    EXPECT_TRUE(a.verified);
    ASSERT_NE(room.stats.find("player-1"), nullptr);
    EXPECT_EQ(room.stats.find("player-1")->name, "Ann");
    EXPECT_EQ(room.stats.find("player-1")->skin, 4);
    // Comparing the whole vector also proves that nothing else was logged.
    EXPECT_EQ(logs, std::vector<std::string>{"[room ABCD] 'Ann' verified as player player-1"});
}

TEST_F(RoomReportsTest, VerifiedOutsideARoomLogsADash) {
    TestPeer& a = add_peer(3, "p3", "Cy");
    a.room = nullptr;
    reports.verify(a, finder());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(a.verified);
    EXPECT_TRUE(room.stats.empty());
    EXPECT_EQ(logs, std::vector<std::string>{"[room -] 'Cy' verified as player p3"});
}

// A player counts as verified when the request succeeds and the body is an object whose ok is the
// boolean true. Each case breaks one part of that, and all end the same way: no flag, no record
// and one log line.
TEST_F(RoomReportsTest, AnythingButOkTrueLeavesThePlayerAnonymous) {
    // Bounds the hanging case, which ends through the time-out alone.
    reports.set_request_timeout(0.3);
    std::vector<std::pair<std::string, Reply>> cases = {
        {"ok false", Reply::json("{\"ok\":false}")},
        {"ok as text", Reply::json("{\"ok\":\"true\"}")},
        {"ok as number", Reply::json("{\"ok\":1}")},
        {"no ok", Reply::json("{\"player\":\"p\"}")},
        {"array", Reply::json("[true]")},
        {"not json", Reply::json("ok")},
        {"empty 200", Reply::json("")},
        {"ok true with 500", Reply::json("{\"ok\":true}", 500)},
        {"ok true with 404", Reply::json("{\"ok\":true}", 404)},
        {"garbage", Reply::garbage()},
        {"closed", Reply::close()},
        {"hangs past the time-out", Reply::hang()},
    };
    int id = 0;
    for (const auto& [what, reply] : cases) {
        SCOPED_TRACE(what);
        logs.clear();
        api.on("/internal/v1/verify", reply);
        // A new id per case gives an unverified peer each time and ties the expected log line to
        // this case.
        ++id;
        TestPeer& p = add_peer(id, "p" + std::to_string(id), "N");
        reports.verify(p, finder());
        ASSERT_TRUE(settle());
        EXPECT_FALSE(p.verified);
        EXPECT_TRUE(room.stats.empty());
        EXPECT_EQ(logs, std::vector<std::string>{"peer " + std::to_string(id) + ": player p" +
                                                 std::to_string(id) +
                                                 " not verified, staying anonymous"});
    }
}

TEST_F(RoomReportsTest, UnreachableApiLeavesThePlayerAnonymous) {
    // Replaces the address set in SetUp(), so the connection itself fails and no HTTP answer
    // exists.
    reports.configure("http://127.0.0.1:1", KEY);  // nothing listens on port 1
    TestPeer& a = add_peer(5, "p5", "Eve");
    reports.verify(a, finder());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(a.verified);
    EXPECT_EQ(logs, std::vector<std::string>{"peer 5: player p5 not verified, staying anonymous"});
}

// Covers two ways an answer can go stale: the id is no longer found, or it is found but belongs to
// another player id than the one that was sent. Accepting the second would verify a player who did
// not prove anything.
TEST_F(RoomReportsTest, LateAnswerForAConnectionThatHasGoneChangesNothing) {
    TestPeer& a = add_peer(1, "pa", "Ann");
    TestPeer& b = add_peer(2, "pb", "Bob");
    reports.verify(a, finder());
    // Nothing is polled between sending and the changes below, so both answers are handled after
    // them.
    reports.verify(b, finder());
    peers.erase(1);  // connection 1 closed
    // The erased peer's pointer would dangle, so it leaves the admission list as well.
    admitted.erase(admitted.begin());
    // Connection 2's id now carries another identity (a reused id).
    b.player_id = "someone-else";
    b.player_token = "tok-someone-else";
    ASSERT_TRUE(settle());
    // Both requests did reach the API, so the unchanged state comes from the answers being
    // ignored, not from their absence.
    EXPECT_EQ(api.count("/internal/v1/verify"), 2u);
    EXPECT_FALSE(peers[2].verified);
    EXPECT_TRUE(room.stats.empty());
    EXPECT_TRUE(logs.empty());
}

// Five connections, four accounts: two share an account, one is idle and one is unverified. That
// leaves pa and pb as present, hence a single pair.
TEST_F(RoomReportsTest, PresenceCountsOneAccountOnceAndSkipsIdleAndAnonymous) {
    TestPeer& a1 = add_peer(1, "pa", "Ann", 10);
    add_peer(2, "pa", "Ann2", 11);  // same account, second connection
    TestPeer& b = add_peer(3, "pb", "Bob", 12);
    TestPeer& c = add_peer(4, "pc", "Cy", 13);
    add_peer(5, "pd", "Dee", 14);
    verify_all();
    c.idle = true;
    peers[5].verified = false;  // say its verification failed
    // The second connection of pa has the larger snake, 80 against 50, so a best of 50 shows that
    // its mass is left out along with its time.
    live = {{10, 50.0}, {11, 80.0}, {12, 20.0}, {13, 99.0}, {14, 99.0}};

    ticks(30);
    ASSERT_NE(room.stats.find("pa"), nullptr);
    EXPECT_NEAR(room.stats.find("pa")->seconds, 1.0, 1e-9);  // not 2.0
    EXPECT_EQ(room.stats.find("pa")->name, "Ann");           // the first connection counts
    EXPECT_DOUBLE_EQ(room.stats.find("pa")->best, 50.0);
    EXPECT_NEAR(room.stats.find("pb")->seconds, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(room.stats.find("pc")->seconds, 0.0);  // idle: record from verification only
    EXPECT_DOUBLE_EQ(room.stats.find("pd")->seconds, 0.0);  // no longer counted
    // Two connections of one account do not form a pair with themselves, nor does pb pair with pa
    // twice.
    EXPECT_EQ(room.pairs.size(), 1u);
    EXPECT_NEAR(room.pairs[PairKey::of("pa", "pb")], 1.0, 1e-9);

    // The name and skin follow the connection that counts.
    a1.name = "Annie";
    b.skin = 9;
    ticks(1);
    EXPECT_EQ(room.stats.find("pa")->name, "Annie");
    EXPECT_EQ(room.stats.find("pb")->skin, 9);
}

// Time and mass follow different rules: time accrues while the player is connected, with or
// without a living snake, and best takes a mass only from a living one.
TEST_F(RoomReportsTest, BestMassOnlyWhileAlive) {
    TestPeer& a = add_peer(1, "pa", "Ann", 10);
    verify_all();
    live[10] = 40.0;
    ticks(1);
    live[10] = 120.5;
    ticks(1);
    live.erase(10);  // died: its corpse or a respawn wait has no mass that counts
    ticks(5);
    a.snake_id = -1;
    ticks(5);
    live[10] = 30.0;
    ticks(1);
    // The last tick offers 30 after 120.5, so this also shows that best is a maximum and not the
    // latest value.
    EXPECT_DOUBLE_EQ(room.stats.find("pa")->best, 120.5);
    // The ticks above add up to 1 + 1 + 5 + 5 + 1 = 13, dead ones included.
    EXPECT_NEAR(room.stats.find("pa")->seconds, 13.0 / 30.0, 1e-9);
}

TEST_F(RoomReportsTest, TwoPlayersTogetherForTenSecondsGiveOnePairEntry) {
    add_peer(1, "zoe", "Zoe", 10);
    add_peer(2, "adam", "Adam", 11);
    verify_all();
    live = {{10, 10.0}, {11, 12.34}};
    ticks(300);  // 10 s of snapshot ticks

    json body = report("periodic");
    ASSERT_FALSE(body.is_null());
    // The ids inside a pair are sorted, so adam comes first although zoe was admitted first. The
    // players list keeps its own order.
    EXPECT_EQ(body["together"], json::parse("[[\"adam\",\"zoe\",10.0]]"));
    ASSERT_EQ(body["players"].size(), 2u);
    EXPECT_EQ(body["players"][0]["player_id"], "zoe");  // order of first record
    EXPECT_DOUBLE_EQ(body["players"][0]["seconds"].get<double>(), 10.0);
    // 12.34 rounded to tenths.
    EXPECT_DOUBLE_EQ(body["players"][1]["best_mass"].get<double>(), 12.3);
}

TEST_F(RoomReportsTest, PairsAreListedInTheOrderTheyFirstMet) {
    add_peer(1, "carl", "Carl", 10);
    add_peer(2, "bea", "Bea", 11);
    verify_all();
    // No snake is alive in this test; being present together is enough for pair time.
    ticks(30);
    TestPeer& a = add_peer(3, "al", "Al", 12);
    reports.verify(a, finder());
    ASSERT_TRUE(settle());
    ticks(60);

    json body = report("periodic");
    ASSERT_FALSE(body.is_null());
    // The first pair has 30 + 60 = 90 ticks, or 3 s, and the others 60 ticks, or 2 s. Al meets
    // both on the same tick, and that tie comes out as bea before carl, though carl was admitted
    // first.
    EXPECT_EQ(body["together"], json::parse("[[\"bea\",\"carl\",3.0],[\"al\",\"bea\",2.0],"
                                            "[\"al\",\"carl\",2.0]]"));
}

TEST_F(RoomReportsTest, ReportCarriesTheWholeRecordAndRoundsToTenths) {
    TestPeer& a = add_peer(1, "pa", "Ann", 10);
    // Has to precede verification: no tick runs in this test that would copy a later skin into the
    // record.
    a.skin = 3;
    verify_all();
    // The figures are set directly to exercise rounding both ways: 12.34 becomes 12.3, while
    // 152.36 becomes 152.4 and 12.36 becomes 12.4.
    room.stats.find("pa")->seconds = 12.34;
    room.stats.find("pa")->best = 152.36;
    room.stats.find("pa")->kills = 2;
    // The partner pz has no record in the room, and the pair is reported all the same.
    room.pairs[PairKey::of("pa", "pz")] = 12.36;

    // Called directly because the report() helper fixes the mode to endless.
    reports.report(room, "rush", "round_end", {});
    ASSERT_TRUE(settle());
    auto got = api.requests_to("/internal/v1/match");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header("X-Internal-Key"), KEY);
    EXPECT_EQ(got[0].header("Content-Type"), "application/json");
    // Compares the raw text, which pins the order of the keys as well as the values.
    EXPECT_EQ(got[0].body,
              "{\"room\":\"ABCD\",\"mode\":\"rush\",\"reason\":\"round_end\","
              "\"session\":\"ABCD-1700000000\",\"players\":[{\"player_id\":\"pa\",\"name\":"
              "\"Ann\",\"skin\":3,\"best_mass\":152.4,\"kills\":2,\"seconds\":12.3,\"final\":"
              "false}],\"together\":[[\"pa\",\"pz\",12.4]]}");
    EXPECT_EQ(reports.reports_sent(), 1);
}

// Each report carries what accrued since the one before. Building it sets the figures to zero but
// keeps the records, so a later report starts afresh for the same players.
TEST_F(RoomReportsTest, FiguresAreIncrementsAndEmptyReportsAreNotSent) {
    add_peer(1, "pa", "Ann", 10);
    add_peer(2, "pb", "Bob", 11);
    verify_all();
    live = {{10, 70.0}, {11, 20.0}};
    ticks(60);
    reports.count_kill(room, admitted, 10, 11);
    ASSERT_FALSE(report("periodic").is_null());

    // All figures restart from zero; the records and pairs stay.
    ASSERT_NE(room.stats.find("pa"), nullptr);
    EXPECT_DOUBLE_EQ(room.stats.find("pa")->seconds, 0.0);
    EXPECT_DOUBLE_EQ(room.stats.find("pa")->best, 0.0);
    EXPECT_EQ(room.stats.find("pa")->kills, 0);
    // The pair entry stays with zero time; at() would throw if it had been removed.
    EXPECT_DOUBLE_EQ(room.pairs.at(PairKey::of("pa", "pb")), 0.0);

    // Nothing accrued: not posted, not counted.
    EXPECT_TRUE(report("periodic").is_null());
    EXPECT_EQ(reports.reports_sent(), 1);

    // Only the player with a kill is listed, with a fresh best of 0.
    reports.count_kill(room, admitted, 11, 10);
    json body = report("periodic");
    ASSERT_FALSE(body.is_null());
    ASSERT_EQ(body["players"].size(), 1u);
    EXPECT_EQ(body["players"][0]["player_id"], "pb");
    EXPECT_EQ(body["players"][0]["kills"], 1);
    EXPECT_DOUBLE_EQ(body["players"][0]["seconds"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(body["players"][0]["best_mass"].get<double>(), 0.0);
    EXPECT_TRUE(body["together"].empty());
    EXPECT_EQ(reports.reports_sent(), 2);

    // A second of play: the increment, not the total.
    ticks(30);
    body = report("periodic");
    EXPECT_DOUBLE_EQ(body["players"][0]["seconds"].get<double>(), 1.0);
    // The best starts again per report and is back at 70 because that snake is still alive at that
    // mass.
    EXPECT_DOUBLE_EQ(body["players"][0]["best_mass"].get<double>(), 70.0);
    EXPECT_EQ(body["together"], json::parse("[[\"pa\",\"pb\",1.0]]"));
}

// Naming a player as final overrides the rule that leaves out zero figures, so the API hears of
// the departure. Afterwards the record and each pair containing that player are dropped.
TEST_F(RoomReportsTest, FinalPlayersAreListedEvenWithZerosThenForgottenWithTheirPairs) {
    add_peer(1, "pa", "Ann", 10);
    add_peer(2, "pb", "Bob", 11);
    add_peer(3, "pc", "Cy", 12);
    verify_all();
    ticks(30);
    report("periodic");  // everything at zero now

    json body = report("leave", {"pb"});
    ASSERT_FALSE(body.is_null());
    EXPECT_EQ(body["reason"], "leave");
    ASSERT_EQ(body["players"].size(), 1u);
    EXPECT_EQ(body["players"][0],
              json::parse("{\"player_id\":\"pb\",\"name\":\"Bob\",\"skin\":0,\"best_mass\":0.0,"
                          "\"kills\":0,\"seconds\":0.0,\"final\":true}"));
    EXPECT_TRUE(body["together"].empty());
    EXPECT_EQ(room.stats.find("pb"), nullptr);
    EXPECT_EQ(room.stats.size(), 2u);
    // Three players made three pairs; removing pb takes two of them away.
    ASSERT_EQ(room.pairs.size(), 1u);
    EXPECT_EQ(room.pairs.begin()->first, PairKey::of("pa", "pc"));

    // Shutdown and room removal name everyone: the room's figures are gone.
    body = report("shutdown", room.stats.ids());
    ASSERT_EQ(body["players"].size(), 2u);
    EXPECT_TRUE(body["players"][0]["final"].get<bool>());
    EXPECT_TRUE(body["players"][1]["final"].get<bool>());
    EXPECT_TRUE(room.stats.empty());
    EXPECT_TRUE(room.pairs.empty());
}

// Of the five calls only the first counts. The others have the victim as killer, no killer, an
// unverified owner and a snake that no peer owns.
TEST_F(RoomReportsTest, KillsCountForTheFirstVerifiedOwnerOnly) {
    add_peer(1, "pa", "Ann", 10);
    add_peer(2, "pb", "Bob", 11);
    TestPeer& c = add_peer(3, "pc", "Cy", 12);
    verify_all();
    // Withdrawn after verification, so pc still has a record whose kills can be read as 0.
    c.verified = false;
    reports.count_kill(room, admitted, 10, 11);
    reports.count_kill(room, admitted, 10, 10);  // own snake
    reports.count_kill(room, admitted, -1, 10);  // no killer (the arena, a bot's crash)
    reports.count_kill(room, admitted, 12, 10);  // anonymous player
    reports.count_kill(room, admitted, 99, 10);  // a bot
    EXPECT_EQ(room.stats.find("pa")->kills, 1);
    EXPECT_EQ(room.stats.find("pb")->kills, 0);
    EXPECT_EQ(room.stats.find("pc")->kills, 0);
}

// The empty id is refused even though a verified peer has exactly that id, so players without an
// account are not taken for one another.
TEST_F(RoomReportsTest, PlayerInRoomNeedsAVerifiedAdmittedPeerWithThatId) {
    TestPeer& a = add_peer(1, "pa", "Ann");
    add_peer(2, "", "Nobody");
    EXPECT_FALSE(RoomReports::player_in_room(admitted, "pa"));
    a.verified = true;
    peers[2].verified = true;
    EXPECT_TRUE(RoomReports::player_in_room(admitted, "pa"));
    EXPECT_FALSE(RoomReports::player_in_room(admitted, ""));
    EXPECT_FALSE(RoomReports::player_in_room(admitted, "pb"));
    // Map-shaped lists of admitted peers work too.
    std::map<int, TestPeer*> by_id = {{1, &a}};
    EXPECT_TRUE(RoomReports::player_in_room(by_id, "pa"));
    // Copies the peer, so this has to come after verified was set.
    std::map<int, TestPeer> by_value = {{1, a}};
    EXPECT_TRUE(RoomReports::player_in_room(by_value, "pa"));
}

TEST_F(RoomReportsTest, RefusedReportIsLoggedAndDropped) {
    add_peer(1, "pa", "Ann", 10);
    verify_all();
    // Drops the verification line, leaving the report lines to be compared as a whole.
    logs.clear();
    for (const Reply& reply : {Reply::json("{}", 503), Reply::garbage()}) {
        api.on("/internal/v1/match", reply);
        // Each round needs fresh figures, as an empty report would not be posted and the second
        // reply would go unused.
        ticks(3);
        report("periodic");
    }
    EXPECT_EQ(logs, (std::vector<std::string>{
                        "[room ABCD] match report (periodic) not accepted by the player API",
                        "[room ABCD] match report (periodic) not accepted by the player API"}));
    // Counts reports that were posted, whether or not the API accepted them.
    EXPECT_EQ(reports.reports_sent(), 2);
    // Not retried: the figures were reset when the report was built.
    EXPECT_DOUBLE_EQ(room.stats.find("pa")->seconds, 0.0);
    api.on("/internal/v1/match", Reply::json("{}"));
    EXPECT_TRUE(report("periodic").is_null());
}

TEST_F(RoomReportsTest, PendingCountFollowsRequestsUntilTheyTimeOut) {
    reports.set_request_timeout(0.3);
    api.on("/internal/v1/match", Reply::hang());
    add_peer(1, "pa", "Ann", 10);
    verify_all();
    ticks(3);
    reports.report(room, "endless", "shutdown", room.stats.ids());
    // Counted at once, before the first poll has moved any data.
    EXPECT_EQ(reports.pending(), 1);
    ASSERT_TRUE(poll_until([&] { return api.hanging() == 1; }, [&] { pump(); }));
    EXPECT_EQ(reports.pending(), 1);
    // The fake server holds the request open, so pending() can reach 0 only through the time-out.
    ASSERT_TRUE(settle());
    EXPECT_EQ(logs.back(), "[room ABCD] match report (shutdown) not accepted by the player API");
}

TEST_F(RoomReportsTest, ClosedServerLeavesRequestsRunningButHearsNothing) {
    reports.set_request_timeout(0.3);
    api.on("/internal/v1/verify", Reply::hang());
    TestPeer& a = add_peer(1, "pa", "Ann", 10);
    reports.verify(a, finder());
    // Waits until the request has arrived at the server, so that close() meets one that is truly
    // under way.
    ASSERT_TRUE(poll_until([&] { return api.hanging() == 1; }, [&] { pump(); }));
    // After close() a running request still counts as pending until it ends, but its completion is
    // not called. In contrast, stop() brings the count to 0 at once.
    reports.close();
    EXPECT_FALSE(reports.running());
    bool called = false;
    // Refused without a call to the completion, so a caller cannot rely on hearing back after
    // close().
    reports.post("/internal/v1/match", {{"x", 1}}, [&](bool, const json&) { called = true; });
    // Nothing new starts; the verification runs on, still counted.
    for (int i = 0; i < 5; ++i)
        pump();
    EXPECT_EQ(reports.pending(), 1);
    EXPECT_EQ(api.hanging(), 1u);
    // Its time-out passes: counted out, and no completion runs.
    ASSERT_TRUE(settle());
    EXPECT_FALSE(called);
    EXPECT_FALSE(a.verified);
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(api.count("/internal/v1/match"), 0u);
}

TEST_F(RoomReportsTest, StoppedServerStartsNothingAndHearsNothing) {
    api.on("/internal/v1/verify", Reply::hang());
    TestPeer& a = add_peer(1, "pa", "Ann", 10);
    reports.verify(a, finder());
    // The request must be under way for stop() to have something to abandon.
    ASSERT_TRUE(poll_until([&] { return api.hanging() == 1; }, [&] { pump(); }));
    reports.stop();
    EXPECT_FALSE(reports.running());
    // Read without polling in between: stop() itself clears the count, with no wait for the
    // time-out.
    EXPECT_EQ(reports.pending(), 0);

    bool called = false;
    reports.post("/internal/v1/match", {{"x", 1}}, [&](bool, const json&) { called = true; });
    EXPECT_EQ(reports.pending(), 0);
    for (int i = 0; i < 50; ++i)
        pump();
    EXPECT_FALSE(called);
    EXPECT_FALSE(a.verified);
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(api.count("/internal/v1/match"), 0u);
}

// Ids and names are the clients' bytes; text that is not UTF-8 must not stop
// the request from being built.
TEST_F(RoomReportsTest, IdsThatAreNotUtf8StillMakeAValidRequest) {
    // The explicit lengths give the exact byte count. 0xff and 0xfe cannot occur in UTF-8, and
    // 0xc3 opens a two-byte sequence that is cut off here. By default nlohmann's dump() throws on
    // such text.
    TestPeer& a = add_peer(1, std::string("p\xff\xfe", 3), std::string("N\xc3", 2), 10);
    reports.verify(a, finder());
    ASSERT_TRUE(settle());
    ASSERT_EQ(api.count("/internal/v1/verify"), 1u);
    json sent = json::parse(api.requests()[0].body);  // valid JSON
    EXPECT_TRUE(sent["player_id"].is_string());
    // The answer still finds its peer, although the id could not be sent byte for byte.
    EXPECT_TRUE(a.verified);
    ticks(3);
    // The report contains the same id and name, and the helper parses its body, so this covers the
    // second kind of request.
    EXPECT_FALSE(report("periodic").is_null());
}

// A path in the configured address is kept and the endpoint is appended to it, not put in its
// place.
TEST_F(RoomReportsTest, PathsFollowTheApiBase) {
    reports.configure(api.url() + "/base", KEY);
    TestPeer& a = add_peer(1, "pa", "Ann");
    reports.verify(a, finder());
    ASSERT_TRUE(settle());
    ASSERT_EQ(api.requests().size(), 1u);
    EXPECT_EQ(api.requests()[0].path, "/base/internal/v1/verify");
}

}  // namespace
}  // namespace zibble::net
