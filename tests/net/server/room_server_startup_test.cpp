// Settings, command line, environment, banner, the frame loop, statistics
// and graceful shutdown.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "room_server_harness.h"

namespace zibble::test {
namespace {

// Adds nothing to the harness but the suite name. Its tests change settings first and call start()
// afterwards, and a test may start several times with different values.
class RoomServerStartup : public RoomServerHarness {};

TEST_F(RoomServerStartup, AnUnusablePortServesTheDefaultPort) {
    for (int port : {0, -5}) {
        // Without this the second pass would find the line left by the first and pass whatever
        // port -5 led to.
        log.clear();
        settings.port = port;
        start();
        EXPECT_EQ(server().settings().port, 9080) << port;
        EXPECT_TRUE(logged("Zibble Room server listening on *:9080 ")) << port;
    }
}

TEST_F(RoomServerStartup, TheBannerNamesTheSettingsAndNeverTheKey) {
    settings.bind_address = "127.0.0.1";
    settings.force_stub_sim = true;
    settings.api_url = "http://127.0.0.1:7777//";
    settings.internal_key = "sekrit";
    start();
    EXPECT_EQ(server().settings().api_url,
              "http://127.0.0.1:7777/");  // one slash removed, only one
    // Stops the test here if a line is missing, since log[0] and log[1] are indexed next.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(message(log[0]),
              "Zibble Room server listening on 127.0.0.1:9080 (protocol v4, stub sim, 60 Hz sim, "
              "30 Hz snapshots)");
    EXPECT_EQ(message(log[1]), "player API at http://127.0.0.1:7777/ (verify + match reports)");
    for (const auto& line : log)
        EXPECT_EQ(line.find("sekrit"), std::string::npos) << line;
    EXPECT_FALSE(logged("WARNING"));  // loopback
    // No flag is recorded by starting alone: the simulation is made with a room, so the forced
    // stub shows only after creator() has opened one.
    EXPECT_EQ(stub_flags, std::vector<bool>{});
    creator();
    EXPECT_EQ(stub_flags, std::vector<bool>{true});
}

TEST_F(RoomServerStartup, DefaultsWithoutKeyOrAddress) {
    const net::RoomServer::StartResult started = start();
    EXPECT_TRUE(started.listening);
    EXPECT_EQ(started.error, "");
    // The default address is filled in even without a key; it is the missing key alone that turns
    // the player API off, as the second log line shows.
    EXPECT_EQ(server().settings().api_url, "http://127.0.0.1:9090");
    EXPECT_TRUE(server().listening());
    ASSERT_GE(log.size(), 2u);
    // The log form: "[YYYY-MM-DDTHH:MM:SS] message".
    EXPECT_EQ(log[0].substr(0, 22), "[2023-11-14T22:13:20] ");
    EXPECT_EQ(message(log[0]),
              "Zibble Room server listening on *:9080 (protocol v4, real sim, 60 Hz sim, 30 Hz "
              "snapshots)");
    EXPECT_EQ(message(log[1]), "no ZIBBLE_INTERNAL_KEY: players stay anonymous, no match reports");
}

TEST_F(RoomServerStartup, WarnsOnceWhenTheKeyWouldTravelInTheClear) {
    settings.internal_key = "k";
    settings.api_url = "http://api.example.org:9090/";
    start();
    EXPECT_EQ(count_logged("WARNING"), 1);
    // A key of one letter turns up inside ordinary words, so this looks for it right before a
    // closing parenthesis instead of anywhere in the line.
    EXPECT_FALSE(logged("k)"));
}

TEST_F(RoomServerStartup, OnlyPlainHttpOffLoopbackIsWarnedAbout) {
    struct Case {
        std::string url;
        bool warn;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:9090", false},       {"http://127.8.9.10", false},
        {"HTTP://LOCALHOST:9090/api", false},   {"http://[::1]:9090", false},
        {"http://user@127.0.0.1", false},       {"https://api.example.org", false},
        {"http://api.example.org", true},       {"http://10.0.0.5:9090", true},
        {"http://127.0.0.1.example.org", true}, {"http://127.0.0.1@api.example.org", true},
        {"http://[2001:db8::1]:9090", true},
    };
    for (const Case& c : cases) {
        log.clear();
        settings.api_url = c.url;
        settings.internal_key = "k";
        start();
        EXPECT_EQ(count_logged("WARNING"), c.warn ? 1 : 0) << c.url;
    }
}

TEST_F(RoomServerStartup, ListenFailureEndsTheProcessOrLeavesTheServerInert) {
    listen_fails = true;
    const net::RoomServer::StartResult started = start();
    EXPECT_FALSE(started.listening);
    EXPECT_EQ(started.error, "Address already in use");
    EXPECT_FALSE(server().listening());
    EXPECT_TRUE(server().quit_requested());
    EXPECT_EQ(server().exit_code(), 1);
    // The error is the only line: no banner claims a port that was not opened.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(message(log[0]), "ERROR: cannot listen on *:9080 (Address already in use)");
    // A later start answers the same.
    EXPECT_EQ(server().start().error, "Address already in use");

    // A host that keeps going after a failure (LAN hosting tries its next port).
    settings.quit_on_listen_error = false;
    start();
    EXPECT_FALSE(server().listening());
    EXPECT_FALSE(server().quit_requested());
    EXPECT_EQ(server().run(), 0);  // nothing to run: returns at once
    frame(1.0);                    // does nothing
    // A server that never listened has no one to tell, so the request is ignored and the state
    // stays as it was.
    server().begin_shutdown();
    EXPECT_FALSE(server().shutting_down());
}

TEST_F(RoomServerStartup, AnImmediateStopDropsEveryConnectionAndRoomAtOnce) {
    start();
    MemClient& a = creator("Alice");
    MemClient& b = joiner(a.code(), "Bob");
    run_active(0.5, {&a, &b});
    // Taken before the stop, so the comparison below proves that no restart notice went out during
    // it.
    const int restarts = a.got.restarts;
    server().shutdown();
    EXPECT_FALSE(server().listening());
    EXPECT_EQ(server().peer_count(), 0u);
    EXPECT_TRUE(server().rooms().empty());
    // The server forgets its peers at once, but the clients notice the closed links only when they
    // are run again.
    run(0.1);
    EXPECT_TRUE(a.closed);
    EXPECT_TRUE(b.closed);
    EXPECT_EQ(a.got.restarts, restarts);  // told nothing
    // Unlike the graceful way, an immediate stop leaves it to the caller whether the process ends.
    EXPECT_FALSE(server().quit_requested());
    server().shutdown();  // again: nothing more
}

TEST_F(RoomServerStartup, SlowFrameRunsFiveTicksAndDropsTheRest) {
    start();
    MemClient& a = creator();
    const int64_t before = room(a.code()).tick;
    for (int i = 0; i < 2; ++i)
        a.input(++seqs[&a]);
    // 0.2 s at 60 Hz is 12 ticks. Five run, worth 0.083 s, and the remaining 0.117 s is thrown
    // away instead of being caught up later; the stats line rounds it to 0.12s.
    frame(0.2);
    EXPECT_EQ(room(a.code()).tick - before, 5);
    // Long enough for the periodic stats line to be written; the loop below keeps the last one
    // found.
    run_active(30.0, {&a});
    std::string stats;
    for (const auto& l : log)
        if (l.find("[stats]") != std::string::npos) stats = message(l);
    ASSERT_FALSE(stats.empty());
    EXPECT_NE(stats.find("rooms=1 players=1 snakes=1 connections=1 tick="), std::string::npos)
        << stats;
    EXPECT_NE(stats.find("dropped=0.12s"), std::string::npos) << stats;
    // The room's network line follows the stats line.
    EXPECT_TRUE(logged("[room " + a.code() + "] net: tick p95 "));
}

TEST_F(RoomServerStartup, AllRoomsPausedGivesAZeroTick) {
    start();
    MemClient& a = creator();
    // Closing the link is a drop, not a leave: the snake stays in the room for its absent player,
    // which is why the line shows players=0 beside snakes=1.
    a.link->close();
    run(31);
    std::string stats;
    for (const auto& l : log)
        if (l.find("[stats]") != std::string::npos) stats = message(l);
    EXPECT_NE(stats.find("players=0 snakes=1 connections=0 tick=0.00ms"), std::string::npos)
        << stats;
}

// Gives each test its own trigger path, made from the process id and the test name, so that runs
// side by side do not shut down each other's server.
class ShutdownFile : public RoomServerHarness {
  protected:
    void SetUp() override {
        RoomServerHarness::SetUp();
        path = (std::filesystem::temp_directory_path() /
                ("zibble_shutdown_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        settings.shutdown_file = path;
    }
    // Also cleans up when a test ends before the server has deleted the file; removing a file that
    // is already gone is no error.
    void TearDown() override { std::filesystem::remove(path); }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next frame looks for it.
    void touch() { std::ofstream(path) << "x"; }
    std::string path;
};

TEST_F(ShutdownFile, LeftoverTriggerIsDeletedAtStartAndANewOneShutsDownGracefully) {
    // Stands for a trigger left by an earlier run. If start() kept it, the server would begin
    // shutting down during the second of play below.
    touch();
    start();
    EXPECT_FALSE(std::filesystem::exists(path));
    MemClient& a = creator();
    MemClient& b = joiner(a.code(), "Bob");
    run_active(1.0, {&a, &b});
    EXPECT_FALSE(server().shutting_down());

    int finished = 0;
    // Connected before the trigger appears, so the final count of 1 shows that the signal fires
    // once over the whole shutdown.
    server().shut_down.connect([&] { ++finished; });
    touch();
    // The file is looked for in the housekeeping pass, and 0.25 s is enough for one to come round.
    run_active(0.25, {&a, &b});
    EXPECT_TRUE(server().shutting_down());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(logged("shutting down: telling 2 connections (2 players in 1 rooms) to reconnect"));
    EXPECT_EQ(a.got.restarts, 1);
    EXPECT_EQ(b.got.restarts, 1);

    // Joins are refused meanwhile, and a dropped player keeps no slot.
    auto& late = connect();
    late->join(Protocol::ACTION_JOIN, a.code(), "Late");
    b.link->close();
    run_active(0.2, {&a});
    EXPECT_EQ(late->got.last_error(), Protocol::E_SERVER_RESTARTING);
    EXPECT_TRUE(logged("'Bob' dropped (1/12 players)"));
    EXPECT_TRUE(room(a.code()).reserved.empty());
    EXPECT_FALSE(server().quit_requested());
    EXPECT_GT(a.got.snapshots, 0);

    // The grace of one second, then the end at the next housekeeping pass.
    const int snaps = a.got.snapshots;
    // At most 0.25 + 0.2 + 0.5 = 0.95 s have passed since the trigger was noticed, still inside
    // the grace.
    run_active(0.5, {&a});
    EXPECT_GT(a.got.snapshots, snaps);  // still streaming to whoever stays
    EXPECT_FALSE(server().quit_requested());
    // Now at least 0.2 + 0.5 + 0.6 = 1.3 s have passed, which covers the grace and one more
    // housekeeping step of 0.25 s.
    run_active(0.6, {&a});
    EXPECT_TRUE(server().quit_requested());
    EXPECT_EQ(server().exit_code(), 0);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(logged("shutdown complete"));
    EXPECT_FALSE(server().listening());
    run(0.1);
    EXPECT_TRUE(a.closed);

    server().begin_shutdown();  // after the end: nothing
    EXPECT_EQ(count_logged("shutting down"), 1);
}

TEST_F(ShutdownFile, BeginShutdownTwiceOrAfterStopDoesNothing) {
    start();
    server().begin_shutdown();
    server().begin_shutdown();
    EXPECT_EQ(count_logged("shutting down"), 1);
    // Called within the grace, this cuts it short: the server stops listening now and the pending
    // graceful end never reports itself.
    server().shutdown();
    server().shutdown();
    EXPECT_FALSE(server().listening());
    EXPECT_EQ(count_logged("shutdown complete"), 0);  // an immediate stop writes nothing
}

}  // namespace
}  // namespace zibble::test
