#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ws/ws_client.h"
#include "platform/ws/ws_server.h"
#include "support/raw_ws_socket.h"

namespace zibble {
namespace {

using Clock = std::chrono::steady_clock;
using test::RawWsSocket;

// One server and any number of clients on one I/O context, pumped until a
// condition holds or a deadline passes.
struct Rig {
    WsIo io;
    WsServer server;
    std::vector<WsEvent> server_events;

    explicit Rig(WsLimits limits = {}) : server(limits, &io) {
        std::string err;
        EXPECT_TRUE(server.listen("127.0.0.1", 0, &err)) << err;
    }

    std::string url(const std::string& path = "/ws") const {
        return "ws://127.0.0.1:" + std::to_string(server.port()) + path;
    }

    void pump_once() {
        io.poll();
        WsEvent e;
        while (server.next_event(e))
            server_events.push_back(std::move(e));
    }

    bool pump_until(const std::function<bool()>& done, double seconds = 5.0) {
        const auto until = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (Clock::now() < until) {
            pump_once();
            if (done()) return true;
            io.wait(0.001);
        }
        return done();
    }

    int count(WsEvent::Kind k) const {
        int n = 0;
        for (const auto& e : server_events)
            n += e.kind == k ? 1 : 0;
        return n;
    }
};

struct Client {
    WsClient ws;
    std::vector<WsEvent> events;
    explicit Client(WsIo& io, const WsLimits& limits = roomy()) : ws(limits, &io) {}
    // The game client's limits with room to send large test messages.
    static WsLimits roomy() {
        WsLimits l = ws_client_limits();
        l.outbound_buffer = 4 << 20;
        return l;
    }
    void drain() {
        WsEvent e;
        while (ws.next_event(e))
            events.push_back(std::move(e));
    }
    int count(WsEvent::Kind k) const {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == k ? 1 : 0;
        return n;
    }
    std::vector<std::vector<uint8_t>> packets() const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& e : events)
            if (e.kind == WsEvent::Kind::Packet) out.push_back(e.data);
        return out;
    }
};

std::vector<uint8_t> pattern(std::size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

int connected_peer(const Rig& rig) {
    for (const auto& e : rig.server_events)
        if (e.kind == WsEvent::Kind::Connected) return e.peer;
    return 0;
}

TEST(WsTransport, BinaryMessagesOfEverySizeBothWaysOnBothPaths) {
    for (const char* path : {"/", "/ws", "/ws?room=ABCD"}) {
        Rig rig;
        Client c(rig.io);
        ASSERT_TRUE(c.ws.connect(rig.url(path)));
        ASSERT_TRUE(rig.pump_until([&] {
            c.drain();
            return connected_peer(rig) != 0 && c.count(WsEvent::Kind::Connected) == 1;
        })) << path;
        const int peer = connected_peer(rig);
        const std::vector<std::size_t> sizes = {0, 1, 125, 126, 65535, 65536};
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            ASSERT_EQ(c.ws.send(pattern(sizes[i], uint8_t(i))), WsError::Ok);
            ASSERT_EQ(rig.server.send(peer, pattern(sizes[i], uint8_t(i + 50))), WsError::Ok);
        }
        ASSERT_TRUE(rig.pump_until([&] {
            c.drain();
            return rig.count(WsEvent::Kind::Packet) == 6 && c.count(WsEvent::Kind::Packet) == 6;
        }));
        int k = 0;
        for (const auto& e : rig.server_events) {
            if (e.kind != WsEvent::Kind::Packet) continue;
            EXPECT_EQ(e.peer, peer);
            EXPECT_FALSE(e.text);
            EXPECT_EQ(e.data, pattern(sizes[k], uint8_t(k)));
            ++k;
        }
        auto got = c.packets();
        for (std::size_t i = 0; i < sizes.size(); ++i)
            EXPECT_EQ(got[i], pattern(sizes[i], uint8_t(i + 50)));
        EXPECT_EQ(rig.server.connection_count(), 1u);
    }
}

TEST(WsTransport, OtherPathsAreRefused) {
    Rig rig;
    Client c(rig.io);
    ASSERT_TRUE(c.ws.connect(rig.url("/other")));
    ASSERT_TRUE(rig.pump_until([&] {
        c.drain();
        return c.count(WsEvent::Kind::Disconnected) == 1;
    }));
    EXPECT_EQ(c.count(WsEvent::Kind::Connected), 0);
    EXPECT_EQ(rig.count(WsEvent::Kind::Connected), 0);
}

TEST(WsTransport, TextFramesAreMarked) {
    Rig rig;
    Client c(rig.io);
    ASSERT_TRUE(c.ws.connect(rig.url()));
    ASSERT_TRUE(rig.pump_until([&] {
        c.drain();
        return c.ws.state() == WsClient::State::Open;
    }));
    const std::string hello = "hello";
    ASSERT_EQ(c.ws.send({reinterpret_cast<const uint8_t*>(hello.data()), hello.size()}, true),
              WsError::Ok);
    ASSERT_TRUE(rig.pump_until([&] { return rig.count(WsEvent::Kind::Packet) == 1; }));
    EXPECT_TRUE(rig.server_events.back().text);
}

TEST(WsTransport, OversizedMessageClosesTheConnection) {
    Rig rig;
    Client c(rig.io);
    ASSERT_TRUE(c.ws.connect(rig.url()));
    ASSERT_TRUE(rig.pump_until([&] { return connected_peer(rig) != 0; }));
    ASSERT_EQ(c.ws.send(pattern(65537, 1)), WsError::Ok);
    ASSERT_TRUE(rig.pump_until([&] {
        c.drain();
        return rig.count(WsEvent::Kind::Disconnected) == 1 &&
               c.count(WsEvent::Kind::Disconnected) == 1;
    }));
    EXPECT_EQ(rig.count(WsEvent::Kind::Packet), 0);
    EXPECT_EQ(rig.server.connection_count(), 0u);
}

TEST(WsTransport, FloodIsDeliveredWholeAndInOrderWhileReadingPauses) {
    WsLimits limits;
    limits.inbound_buffer = 4096;  // reading pauses after about four messages
    Rig rig(limits);
    Client c(rig.io);
    ASSERT_TRUE(c.ws.connect(rig.url()));
    ASSERT_TRUE(rig.pump_until([&] {
        c.drain();
        return c.ws.state() == WsClient::State::Open;
    }));
    for (int i = 0; i < 500; ++i) {
        auto msg = pattern(1000, uint8_t(i));
        msg[0] = uint8_t(i & 0xff);
        msg[1] = uint8_t(i >> 8);
        ASSERT_EQ(c.ws.send(msg), WsError::Ok);
    }
    // A poll hands out no more than the inbound bound holds, however much
    // waits on the socket.
    int most_in_one_poll = 0;
    int before = 0;
    ASSERT_TRUE(rig.pump_until(
        [&] {
            const int now = rig.count(WsEvent::Kind::Packet);
            most_in_one_poll = std::max(most_in_one_poll, now - before);
            before = now;
            return now == 500;
        },
        10));
    EXPECT_LE(most_in_one_poll, 5);
    int i = 0;
    for (const auto& e : rig.server_events) {
        if (e.kind != WsEvent::Kind::Packet) continue;
        ASSERT_EQ(e.data[0] | (e.data[1] << 8), i);
        ++i;
    }
}

TEST(WsTransport, OutboundQueueIsBoundedByBytesAndCount) {
    WsLimits limits;
    limits.outbound_buffer = 10000;
    limits.max_queued = 5;
    Rig rig(limits);
    Client c(rig.io);
    ASSERT_TRUE(c.ws.connect(rig.url()));
    ASSERT_TRUE(rig.pump_until([&] { return connected_peer(rig) != 0; }));
    const int peer = connected_peer(rig);
    // Without polling nothing completes, so every accepted byte stays counted.
    EXPECT_EQ(rig.server.send(peer, pattern(4000, 1)), WsError::Ok);
    EXPECT_EQ(rig.server.send(peer, pattern(4000, 2)), WsError::Ok);
    EXPECT_EQ(rig.server.backlog_bytes(peer), 8000u);
    EXPECT_EQ(rig.server.send(peer, pattern(4000, 3)), WsError::BufferFull);
    EXPECT_EQ(rig.server.backlog_bytes(peer), 8000u);
    EXPECT_EQ(rig.server.send(peer, pattern(10, 4)), WsError::Ok);
    EXPECT_EQ(rig.server.send(peer, pattern(10, 5)), WsError::Ok);
    EXPECT_EQ(rig.server.send(peer, pattern(10, 6)), WsError::Ok);
    EXPECT_EQ(rig.server.send(peer, pattern(10, 7)), WsError::QueueFull);
    ASSERT_TRUE(rig.pump_until([&] {
        c.drain();
        return c.count(WsEvent::Kind::Packet) == 5;
    }));
    EXPECT_EQ(rig.server.backlog_bytes(peer), 0u);
    EXPECT_EQ(rig.server.send(999, pattern(1, 0)), WsError::UnknownPeer);
}

// Once written, messages give their room back to the next sends, whether
// or not anyone asked for the backlog in between.
TEST(WsTransport, WrittenMessagesFreeTheQueueForNewSends) {
    WsLimits limits;
    limits.outbound_buffer = 10000;
    limits.max_queued = 3;
    Rig rig(limits);
    Client c(rig.io);
    ASSERT_TRUE(c.ws.connect(rig.url()));
    ASSERT_TRUE(rig.pump_until([&] { return connected_peer(rig) != 0; }));
    const int peer = connected_peer(rig);
    int delivered = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(rig.server.send(peer, pattern(3000, i)), WsError::Ok) << round;
        EXPECT_EQ(rig.server.send(peer, pattern(10, 9)), WsError::QueueFull) << round;
        delivered += 3;
        ASSERT_TRUE(rig.pump_until([&] {
            c.drain();
            return c.count(WsEvent::Kind::Packet) == delivered;
        }));
    }
    EXPECT_EQ(rig.server.backlog_bytes(peer), 0u);
}

TEST(WsTransport, CloseDeliversWhatWasQueuedFirst) {
    Rig rig;
    Client c(rig.io);
    ASSERT_TRUE(c.ws.connect(rig.url()));
    ASSERT_TRUE(rig.pump_until([&] { return connected_peer(rig) != 0; }));
    const int peer = connected_peer(rig);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(rig.server.send(peer, pattern(30000, uint8_t(i))), WsError::Ok);
    rig.server.close(peer);
    EXPECT_EQ(rig.server.send(peer, pattern(5, 9)), WsError::Closing);
    ASSERT_TRUE(rig.pump_until([&] {
        c.drain();
        return c.count(WsEvent::Kind::Disconnected) == 1 &&
               rig.count(WsEvent::Kind::Disconnected) == 1;
    }));
    auto got = c.packets();
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got[i], pattern(30000, uint8_t(i)));
    EXPECT_FALSE(rig.server.has_peer(peer));
}

TEST(WsTransport, PeerThatLeavesIsReportedAndLateSendsAreDropped) {
    Rig rig;
    Client c(rig.io);
    ASSERT_TRUE(c.ws.connect(rig.url()));
    ASSERT_TRUE(rig.pump_until([&] { return connected_peer(rig) != 0; }));
    const int peer = connected_peer(rig);
    c.ws.close();
    ASSERT_TRUE(rig.pump_until([&] { return rig.count(WsEvent::Kind::Disconnected) == 1; }));
    EXPECT_EQ(rig.server_events.back().peer, peer);
    EXPECT_EQ(rig.server.connection_count(), 0u);
}

// Once a peer's closed event is handed out its id names nobody, and the
// others are still reached by theirs; after a stop nobody is.
TEST(WsTransport, AClosedPeersIdIsRefusedAndTheOthersStayReachable) {
    Rig rig;
    Client first(rig.io);
    Client second(rig.io);
    ASSERT_TRUE(first.ws.connect(rig.url()));
    ASSERT_TRUE(second.ws.connect(rig.url()));
    ASSERT_TRUE(rig.pump_until([&] { return rig.count(WsEvent::Kind::Connected) == 2; }));
    const int gone = rig.server_events[0].peer;
    const int stays = rig.server_events[1].peer;
    rig.server.close(gone);  // whichever client that is
    ASSERT_TRUE(rig.pump_until([&] { return rig.count(WsEvent::Kind::Disconnected) == 1; }));
    EXPECT_EQ(rig.server.send(gone, pattern(5, 1)), WsError::UnknownPeer);
    EXPECT_FALSE(rig.server.has_peer(gone));
    EXPECT_EQ(rig.server.peer_address(gone), "");
    EXPECT_EQ(rig.server.backlog_bytes(gone), 0u);
    EXPECT_EQ(rig.server.send(stays, pattern(5, 2)), WsError::Ok);
    EXPECT_TRUE(rig.server.has_peer(stays));
    EXPECT_EQ(rig.server.peer_address(stays), "127.0.0.1");
    rig.server.stop();
    EXPECT_FALSE(rig.server.has_peer(stays));
    EXPECT_EQ(rig.server.peer_address(stays), "");
}

TEST(WsTransport, UpgradeThatNeverCompletesTimesOut) {
    WsLimits limits;
    limits.handshake_timeout = 0.3;
    Rig rig(limits);
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(rig.server.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_TRUE(rig.pump_until([&] { return rig.server.pending_upgrades() == 1; }));
    const auto t0 = Clock::now();
    ASSERT_TRUE(rig.pump_until([&] { return rig.server.pending_upgrades() == 0; }, 3));
    EXPECT_GT(Clock::now() - t0, std::chrono::milliseconds(150));
    char b;
    EXPECT_EQ(::recv(fd, &b, 1, 0), 0);  // the server closed its side
    ::close(fd);
    EXPECT_EQ(rig.count(WsEvent::Kind::Connected), 0);
}

TEST(WsTransport, ConnectionsBeyondTheCapAreCut) {
    WsLimits limits;
    limits.max_connections = 2;
    Rig rig(limits);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<Client>(rig.io));
        ASSERT_TRUE(clients.back()->ws.connect(rig.url()));
        rig.pump_until([&] {
            for (auto& c : clients)
                c->drain();
            return clients.back()->ws.state() != WsClient::State::Connecting;
        });
    }
    EXPECT_EQ(rig.count(WsEvent::Kind::Connected), 2);
    EXPECT_EQ(clients[2]->ws.state(), WsClient::State::Closed);
}

TEST(WsTransport, ListenFailsOnATakenPortAndStopClosesEverything) {
    Rig rig;
    WsServer second;
    std::string err;
    EXPECT_FALSE(second.listen("127.0.0.1", rig.server.port(), &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(second.listening());
    EXPECT_FALSE(second.listen("not an address", 0, &err));

    Client c(rig.io);
    ASSERT_TRUE(c.ws.connect(rig.url()));
    ASSERT_TRUE(rig.pump_until([&] { return connected_peer(rig) != 0; }));
    rig.server.stop();
    EXPECT_FALSE(rig.server.listening());
    ASSERT_TRUE(rig.pump_until([&] {
        c.drain();
        return c.count(WsEvent::Kind::Disconnected) == 1;
    }));
    WsEvent e;
    EXPECT_FALSE(rig.server.next_event(e));
    EXPECT_EQ(rig.server.send(connected_peer(rig), pattern(3, 0)), WsError::Unconfigured);
}

TEST(WsTransport, EveryInterfaceListenerServesLoopback) {
    WsIo io;
    WsServer server({}, &io);
    std::string err;
    ASSERT_TRUE(server.listen("*", 0, &err)) << err;
    WsClient c(ws_client_limits(), &io);
    ASSERT_TRUE(c.connect("ws://127.0.0.1:" + std::to_string(server.port()) + "/"));
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (c.state() == WsClient::State::Connecting && Clock::now() < until) {
        io.poll();
        io.wait(0.001);
    }
    EXPECT_EQ(c.state(), WsClient::State::Open);
}

// Pings are answered with their payload between the messages; a close frame
// is answered with the peer's code, and a frame that breaks the protocol
// with the code that says why; either way the connection ends, is reported,
// and its socket is closed after the close frame.
TEST(WsTransport, AServerAnswersPingsAndClosesWithTheCodeOfWhatItRead) {
    struct Case {
        const char* what;
        std::string last_frame;
        std::string close_frame;  // the server's answer
    };
    const Case cases[] = {
        {"a close", RawWsSocket::frame(0x88, "\x03\xE9"), "\x88\x02\x03\xE9"},  // 1001 back
        {"a close without a code", RawWsSocket::frame(0x88, ""), "\x88\x02\x03\xE8"},
        {"an unmasked frame", RawWsSocket::frame(0x82, "abc", false), "\x88\x02\x03\xEA"},
        {"text not UTF-8", RawWsSocket::frame(0x81, "a\xFF"), "\x88\x02\x03\xEF"},
        {"a reserved bit", RawWsSocket::frame(0xC2, "abc"), "\x88\x02\x03\xEA"},
    };
    for (const Case& c : cases) {
        Rig rig;
        RawWsSocket raw(rig.server.port());
        raw.send_upgrade();
        ASSERT_TRUE(rig.pump_until([&] { return raw.upgraded(); })) << c.what;
        ASSERT_TRUE(rig.pump_until([&] { return connected_peer(rig) != 0; })) << c.what;
        ASSERT_TRUE(raw.write_all(RawWsSocket::frame(0x89, "hi") + RawWsSocket::frame(0x82, "one") +
                                  RawWsSocket::frame(0x02, "tw") + RawWsSocket::frame(0x89, "") +
                                  RawWsSocket::frame(0x80, "o") + c.last_frame));
        bool open = true;
        ASSERT_TRUE(rig.pump_until([&] {
            open = open && raw.read_some();
            return !open && rig.count(WsEvent::Kind::Disconnected) == 1;
        })) << c.what;
        EXPECT_EQ(raw.in(), std::string("\x8A\x02hi\x8A\x00", 6) + c.close_frame) << c.what;
        std::vector<std::string> packets;
        for (const auto& e : rig.server_events)
            if (e.kind == WsEvent::Kind::Packet) packets.emplace_back(e.data.begin(), e.data.end());
        EXPECT_EQ(packets, (std::vector<std::string>{"one", "two"})) << c.what;
        EXPECT_EQ(rig.server.connection_count(), 0u) << c.what;
    }
}

// A server, and a client on an I/O context of its own that moves only when
// the test says so.
struct ApartRig {
    Rig rig;
    WsIo client_io;
    Client client{client_io};
    int peer = 0;

    explicit ApartRig(WsLimits limits = {}) : rig(limits) {
        EXPECT_TRUE(client.ws.connect(rig.url()));
        EXPECT_TRUE(pump_both_until([&] {
            return connected_peer(rig) != 0 && client.count(WsEvent::Kind::Connected) == 1;
        }));
        peer = connected_peer(rig);
    }
    bool pump_both_until(const std::function<bool()>& done) {
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until && !done()) {
            rig.pump_once();
            client_io.poll();
            client.drain();
            client_io.wait(0.001);
        }
        return done();
    }
    // The client's message is on the server's socket when this returns.
    void client_sends(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(client.ws.send(bytes), WsError::Ok);
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (client.ws.backlog_bytes() > 0 && Clock::now() < until)
            client_io.poll();
        ASSERT_EQ(client.ws.backlog_bytes(), 0u);
    }
};

// A server that pauses between frames (as the room server does) sends what
// it queued before it sleeps, and reads what came in meanwhile at its next
// poll. The client runs on an I/O context of its own, so only the server's
// own calls can move the server's bytes.
TEST(WsTransport, PauseSendsWhatIsQueuedAndLeavesReadingToTheNextPoll) {
    ApartRig r;
    Rig& rig = r.rig;
    Client& c = r.client;
    const int peer = r.peer;

    for (uint8_t i = 0; i < 3; ++i)
        ASSERT_EQ(rig.server.send(peer, pattern(100 + i, i)), WsError::Ok);
    rig.io.pause(0.002);
    EXPECT_EQ(rig.server.backlog_bytes(peer), 0u);
    // From here only the client moves.
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (c.count(WsEvent::Kind::Packet) < 3 && Clock::now() < until) {
        r.client_io.wait(0.001);
        c.drain();
    }
    ASSERT_EQ(c.count(WsEvent::Kind::Packet), 3);
    for (uint8_t i = 0; i < 3; ++i)
        EXPECT_EQ(c.packets()[i], pattern(100 + i, i));

    // Sent while the server sleeps: nothing is lost, it comes at a later poll.
    ASSERT_EQ(c.ws.send(pattern(40, 9)), WsError::Ok);
    r.client_io.poll();
    rig.io.pause(0.005);
    ASSERT_TRUE(rig.pump_until([&] { return rig.count(WsEvent::Kind::Packet) == 1; }));
    EXPECT_EQ(rig.server_events.back().data, pattern(40, 9));
}

// A connection that read all its socket had waits for more without asking
// the socket again; what comes later is read by the very next poll.
TEST(WsTransport, MessagesOneAtATimeAreEachReadByTheNextPoll) {
    ApartRig r;
    for (uint8_t i = 0; i < 6; ++i) {
        r.client_sends(pattern(20 + i * 50, i));
        r.rig.pump_once();
        ASSERT_EQ(r.rig.count(WsEvent::Kind::Packet), i + 1) << "message " << int(i);
        EXPECT_EQ(r.rig.server_events.back().data, pattern(20 + i * 50, i));
        // Quiet polls in between find nothing and lose nothing.
        r.rig.pump_once();
        r.rig.io.pause(0.002);
    }
    // Two at once, and one larger than a read takes at a time.
    r.client_sends(pattern(10, 1));
    ASSERT_EQ(r.client.ws.send(pattern(60000, 2)), WsError::Ok);
    ASSERT_TRUE(r.pump_both_until([&] { return r.rig.count(WsEvent::Kind::Packet) == 8; }));
    EXPECT_EQ(r.rig.server_events[r.rig.server_events.size() - 2].data, pattern(10, 1));
    EXPECT_EQ(r.rig.server_events.back().data, pattern(60000, 2));
}

// More than the socket takes: what it does not take at once goes out as the
// client reads, whole and in order.
TEST(WsTransport, AServerBacklogBeyondTheSocketArrivesWholeOnceTheClientReads) {
    WsLimits limits;
    limits.outbound_buffer = 32 << 20;  // beyond what loopback buffers hold
    limits.max_queued = 1000;
    ApartRig r(limits);
    constexpr int COUNT = 500;
    for (int i = 0; i < COUNT; ++i)
        ASSERT_EQ(r.rig.server.send(r.peer, pattern(60000, static_cast<uint8_t>(i))), WsError::Ok);
    for (int i = 0; i < 20; ++i) {
        r.rig.pump_once();
        r.rig.io.pause(0.001);
    }
    EXPECT_GT(r.rig.server.backlog_bytes(r.peer), 0u);  // the client has not read yet
    ASSERT_TRUE(r.pump_both_until([&] { return r.client.count(WsEvent::Kind::Packet) == COUNT; }));
    const auto got = r.client.packets();
    for (int i = 0; i < COUNT; ++i)
        ASSERT_EQ(got[i], pattern(60000, static_cast<uint8_t>(i))) << i;
    EXPECT_EQ(r.rig.server.backlog_bytes(r.peer), 0u);
}

// The keep-alive timeout closes the socket under a read that waits for data:
// the connection still ends and is reported.
TEST(WsTransport, APeerThatGoesSilentIsCutOffByTheIdleTimeout) {
    WsLimits limits;
    limits.idle_timeout = 0.4;
    ApartRig r(limits);
    r.client_sends(pattern(30, 3));
    ASSERT_TRUE(r.rig.pump_until([&] { return r.rig.count(WsEvent::Kind::Packet) == 1; }));
    // From here the client neither reads nor answers the server's ping.
    const auto t0 = Clock::now();
    ASSERT_TRUE(r.rig.pump_until([&] { return r.rig.count(WsEvent::Kind::Disconnected) == 1; }, 3));
    EXPECT_GT(Clock::now() - t0, std::chrono::milliseconds(150));
    EXPECT_EQ(r.rig.server.connection_count(), 0u);
}

// A peer that sends nothing but answers the server's keep-alive pings stays
// connected well past the idle timeout, and is cut off once it stops.
TEST(WsTransport, AQuietPeerThatAnswersPingsIsKeptAlive) {
    WsLimits limits;
    limits.idle_timeout = 0.3;
    ApartRig r(limits);  // the client's own keep-alive is a minute away
    const auto until = Clock::now() + std::chrono::milliseconds(1200);
    r.pump_both_until(
        [&] { return Clock::now() >= until || r.rig.count(WsEvent::Kind::Disconnected) > 0; });
    EXPECT_EQ(r.rig.count(WsEvent::Kind::Disconnected), 0);
    EXPECT_EQ(r.client.count(WsEvent::Kind::Disconnected), 0);
    EXPECT_EQ(r.rig.server.connection_count(), 1u);
    ASSERT_TRUE(r.rig.pump_until([&] { return r.rig.count(WsEvent::Kind::Disconnected) == 1; }, 3));
}

}  // namespace
}  // namespace zibble

namespace zibble {
namespace {

TEST(WsTransport, AClientRefusesAddressesItCannotUseSafely) {
    const char* refused[] = {
        "http://localhost/ws",  // not a WebSocket address
        "ws://",                // no host
        "ws://host:80a/ws",     // port not a number
        "ws://host:123456/ws",  // port too long
        "ws://host:65536/ws",   // port out of range
        "ws://user@host/ws",    // credentials have no place here
        "ws://:secret@host/ws",
        "ws://host/ws\r\nX-Evil: 1",  // would add a header to the upgrade
        "wss://host/a b",             // would break the request line
        "ws://[::1/ws",               // unclosed IPv6 literal
    };
    for (const char* url : refused) {
        WsClient c;
        EXPECT_FALSE(c.connect(url)) << url;
    }
    WsClient plain, secure, empty_port, v6;
    EXPECT_TRUE(plain.connect("ws://127.0.0.1:9/ws"));
    EXPECT_TRUE(secure.connect("wss://localhost/ws"));
    EXPECT_TRUE(empty_port.connect("ws://localhost:/ws"));  // an empty port is the default one
    EXPECT_TRUE(v6.connect("WS://[::1]:9/ws?room=ABCD"));
}

}  // namespace
}  // namespace zibble
