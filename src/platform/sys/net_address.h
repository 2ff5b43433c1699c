#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zibble {

// True for a host that names this machine's loopback interface: "localhost"
// or a 127.0.0.0/8 or ::1 address literal (case and the brackets of an IPv6
// literal ignored). Any other name is not, even one that starts with
// "127.0.0.1.": a name may lead anywhere.
bool is_loopback_host(std::string_view host);

// The canonical text of an IPv4 or IPv6 address literal (an IPv6 one may
// stand in brackets; an IPv4-mapped IPv6 address becomes the IPv4 address),
// so that one address always compares equal to itself. Nothing for any other
// text, host names and zoned addresses included.
std::optional<std::string> canonical_address(std::string_view text);

}  // namespace zibble
