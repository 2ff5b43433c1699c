/*
 * Tests three small helpers: the loopback check on host names, the canonical spelling of
 * addresses, and the random 32-bit source. The two address tests are tables of inputs with the
 * expected answers, so a new case is one more row, and the failing text is printed with the
 * mismatch.
 */
#include "platform/sys/net_address.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sys/secure_random.h"

namespace zibble {
namespace {

// All of 127.x.x.x counts, with or without brackets for IPv6. "127.0.0.1.example.org" is a name
// that could resolve anywhere, so matching the beginning is not enough.
TEST(NetAddress, OnlyLoopbackNamesAndLiteralsAreLoopback) {
    struct Case {
        std::string host;
        bool loopback;
    };
    const Case cases[] = {
        {"localhost", true},
        {"LOCALHOST", true},
        {"127.0.0.1", true},
        {"127.8.9.10", true},
        {"::1", true},
        {"[::1]", true},
        {"", false},
        {"128.0.0.1", false},
        {"10.0.0.5", false},
        {"127.0.0.1.example.org", false},
        {"api.example.org", false},
        {"2001:db8::1", false},
        {"[2001:db8::1]", false},
        {"localhost.", false},
        {"0.0.0.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_loopback_host(c.host), c.loopback) << c.host;
}

// Texts for one address must become equal so that they can be compared as strings: brackets go,
// hex turns to lower case, and an IPv4 address mapped into IPv6 becomes plain IPv4. Ports, zone
// suffixes and leading spaces are refused, not trimmed.
TEST(NetAddress, OneAddressHasOneCanonicalText) {
    struct Case {
        std::string text;
        std::string canonical;  // "" = not an address
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"::ffff:127.0.0.1", "127.0.0.1"},  // what a dual-stack listener sees
        {"[::FFFF:203.0.113.9]", "203.0.113.9"},
        {"2001:DB8:0:0::1", "2001:db8::1"},
        {"[2001:db8::1]", "2001:db8::1"},
        {"::1", "::1"},
        {"", ""},
        {"localhost", ""},
        {"1.2.3", ""},
        {"203.0.113.9:80", ""},
        {"fe80::1%eth0", ""},
        {" 10.1.1.1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canonical_address(c.text).value_or(""), c.canonical) << c.text;
}

TEST(SecureRandom, NeverZeroAndNotConstant) {
    uint32_t first = secure_random_u32();
    bool differs = false;
    for (int i = 0; i < 64; ++i) {
        const uint32_t v = secure_random_u32();
        EXPECT_NE(v, 0u);
        // Single draws may repeat by chance, so one difference among the 64 is enough.
        differs = differs || v != first;
    }
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace zibble
