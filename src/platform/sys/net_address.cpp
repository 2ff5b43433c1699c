/*
 * Classifies and normalizes host texts using only inet_pton and inet_ntop, so no name is ever
 * looked up. Both functions first strip one pair of surrounding brackets, then try IPv4 before
 * IPv6.
 */
#include "platform/sys/net_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace zibble {

bool is_loopback_host(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::string h(host);
    std::transform(h.begin(), h.end(), h.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (h == "localhost") return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

std::optional<std::string> canonical_address(std::string_view text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    // Text longer than any address literal is turned away before it is copied.
    if (text.empty() || text.size() > INET6_ADDRSTRLEN) return std::nullopt;
    const std::string t(text);
    char out[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    if (::inet_pton(AF_INET, t.c_str(), &v4) == 1) {
        if (!::inet_ntop(AF_INET, &v4, out, sizeof out)) return std::nullopt;
        return std::string(out);
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, t.c_str(), &v6) != 1) return std::nullopt;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4, &v6.s6_addr[12], 4);
        if (!::inet_ntop(AF_INET, &v4, out, sizeof out)) return std::nullopt;
        return std::string(out);
    }
    if (!::inet_ntop(AF_INET6, &v6, out, sizeof out)) return std::nullopt;
    return std::string(out);
}

}  // namespace zibble
