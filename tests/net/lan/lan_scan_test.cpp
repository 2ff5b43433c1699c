// Scanning for LAN rooms: addresses, replies, the published list, and a real
// host found on loopback.
#include "net/lan/lan_scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/lan/lan_fixture.h"
#include "net/lan/lan_host.h"
#include "net/protocol/client_messages.h"
#include "net/protocol/memory_transport.h"
#include "net/server/room_clock.h"
#include "net/server/room_server.h"
#include "platform/engine/scene_tree.h"

namespace zibble::test {
namespace {

// Feeds LanScan hand-written replies and steps its clock through process, then lets it find a real
// LanHost over loopback UDP. A reply goes in through handle_reply, which returns whether it
// changed anything; the rooms list and the rooms_changed signal are read after the next process
// call, which also drops rooms that have stopped answering. Time is the sum of the deltas given to
// process, so expiry is tested without sleeping. In the last test the client link, the host and
// the scene tree holding the scanner have to be stepped together, or no packet gets through.
TEST(LanScan, PrivateAddressesOfWifiInterfacesComeFirstAndGiveTheSubnets) {
    const std::vector<udp::InterfaceAddress> interfaces = {
        {"lo", "127.0.0.1"},     {"wlan0", "192.168.1.23"}, {"rmnet0", "10.12.0.7"},
        {"en0", "192.168.1.23"}, {"eth1", "8.8.8.8"},
    };
    const std::vector<std::string> order = LanScan::private_ipv4_order(interfaces);
    EXPECT_EQ(order, (std::vector<std::string>{"192.168.1.23", "10.12.0.7"}));
    EXPECT_EQ(LanScan::subnets_of(order), (std::vector<std::string>{"192.168.1.", "10.12.0."}));
    EXPECT_EQ(LanScan::subnets_of({"10.0.1.2", "10.0.2.2", "10.0.1.9", "10.0.3.2", "10.0.4.2"}),
              (std::vector<std::string>{"10.0.1.", "10.0.2.", "10.0.3."}));

    // The private 172 block runs from 172.16 to 172.31, so 172.15 and 172.32 in the second list
    // sit just outside its ends. The malformed entries there have too few, too many, empty or
    // non-numeric parts.
    for (const char* yes : {"10.0.0.1", "172.16.0.4", "172.31.255.9", "192.168.0.1"})
        EXPECT_TRUE(LanScan::is_private_v4(yes)) << yes;
    for (const char* no : {"172.15.0.4", "172.32.0.4", "192.169.0.1", "127.0.0.1", "10.0.0",
                           "10.0.0.1.5", "10.a.0.1", "10..0.1", "", "11.0.0.1"})
        EXPECT_FALSE(LanScan::is_private_v4(no)) << no;
}

TEST(LanScan, RepliesAreCheckedAndFilledWithDefaults) {
    LanScan scan;
    ASSERT_TRUE(scan.handle_reply(R"(ZBLR1{"code":"abcd","port":9580})", "10.0.0.5"));
    // A zero step brings the list up to date without ageing the room.
    scan.process(0.0);
    ASSERT_EQ(scan.rooms.size(), 1u);
    // The reply holds a code and a port and nothing else, so the other fields show the defaults. A
    // missing version reads as 0, which does not count as compatible, yet the room is still
    // listed.
    LanRoomInfo expected;
    expected.ip = "10.0.0.5";
    expected.port = 9580;
    expected.code = "ABCD";
    expected.mode = Mode::ENDLESS;
    expected.players = 0;
    expected.max = 12;
    expected.host = "Player";
    expected.v = 0;
    expected.compatible = false;
    EXPECT_EQ(scan.rooms[0], expected);

    // An optional field may be absent, but one that is present and wrong rejects the whole reply
    // instead of falling back to its default. 4294967300 is 2^32 + 4: cut to 32 bits it would
    // become 4, the version that passes as compatible further down.
    for (const char* ignored : {
             R"(ZBLR1{"code":"ABC","port":9580})",
             R"(ZBLR1{"code":"ABCD","port":0})",
             R"(ZBLR1{"code":"ABCD","port":65536})",
             R"(ZBLR1{"code":"ABCD"})",
             "ZBLR1",
             "ZBLR1not json",
             R"(ZBLR1["code","ABCD"])",
             R"(ZBLP1{"code":"ABCD","port":9580})",
             // Fields of the wrong type or out of range.
             R"(ZBLR1{"code":"ABCD","port":"9580"})",
             R"(ZBLR1{"code":2345,"port":9580})",
             R"(ZBLR1{"code":"ABCD","port":9580,"mode":2})",
             R"(ZBLR1{"code":"ABCD","port":9580,"mode":-1})",
             R"(ZBLR1{"code":"ABCD","port":9580,"mode":"1"})",
             R"(ZBLR1{"code":"ABCD","port":9580,"v":4294967300})",
             R"(ZBLR1{"code":"ABCD","port":9580,"v":-1})",
             R"(ZBLR1{"code":"ABCD","port":9580,"players":-3})",
             R"(ZBLR1{"code":"ABCD","port":9580,"players":1e300})",
             R"(ZBLR1{"code":"ABCD","port":9580,"max":"12"})",
             R"(ZBLR1{"code":"ABCD","port":9580,"host":["Bob"]})",
         }) {
        // To a scanner that has seen nothing, every reply it keeps is a change.
        LanScan fresh;
        EXPECT_FALSE(fresh.handle_reply(ignored, "10.0.0.6")) << ignored;
    }

    ASSERT_TRUE(scan.handle_reply(
        R"(ZBLR1{"code":"WXYZ","port":9582.7,"mode":1,"players":150,"max":0,"host":"  Bo\u200bb  ","v":4})",
        "10.0.0.7"));
    scan.process(0.0);
    ASSERT_EQ(scan.rooms.size(), 2u);
    // Picked by code, so the check does not lean on the sort order.
    const LanRoomInfo& r = scan.rooms[0].code == "WXYZ" ? scan.rooms[0] : scan.rooms[1];
    EXPECT_EQ(r.port, 9582);
    EXPECT_EQ(r.mode, Mode::RUSH);
    EXPECT_EQ(r.players, 99);
    EXPECT_EQ(r.max, 1);
    EXPECT_EQ(r.host, "Bob");
    EXPECT_TRUE(r.compatible);
}

TEST(LanScan, TheListHasEachCodeOnceSortedByHostAndChangesOnlyWhenTheRoomsDo) {
    LanScan scan;
    int published = 0;
    scan.rooms_changed.connect([&](const std::vector<LanRoomInfo>&) { ++published; });
    scan.handle_reply(R"(ZBLR1{"code":"BBBB","port":9580,"host":"bob","players":1})", "10.0.0.2");
    scan.handle_reply(R"(ZBLR1{"code":"AAAA","port":9580,"host":"Amy"})", "10.0.0.3");
    // The same room through a second address of its host.
    scan.handle_reply(R"(ZBLR1{"code":"BBBB","port":9580,"host":"bob","players":1})",
                      "192.168.0.2");
    // Three replies came in before this step and they lead to a single published list. The clock
    // now stands at 0.5.
    scan.process(0.5);
    EXPECT_EQ(published, 1);
    ASSERT_EQ(scan.rooms.size(), 2u);
    EXPECT_EQ(scan.rooms[0].host, "Amy");  // capitals sort first
    EXPECT_EQ(scan.rooms[1].host, "bob");
    EXPECT_EQ(scan.rooms[1].ip, "10.0.0.2");  // the address seen first

    // The same reply again, or one with another capacity: no change.
    EXPECT_FALSE(scan.handle_reply(
        R"(ZBLR1{"code":"BBBB","port":9580,"host":"bob","players":1,"max":5})", "10.0.0.2"));
    // An unchanged reply still counts as a sign of life: bob is refreshed here and again below,
    // while Amy is not.
    scan.process(0.5);
    EXPECT_EQ(published, 1);
    // A new player count is.
    EXPECT_TRUE(scan.handle_reply(R"(ZBLR1{"code":"BBBB","port":9580,"host":"bob","players":2})",
                                  "10.0.0.2"));
    scan.process(0.5);
    EXPECT_EQ(published, 2);
    EXPECT_EQ(scan.rooms[1].players, 2);

    // Amy last answered at 0.0: gone once more than 3.5 s have passed.
    scan.process(2.0);  // clock 3.5
    EXPECT_EQ(scan.rooms.size(), 2u);
    // At exactly 3.5 Amy was still listed, because the limit has to be exceeded. The steps of 0.5
    // and 2.0 are exact in binary, so no rounding blurs that boundary. At 3.6 she goes, while bob,
    // last heard at 1.0, is 2.6 s old and stays.
    scan.process(0.1);
    EXPECT_EQ(published, 3);
    ASSERT_EQ(scan.rooms.size(), 1u);
    EXPECT_EQ(scan.rooms[0].host, "bob");
}

TEST(LanScan, FindsAHostOnLoopbackAndLosesItWhenItStops) {
    // The host's room server runs on an in-memory network; discovery is real.
    ManualServerClock clock;
    // The hooks below hold a pointer to clock and a reference to net, so both are declared before
    // host and outlive it.
    Protocol::MemoryNetwork net;
    LanHost host;
    host.discovery_port = free_udp_port();
    host.room_ports = {free_tcp_port()};
    host.host_name = "Hosty";
    host.log_sink = [](const std::string&) {};
    host.server_setup = [&](net::RoomServerSettings&, net::RoomServerHooks& s) {
        s.clock = &clock;
        s.log_sink = [](const std::string&) {};
        // The address and port arguments are ignored: joins travel through net, while the scan
        // still has to report the host's own port number.
        s.make_transport = [&](const std::string&, int, std::string&) {
            return std::shared_ptr<Protocol::PacketTransport>(net.listen());
        };
    };
    ASSERT_TRUE(host.start());
    // The room to be found exists once a client has created it. This client is also the one player
    // the scan counts later.
    auto link = net.connect();
    link->poll();
    link->send_packet(Protocol::SERVER_PEER,
                      Protocol::make_join(Protocol::ACTION_CREATE, "", 0, "Hosty", 0, -1, -1, 0),
                      Protocol::CH_RELIABLE, true);
    // The room server takes its time from the manual clock, so the clock is advanced by the same
    // sixtieth of a second that process is given.
    for (int i = 0; i < 6; ++i) {
        clock.advance(1.0 / 60.0);
        link->poll();
        host.process(1.0 / 60.0);
    }
    // at throws if no room was created, which fails the test here instead of reading past the end.
    const std::string code = host.server()->room_codes().at(0);

    SceneTree tree;
    auto made = std::make_unique<LanScan>();
    // The tree takes ownership in add_child, so a plain pointer is kept for the rest of the test.
    LanScan* scan = made.get();
    // Everything is configured before add_child, since the scanner already has its socket open
    // when that call returns.
    scan->interfaces = [] { return std::vector<udp::InterfaceAddress>{}; };  // no subnet
    scan->extra_targets = {"127.0.0.1"};
    scan->discovery_port = host.discovery_port;
    std::vector<std::vector<LanRoomInfo>> lists;
    scan->rooms_changed.connect([&](const std::vector<LanRoomInfo>& r) { lists.push_back(r); });
    tree.root()->add_child(std::move(made));
    EXPECT_GT(scan->local_port(), 0);
    EXPECT_TRUE(scan->subnets.empty());

    // One round for all parties. The scanner's clock moves by 0.05 while the room server's stands
    // still, so waiting does not age the room.
    auto step = [&] {
        tree.iteration(0.05);
        link->poll();
        host.process(0.0);
    };
    ASSERT_TRUE(wait_until([&] { return !lists.empty(); }, step));
    ASSERT_EQ(lists.back().size(), 1u);
    const LanRoomInfo& room = lists.back()[0];
    EXPECT_EQ(room.ip, "127.0.0.1");
    EXPECT_EQ(room.port, host.port());
    EXPECT_EQ(room.code, code);
    EXPECT_EQ(room.host, "Hosty");
    EXPECT_EQ(room.players, 1);
    EXPECT_TRUE(room.compatible);

    host.stop();
    const double stopped_at = scan->clock();
    ASSERT_TRUE(wait_until([&] { return scan->rooms.empty(); }, step, 10.0));
    // A room's age counts from its last reply, which can lie some time before the stop, hence the
    // allowance of one second.
    EXPECT_GT(scan->clock() - stopped_at, LanScan::ROOM_TTL - 1.0);
    // One list when the room appeared and one when it went; the replies in between changed
    // nothing.
    EXPECT_EQ(lists.size(), 2u);

    // queue_free leaves the deletion to the next iteration. Running it here frees the scanner
    // while lists, which the connected lambda writes to, still exists.
    scan->queue_free();
    tree.iteration(0.0);
}

}  // namespace
}  // namespace zibble::test
