/*
 * Fixture for room server tests in which time moves only when a test calls frame() or a helper
 * built on it. SetUp() fills the hooks, a test may then adjust the hooks and settings, and start()
 * builds the server from them. Clients are connected afterwards and collect what they receive in
 * got. Logs, seeds and simulations are recorded through the hooks for later checks.
 */
#pragma once

// A room server on the in-memory transport with a hand-moved clock and
// scripted simulations, and clients that speak the protocol to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/protocol/client_messages.h"
#include "net/protocol/memory_transport.h"
#include "net/protocol/packets.h"
#include "net/server/room_server.h"
#include "scripted_sim.h"
#include "server_messages.h"

namespace zibble::test {

// The link's callbacks capture this, so a client must stay at its address; the harness therefore
// holds each one through a unique_ptr.
struct MemClient {
    std::shared_ptr<Protocol::MemoryTransport> link;
    ServerMessages got;
    bool connected = false;
    bool closed = false;

    explicit MemClient(Protocol::MemoryNetwork& net) : link(net.connect()) {
        link->peer_connected.connect([this](int) { connected = true; });
        link->peer_disconnected.connect([this](int) { closed = true; });
        link->packet_received.connect([this](int, Protocol::ByteSpan b) { got.take(b); });
    }
    void send(const Protocol::Bytes& b) {
        link->send_packet(Protocol::SERVER_PEER, b, Protocol::CH_RELIABLE, true);
    }
    // Mind the order: mode is last here but comes before name in make_join.
    void join(int action, const std::string& code = "", const std::string& name = "Tester",
              uint32_t token = 0, int mode = 0) {
        send(Protocol::make_join(action, code, mode, name, 3, -1, -1, token));
    }
    // The last two parameters swap places in make_input, which takes the render delay before the
    // ack.
    void input(int seq, double angle = 0.5, bool boost = false, int ack = 0,
               double render_delay_ms = 0) {
        send(Protocol::make_input(seq, angle, boost, render_delay_ms, ack));
    }
    void simple(uint8_t id) { send(Protocol::make_simple(id)); }
    // Meaningful once a welcome has arrived, as is code().
    uint32_t token() const { return got.welcome.token; }
    std::string code() const { return got.welcome.code; }
};

class RoomServerHarness : public ::testing::Test {
  protected:
    void SetUp() override {
        hooks.clock = &clock;
        hooks.log_sink = [this](const std::string& line) { log.push_back(line); };
        hooks.has_real_sim = [] { return true; };
        // Reads listen_fails when the server calls it, so a test sets the flag before start() to
        // see a failed listen.
        hooks.make_transport =
            [this](const std::string&, int,
                   std::string& error) -> std::shared_ptr<Protocol::PacketTransport> {
            if (listen_fails) {
                error = "Address already in use";
                return nullptr;
            }
            return net.listen();
        };
        // Reads bots and pellets when a simulation is made, so they have to be set before the room
        // that should have them.
        hooks.make_sim = [this](Mode mode, uint32_t seed, bool stub) {
            seeds.push_back(seed);
            stub_flags.push_back(stub);
            auto sim = std::make_unique<ScriptedSim>(mode, bots, pellets);
            // The raw pointer is taken before ownership passes to the caller. It is valid only as
            // long as that simulation lives.
            sims.push_back(sim.get());
            return std::unique_ptr<Simulation>(std::move(sim));
        };
    }

    // Makes the server from `settings` and `hooks` and starts it.
    net::RoomServer::StartResult start() {
        server_ = std::make_unique<net::RoomServer>(settings, hooks);
        const net::RoomServer::StartResult result = server_->start();
        frame(0);  // the first frame only reads the clock
        return result;
    }
    net::RoomServer& server() {
        EXPECT_NE(server_, nullptr) << "start() first";
        return *server_;
    }

    std::unique_ptr<MemClient>& connect() {
        clients.push_back(std::make_unique<MemClient>(net));
        frame(0);
        return clients.back();
    }

    // One frame after `dt` seconds: clients poll, then the server.
    void frame(double dt) {
        clock.advance(dt);
        for (auto& c : clients)
            c->link->poll();
        if (server_) server_->frame();
        for (auto& c : clients)
            c->link->poll();
    }

    // Frames of one tick each for `seconds`.
    void run(double seconds, double dt = GameConfig::TICK_DT) {
        // Adding 0.5 rounds to the nearest count. For example 0.3 / 0.1 is slightly below 3 in
        // doubles, and a plain cast would give 2 frames.
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i)
            frame(dt);
    }

    // Keeps the given clients sending inputs while time runs.
    void run_active(double seconds, std::vector<MemClient*> active) {
        const int n = static_cast<int>(seconds / GameConfig::TICK_DT + 0.5);
        for (int i = 0; i < n; ++i) {
            for (MemClient* c : active) {
                // Sends on every second frame, starting with the first, and acknowledges the
                // latest snapshot. The sequence numbers are kept per client in seqs, so they go on
                // rising over several calls.
                if (i % 2 == 0) c->input(++seqs[c], 0.25, false, c->got.snapshot.head.tick);
            }
            frame(GameConfig::TICK_DT);
        }
    }

    // A client that created a room and got its welcome.
    MemClient& creator(const std::string& name = "Alice") {
        auto& c = connect();
        c->join(Protocol::ACTION_CREATE, "", name);
        run(0.1);
        EXPECT_EQ(c->got.welcomes, 1) << "no welcome for " << name;
        return *c;
    }

    // Unlike creator(), this does not check for a welcome; a caller that needs one has to look at
    // got.
    MemClient& joiner(const std::string& code, const std::string& name) {
        auto& c = connect();
        c->join(Protocol::ACTION_JOIN, code, name);
        run(0.1);
        return *c;
    }

    bool logged(const std::string& needle) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) {
            return l.find(needle) != std::string::npos;
        });
    }
    int count_logged(const std::string& needle) const {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& l) {
            return l.find(needle) != std::string::npos;
        }));
    }
    // The message part of a log line (after "[stamp] ").
    static std::string message(const std::string& line) {
        auto p = line.find("] ");
        return p == std::string::npos ? line : line.substr(p + 2);
    }

    net::Room& room(const std::string& code) {
        net::Room* r = server().get_room(code);
        EXPECT_NE(r, nullptr) << code;
        return *r;
    }
    // The cast relies on the make_sim hook from SetUp(); it does not hold for a test that installs
    // another kind of simulation.
    ScriptedSim& sim_of(const std::string& code) {
        return *static_cast<ScriptedSim*>(room(code).sim.get());
    }
    // Gives the first match in the order of peer_ids(), or null if there is none. The peer belongs
    // to the server, so look it up again after frames that may remove it.
    const net::PeerInfo* peer_named(const std::string& name) {
        for (int id : server().peer_ids()) {
            const net::PeerInfo* p = server().peer(id);
            if (p->name == name) return p;
        }
        return nullptr;
    }

    Protocol::MemoryNetwork net;
    ManualServerClock clock;
    net::RoomServerSettings settings;
    net::RoomServerHooks hooks;
    std::unique_ptr<net::RoomServer> server_;
    std::vector<std::string> log;
    std::deque<std::unique_ptr<MemClient>> clients;  // references stay valid
    std::map<MemClient*, int> seqs;
    // In order of creation; the same index in seeds and stub_flags describes the same simulation.
    std::vector<ScriptedSim*> sims;
    std::vector<uint32_t> seeds;
    std::vector<bool> stub_flags;
    int bots = 0;
    int pellets = 0;
    bool listen_fails = false;
};

}  // namespace zibble::test
