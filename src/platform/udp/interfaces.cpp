/*
 * Walks the system's interface list and keeps each IPv4 address whose interface is up.
 */
#include "platform/udp/interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <boost/asio/ip/address_v4.hpp>

namespace zibble::udp {

std::vector<InterfaceAddress> local_ipv4_addresses() {
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        // The system stores the address in network order, while address_v4 takes a number in host
        // order.
        const boost::asio::ip::address_v4 a(ntohl(in->sin_addr.s_addr));
        out.push_back({i->ifa_name ? i->ifa_name : "", a.to_string()});
    }
    freeifaddrs(list);
    return out;
}

}  // namespace zibble::udp
