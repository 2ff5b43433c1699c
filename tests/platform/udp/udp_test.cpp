// UDP on the loopback address only.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/udp/interfaces.h"
#include "platform/udp/udp_socket.h"

namespace zibble::udp {
namespace {

constexpr const char* kLoopback = "127.0.0.1";

// Loopback datagrams are queued by the time the send returns; a few tries
// cover a busy machine without waiting on the clock.
std::optional<Datagram> receive_soon(UdpSocket& s) {
    for (int i = 0; i < 100000; ++i) {
        if (auto d = s.receive()) return d;
    }
    return std::nullopt;
}

TEST(Udp, DatagramsGoBothWaysWithTheirSource) {
    UdpSocket host, scanner;
    std::string error;
    ASSERT_TRUE(host.bind(0, &error, kLoopback)) << error;
    ASSERT_TRUE(scanner.bind(0, &error)) << error;  // all interfaces, any free port
    ASSERT_GT(host.local_port(), 0);
    ASSERT_GT(scanner.local_port(), 0);
    EXPECT_NE(host.local_port(), scanner.local_port());
    EXPECT_FALSE(host.receive());  // nothing waits: answers at once

    ASSERT_TRUE(scanner.send_to(kLoopback, host.local_port(), "ZBLP1", &error)) << error;
    const auto probe = receive_soon(host);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->data, "ZBLP1");
    EXPECT_EQ(probe->address, kLoopback);
    EXPECT_EQ(probe->port, scanner.local_port());

    // A reply to the probe's source; bytes of any value, and an empty datagram.
    constexpr char kReply[] = "ZBLR1{\"code\":\"AB\0D\"}\xff";
    const std::string reply(kReply, sizeof kReply - 1);
    ASSERT_TRUE(host.send_to(probe->address, probe->port, reply));
    ASSERT_TRUE(host.send_to(probe->address, probe->port, ""));
    const auto first = receive_soon(scanner);
    const auto second = receive_soon(scanner);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->data, reply);
    EXPECT_EQ(first->port, host.local_port());
    EXPECT_EQ(second->data, "");
    EXPECT_FALSE(scanner.receive());
}

TEST(Udp, BindFailuresAreReportedAndLeaveTheSocketUsable) {
    UdpSocket first, second;
    std::string error;
    ASSERT_TRUE(first.bind(0, &error, kLoopback)) << error;
    const uint16_t taken = first.local_port();
    EXPECT_FALSE(second.bind(taken, &error, kLoopback));
    EXPECT_NE(error.find(std::to_string(taken)), std::string::npos) << error;
    EXPECT_FALSE(second.is_bound());
    EXPECT_EQ(second.local_port(), 0);
    EXPECT_FALSE(second.bind(0, &error, "not-an-address"));
    EXPECT_FALSE(first.bind(0, &error));  // bound already
    EXPECT_EQ(first.local_port(), taken);

    // The fallback a scanner uses: the port comes free, a given port binds.
    first.close();
    EXPECT_FALSE(first.is_bound());
    ASSERT_TRUE(second.bind(taken, &error, kLoopback)) << error;
    EXPECT_EQ(second.local_port(), taken);
}

TEST(Udp, SendsThatCannotGoOutFailWithoutThrowing) {
    UdpSocket s;
    std::string error;
    EXPECT_FALSE(s.send_to(kLoopback, 9, "x", &error));  // not bound
    EXPECT_FALSE(s.receive());
    ASSERT_TRUE(s.bind(0, &error, kLoopback)) << error;
    for (const char* bad : {"", "localhost", "::1", "300.1.1.1", "10.0.0"}) {
        EXPECT_FALSE(s.send_to(bad, 9, "x", &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // Larger than any datagram can be.
    EXPECT_FALSE(s.send_to(kLoopback, s.local_port(), std::string(70000, 'x'), &error));
}

TEST(Udp, TheInterfaceListHoldsTheLoopbackAddress) {
    const auto list = local_ipv4_addresses();
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const InterfaceAddress& a) {
        return a.address == kLoopback && !a.name.empty();
    }));
    for (const InterfaceAddress& a : list)
        EXPECT_EQ(std::count(a.address.begin(), a.address.end(), '.'), 3) << a.address;
}

}  // namespace
}  // namespace zibble::udp
