// Hosting a LAN room: room ports, discovery answers and the room description.
#include "net/lan/lan_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/lan/lan_fixture.h"
#include "net/protocol/client_messages.h"
#include "net/protocol/memory_transport.h"
#include "net/server/room_clock.h"
#include "net/server/room_server.h"

namespace zibble::test {
namespace {

// A host whose room server runs on an in-memory network on a hand-moved
// clock; probes and replies are real datagrams on loopback.
class LanHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Picked anew for each test, so the probes reach this host and not another program on a
        // fixed port.
        host.discovery_port = free_udp_port();
        host.room_ports = {free_tcp_port()};
        host.bind_address = "127.0.0.1";
        host.log_sink = [this](const std::string& l) { log.push_back(l); };
        host.server_setup = [this](net::RoomServerSettings&, net::RoomServerHooks& s) {
            s.clock = &clock;
            // Ignores the address and port it is given, so no TCP port is opened and the host's
            // start cannot fail on one. Tests of the port search set server_setup to null to get
            // the real listener.
            s.make_transport = [this](const std::string&, int, std::string&) {
                return std::shared_ptr<Protocol::PacketTransport>(net.listen());
            };
        };
        ASSERT_TRUE(prober.bind(0, nullptr, "127.0.0.1"));
    }

    // A player's link to the room server.
    std::shared_ptr<Protocol::MemoryTransport> join(int action, const std::string& code = "") {
        auto link = net.connect();
        link->poll();
        link->send_packet(Protocol::SERVER_PEER,
                          Protocol::make_join(action, code, 1, "P", 0, -1, -1, 0),
                          Protocol::CH_RELIABLE, true);
        // Kept so that frame() goes on polling the link after the caller drops the pointer.
        links.push_back(link);
        return link;
    }
    // The links are polled before the host runs, on a clock that has already moved. A dt of 0
    // passes messages along without letting any server time go by.
    void frame(double dt = 1.0 / 60.0) {
        clock.advance(dt);
        for (auto& l : links)
            l->poll();
        host.process(dt);
    }

    // Sends a datagram to the host and answers the replies that came back.
    std::vector<std::string> probe(const std::string& data) {
        prober.send_to("127.0.0.1", static_cast<uint16_t>(host.discovery_port), data);
        std::vector<std::string> replies;
        // Waits in real time, as the datagrams are real, while the server's clock stands still. It
        // returns with the first replies; an expected silence costs the full 0.3 s.
        wait_until([&] { return !replies.empty(); },
                   [&] {
                       frame(0.0);
                       while (auto d = prober.receive())
                           replies.push_back(d->data);
                   },
                   0.3);
        return replies;
    }

    // Members are destroyed in reverse order, so the clock and the network outlive the host, whose
    // server holds on to both.
    ManualServerClock clock;
    Protocol::MemoryNetwork net;
    std::vector<std::shared_ptr<Protocol::MemoryTransport>> links;
    LanHost host;
    udp::UdpSocket prober;
    std::vector<std::string> log;
};

TEST_F(LanHostTest, ATakenRoomPortIsSkippedForTheNextOne) {
    TakenTcpPort taken;
    const int free = free_tcp_port();
    // The taken port comes first, so the host has to fail on it before it tries the free one.
    host.room_ports = {taken.port(), free};
    host.server_setup = nullptr;  // the real WebSocket listener
    ASSERT_TRUE(host.start());
    EXPECT_EQ(host.port(), free);
    EXPECT_TRUE(host.hosting());
    EXPECT_TRUE(host.server()->listening());
    EXPECT_EQ(log.back(), "[lan] hosting on port " + std::to_string(free));
    bool failure_logged = false;
    for (const auto& l : log)
        failure_logged = failure_logged ||
                         l.find("cannot listen on 127.0.0.1:" + std::to_string(taken.port())) !=
                             std::string::npos;
    // The skipped port leaves its own line in the log, although start() as a whole succeeds.
    EXPECT_TRUE(failure_logged);

    // Starting again keeps the running server.
    net::RoomServer* server = host.server();
    EXPECT_TRUE(host.start());
    EXPECT_EQ(host.server(), server);
    host.stop();
    EXPECT_FALSE(host.hosting());
    EXPECT_EQ(host.port(), 0);
    EXPECT_FALSE(host.discoverable());
    host.stop();  // idle: harmless
}

TEST_F(LanHostTest, NoFreeRoomPortLeavesNothingBehind) {
    TakenTcpPort a, b;
    host.room_ports = {a.port(), b.port()};
    host.server_setup = nullptr;
    EXPECT_FALSE(host.start());
    EXPECT_FALSE(host.hosting());
    EXPECT_EQ(host.port(), 0);
    EXPECT_FALSE(host.discoverable());
    // The discovery port was never taken.
    udp::UdpSocket other;
    // Binding succeeds only if the failed start left the port alone or gave it back.
    EXPECT_TRUE(other.bind(static_cast<uint16_t>(host.discovery_port)));
}

TEST_F(LanHostTest, ABusyDiscoveryPortStillHostsTheRoom) {
    udp::UdpSocket other;
    ASSERT_TRUE(other.bind(static_cast<uint16_t>(host.discovery_port)));
    ASSERT_TRUE(host.start());
    EXPECT_TRUE(host.hosting());
    EXPECT_FALSE(host.discoverable());
    ASSERT_GE(log.size(), 2u);
    // The busy notice is second to last because the hosting line is still written after it, as on
    // a normal start.
    EXPECT_EQ(log[log.size() - 2], "[lan] discovery port " + std::to_string(host.discovery_port) +
                                       " busy: room " + std::to_string(host.port()) +
                                       " not discoverable");
}

TEST_F(LanHostTest, ProbesAreAnsweredOnlyOnceTheRoomExists) {
    host.host_name = "Abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(host.discoverable());
    frame(0.0);
    EXPECT_TRUE(probe("ZBLP1").empty());  // no room yet
    EXPECT_TRUE(host.room_info().is_null());

    join(Protocol::ACTION_CREATE);
    // Six frames are 0.1 s of server time, enough for the create request to arrive and its player
    // to be admitted.
    for (int i = 0; i < 6; ++i)
        frame();
    ASSERT_EQ(host.server()->room_codes().size(), 1u);
    const std::string code = host.server()->room_codes()[0];

    struct Case {
        std::string datagram;
        bool answered;
    };
    // The match is on the first five characters and minds case: text after them is allowed, a
    // shorter datagram is not. The reply's own prefix gets no answer, so two hosts cannot set each
    // other off.
    for (const Case& c : {Case{"ZBLP1", true}, Case{"ZBLP1 and more", true}, Case{"ZBLP", false},
                          Case{"ZBLR1", false}, Case{"zblp1", false}}) {
        const std::vector<std::string> replies = probe(c.datagram);
        ASSERT_EQ(replies.size(), c.answered ? 1u : 0u) << c.datagram;
        if (!c.answered) continue;
        ASSERT_EQ(replies[0].substr(0, 5), "ZBLR1");
        const auto info = parse_json(replies[0].substr(5));
        ASSERT_TRUE(info && info->is_object()) << replies[0];
        EXPECT_EQ(*info, host.room_info());
        EXPECT_EQ((*info)["v"], Protocol::VERSION);
        EXPECT_EQ((*info)["code"], code);
        EXPECT_EQ((*info)["mode"], 1);
        EXPECT_EQ((*info)["players"], 1);
        EXPECT_EQ((*info)["max"], 12);
        // The 30-character name is cut to its first 24, which end at x.
        EXPECT_EQ((*info)["host"], "Abcdefghijklmnopqrstuvwx");
        EXPECT_EQ((*info)["port"], host.port());
        // Pins the whole set of keys: a field added to the description needs a check here and a
        // new count.
        EXPECT_EQ(info->size(), 7u);
    }
}

TEST_F(LanHostTest, OnlyProbesFromPrivateOrLoopbackAddressesAreAnswered) {
    ASSERT_TRUE(host.start());
    frame(0.0);
    join(Protocol::ACTION_CREATE);
    for (int i = 0; i < 6; ++i)
        frame();
    // Without a room no probe is answered, and the refused cases below would pass for the wrong
    // reason.
    ASSERT_FALSE(host.room_info().is_null());

    struct Case {
        const char* source;
        bool answered;
    };
    // The cases sit on the edges of the private ranges: 172.16 and 172.31 are answered, their
    // neighbours 172.15 and 172.32 are not. Shared (100.64) and link-local (169.254) addresses are
    // refused too.
    for (const Case& c :
         {Case{"127.0.0.1", true}, Case{"127.4.5.6", true}, Case{"10.0.0.9", true},
          Case{"172.16.0.1", true}, Case{"172.31.255.9", true}, Case{"192.168.1.23", true},
          Case{"8.8.8.8", false}, Case{"172.15.0.4", false}, Case{"172.32.0.4", false},
          Case{"100.64.0.1", false}, Case{"169.254.1.1", false}, Case{"192.169.0.1", false},
          Case{"", false}}) {
        // Asked directly with a made-up source, since real datagrams in this test come only from
        // loopback.
        const auto reply = host.reply_to("ZBLP1", c.source);
        EXPECT_EQ(reply.has_value(), c.answered) << c.source;
        if (reply) {
            EXPECT_EQ(reply->substr(0, 5), "ZBLR1");
        }
    }
}

TEST_F(LanHostTest, PlayersCountConnectedAndJoiningButNotReservedSlots) {
    ASSERT_TRUE(host.start());
    frame(0.0);
    join(Protocol::ACTION_CREATE);
    for (int i = 0; i < 6; ++i)
        frame();
    const std::string code = host.server()->room_codes()[0];
    auto second = join(Protocol::ACTION_JOIN, code);
    for (int i = 0; i < 6; ++i)
        frame();
    // A third is accepted and waits for the next snapshot tick to be admitted.
    join(Protocol::ACTION_JOIN, code);
    // Frames of zero length keep the clock still, so the snapshot tick that would admit the third
    // player does not come and it stays in the joining list. The loop stops once it appears there.
    for (int i = 0; i < 60 && host.server()->get_room(code)->joining.empty(); ++i)
        frame(0.0);
    const net::Room* room = host.server()->get_room(code);
    ASSERT_EQ(room->peers.size(), 2u);
    ASSERT_EQ(room->joining.size(), 1u);
    // Two connected peers and one still joining make 3.
    EXPECT_EQ(host.room_info()["players"], 3);

    // The second drops out: its slot is kept for a rejoin but is no player.
    for (int i = 0; i < 6; ++i)
        frame();
    second->close();
    for (int i = 0; i < 6; ++i)
        frame();
    // The third has been admitted by now, so the creator and the third are counted and the
    // second's kept slot is not: 3 - 1 = 2.
    EXPECT_EQ(host.room_info()["players"], 2);
}

}  // namespace
}  // namespace zibble::test
