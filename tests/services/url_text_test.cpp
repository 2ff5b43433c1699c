/*
 * Checks URL escaping, query lookup, host extraction and the loopback test against small fixed
 * examples.
 */
#include "services/url_text.h"

#include <gtest/gtest.h>

namespace zibble {
namespace {

TEST(UrlText, EncodingAndQueries) {
    EXPECT_EQ(uri_encode("a-b_c.d~e"), "a-b_c.d~e");
    // The ü is two bytes in UTF-8 and becomes two escapes. Encoding writes a space as %20;
    // decoding takes + as well.
    EXPECT_EQ(uri_encode("Zed & Co/ü"), "Zed%20%26%20Co%2F%C3%BC");
    EXPECT_EQ(uri_decode("Zed%20%26+Co%2f"), "Zed & Co/");
    EXPECT_EQ(uri_decode("100%"), "100%");  // a broken escape stays
    EXPECT_EQ(uri_decode("%zz%4"), "%zz%4");
    EXPECT_EQ(uri_decode("%-1"), "%-1");
    EXPECT_EQ(query_value("?a=1&api=http%3A%2F%2Fh&b", "api"), "http://h");
    EXPECT_EQ(query_value("b&a=2", "b"), "");
    // Names must match whole: neither apix nor xapi counts as api.
    EXPECT_FALSE(query_value("?apix=1&xapi=2", "api").has_value());
}

TEST(UrlText, HostsAndLoopback) {
    const std::pair<const char*, const char*> hosts[] = {
        {"http://LocalHost:80/x", "localhost"},
        {"https://user:pw@127.0.0.1:9/", "127.0.0.1"},
        {"http://[::1]:8080", "::1"},
        {"ws://127.0.0.1", ""},
        {"http://h?q", "h"},
    };
    for (const auto& [url, host] : hosts)
        EXPECT_EQ(url_host(url), host) << url;
    for (const char* yes : {"localhost", "127.0.0.1", "127.8.9.10", "::1"}) {
        EXPECT_TRUE(is_loopback_host(yes)) << yes;
    }
    // A loopback prefix is not enough: the whole host must match.
    for (const char* no : {"localhost.example", "127.0.0.1.example", "10.0.0.1", "", "::2"}) {
        EXPECT_FALSE(is_loopback_host(no)) << no;
    }
}

}  // namespace
}  // namespace zibble
