// The room server as a process against clients that misbehave: connections
// that never upgrade or never join, floods of inputs, random messages, more
// connections than the server serves. The server answers with its errors and
// closes, stays up, and keeps the honest players' streams going.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "live_clients_fixture.h"
#include "support/raw_ws_socket.h"

namespace zibble::test {
namespace {

class HostileClients : public LiveClientsTest {
  protected:
    // The flood sends on every pass: short passes make it a flood.
    HostileClients() { pass_seconds_ = 0.005; }

    void launch(std::vector<std::string> extra = {}, std::vector<std::string> env = {}) {
        port_ = free_loopback_port();
        std::vector<std::string> args{"--server", "--port=" + std::to_string(port_),
                                      "--bind=127.0.0.1"};
        args.insert(args.end(), extra.begin(), extra.end());
        server_ = std::make_unique<ServerProcess>(args, env);
        ASSERT_TRUE(server_->started());
        ASSERT_TRUE(server_->wait_listening(port_)) << server_->all_output();
    }

    WsTestClient& client(bool wait = true) { return connect_client(port_, wait); }

    int port_ = 0;
    std::unique_ptr<ServerProcess> server_;
};

TEST_F(HostileClients, SilentConnectionsAreClosedAndHoldNoSlot) {
    launch();
    RawWsSocket mute(port_);
    RawWsSocket half(port_);
    ASSERT_TRUE(mute.connected());
    ASSERT_TRUE(half.connected());
    half.write_all("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n");  // never ends
    WsTestClient& quiet = client();
    ASSERT_TRUE(quiet.open);
    const auto t0 = SteadyClock::now();

    // An upgrade that never completes is cut after a few seconds.
    ASSERT_TRUE(pump([&] { return mute.closed() && half.closed(); }, 8.0));
    EXPECT_FALSE(quiet.closed);
    // A WebSocket that never joins is closed after 10 s, without a message.
    ASSERT_TRUE(pump([&] { return quiet.closed; }, 8.0));
    EXPECT_GT(SteadyClock::now() - t0, std::chrono::milliseconds(9500));
    EXPECT_TRUE(quiet.got.types.empty());

    // The server serves on.
    WsTestClient& a = client();
    a.join(Protocol::ACTION_CREATE, "", "Alice");
    EXPECT_TRUE(play(
        {&a}, [&] { return a.got.welcomes == 1; }, 5));
}

TEST_F(HostileClients, FloodsAndRandomMessagesDoNotStopTheOthers) {
    launch();
    WsTestClient& a = client();
    a.join(Protocol::ACTION_CREATE, "", "Alice");
    ASSERT_TRUE(play(
        {&a}, [&] { return a.got.welcomes == 1; }, 5));
    const std::string code = a.got.welcome.code;
    WsTestClient& b = client();
    b.join(Protocol::ACTION_JOIN, code, "Bob");
    WsTestClient& flood = client();
    flood.join(Protocol::ACTION_JOIN, code, "Flood");
    ASSERT_TRUE(play(
        {&a, &b}, [&] { return b.got.welcomes == 1 && flood.got.welcomes == 1; }, 5));

    // Junk senders: random type bytes and random bodies from 0 to 600 bytes,
    // truncated joins and inputs among them. Half of them never send a join
    // or a leave, so only their count of bad packets can end them.
    std::mt19937 rng(20240501);
    std::vector<WsTestClient*> junk;
    for (int i = 0; i < 20; ++i)
        junk.push_back(&client());
    for (std::size_t i = 0; i < junk.size(); ++i) {
        for (int k = 0; k < 120; ++k) {
            Protocol::Bytes m(rng() % 601);
            for (auto& byte : m)
                byte = static_cast<uint8_t>(rng());
            if (!m.empty() && k % 3 == 0) m[0] = static_cast<uint8_t>(rng() % 8);
            if (!m.empty() && i % 2 == 1 && (m[0] == Protocol::C_JOIN || m[0] == Protocol::C_LEAVE))
                m[0] = Protocol::C_INPUT;
            junk[i]->send(m);
        }
    }

    // The flooder sends far more inputs than a tick takes, all well formed.
    int flood_seq = 0;
    auto flood_some = [&] {
        for (int k = 0; k < 40; ++k) {
            ++flood_seq;
            flood.send(Protocol::make_input(flood_seq, 0.01 * flood_seq, k % 2 == 0, 70,
                                            flood.got.snapshot.head.tick));
        }
    };
    const int a0 = a.got.snapshots, b0 = b.got.snapshots, f0 = flood.got.snapshots;
    const auto t0 = SteadyClock::now();
    // At least 3 s of flood, through which the honest players get half of the
    // 30 snapshots a second that are due. A machine slowed by other work (or a
    // sanitizer) is given more time for them; the flood keeps on meanwhile.
    const bool served = play(
        {&a, &b},
        [&] {
            return SteadyClock::now() - t0 >= std::chrono::seconds(3) &&
                   a.got.snapshots - a0 > 45 && b.got.snapshots - b0 > 45;
        },
        15.0, flood_some);
    EXPECT_TRUE(served) << "snapshots during the flood: " << a.got.snapshots - a0 << ", "
                        << b.got.snapshots - b0;
    EXPECT_GT(flood.got.snapshots - f0, 0);
    EXPECT_GT(flood_seq, 3000);
    EXPECT_FALSE(flood.closed);
    EXPECT_TRUE(flood.got.errors.empty());
    EXPECT_EQ(a.got.malformed + b.got.malformed, 0);
    EXPECT_EQ(a.got.seq_gaps + b.got.seq_gaps, 0);

    // Every junk sender was turned away or kicked and is closed.
    ASSERT_TRUE(play(
        {&a, &b},
        [&] { return std::all_of(junk.begin(), junk.end(), [](auto* j) { return j->closed; }); },
        5));
    EXPECT_TRUE(server_->has_line("sent too many bad packets, kicking"));
    EXPECT_FALSE(server_->exit_code().has_value());
}

TEST_F(HostileClients, ConnectionsBeyondSixHundredAreTurnedAway) {
    launch();
    constexpr int kServed = 600;
    // In batches, so the server's limit on upgrades in progress never bites.
    for (int served = 0; served < kServed;) {
        const std::size_t first = clients_.size();
        for (int k = 0; k < 100 && served < kServed; ++k, ++served)
            client(false);
        ASSERT_TRUE(pump(
            [&] {
                for (std::size_t i = first; i < clients_.size(); ++i)
                    if (!clients_[i]->open && !clients_[i]->closed) return false;
                return true;
            },
            8.0));
    }
    for (auto& c : clients_)
        ASSERT_TRUE(c->open && !c->closed);

    WsTestClient& extra = client();
    ASSERT_TRUE(pump([&] { return extra.closed; }, 5.0));
    EXPECT_EQ(extra.got.last_error(), Protocol::E_SERVER_FULL);
    EXPECT_EQ(extra.got.error_texts.back(), "The server is busy. Try again in a minute.");

    // The served ones got nothing and can still play once there is room.
    for (std::size_t i = 0; i < kServed; ++i)
        ASSERT_TRUE(clients_[i]->got.types.empty()) << i;
    clients_[0]->ws.close();
    ASSERT_TRUE(pump([&] { return clients_[0]->closed; }));
    WsTestClient& a = *clients_[1];
    a.join(Protocol::ACTION_CREATE, "", "Alice");
    EXPECT_TRUE(play(
        {&a}, [&] { return a.got.welcomes == 1; }, 5));
}

TEST_F(HostileClients, TheServerAppliesItsTuningFileAtStartUp) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("zibble_tuning_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "remote.json").string();
    std::ofstream(path) << R"({"version": 7, "tuning": {"BASE_SPEED": 300}})";
    launch({"--remote-config=" + path});
    EXPECT_TRUE(server_->has_line("[updater] config " + path + ": v7, 1 overrides"))
        << server_->all_output();
    std::filesystem::remove_all(dir);
}

TEST_F(HostileClients, NeitherTheInternalKeyNorAPlayerTokenIsEverLogged) {
    // The player API is a loopback port nobody listens on: verification fails.
    const int api_port = free_loopback_port();
    const std::string key = "internal-key-4f9c";
    const std::string token = "player-token-77aa";
    launch({}, {"ZIBBLE_INTERNAL_KEY=" + key,
                "ZIBBLE_API_URL=http://127.0.0.1:" + std::to_string(api_port)});
    WsTestClient& a = client();
    a.send(Protocol::make_join(Protocol::ACTION_CREATE, "", 0, "Alice", 1, -1, -1, 0, "player-1",
                               token));
    ASSERT_TRUE(play(
        {&a}, [&] { return a.got.welcomes == 1; }, 5));
    a.ws.close();
    ASSERT_TRUE(pump([&] { return server_->has_line("'Alice' dropped"); }));
    EXPECT_TRUE(server_->has_line("player API at http://127.0.0.1:"));
    for (const auto& line : server_->lines()) {
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace zibble::test
