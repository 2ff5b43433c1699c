// A room server on the in-memory network with a hand-moved clock, driven by
// up to eight clients whose every step comes from the fuzz input: connect,
// close, raw packets, joins into known rooms with known tokens, inputs,
// requests, time passing, a graceful shutdown. The server must never crash,
// and its records must stay consistent after every frame.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../fuzz_check.h"
#include "net/protocol/client_messages.h"
#include "net/protocol/memory_transport.h"
#include "net/protocol/server_messages.h"
#include "net/server/room_server.h"
#include "net/server/sim_factory.h"

using namespace zibble;
using namespace zibble::net;

namespace {

// Limits the connections made in a whole run, not just those open at once, because a closed
// client's entry is not reused.
constexpr std::size_t kClients = 8;

struct Client {
    // Null once the client has closed; the entry stays, so the indices of the other clients do not
    // move.
    std::shared_ptr<Protocol::MemoryTransport> link;
};

// The member order matters: net and clock come before the server that uses them through its hooks,
// so they are built earlier and destroyed later.
struct World {
    Protocol::MemoryNetwork net;
    ManualServerClock clock;
    RoomServer server{settings(), hooks()};
    std::vector<Client> clients;
    // Starts with 0, so a join always has a token to pick, even before the first welcome.
    std::vector<uint32_t> tokens{0};

    // Starting in the constructor's body means that clients and tokens exist by then as well.
    World() { server.start(); }

    static RoomServerSettings settings() {
        RoomServerSettings s;
        s.quit_on_shutdown = false;
        return s;
    }
    // Runs while server is being initialised, before clients and tokens exist, so it may only
    // store references here and must not touch those two.
    RoomServerHooks hooks() {
        RoomServerHooks h;
        h.clock = &clock;
        h.log_sink = [](const std::string&) {};
        h.make_transport = [this](const std::string&, int,
                                  std::string&) -> std::shared_ptr<Protocol::PacketTransport> {
            // The server listens on the same network that the clients connect through.
            return net.listen();
        };
        h.make_sim = [](Mode mode, uint32_t seed, bool) {
            return SimFactory::create(mode, seed, true);
        };
        return h;
    }

    // Remembers the token of each welcome, so that later joins can present one the server really
    // gave out. Other packets and undecodable welcomes are ignored.
    void take(Protocol::ByteSpan b) {
        auto head = Protocol::read_server_header(b);
        if (!head || head->type != Protocol::S_WELCOME) return;
        Protocol::Welcome w;
        if (Protocol::decode_welcome(head->body, w)) tokens.push_back(w.token);
    }

    // Time moves first, so the server sees the new clock. Clients are polled again after the
    // server's frame to pick up what it sent, and the records are checked last, once everything
    // has settled.
    void frame(double dt) {
        clock.advance(dt);
        for (auto& c : clients)
            if (c.link) c.link->poll();
        server.frame();
        for (auto& c : clients)
            if (c.link) c.link->poll();
        check();
    }

    // Each peer listed in a room, joined or still joining, must point back to that same room; a
    // mismatch means one side was updated without the other.
    void check() {
        for (const auto& room : server.rooms().rooms()) {
            FUZZ_CHECK(room->human_slots() <= server.settings().max_humans);
            for (const PeerInfo* p : room->peers)
                FUZZ_CHECK(p->room == room.get());
            for (const PeerInfo* p : room->joining)
                FUZZ_CHECK(p->room == room.get());
        }
        // Closed clients still count in clients.size(), so this bounds the peers by all
        // connections ever made.
        FUZZ_CHECK(server.peer_count() <= clients.size());
    }

    std::string some_code(FuzzedDataProvider& p) {
        const auto codes = server.room_codes();
        // The empty test comes first: without rooms, codes.size() - 1 would wrap, and no bool is
        // drawn.
        if (!codes.empty() && p.ConsumeBool())
            return codes[p.ConsumeIntegralInRange<std::size_t>(0, codes.size() - 1)];
        return p.ConsumeRandomLengthString(5);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider p(data, size);
    World w;
    int steps = 0;
    // Ends when the input is used up or after 399 steps, which bounds the time a long input can
    // take.
    while (p.remaining_bytes() > 0 && ++steps < 400) {
        const int op = p.ConsumeIntegralInRange(0, 9);
        const std::size_t k = p.ConsumeIntegralInRange<std::size_t>(0, kClients - 1);
        // Null when slot k was never connected or has closed. The pointer is looked up anew in
        // each step, because connecting a client may move the vector's elements.
        Client* c = k < w.clients.size() && w.clients[k].link ? &w.clients[k] : nullptr;
        // The packet is built before this tests c, so a step uses up the same input whether or not
        // the client exists.
        auto send = [&](const Protocol::Bytes& b) {
            if (c) c->link->send_packet(Protocol::SERVER_PEER, b, Protocol::CH_RELIABLE, true);
        };
        switch (op) {
            case 0:
                if (w.clients.size() < kClients) {
                    w.clients.push_back({w.net.connect()});
                    w.clients.back().link->packet_received.connect(
                        [&w](int, Protocol::ByteSpan b) { w.take(b); });
                }
                break;
            case 1:
                if (c) {
                    // Closing comes before the reset, which gives up this side's hold on the link.
                    c->link->close();
                    c->link.reset();
                }
                break;
            case 2:
                send(p.ConsumeBytes<uint8_t>(p.ConsumeIntegralInRange<std::size_t>(0, 600)));
                break;
            case 3: {
                const int action = p.ConsumeIntegralInRange(0, 3);
                const std::string code = w.some_code(p);
                const int mode = p.ConsumeIntegralInRange(0, 3);
                // Either 0 or a token from an earlier welcome; random 32-bit values would hardly
                // ever match one.
                const uint32_t token =
                    w.tokens[p.ConsumeIntegralInRange<std::size_t>(0, w.tokens.size() - 1)];
                // Half of the draws use the real version, so that joins get past a version test
                // often enough to reach the rooms.
                const int version =
                    p.ConsumeBool() ? Protocol::VERSION : p.ConsumeIntegral<uint16_t>();
                send(Protocol::make_join(action, code, mode, p.ConsumeRandomLengthString(20),
                                         p.ConsumeIntegral<uint8_t>(), -1, -1, token,
                                         p.ConsumeRandomLengthString(8),
                                         p.ConsumeRandomLengthString(8), version));
                break;
            }
            case 4:
                send(Protocol::make_input(p.ConsumeIntegral<uint16_t>(),
                                          p.ConsumeFloatingPointInRange(-10.0, 10.0),
                                          p.ConsumeBool(), p.ConsumeIntegralInRange(0, 1000),
                                          p.ConsumeIntegral<uint16_t>()));
                break;
            case 5:
                // Adding 0 turns both bounds into int, so the template deduces a single type. Both
                // ends of the range are included.
                send(Protocol::make_simple(static_cast<uint8_t>(
                    p.ConsumeIntegralInRange(Protocol::C_RESPAWN + 0, Protocol::C_NUKE + 0))));
                break;
            case 6:
                // Steps of a thousandth, up to 20: a draw of 12500 gives 12.5. One frame may thus
                // cover a very long pause or no time at all.
                w.frame(p.ConsumeIntegralInRange(0, 20000) / 1000.0);
                break;
            case 7:
                for (int i = 0; i < 10; ++i)
                    w.frame(GameConfig::TICK_DT);
                break;
            case 8:
                // One value in sixteen starts the shutdown. The loop goes on afterwards, so joins
                // and packets also reach a server that is closing.
                if (p.ConsumeIntegralInRange(0, 15) == 0) w.server.begin_shutdown();
                break;
            default:
                w.frame(GameConfig::TICK_DT);
                break;
        }
    }
    // Gives packets sent in the last step a frame to be handled in, with the records checked once
    // more before the server stops.
    w.frame(GameConfig::TICK_DT);
    w.server.shutdown();
    return 0;
}
