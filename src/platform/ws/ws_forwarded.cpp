/*
 * Works out the address a connection's client is known by, believing X-Forwarded-For only as far
 * as trusted proxies vouch for it. set() stores the proxies in canonical form and client_of()
 * brings each header entry to the same form, so that contains() can compare plain text. The peer
 * passed in has to be canonical for the same reason.
 */
#include "platform/ws/ws_forwarded.h"

#include <algorithm>
#include <optional>

#include "platform/sys/net_address.h"

namespace zibble {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// One X-Forwarded-For entry: an address, perhaps with a port after it
// ("203.0.113.7:4711", "[2001:db8::1]:4711").
std::optional<std::string> entry_address(std::string_view entry) {
    if (auto a = canonical_address(entry)) return a;
    if (!entry.empty() && entry.front() == '[') {
        const auto close = entry.find(']');
        if (close != std::string_view::npos && close + 1 < entry.size() && entry[close + 1] == ':')
            return canonical_address(entry.substr(1, close - 1));
        return std::nullopt;
    }
    const auto colon = entry.find(':');
    // Only a lone colon is taken for the start of a port. Cutting a malformed IPv6 address at its
    // first colon would misread it.
    if (colon != std::string_view::npos && entry.find(':', colon + 1) == std::string_view::npos)
        return canonical_address(entry.substr(0, colon));
    return std::nullopt;
}

}  // namespace

bool TrustedProxies::set(const std::vector<std::string>& addresses, std::string* error) {
    std::vector<std::string> out;
    for (const std::string& a : addresses) {
        auto c = canonical_address(a);
        if (!c) {
            if (error) *error = a;
            return false;
        }
        out.push_back(*c);
    }
    addresses_ = std::move(out);
    return true;
}

bool TrustedProxies::contains(std::string_view canonical) const {
    return std::find(addresses_.begin(), addresses_.end(), canonical) != addresses_.end();
}

std::string TrustedProxies::client_of(const std::string& peer,
                                      std::string_view forwarded_for) const {
    if (!contains(peer)) return peer;
    std::string client = peer;
    std::string_view rest = forwarded_for;
    // With proxies A and B trusted, the peer A and the header "X, C, B", client becomes B, then C,
    // and the walk stops. X, which the client may have written itself, is never read.
    while (!rest.empty()) {
        const auto comma = rest.rfind(',');
        const std::string_view entry =
            trim(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        const auto a = entry_address(entry);
        if (!a) break;
        client = *a;
        if (!contains(client)) break;
    }
    return client;
}

}  // namespace zibble
