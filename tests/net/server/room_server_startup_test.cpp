// Settings, command line, environment, banner, the frame loop, statistics
// and graceful shutdown.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "room_server_harness.h"

namespace zibble::test {
namespace {

using net::RoomServer;

class RoomServerStartup : public RoomServerHarness {};

TEST_F(RoomServerStartup, PortComesFromTheFirstNonZeroPortArgumentUnlessPreset) {
    struct Case {
        std::vector<std::string> args;
        int preset;
        int expect;
    };
    const std::vector<Case> cases = {
        {{"--port=0", "--port=7000"}, 0, 7000},
        {{"--port=7000", "--port=8000"}, 0, 7000},
        {{"--port=abc"}, 0, 9080},
        {{"--port=-5"}, 0, 9080},
        {{}, 0, 9080},
        {{"--port=7000"}, 6000, 6000},
        // Arguments after the separator are read first.
        {{"--port=7000", "--", "--port=7100"}, 0, 7100},
    };
    for (const Case& c : cases) {
        RoomServer s;
        ManualServerClock clk;
        s.clock = &clk;
        s.log_sink = [](const std::string&) {};
        s.getenv = [](const char*) { return std::string(); };
        s.make_transport = [&](const std::string&, int,
                               std::string&) -> std::shared_ptr<Protocol::PacketTransport> {
            return net.listen();
        };
        s.port = c.preset;
        s.command_line = c.args;
        s.start();
        EXPECT_EQ(s.port, c.expect) << ::testing::PrintToString(c.args);
        s.shutdown();
    }
}

TEST_F(RoomServerStartup, SettingsFromTheCommandLineAndEnvironment) {
    server.command_line = {"--bind=10.0.0.1",
                           "--bind=127.0.0.1",
                           "--stub-sim",
                           "--shutdown-file=/tmp/a",
                           "--shutdown-file=/tmp/zibble-none",
                           "--api-url=http://127.0.0.1:7777//",
                           "--unknown"};
    env["ZIBBLE_API_URL"] = "http://elsewhere";
    env["ZIBBLE_INTERNAL_KEY"] = "sekrit";
    start();
    EXPECT_EQ(server.bind_address, "127.0.0.1");
    EXPECT_TRUE(server.force_stub_sim);
    EXPECT_EQ(server.shutdown_file, "/tmp/zibble-none");
    EXPECT_EQ(server.api_url, "http://127.0.0.1:7777/");  // one slash removed, only one
    EXPECT_EQ(server.internal_key, "sekrit");
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(message(log[0]),
              "Zibble Room server listening on 127.0.0.1:9080 (protocol v4, stub sim, 60 Hz sim, "
              "30 Hz snapshots)");
    EXPECT_EQ(message(log[1]), "player API at http://127.0.0.1:7777/ (verify + match reports)");
    for (const auto& line : log)
        EXPECT_EQ(line.find("sekrit"), std::string::npos) << line;
    EXPECT_FALSE(logged("WARNING"));  // loopback
}

TEST_F(RoomServerStartup, DefaultsWithoutKeyOrAddress) {
    env["ZIBBLE_INTERNAL_KEY"] = "";  // empty counts as absent
    server.command_line = {"--api-url="};
    start();
    EXPECT_EQ(server.api_url, "http://127.0.0.1:9090");
    EXPECT_TRUE(server.listening);
    ASSERT_GE(log.size(), 2u);
    // The log form: "[YYYY-MM-DDTHH:MM:SS] message".
    EXPECT_EQ(log[0].substr(0, 22), "[2023-11-14T22:13:20] ");
    EXPECT_EQ(message(log[0]),
              "Zibble Room server listening on *:9080 (protocol v4, real sim, 60 Hz sim, 30 Hz "
              "snapshots)");
    EXPECT_EQ(message(log[1]), "no ZIBBLE_INTERNAL_KEY: players stay anonymous, no match reports");
}

TEST_F(RoomServerStartup, WarnsOnceWhenTheKeyWouldTravelInTheClear) {
    env["ZIBBLE_INTERNAL_KEY"] = "k";
    env["ZIBBLE_API_URL"] = "http://api.example.org:9090/";
    start();
    EXPECT_EQ(count_logged("WARNING"), 1);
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
        RoomServer s;
        ManualServerClock clk;
        std::vector<std::string> lines;
        s.clock = &clk;
        s.log_sink = [&](const std::string& l) { lines.push_back(l); };
        s.getenv = [](const char*) { return std::string(); };
        s.make_transport = [&](const std::string&, int,
                               std::string&) -> std::shared_ptr<Protocol::PacketTransport> {
            return net.listen();
        };
        s.api_url = c.url;
        s.internal_key = "k";
        s.start();
        const auto warnings = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("WARNING") != std::string::npos;
        });
        EXPECT_EQ(warnings, c.warn ? 1 : 0) << c.url;
        s.shutdown();
    }
}

TEST_F(RoomServerStartup, ListenFailureEndsTheProcessOrLeavesTheServerInert) {
    listen_fails = true;
    start();
    EXPECT_FALSE(server.listening);
    EXPECT_TRUE(server.quit_requested());
    EXPECT_EQ(server.exit_code(), 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(message(log[0]), "ERROR: cannot listen on *:9080 (Address already in use)");

    RoomServer inert;
    inert.clock = &clock;
    inert.log_sink = [](const std::string&) {};
    inert.quit_on_listen_error = false;
    inert.make_transport = server.make_transport;
    inert.start();
    EXPECT_FALSE(inert.listening);
    EXPECT_FALSE(inert.quit_requested());
    inert.frame();  // does nothing
    inert.begin_shutdown();
    EXPECT_FALSE(inert.shutting_down);
}

TEST_F(RoomServerStartup, SlowFrameRunsFiveTicksAndDropsTheRest) {
    start();
    MemClient& a = creator();
    const int64_t before = room(a.code()).tick;
    for (int i = 0; i < 2; ++i)
        a.input(++seqs[&a]);
    frame(0.2);
    EXPECT_EQ(room(a.code()).tick - before, 5);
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
    a.link->close();
    run(31);
    std::string stats;
    for (const auto& l : log)
        if (l.find("[stats]") != std::string::npos) stats = message(l);
    EXPECT_NE(stats.find("players=0 snakes=1 connections=0 tick=0.00ms"), std::string::npos)
        << stats;
}

class ShutdownFile : public RoomServerHarness {
  protected:
    void SetUp() override {
        RoomServerHarness::SetUp();
        path = (std::filesystem::temp_directory_path() /
                ("zibble_shutdown_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        server.shutdown_file = path;
    }
    void TearDown() override { std::filesystem::remove(path); }
    void touch() { std::ofstream(path) << "x"; }
    std::string path;
};

TEST_F(ShutdownFile, LeftoverTriggerIsDeletedAtStartAndANewOneShutsDownGracefully) {
    touch();
    start();
    EXPECT_FALSE(std::filesystem::exists(path));
    MemClient& a = creator();
    MemClient& b = joiner(a.code(), "Bob");
    run_active(1.0, {&a, &b});
    EXPECT_FALSE(server.shutting_down);

    int finished = 0;
    server.shut_down.connect([&] { ++finished; });
    touch();
    run_active(0.25, {&a, &b});
    EXPECT_TRUE(server.shutting_down);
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
    EXPECT_FALSE(server.quit_requested());
    EXPECT_GT(a.got.snapshots, 0);

    // The grace of one second, then the end at the next housekeeping pass.
    const int snaps = a.got.snapshots;
    run_active(0.5, {&a});
    EXPECT_GT(a.got.snapshots, snaps);  // still streaming to whoever stays
    EXPECT_FALSE(server.quit_requested());
    run_active(0.6, {&a});
    EXPECT_TRUE(server.quit_requested());
    EXPECT_EQ(server.exit_code(), 0);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(logged("shutdown complete"));
    EXPECT_FALSE(server.listening);
    run(0.1);
    EXPECT_TRUE(a.closed);

    server.begin_shutdown();  // after the end: nothing
    EXPECT_EQ(count_logged("shutting down"), 1);
}

TEST_F(ShutdownFile, BeginShutdownTwiceOrAfterStopDoesNothing) {
    start();
    server.begin_shutdown();
    server.begin_shutdown();
    EXPECT_EQ(count_logged("shutting down"), 1);
    server.shutdown();
    server.shutdown();
    EXPECT_FALSE(server.listening);
    EXPECT_EQ(count_logged("shutdown complete"), 0);  // an immediate stop writes nothing
}

}  // namespace
}  // namespace zibble::test
