/*
 * Follows a packet from the free function send, through the PacketLayer it is given, down to the
 * attached transport, and then tests the in-memory transport by itself. RecordingTransport shows
 * which channel and reliability a send ends up with. Ends pairs a listening server with clients
 * and turns their signals into short log strings, so a test can compare the exact order of events.
 * Connections, packets and closes reach those logs only through poll, so the order of the poll
 * calls is part of each scenario.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/protocol/memory_transport.h"
#include "net/protocol/protocol.h"
#include "protocol_test_util.h"

namespace zibble::Protocol {
namespace {

using test::bytes;

// Records how packets were handed over; stands in for a transport with an unreliable channel.
class RecordingTransport : public PacketTransport {
  public:
    explicit RecordingTransport(bool unreliable) : unreliable_(unreliable) {}
    PeerRole role() const override { return PeerRole::Server; }
    Status status() const override { return Status::Connected; }
    bool offers_unreliable() const override { return unreliable_; }
    void poll() override {}
    // The attempt is recorded before the answer is given, so a refused send shows up in sent as
    // well. Only the size is kept, because the span is just a view of the caller's bytes.
    SendError send_packet(int peer, ByteSpan packet, int channel, bool reliable) override {
        sent.push_back({peer, channel, reliable, packet.size()});
        return answer;
    }
    std::size_t pending_bytes(int) const override { return 0; }
    void disconnect_peer(int) override {}
    void close() override {}

    struct Sent {
        int peer, channel;
        bool reliable;
        std::size_t size;
    };
    std::vector<Sent> sent;
    SendError answer = SendError::Ok;

  private:
    bool unreliable_;
};

// A null layer and a layer without a transport are told apart by nothing: both answer Unconfigured
// and report no unreliable channel.
TEST(ProtocolSend, UnconfiguredLayers) {
    const Bytes p = bytes({12});
    EXPECT_EQ(send(nullptr, 2, p, true), SendError::Unconfigured);
    PacketLayer layer = make_multiplayer(PeerRole::Server);
    EXPECT_EQ(send(&layer, 2, p, false), SendError::Unconfigured);
    EXPECT_FALSE(supports_unreliable(&layer));
    EXPECT_FALSE(supports_unreliable(nullptr));
}

// The last argument of send marks a packet that may travel unreliably. With true it goes to
// CH_SNAPSHOT if the transport offers that, and otherwise falls back to CH_RELIABLE with reliable
// set. With false it stays on the reliable channel in both runs.
TEST(ProtocolSend, RoutesSnapshotsUnreliableOnlyWhereOffered) {
    const Bytes p = bytes({12, 0, 0});
    for (bool unreliable : {false, true}) {
        auto t = std::make_shared<RecordingTransport>(unreliable);
        PacketLayer layer = make_multiplayer(PeerRole::Server);
        ASSERT_TRUE(layer.attach(t));
        EXPECT_EQ(supports_unreliable(&layer), unreliable);
        EXPECT_EQ(send(&layer, 5, p, true), SendError::Ok);
        EXPECT_EQ(send(&layer, 5, p, false), SendError::Ok);
        // An ASSERT, since the lines below index both entries.
        ASSERT_EQ(t->sent.size(), 2u);
        EXPECT_EQ(t->sent[0].channel, unreliable ? CH_SNAPSHOT : CH_RELIABLE);
        EXPECT_EQ(t->sent[0].reliable, !unreliable);
        EXPECT_EQ(t->sent[1].channel, CH_RELIABLE);
        EXPECT_TRUE(t->sent[1].reliable);
        EXPECT_EQ(t->sent[1].peer, 5);
        t->answer = SendError::BufferFull;
        EXPECT_EQ(send(&layer, 5, p, false), SendError::BufferFull);  // passed through unchanged
    }
}

// A refused attach, for the wrong role or for null, leaves the layer without a transport.
TEST(ProtocolSend, LayerTakesOnlyItsOwnRole) {
    MemoryNetwork net;
    auto server = net.listen();
    PacketLayer client = make_multiplayer(PeerRole::Client);
    EXPECT_FALSE(client.attach(server));
    EXPECT_FALSE(client.attach(nullptr));
    EXPECT_EQ(client.transport(), nullptr);
}

// A server and clients on one in-memory network, with what each end heard.
struct Ends {
    // Must be declared before server, whose initializer calls net.listen(); members are built in
    // declaration order.
    MemoryNetwork net;
    std::shared_ptr<MemoryTransport> server = net.listen();
    std::vector<std::string> server_log;
    std::vector<std::string> client_log;

    Ends() { watch(*server, server_log); }

    // The callbacks hold the log by reference, so it has to exist for as long as the transport may
    // emit. "+2" means peer 2 connected, "-2" that it left, and "2:20" that it sent 20 bytes.
    static void watch(PacketTransport& t, std::vector<std::string>& log) {
        t.peer_connected.connect([&log](int p) { log.push_back("+" + std::to_string(p)); });
        t.peer_disconnected.connect([&log](int p) { log.push_back("-" + std::to_string(p)); });
        t.connection_failed.connect([&log] { log.push_back("failed"); });
        t.packet_received.connect([&log](int p, ByteSpan b) {
            log.push_back(std::to_string(p) + ":" + std::to_string(b.size()));
        });
    }

    // Every client made here writes to the same client_log, and the entries do not say which
    // client heard them.
    std::shared_ptr<MemoryTransport> client() {
        auto c = net.connect();
        watch(*c, client_log);
        return c;
    }
};

TEST(ProtocolMemoryTransport, ConnectsAndDeliversInOrderOnPoll) {
    Ends e;
    auto c = e.client();
    // connect() alone only starts the connection; until the client polls, a send is refused with
    // NotConnected.
    EXPECT_EQ(c->status(), PacketTransport::Status::Connecting);
    EXPECT_EQ(c->send_packet(SERVER_PEER, bytes({1}), CH_RELIABLE, true), SendError::NotConnected);
    c->poll();
    e.server->poll();
    EXPECT_EQ(c->status(), PacketTransport::Status::Connected);
    // Each end numbers the other: the client sees the server as peer 1, the server sees its first
    // client as peer 2.
    EXPECT_EQ(e.client_log, (std::vector<std::string>{"+1"}));
    EXPECT_EQ(e.server_log, (std::vector<std::string>{"+2"}));

    PacketLayer layer = make_multiplayer(PeerRole::Client);
    ASSERT_TRUE(layer.attach(c));
    EXPECT_FALSE(supports_unreliable(&layer));  // like WebSocket
    EXPECT_EQ(send(&layer, SERVER_PEER, make_join(0, "", 0, "a", 0), false), SendError::Ok);
    EXPECT_EQ(send(&layer, SERVER_PEER, make_input(1, 0.0, false), true), SendError::Ok);
    // Packets count as pending until the receiving end polls: 20 bytes of join and 10 of input
    // make 30, and the server's poll below brings that to 0.
    EXPECT_EQ(c->pending_bytes(SERVER_PEER), 20u + 10u);
    e.server->poll();
    EXPECT_EQ(c->pending_bytes(SERVER_PEER), 0u);
    EXPECT_EQ(e.server_log, (std::vector<std::string>{"+2", "2:20", "2:10"}));

    EXPECT_EQ(e.server->send_packet(2, bytes({16, 0, 0}), CH_RELIABLE, true), SendError::Ok);
    // Peer 3 never connected, which gives UnknownPeer rather than NotConnected.
    EXPECT_EQ(e.server->send_packet(3, bytes({16, 0, 0}), CH_RELIABLE, true),
              SendError::UnknownPeer);
    // Polling the layer polls its transport, so the three bytes sent by the server reach the
    // client's log here.
    layer.poll();
    EXPECT_EQ(e.client_log, (std::vector<std::string>{"+1", "1:3"}));
}

TEST(ProtocolMemoryTransport, OutboundLimitsRefuseSends) {
    MemoryNetwork net;
    // At most 100 bytes and 3 packets may wait per peer. Two packets of 40 make 80; a third would
    // make 120 and is refused without changing the total. One byte then fits as the third packet
    // (81 bytes), but another is refused by the packet count, although 82 bytes would fit.
    auto server = net.listen({100, 3});
    auto c = net.connect();
    c->poll();
    server->poll();
    const Bytes forty(40, 0);
    EXPECT_EQ(server->send_packet(2, forty, CH_RELIABLE, true), SendError::Ok);
    EXPECT_EQ(server->send_packet(2, forty, CH_RELIABLE, true), SendError::Ok);
    EXPECT_EQ(server->send_packet(2, forty, CH_RELIABLE, true), SendError::BufferFull);  // bytes
    EXPECT_EQ(server->pending_bytes(2), 80u);
    EXPECT_EQ(server->send_packet(2, bytes({1}), CH_RELIABLE, true), SendError::Ok);
    EXPECT_EQ(server->send_packet(2, bytes({1}), CH_RELIABLE, true),
              SendError::BufferFull);  // count
    c->poll();                         // the client catches up
    EXPECT_EQ(server->pending_bytes(2), 0u);
    EXPECT_EQ(server->send_packet(2, forty, CH_RELIABLE, true), SendError::Ok);
}

TEST(ProtocolMemoryTransport, QueuedPacketsArriveBeforeTheClose) {
    Ends e;
    auto c = e.client();
    c->poll();
    e.server->poll();
    e.server->send_packet(2, bytes({15, 0, 0, 4}), CH_RELIABLE, true);
    e.server->disconnect_peer(2);
    // The peer is still known but already closing, hence NotConnected and not UnknownPeer.
    EXPECT_EQ(e.server->send_packet(2, bytes({1}), CH_RELIABLE, true), SendError::NotConnected);
    c->send_packet(SERVER_PEER, bytes({9}), CH_RELIABLE, true);  // crosses the close: dropped
    // One poll delivers the queued packet and then the close, so "1:4" comes before "-1".
    c->poll();
    e.server->poll();
    EXPECT_EQ(e.client_log, (std::vector<std::string>{"+1", "1:4", "-1"}));
    EXPECT_EQ(e.server_log, (std::vector<std::string>{"+2", "-2"}));
    EXPECT_EQ(c->status(), PacketTransport::Status::Disconnected);
    EXPECT_EQ(e.server->connection_count(), 0u);
}

TEST(ProtocolMemoryTransport, FailuresAndClientClose) {
    MemoryNetwork net;
    std::vector<std::string> log;
    // Nobody is listening yet, so the first poll reports a failure and no "+1" is ever logged.
    auto lonely = net.connect();
    Ends::watch(*lonely, log);
    lonely->poll();
    EXPECT_EQ(log, (std::vector<std::string>{"failed"}));
    EXPECT_EQ(lonely->status(), PacketTransport::Status::Disconnected);

    auto server = net.listen();
    EXPECT_EQ(net.listen(), nullptr);  // one server at a time
    std::vector<std::string> server_log;
    Ends::watch(*server, server_log);
    {
        auto c = net.connect();
        c->poll();
        server->poll();
        c->send_packet(SERVER_PEER, bytes({4}), CH_RELIABLE, true);
    }  // the client end goes away: its last packet still arrives, then the close
    server->poll();
    EXPECT_EQ(server_log, (std::vector<std::string>{"+2", "2:1", "-2"}));

    // A server that closes before a client's connection was ever seen.
    auto late = net.connect();
    std::vector<std::string> late_log;
    Ends::watch(*late, late_log);
    // late has not polled yet, so for it the connection never existed: it logs "failed", not "-1".
    // The server logs nothing about it either.
    server->close();
    late->poll();
    EXPECT_EQ(late_log, (std::vector<std::string>{"failed"}));
    server->poll();
    EXPECT_EQ(server_log, (std::vector<std::string>{"+2", "2:1", "-2"}));
    EXPECT_NE(net.listen(), nullptr);  // listening again after the close
}

TEST(ProtocolMemoryTransport, ListenersMayDropTheTransportWhilePolled) {
    Ends e;
    auto c = e.client();
    c->poll();
    e.server->poll();
    e.server->send_packet(2, bytes({1}), CH_RELIABLE, true);
    // A second packet is queued so that got would reach 2 if polling went on after the close.
    e.server->send_packet(2, bytes({2}), CH_RELIABLE, true);
    PacketLayer layer = make_multiplayer(PeerRole::Client);
    layer.attach(c);
    int got = 0;
    // Gives up both of the test's references from inside the transport's own poll, which has to
    // survive that. close() must come before reset(), which leaves c null.
    c->packet_received.connect([&](int, ByteSpan) {
        ++got;
        layer.detach();
        c->close();
        c.reset();
    });
    layer.poll();
    EXPECT_EQ(got, 1);  // nothing more is read once the end closed
}

}  // namespace
}  // namespace zibble::Protocol
