// The room server as a process on a loopback port, driven by real WebSocket
// clients: create, join by code, full rooms, bad versions and bad data,
// rejoin after a drop and after a restart, graceful shutdown.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "live_clients_fixture.h"

namespace zibble::test {
namespace {

// Starts the real server program as a child process on a loopback port and plays against it over
// WebSockets. A test takes a free port, launches the server, connects clients and then waits with
// pump or play until a condition holds; play also sends input for the clients it is given, which
// keeps them from going quiet. Unlike the in-memory tests, time is real here, so durations are
// checked with loose bounds. What the server did is read from its output, its exit code and the
// packets the clients received.
class RoomServerProcess : public LiveClientsTest {
  protected:
    void SetUp() override {
        // Process id and test name keep the directory apart from those of other tests, so a
        // shutdown file written for one server cannot stop another running beside it.
        dir_ = std::filesystem::temp_directory_path() /
               ("zibble_proc_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        // Just the path is set here. The file appears when a test wants the server to stop.
        shutdown_file_ = (dir_ / "shutdown").string();
    }
    // The tests hold their servers in local variables, which are destroyed before TearDown runs,
    // so no server is using the directory by now.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Returns once the port accepts connections, so a client can connect straight away. Failures
    // are recorded without stopping the test, because the fatal ASSERT forms cannot be used in a
    // function that returns a value; the server's output is added to help explain them.
    std::unique_ptr<ServerProcess> launch(int port) {
        auto p = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--server", "--port=" + std::to_string(port),
                                     "--bind=127.0.0.1", "--shutdown-file=" + shutdown_file_,
                                     "--remote-config=" + std::string(ZIBBLE_SOURCE_DIR) +
                                         "/server/static/config/remote.json"});
        EXPECT_TRUE(p->started());
        EXPECT_TRUE(p->wait_listening(port)) << p->all_output();
        return p;
    }

    WsTestClient& client(int port, const WsLimits& limits = ws_client_limits()) {
        return connect_client(port, true, limits);
    }

    std::filesystem::path dir_;
    std::string shutdown_file_;
};

TEST_F(RoomServerProcess, CreateJoinByCodeAndPlay) {
    const int port = free_loopback_port();
    auto server = launch(port);
    WsTestClient& a = client(port);
    a.join(Protocol::ACTION_CREATE, "", "Alice");
    // The welcome says how many pellet chunks follow it. Waiting for all of them keeps the pellet
    // count below from being read half way.
    ASSERT_TRUE(pump(
        [&] { return a.got.welcomes == 1 && a.got.pellet_chunks == a.got.welcome.pellet_chunks; }));
    const std::string code = a.got.welcome.code;
    EXPECT_EQ(code.size(), 4u);
    EXPECT_NE(a.got.welcome.token, 0u);
    EXPECT_GT(a.got.welcome.snakes.size(), 1u);  // the player and bots
    EXPECT_GT(a.got.pellets, 0);

    WsTestClient& b = client(port);
    b.join(Protocol::ACTION_JOIN, code, "Bob");
    ASSERT_TRUE(play({&a, &b}, [&] { return b.got.welcomes == 1; }));
    EXPECT_EQ(b.got.welcome.code, code);
    ASSERT_TRUE(play(
        {&a, &b}, [&] { return a.got.leaderboards >= 2 && b.got.snapshots > 30; }, 8));
    EXPECT_GT(a.got.events, 0);
    EXPECT_EQ(a.got.malformed, 0);
    EXPECT_EQ(b.got.malformed, 0);
    EXPECT_EQ(a.got.seq_gaps, 0);
    // Above zero means that input went to the server, was taken and was acknowledged in a
    // snapshot.
    EXPECT_GT(a.got.snapshot.head.input_ack, 0u);
    EXPECT_EQ(a.got.snapshot.head.your_id, a.got.welcome.your_id);
    EXPECT_TRUE(server->has_line("[room " + code + "] created (endless) by 'Alice'"));
    EXPECT_TRUE(server->has_line("[room " + code + "] 'Bob' joined (2/12 players)"));
}

TEST_F(RoomServerProcess, FullRoomBadVersionAndBadData) {
    const int port = free_loopback_port();
    auto server = launch(port);
    WsTestClient& a = client(port);
    a.join(Protocol::ACTION_CREATE, "", "P0");
    ASSERT_TRUE(pump([&] { return a.got.welcomes == 1; }));
    const std::string code = a.got.welcome.code;
    std::vector<WsTestClient*> players{&a};
    // Eleven joiners and the creator fill all 12 slots.
    for (int i = 1; i < 12; ++i) {
        WsTestClient& c = client(port);
        c.join(Protocol::ACTION_JOIN, code, "P" + std::to_string(i));
        players.push_back(&c);
    }
    // The room must be full before Extra tries, or Extra would take the place of a slower joiner.
    ASSERT_TRUE(play(players, [&] {
        for (auto* p : players)
            if (p->got.welcomes != 1) return false;
        return true;
    }));
    WsTestClient& extra = client(port);
    extra.join(Protocol::ACTION_JOIN, code, "Extra");
    ASSERT_TRUE(play(players, [&] { return extra.closed; }));
    EXPECT_EQ(extra.got.last_error(), Protocol::E_ROOM_FULL);

    WsTestClient& old = client(port);
    old.join(Protocol::ACTION_CREATE, "", "Old", 0, 3);
    // Taken after the join has been sent. The server closes about a second later, and 700 ms
    // leaves slack for delays in real time.
    const auto t0 = SteadyClock::now();
    ASSERT_TRUE(play(players, [&] { return old.closed; }));
    EXPECT_EQ(old.got.last_error(), Protocol::E_BAD_VERSION);
    EXPECT_GT(SteadyClock::now() - t0, std::chrono::milliseconds(700));  // closed a second later

    // Text frames, junk and oversized messages from an admitted player.
    WsTestClient& rogue = client(port);
    // Rogue gets a room of its own, so its kick does not free a slot in the full one.
    rogue.join(Protocol::ACTION_CREATE, "", "Rogue");
    ASSERT_TRUE(pump([&] { return rogue.got.welcomes == 1; }));
    const std::string hello = "hello";
    // Twenty rounds of two make 40 bad packets, exactly the number that leads to a kick. If either
    // the text frame or the 600-byte message did not count, there would be 20 and the connection
    // would stay open.
    for (int i = 0; i < 20; ++i) {
        rogue.ws.send({reinterpret_cast<const uint8_t*>(hello.data()), hello.size()}, true);
        rogue.send(Protocol::Bytes(600, 0xEE));
    }
    ASSERT_TRUE(play(players, [&] { return rogue.closed; }));
    EXPECT_EQ(rogue.got.last_error(), Protocol::E_KICKED);
    EXPECT_TRUE(server->has_line("sent too many bad packets, kicking"));

    WsLimits roomy = ws_client_limits();
    // 1 << 20 is 1,048,576 bytes, so the 70,000-byte message fits the client's own send buffer and
    // it is the server that has to turn it away.
    roomy.outbound_buffer = 1 << 20;
    WsTestClient& huge = client(port, roomy);
    huge.send(Protocol::Bytes(70000, 1));  // beyond the inbound limit: the transport closes it
    ASSERT_TRUE(pump([&] { return huge.closed; }));

    // The others kept their stream.
    const int before = a.got.snapshots;
    ASSERT_TRUE(play(players, [&] { return a.got.snapshots > before + 10; }));
    // No exit code yet means that the process is still running after all of this.
    EXPECT_FALSE(server->exit_code().has_value());
}

TEST_F(RoomServerProcess, RejoinAfterADropTakesTheSnakeBack) {
    const int port = free_loopback_port();
    auto server = launch(port);
    WsTestClient& a = client(port);
    a.join(Protocol::ACTION_CREATE, "", "Alice");
    ASSERT_TRUE(play({&a}, [&] { return a.got.welcomes == 1 && a.got.snapshots > 5; }));
    const auto token = a.got.welcome.token;
    const int wire = a.got.welcome.your_id;
    const std::string code = a.got.welcome.code;
    // Closes the socket without a leave packet. The server takes that for a drop and keeps the
    // slot; a leave would have given it up.
    a.ws.close();
    // The server must have noticed the drop before the rejoin. Otherwise the rejoin would replace
    // a live connection, which is another path with another log line.
    ASSERT_TRUE(
        pump([&] { return server->has_line("'Alice' dropped, slot kept 30s (0/12 players)"); }));

    WsTestClient& back = client(port);
    back.join(Protocol::ACTION_REJOIN, code, "Alice", token);
    ASSERT_TRUE(play({&back}, [&] { return back.got.welcomes == 1; }));
    EXPECT_EQ(back.got.welcome.token, token);
    EXPECT_EQ(back.got.welcome.your_id, wire);
    EXPECT_TRUE(server->has_line("'Alice' rejoined their snake (1/12 players)"));
}

TEST_F(RoomServerProcess, GracefulShutdownThenRestartRecreatesTheRoom) {
    const int port = free_loopback_port();
    auto server = launch(port);
    WsTestClient& a = client(port);
    a.join(Protocol::ACTION_CREATE, "", "Alice");
    ASSERT_TRUE(play({&a}, [&] { return a.got.welcomes == 1; }));
    const auto token = a.got.welcome.token;
    const std::string code = a.got.welcome.code;

    // The appearance of this file is the request to stop.
    std::ofstream(shutdown_file_) << "go";
    const auto t0 = SteadyClock::now();
    ASSERT_TRUE(play(
        {&a}, [&] { return a.got.restarts == 1; }, 3));
    ASSERT_TRUE(play(
        {&a}, [&] { return server->exit_code().has_value(); }, 5));
    EXPECT_EQ(*server->exit_code(), 0);
    // After the notice the server stays up for about a second before it exits, which gives clients
    // time to receive it.
    EXPECT_GT(SteadyClock::now() - t0, std::chrono::milliseconds(900));
    EXPECT_TRUE(server->has_line(
        "shutting down: telling 1 connections (1 players in 1 rooms) to reconnect"));
    EXPECT_TRUE(server->has_line("shutdown complete"));
    // The server removes the file itself. The second launch below is given the same path and would
    // be told to stop at once if the file were still there.
    EXPECT_FALSE(std::filesystem::exists(shutdown_file_));
    ASSERT_TRUE(pump([&] { return a.closed; }));

    auto again = launch(port);
    WsTestClient& back = client(port);
    // The rooms ended with the first process, so the code sent by the client is what brings the
    // room back under its old name.
    back.join(Protocol::ACTION_REJOIN, code, "Alice", token);
    ASSERT_TRUE(play({&back}, [&] { return back.got.welcomes == 1; }));
    EXPECT_EQ(back.got.welcome.code, code);
    EXPECT_TRUE(again->has_line("[room " + code + "] recreated (endless) by rejoin of 'Alice'"));
}

TEST_F(RoomServerProcess, AStopSignalShutsDownGracefully) {
    // Both signals must lead to the same orderly end. A new server on a new port is started for
    // each, and the name is used for the log line and the failure messages.
    for (const auto& [sig, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
        const int port = free_loopback_port();
        auto server = launch(port);
        WsTestClient& a = client(port);
        a.join(Protocol::ACTION_CREATE, "", "Alice");
        // The player has to be in the room first, as the shutdown line below counts one player in
        // one room.
        ASSERT_TRUE(play({&a}, [&] { return a.got.welcomes == 1; }));
        ::kill(server->pid(), sig);
        ASSERT_TRUE(play(
            {&a}, [&] { return a.got.restarts == 1; }, 3))
            << name;
        ASSERT_TRUE(play(
            {&a}, [&] { return server->exit_code().has_value(); }, 5));
        EXPECT_EQ(*server->exit_code(), 0) << name;
        EXPECT_TRUE(server->has_line(std::string(name) + ": shutting down gracefully"));
        EXPECT_TRUE(server->has_line(
            "shutting down: telling 1 connections (1 players in 1 rooms) to reconnect"));
        EXPECT_TRUE(server->has_line("shutdown complete"));
    }
}

TEST_F(RoomServerProcess, ASecondStopSignalEndsTheProcessAtOnce) {
    const int port = free_loopback_port();
    auto server = launch(port);
    WsTestClient& a = client(port);
    a.join(Protocol::ACTION_CREATE, "", "Alice");
    ASSERT_TRUE(play({&a}, [&] { return a.got.welcomes == 1; }));
    ::kill(server->pid(), SIGINT);
    // The first signal must have been handled before the second is sent: two equal signals pending
    // at the same time are delivered as one.
    ASSERT_TRUE(server->wait_for_line("shutting down: telling", 3));
    const auto t0 = SteadyClock::now();
    ::kill(server->pid(), SIGINT);
    ASSERT_TRUE(play(
        {&a}, [&] { return server->exit_code().has_value(); }, 3));
    // Code 1 tells this forced end from a graceful one, which gives 0.
    EXPECT_EQ(*server->exit_code(), 1);
    EXPECT_LT(SteadyClock::now() - t0, std::chrono::milliseconds(900));  // within the grace
    EXPECT_FALSE(server->has_line("shutdown complete"));
}

// What a running process was started with, one "NAME=value" each.
std::vector<std::string> environment_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    std::vector<std::string> env;
    // The kernel separates the entries with zero bytes, not line breaks. If the file cannot be
    // opened, the list comes back empty.
    for (std::string entry; std::getline(in, entry, '\0');)
        env.push_back(entry);
    return env;
}

// Huge pages are asked for through a glibc tunable that is read when a program starts, so the
// server has to execute itself again with it set. That keeps the process id, which is why the
// environment can be looked up under server.pid().
TEST_F(RoomServerProcess, TheServerAsksForAHugePageHeapOnceUnlessTheOperatorChose) {
    std::string mode;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), mode);
    // The kernel lists the choices on one line with the active one in brackets, such as "always
    // [madvise] never". Where the file is missing, mode stays empty and this is false.
    const bool on_request = mode.find("[madvise]") != std::string::npos;
    // The process keeps the name it was started with (the kernel keeps 15 bytes).
    const std::string name = std::filesystem::path(ZIBBLE_BINARY).filename().string().substr(0, 15);
    struct Case {
        std::vector<std::string> env_add;
        std::vector<std::string> expect;  // the server's tunables and restart mark, in order
    };
    const std::vector<Case> cases = {
        // Empty, whatever the tests run with: nothing chosen yet.
        {{"GLIBC_TUNABLES="},
         on_request ? std::vector<std::string>{"GLIBC_TUNABLES=glibc.malloc.hugetlb=1",
                                               "ZIBBLE_HEAP_RESTARTED=" + name}
                    : std::vector<std::string>{}},
        {{"GLIBC_TUNABLES=glibc.malloc.hugetlb=0"}, {"GLIBC_TUNABLES=glibc.malloc.hugetlb=0"}},
    };
    for (const Case& c : cases) {
        const int port = free_loopback_port();
        // Built directly instead of through launch(), which has no way to pass extra environment
        // entries.
        ServerProcess server({"--server", "--port=" + std::to_string(port), "--bind=127.0.0.1"},
                             c.env_add);
        ASSERT_TRUE(server.wait_listening(port)) << server.all_output();
        // What the running program was started with: a second restart
        // would have added its entries again.
        std::vector<std::string> seen;
        for (const std::string& e : environment_of(server.pid()))
            if (e.rfind("GLIBC_TUNABLES=", 0) == 0 || e.rfind("ZIBBLE_HEAP_RESTARTED=", 0) == 0)
                seen.push_back(e);
        // Compares order and number as well as content, so a repeated entry fails. With the
        // tunable already set to 0, that value must come through unchanged and without a restart
        // mark.
        EXPECT_EQ(seen, c.expect);
        std::string comm;
        std::getline(std::ifstream("/proc/" + std::to_string(server.pid()) + "/comm"), comm);
        // Executing a program sets this name anew from the file name used, so a restart under
        // another path would show here.
        EXPECT_EQ(comm, name);
        // Still the process that was started, serving.
        WsTestClient& a = client(port);
        a.join(Protocol::ACTION_CREATE, "", "Alice");
        ASSERT_TRUE(pump([&] { return a.got.welcomes == 1; }));
    }
}

TEST_F(RoomServerProcess, PortInUseEndsWithExitCodeOne) {
    const int port = free_loopback_port();
    auto first = launch(port);
    // Not started with launch(), which would record a failure when the port is never opened.
    ServerProcess second({"--server", "--port=" + std::to_string(port), "--bind=127.0.0.1"});
    // Waits up to 10 s in steps of 10 ms, so a server that fails to exit makes the test fail
    // rather than hang.
    const auto until = SteadyClock::now() + std::chrono::seconds(10);
    while (!second.exit_code() && SteadyClock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(second.exit_code().has_value());
    EXPECT_EQ(*second.exit_code(), 1);
    // The text stops at the bracket, since the reason that follows is left unchecked.
    EXPECT_TRUE(
        second.has_line("ERROR: cannot listen on 127.0.0.1:" + std::to_string(port) + " ("));
}

}  // namespace
}  // namespace zibble::test
