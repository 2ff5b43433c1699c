#include "platform/sys/net_address.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sys/secure_random.h"

namespace zibble {
namespace {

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

TEST(SecureRandom, NeverZeroAndNotConstant) {
    uint32_t first = secure_random_u32();
    bool differs = false;
    for (int i = 0; i < 64; ++i) {
        const uint32_t v = secure_random_u32();
        EXPECT_NE(v, 0u);
        differs = differs || v != first;
    }
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace zibble
