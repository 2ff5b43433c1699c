// The room server's player verification and match reports, driven through
// real joins, leaves, slot expiry and shutdown, against a loopback stand-in
// for the player API.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "room_server_harness.h"
#include "support/fake_http_server.h"

namespace zibble::test {
namespace {

using nlohmann::json;

const std::string kKey = "internal-key-5f1c";
const std::string kVerify = "/internal/v1/verify";
const std::string kMatch = "/internal/v1/match";

class RoomServerReports : public RoomServerHarness {
  protected:
    void SetUp() override {
        RoomServerHarness::SetUp();
        ASSERT_TRUE(api.listening());
        // A player is genuine when its token is "tok-" and its id.
        api.on(kVerify, [](const FakeHttpServer::Request& r) {
            json b = json::parse(r.body, nullptr, false);
            bool ok = b.is_object() && b.value("token", "") == "tok-" + b.value("player_id", "");
            return FakeHttpServer::Reply::json(ok ? R"({"ok":true})" : R"({"ok":false})");
        });
        api.on(kMatch, FakeHttpServer::Reply::json("{}"));
        settings.api_url = api.url() + "/";
        settings.internal_key = kKey;
        settings.report_interval = 1000.0;
    }

    // Frames with the clock standing still while the stand-in answers.
    bool settle(const std::function<bool()>& done) {
        return poll_until(done, [this] {
            api.poll();
            frame(0);
        });
    }
    // Lets every request in flight finish.
    void settle_all() {
        EXPECT_TRUE(settle([this] { return server().http_pending() == 0; }));
    }

    // A connection that joins with a player identity; waits for the verdict.
    MemClient& player(int action, const std::string& code, const std::string& name,
                      const std::string& player_id, const std::string& token = "") {
        auto& c = connect();
        c->send(Protocol::make_join(action, code, 0, name, 2, -1, -1, 0, player_id,
                                    token.empty() ? "tok-" + player_id : token));
        run(0.1);
        settle_all();
        return *c;
    }

    std::vector<json> match_bodies() const {
        std::vector<json> out;
        for (const auto& r : api.requests_to(kMatch))
            out.push_back(json::parse(r.body));
        return out;
    }
    static const json* entry_of(const json& report, const std::string& id) {
        for (const auto& p : report["players"])
            if (p["player_id"] == id) return &p;
        return nullptr;
    }

    FakeHttpServer api;
};

TEST_F(RoomServerReports, WithoutAKeyNoRequestIsEverMade) {
    settings.internal_key.clear();
    settings.report_interval = 1.0;
    start();
    EXPECT_TRUE(logged("no ZIBBLE_INTERNAL_KEY: players stay anonymous, no match reports"));
    MemClient& a = player(Protocol::ACTION_CREATE, "", "Alice", "p1");
    MemClient& b = player(Protocol::ACTION_JOIN, a.code(), "Bob", "p2");
    run_active(3.0, {&a, &b});
    ASSERT_NE(peer_named("Alice"), nullptr);
    EXPECT_FALSE(peer_named("Alice")->verified);
    b.simple(Protocol::C_LEAVE);
    run(0.5);
    server().begin_shutdown();
    run(1.5);
    settle_all();
    EXPECT_TRUE(api.requests().empty());
    EXPECT_EQ(server().reports_sent(), 0);
}

TEST_F(RoomServerReports, JoinIsVerifiedWithTheKeyInItsHeaderOnly) {
    start();
    EXPECT_TRUE(logged("player API at " + api.url() + " (verify + match reports)"));
    MemClient& a = player(Protocol::ACTION_CREATE, "", "Alice", "p1");
    const std::string code = a.code();
    ASSERT_EQ(api.count(kVerify), 1u);
    const FakeHttpServer::Request r = api.requests_to(kVerify)[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, kVerify);
    EXPECT_EQ(r.header("X-Internal-Key"), kKey);
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.body, R"({"player_id":"p1","token":"tok-p1"})");
    EXPECT_TRUE(peer_named("Alice")->verified);
    EXPECT_TRUE(logged("[room " + code + "] 'Alice' verified as player p1"));
    ASSERT_NE(room(code).stats.find("p1"), nullptr);
    EXPECT_EQ(room(code).stats.find("p1")->name, "Alice");

    // A refused identity leaves the player anonymous and keeps it playing.
    player(Protocol::ACTION_JOIN, code, "Mallory", "p2", "forged");
    const net::PeerInfo* m = peer_named("Mallory");
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->verified);
    EXPECT_TRUE(
        logged("peer " + std::to_string(m->id) + ": player p2 not verified, staying anonymous"));
    EXPECT_EQ(room(code).stats.find("p2"), nullptr);
    EXPECT_EQ(room(code).peers.size(), 2u);

    // No identity, or half of one: nothing is asked.
    auto& c = connect();
    c->send(Protocol::make_join(Protocol::ACTION_JOIN, code, 0, "Anon", 1, -1, -1, 0, "p3", ""));
    run(0.1);
    settle_all();
    EXPECT_EQ(api.count(kVerify), 2u);

    for (const auto& line : log) {
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
        EXPECT_EQ(line.find("tok-p1"), std::string::npos) << line;
    }
}

TEST_F(RoomServerReports, UnreachableOrBrokenApiLeavesPlayersAnonymous) {
    api.on(kVerify, FakeHttpServer::Reply::garbage());
    start();
    MemClient& a = player(Protocol::ACTION_CREATE, "", "Alice", "p1");
    EXPECT_FALSE(peer_named("Alice")->verified);
    EXPECT_TRUE(logged("player p1 not verified, staying anonymous"));

    api.on(kVerify, FakeHttpServer::Reply::json(R"({"ok":true})", 500));
    player(Protocol::ACTION_JOIN, a.code(), "Bob", "p2");
    EXPECT_FALSE(peer_named("Bob")->verified);

    // A player API that does not answer: the request times out, the player plays on.
    server().reports().set_request_timeout(0.3);
    api.on(kVerify, FakeHttpServer::Reply::hang());
    player(Protocol::ACTION_JOIN, a.code(), "Cleo", "p3");
    EXPECT_FALSE(peer_named("Cleo")->verified);
    EXPECT_TRUE(logged("player p3 not verified, staying anonymous"));
    EXPECT_TRUE(room(a.code()).stats.empty());
}

TEST_F(RoomServerReports, AnswerForAConnectionThatHasGoneChangesNothing) {
    start();
    MemClient& a = player(Protocol::ACTION_CREATE, "", "Alice", "p1");
    const std::string code = a.code();
    // Bob's verification is on its way when Bob leaves.
    auto& b = connect();
    b->send(
        Protocol::make_join(Protocol::ACTION_JOIN, code, 0, "Bob", 1, -1, -1, 0, "p2", "tok-p2"));
    run(0.1);
    b->simple(Protocol::C_LEAVE);
    run(0.1);
    ASSERT_EQ(peer_named("Bob"), nullptr);
    settle_all();
    EXPECT_EQ(api.count(kVerify), 2u);
    EXPECT_FALSE(logged("'Bob' verified"));
    EXPECT_EQ(room(code).stats.find("p2"), nullptr);
    // Never verified, so its leaving was reported to no one.
    EXPECT_EQ(api.count(kMatch), 0u);
}

TEST_F(RoomServerReports, PresenceCountsOneAccountOnceAndPairsAccrue) {
    settings.report_interval = 12.0;
    start();
    MemClient& a1 = player(Protocol::ACTION_CREATE, "", "Alice", "p1");
    const std::string code = a1.code();
    MemClient& a2 = player(Protocol::ACTION_JOIN, code, "Alice", "p1");  // a second device
    MemClient& b = player(Protocol::ACTION_JOIN, code, "Bob", "p2");
    MemClient& m = player(Protocol::ACTION_JOIN, code, "Mallory", "p3", "forged");
    run_active(12.5, {&a1, &a2, &b, &m});
    settle_all();

    std::vector<json> reports = match_bodies();
    ASSERT_EQ(reports.size(), 1u);
    const json& r = reports[0];
    EXPECT_EQ(r["room"], code);
    EXPECT_EQ(r["mode"], "endless");
    EXPECT_EQ(r["reason"], "periodic");
    EXPECT_EQ(r["session"], code + "-" + std::to_string(clock.unix_base));
    ASSERT_EQ(r["players"].size(), 2u);  // the anonymous player is not reported
    const json* p1 = entry_of(r, "p1");
    const json* p2 = entry_of(r, "p2");
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    // Two connections of one account count once: Alice was there at most
    // the 12 s that passed (and the housekeeping step of 0.25 s that ran
    // the report), Bob (verified a moment later) a little less, and
    // the two were together for all of Bob's time.
    const double alice_secs = (*p1)["seconds"].get<double>();
    const double bob_secs = (*p2)["seconds"].get<double>();
    EXPECT_LE(alice_secs, 12.3);
    EXPECT_GE(alice_secs, bob_secs);
    EXPECT_GT(bob_secs, 11.0);
    EXPECT_EQ((*p1)["name"], "Alice");
    EXPECT_EQ((*p1)["skin"], 2);
    EXPECT_EQ((*p1)["final"], false);
    EXPECT_DOUBLE_EQ((*p1)["best_mass"].get<double>(), 10.0);  // the scripted snakes stay at 10
    ASSERT_EQ(r["together"].size(), 1u);
    EXPECT_EQ(r["together"][0][0], "p1");
    EXPECT_EQ(r["together"][0][1], "p2");
    EXPECT_DOUBLE_EQ(r["together"][0][2].get<double>(), bob_secs);

    // One of Alice's connections leaves: Alice is still in the room, no report.
    a1.simple(Protocol::C_LEAVE);
    run_active(0.5, {&a2, &b});
    settle_all();
    EXPECT_EQ(api.count(kMatch), 1u);
    // The last one leaves: a "leave" report names Alice as final.
    a2.simple(Protocol::C_LEAVE);
    run_active(0.5, {&b});
    settle_all();
    reports = match_bodies();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1]["reason"], "leave");
    const json* last = entry_of(reports[1], "p1");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ((*last)["final"], true);
    const json* bob = entry_of(reports[1], "p2");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ((*bob)["final"], false);
    EXPECT_EQ(room(code).stats.find("p1"), nullptr);
    EXPECT_TRUE(room(code).pairs.empty());
}

TEST_F(RoomServerReports, DroppedVerifiedPlayerIsReportedOnlyWhenItsSlotExpires) {
    settings.reserve_seconds = 5.0;
    start();
    MemClient& a = player(Protocol::ACTION_CREATE, "", "Alice", "p1");
    const std::string code = a.code();
    MemClient& b = player(Protocol::ACTION_JOIN, code, "Bob", "p2");
    run_active(2.0, {&a, &b});
    a.link->close();
    run_active(4.5, {&b});
    settle_all();
    EXPECT_TRUE(logged("'Alice' dropped, slot kept 5s"));
    EXPECT_EQ(api.count(kMatch), 0u);

    run_active(1.0, {&b});
    settle_all();
    EXPECT_TRUE(logged("[room " + code + "] reserved slot of 'Alice' expired"));
    std::vector<json> reports = match_bodies();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["reason"], "leave");
    const json* alice = entry_of(reports[0], "p1");
    ASSERT_NE(alice, nullptr);
    EXPECT_EQ((*alice)["final"], true);
    EXPECT_GT((*alice)["seconds"].get<double>(), 1.5);
    EXPECT_EQ(room(code).stats.find("p1"), nullptr);
    EXPECT_NE(room(code).stats.find("p2"), nullptr);
}

TEST_F(RoomServerReports, RemovedRoomReportsWhatItStillHoldsAsFinal) {
    start();
    MemClient& a = player(Protocol::ACTION_CREATE, "", "Alice", "p1");
    const std::string code = a.code();
    run_active(1.0, {&a});
    // Figures of an account no connection carries any more.
    net::PlayerStats& ghost = room(code).stats.get_or_add("p9");
    ghost.name = "Gus";
    ghost.kills = 2;
    a.simple(Protocol::C_LEAVE);
    run(0.5);
    settle_all();
    // Alice's own "leave" carries every figure since the last report.
    ASSERT_EQ(api.count(kMatch), 1u);
    const std::vector<json> first = match_bodies();
    const json* gus = entry_of(first[0], "p9");
    ASSERT_NE(gus, nullptr);
    EXPECT_EQ((*gus)["kills"], 2);
    EXPECT_EQ((*gus)["final"], false);
    run(31.0);
    settle_all();
    ASSERT_EQ(server().get_room(code), nullptr);
    std::vector<json> reports = match_bodies();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1]["reason"], "leave");
    ASSERT_EQ(reports[1]["players"].size(), 1u);
    EXPECT_EQ(reports[1]["players"][0]["player_id"], "p9");
    EXPECT_EQ(reports[1]["players"][0]["kills"], 0);  // listed with zeros, being final
    EXPECT_EQ(reports[1]["players"][0]["final"], true);
}

TEST_F(RoomServerReports, ShutdownReportsEveryPlayerAsFinalAndWaitsForTheAnswer) {
    start();
    MemClient& a = player(Protocol::ACTION_CREATE, "", "Alice", "p1");
    MemClient& b = player(Protocol::ACTION_JOIN, a.code(), "Bob", "p2");
    run_active(2.0, {&a, &b});
    server().begin_shutdown();
    EXPECT_EQ(server().http_pending(), 1);
    settle_all();
    std::vector<json> reports = match_bodies();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["reason"], "shutdown");
    ASSERT_EQ(reports[0]["players"].size(), 2u);
    for (const auto& p : reports[0]["players"])
        EXPECT_EQ(p["final"], true);
    EXPECT_EQ(reports[0]["together"].size(), 1u);

    // Answered: the grace alone counts.
    run(0.9);
    EXPECT_FALSE(logged("shutdown complete"));
    run(0.4);
    EXPECT_TRUE(logged("shutdown complete"));
    EXPECT_TRUE(server().quit_requested());
    EXPECT_EQ(server().exit_code(), 0);
}

TEST_F(RoomServerReports, HangingApiIsOutwaitedByNoMoreThanTwoSecondsPastTheGrace) {
    start();
    MemClient& a = player(Protocol::ACTION_CREATE, "", "Alice", "p1");
    run_active(1.0, {&a});
    api.on(kMatch, FakeHttpServer::Reply::hang());
    // Gives up on its own well after the server stopped waiting for it.
    server().reports().set_request_timeout(1.0);
    server().begin_shutdown();
    // The stand-in reads the report and holds on to it.
    ASSERT_TRUE(settle([this] { return api.hanging() == 1; }));
    EXPECT_EQ(json::parse(api.requests_to(kMatch)[0].body)["reason"], "shutdown");
    EXPECT_EQ(server().http_pending(), 1);
    run(2.9);
    EXPECT_FALSE(logged("shutdown complete"));
    run(0.4);
    EXPECT_TRUE(logged("shutdown complete"));
    EXPECT_TRUE(server().quit_requested());
    // The server no longer waits for the report, but does not cut it off.
    for (int i = 0; i < 10; ++i) {
        api.poll();
        frame(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(server().http_pending(), 1);
    EXPECT_EQ(api.hanging(), 1u);

    // The report's own time-out passes: it is counted out, and its completion
    // never runs.
    ASSERT_TRUE(settle([this] { return server().http_pending() == 0; }));
    EXPECT_FALSE(logged("not accepted by the player API"));
}

TEST_F(RoomServerReports, RefusedReportIsLoggedAndItsFiguresAreGone) {
    settings.report_interval = 3.0;
    api.on(kMatch, FakeHttpServer::Reply::json("{}", 503));
    start();
    MemClient& a = player(Protocol::ACTION_CREATE, "", "Alice", "p1");
    run_active(3.2, {&a});
    settle_all();
    ASSERT_EQ(api.count(kMatch), 1u);
    EXPECT_TRUE(
        logged("[room " + a.code() + "] match report (periodic) not accepted by the player API"));
    api.on(kMatch, FakeHttpServer::Reply::json("{}"));
    run_active(3.0, {&a});
    settle_all();
    std::vector<json> reports = match_bodies();
    ASSERT_EQ(reports.size(), 2u);
    // Only what accrued since the refused report: it is not sent again.
    EXPECT_LE(entry_of(reports[1], "p1")->at("seconds").get<double>(), 3.1);
    EXPECT_EQ(server().reports_sent(), 2);
}

}  // namespace
}  // namespace zibble::test
