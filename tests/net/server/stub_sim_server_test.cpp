// A room server started with "--stub-sim" serves rooms to real WebSocket
// clients: bots, pellets, snapshots, events and leaderboards all come from
// the stub simulation.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/game_config.h"
#include "server_process.h"

namespace zibble::test {
namespace {

// The one heading that pump() sends. It never changes, so the distance a snake covers can be
// compared with where it started.
constexpr double kHeading = 1.0;

// Runs a server process and any number of WebSocket clients in one test. Members are destroyed in
// reverse order, so the clients go before the io_ they were built with, and the server process
// goes last.
class StubSimServer : public ::testing::Test {
  protected:
    void launch() {
        port_ = free_loopback_port();
        server_ = std::make_unique<ServerProcess>(std::vector<std::string>{
            "--server", "--stub-sim", "--port=" + std::to_string(port_), "--bind=127.0.0.1"});
        ASSERT_TRUE(server_->started());
        ASSERT_TRUE(server_->wait_listening(port_)) << server_->all_output();
    }

    // Adds the client to clients_ before pumping, because pump() serves only the clients it finds
    // there when it starts. The reference stays valid as more clients connect, since each one
    // lives in its own unique_ptr. It uses EXPECT because gtest's ASSERT needs a function that
    // returns void.
    WsTestClient& connect() {
        clients_.push_back(std::make_unique<WsTestClient>(io_));
        WsTestClient& c = *clients_.back();
        EXPECT_TRUE(c.ws.connect("ws://127.0.0.1:" + std::to_string(port_) + "/ws"));
        EXPECT_TRUE(pump([&] { return c.open || c.closed; }));
        EXPECT_TRUE(c.open);
        return c;
    }

    // Pumps while every open client sends an input 30 times a second, always
    // the same heading, so a live snake runs straight on.
    bool pump(const std::function<bool()>& done, double seconds = 5.0) {
        const auto until =
            SteadyClock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        auto next_input = SteadyClock::now();
        std::vector<WsTestClient*> all;
        for (auto& c : clients_)
            all.push_back(c.get());
        for (;;) {
            if (SteadyClock::now() >= next_input) {
                // One counter serves all clients, so each sees rising numbers, but one that joins
                // late starts above 1.
                ++seq_;
                for (auto* c : all)
                    if (c->open && !c->closed && c->got.welcomes > 0)
                        c->send(Protocol::make_input(seq_, kHeading, false, 70,
                                                     c->got.snapshot.head.tick));
                // Adds to the planned time, not to the current one, so a late pass is made up for
                // and the average stays near 30 a second.
                next_input += std::chrono::milliseconds(33);
            }
            // Short slices of 0.01 s bring the loop back in time for the next input, due every 33
            // ms.
            if (pump_until(io_, all, done, 0.01)) return true;
            if (SteadyClock::now() >= until) return done();
        }
    }

    // The result points into the client's current snapshot, so use it or copy from it before the
    // next pump(). It is null while the snapshot has no entry with the client's own id.
    const Protocol::SnapshotEntry* own_entry(const WsTestClient& c) const {
        for (const auto& e : c.got.snapshot.snakes)
            if (e.wire_id == c.got.welcome.your_id) return &e;
        return nullptr;
    }

    int port_ = 0;
    std::unique_ptr<ServerProcess> server_;
    WsIo io_;
    std::deque<std::unique_ptr<WsTestClient>> clients_;
    int seq_ = 0;
};

TEST_F(StubSimServer, ServesARushRoomToRealClients) {
    launch();
    EXPECT_TRUE(server_->has_line("stub sim, 60 Hz sim, 30 Hz snapshots")) << server_->all_output();

    WsTestClient& a = connect();
    a.send(
        Protocol::make_join(Protocol::ACTION_CREATE, "", static_cast<int>(Mode::RUSH), "Alice", 4));
    // The welcome says how many pellet chunks follow. Waiting for that many makes the pellet total
    // below a complete one.
    ASSERT_TRUE(pump(
        [&] { return a.got.welcomes == 1 && a.got.pellet_chunks == a.got.welcome.pellet_chunks; }));
    const Protocol::Welcome& w = a.got.welcome;
    EXPECT_EQ(w.mode, Mode::RUSH);
    EXPECT_EQ(w.round_state, RoundState::PLAYING);
    // The round is already running when the welcome arrives, so a little of the time may be gone.
    EXPECT_NEAR(w.time_left, GameConfig::RUSH_DURATION, 2.0);
    // The stub's world: the player and seven bots, the arena for eight
    // snakes and its pellets.
    ASSERT_EQ(w.snakes.size(), 8u);
    int bots = 0;
    for (const auto& s : w.snakes)
        bots += s.is_bot ? 1 : 0;
    EXPECT_EQ(bots, 7);
    EXPECT_NEAR(w.arena_radius, GameConfig::arena_radius_for(8), 5.0);
    EXPECT_NEAR(a.got.pellets, 1621, 120);
    bool found_self = false;
    for (const auto& s : w.snakes) {
        if (s.wire_id != w.your_id) continue;
        found_self = true;
        EXPECT_EQ(s.name, "Alice");
        EXPECT_EQ(s.skin, 4);
        EXPECT_TRUE(s.alive);
        EXPECT_FALSE(s.body.empty());
    }
    EXPECT_TRUE(found_self);

    // A second player joins by code; the stub makes room for both (8 snakes still).
    WsTestClient& b = connect();
    b.join(Protocol::ACTION_JOIN, w.code, "Bob");
    ASSERT_TRUE(pump([&] { return b.got.welcomes == 1; }));
    EXPECT_EQ(b.got.welcome.code, w.code);
    EXPECT_EQ(b.got.welcome.snakes.size(), 8u);

    // Play for a while: the snakes move, events and leaderboards flow.
    ASSERT_TRUE(pump([&] { return a.got.snapshots > 0 && own_entry(a) != nullptr; }));
    // Copied by value, because the pump below brings new snapshots.
    const Vec2 start = own_entry(a)->pos;
    // At 30 snapshots a second, more than 40 of them mean well over a second of play, enough for
    // the distance check below.
    ASSERT_TRUE(pump([&] { return a.got.leaderboards >= 2 && b.got.snapshots > 40; }, 10.0));
    const Protocol::SnapshotEntry* me = own_entry(a);
    ASSERT_NE(me, nullptr);
    // The snake may have died on its straight run, and then its distance from the start says
    // nothing about steering.
    if (me->alive) {
        EXPECT_GT(me->pos.distance_to(start), 50.0);
    }
    EXPECT_EQ(a.got.snapshot.snake_count, 8);
    EXPECT_GT(a.got.events, 0);
    EXPECT_FALSE(a.got.leaderboard.top.empty());
    EXPECT_GT(a.got.leaderboard.total, 0);
    EXPECT_LT(a.got.snapshot.round_clock, GameConfig::RUSH_DURATION);
    for (auto* c : {&a, &b}) {
        EXPECT_EQ(c->got.malformed, 0);
        EXPECT_EQ(c->got.seq_gaps, 0);
        EXPECT_TRUE(c->got.errors.empty());
        EXPECT_FALSE(c->closed);
    }
    EXPECT_TRUE(server_->has_line("[room " + w.code + "] created (rush) by 'Alice'"))
        << server_->all_output();
    // No exit code means that the server process is still running after all this.
    EXPECT_EQ(server_->exit_code(), std::nullopt);
}

}  // namespace
}  // namespace zibble::test
