#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zibble {

// The parts of an absolute URL, read by libcurl's URL parser. The scheme is
// lower case; the host is as written (an IPv6 literal keeps its brackets);
// port is 0 when the URL names none.
struct UrlParts {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string path;       // "/" at least
    std::string query;      // without its "?"; empty when none
    bool has_user = false;  // the URL carries user information ("user@host")
};

// Nothing when the text is not an absolute URL with a host, or holds white
// space or control characters. Any scheme is read.
std::optional<UrlParts> parse_url(std::string_view text);

}  // namespace zibble
