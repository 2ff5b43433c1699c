#pragma once

#include <string_view>

namespace zibble {

// True for a host that names this machine's loopback interface: "localhost"
// or a 127.0.0.0/8 or ::1 address literal (case and the brackets of an IPv6
// literal ignored). Any other name is not, even one that starts with
// "127.0.0.1.": a name may lead anywhere.
bool is_loopback_host(std::string_view host);

}  // namespace zibble
