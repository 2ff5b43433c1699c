#pragma once

#include <string>
#include <vector>

namespace zibble::udp {

// One IPv4 address of a local network interface.
struct InterfaceAddress {
    std::string name;     // the interface's name as the system gives it ("lo", "wlan0")
    std::string address;  // dotted IPv4
    bool operator==(const InterfaceAddress&) const = default;
};

// The IPv4 addresses of the interfaces that are up, in the system's order;
// empty when the system cannot list them.
std::vector<InterfaceAddress> local_ipv4_addresses();

}  // namespace zibble::udp
