/*
 * Splits and converts URL text by plain string scanning, without a full URL parser. query_value
 * cuts a query into pairs first and runs uri_decode on the pieces afterwards, so an escaped "&" or
 * "=" stays data. url_host serves the updater's check for plain http downloads.
 */
#include "services/url_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace zibble {
namespace {

// The byte of two hex digits, or -1.
int hex_byte(std::string_view two) {
    int value = 0;
    // from_chars accepts a leading minus, so the first character is checked here; "-5" would
    // otherwise give -5.
    if (two.size() != 2 || !std::isxdigit(static_cast<unsigned char>(two[0]))) return -1;
    const auto [end, ec] = std::from_chars(two.data(), two.data() + 2, value, 16);
    // The end check refuses "4g", where parsing stops after one digit.
    return ec == std::errc() && end == two.data() + 2 ? value : -1;
}

}  // namespace

std::string uri_encode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, because isalnum must not get a negative value and the shift below needs 0 to
        // 15.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += HEX[u >> 4];
            out += HEX[u & 15];
        }
    }
    return out;
}

std::string uri_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A substr starting at the text's end is empty, so a final "%" is kept. Output is not
        // decoded again: "%2541" gives "%41".
        if (c == '+') {
            out += ' ';
        } else if (const int byte = c == '%' ? hex_byte(text.substr(i + 1, 2)) : -1; byte >= 0) {
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> query_value(std::string_view query, std::string_view name) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        // The first match wins. "a" and "a=" both give an empty string, unlike an absent name.
        if (uri_decode(pair.substr(0, eq)) != name) continue;
        return eq == std::string_view::npos ? std::string() : uri_decode(pair.substr(eq + 1));
    }
    return std::nullopt;
}

std::string url_host(std::string_view url) {
    std::string lower(url);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string_view rest = lower;
    if (rest.rfind("http://", 0) == 0) {
        rest.remove_prefix(7);
    } else if (rest.rfind("https://", 0) == 0) {
        rest.remove_prefix(8);
    } else {
        return "";
    }
    // Cut first, so an "@" or ":" in the path or query cannot be taken for a user or port mark.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos) rest.remove_prefix(at + 1);
    // An IPv6 host has colons of its own: "[::1]:8080" gives "::1".
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return "";
        return std::string(rest.substr(1, close - 1));
    }
    return std::string(rest.substr(0, rest.find(':')));
}

}  // namespace zibble
