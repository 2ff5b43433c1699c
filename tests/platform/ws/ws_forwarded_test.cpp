#include "platform/ws/ws_forwarded.h"

#include <gtest/gtest.h>

#include <string>

namespace zibble {
namespace {

TEST(TrustedProxies, OnlyATrustedPeerNamesItsClient) {
    TrustedProxies proxies;
    ASSERT_TRUE(proxies.set({"127.0.0.1", "::1", "198.51.100.2"}));
    struct Case {
        std::string peer;
        std::string forwarded_for;
        std::string client;
    };
    const Case cases[] = {
        // Not a proxy: its header is its own invention.
        {"203.0.113.5", "192.0.2.1", "203.0.113.5"},
        // A proxy without the header, or with nothing usable in it.
        {"127.0.0.1", "", "127.0.0.1"},
        {"127.0.0.1", "not-an-address", "127.0.0.1"},
        // The proxy's own entry is the rightmost one; what the client wrote
        // before it counts for nothing.
        {"127.0.0.1", "192.0.2.66, 203.0.113.7", "203.0.113.7"},
        {"127.0.0.1", "203.0.113.7,  198.51.100.2", "203.0.113.7"},  // through two proxies
        {"::1", "2001:DB8::7", "2001:db8::7"},
        {"127.0.0.1", "[2001:db8::7]:4711", "2001:db8::7"},
        {"127.0.0.1", "203.0.113.7:4711", "203.0.113.7"},
        // A forged entry behind the real one ends the walk at the real one.
        {"127.0.0.1", "garbage, 203.0.113.7, 198.51.100.2", "203.0.113.7"},
        // Junk right of every address: the proxy itself.
        {"127.0.0.1", "203.0.113.7, junk", "127.0.0.1"},
        // Only proxies named: the leftmost of them.
        {"127.0.0.1", "198.51.100.2, 127.0.0.1", "198.51.100.2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proxies.client_of(c.peer, c.forwarded_for), c.client)
            << c.peer << " / " << c.forwarded_for;
}

TEST(TrustedProxies, ABadEntryLeavesTheSetAsItWas) {
    TrustedProxies proxies;
    ASSERT_TRUE(proxies.set({"127.0.0.1"}));
    std::string bad;
    EXPECT_FALSE(proxies.set({"::1", "proxy.example"}, &bad));
    EXPECT_EQ(bad, "proxy.example");
    EXPECT_TRUE(proxies.contains("127.0.0.1"));
    EXPECT_FALSE(proxies.contains("::1"));
    EXPECT_EQ(proxies.client_of("127.0.0.1", "203.0.113.7"), "203.0.113.7");
}

}  // namespace
}  // namespace zibble
