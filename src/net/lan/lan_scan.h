#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/signal.h"
#include "net/lan/lan_room_info.h"
#include "platform/engine/node.h"
#include "platform/udp/interfaces.h"

namespace zibble {

namespace udp {
class UdpSocket;
}

// Finds rooms hosted on the device's local networks (LanHost). While it is in
// the tree it sends the discovery probe once a second by unicast to every
// address .1 to .254 of up to three /24 networks of the device's private IPv4
// addresses (rebuilt about every 5 s), collects the replies, drops rooms that
// stopped answering for 3.5 s and publishes the list whenever it changes.
// Leaving the tree closes its socket; a new scanner starts with no rooms.
class LanScan final : public Node {
  public:
    static constexpr std::string_view NAME = "LanScan";
    static constexpr double PROBE_INTERVAL = 1.0;
    static constexpr double ROOM_TTL = 3.5;
    static constexpr std::size_t MAX_SUBNETS = 3;
    static constexpr int SUBNET_REFRESH_SECONDS = 5;
    // Ports tried when no free port can be had from the system.
    static constexpr int FALLBACK_PORT = 49700;
    static constexpr int FALLBACK_PORTS = 20;

    LanScan();
    ~LanScan() override;

    // Whether this build offers LAN play (the web build does not).
    static bool supported();
    // The device's private IPv4 addresses, those of Wi-Fi-like interfaces first.
    static std::vector<std::string> local_ipv4();
    static std::vector<std::string> private_ipv4_order(
        const std::vector<udp::InterfaceAddress>& interfaces);
    // Four whole-number parts: 10.x, 192.168.x, or 172.16-31.x.
    static bool is_private_v4(std::string_view address);
    // The first MAX_SUBNETS distinct prefixes ("192.168.1.") of the addresses.
    static std::vector<std::string> subnets_of(const std::vector<std::string>& addresses);

    // --- read and set by the menu ---
    std::vector<LanRoomInfo> rooms;  // the list last published
    Signal<const std::vector<LanRoomInfo>&> rooms_changed;
    std::vector<std::string> subnets;        // the prefixes probed
    std::vector<std::string> extra_targets;  // addresses probed in every pass as well
    int discovery_port;
    // Where the device's interfaces come from (the system's by default).
    std::function<std::vector<udp::InterfaceAddress>()> interfaces;

    // A reply from `source`; true when it changed the stored rooms (the
    // list is then published at the end of the next frame's work).
    bool handle_reply(std::string_view datagram, const std::string& source);
    // The scanner's clock: the sum of its frame times.
    double clock() const { return clock_; }
    // The socket's port, 0 without one.
    int local_port() const;

    void on_enter_tree() override;
    void on_exit_tree() override;
    void process(double delta) override;

  private:
    struct Seen {
        std::string key;  // "address:port"
        LanRoomInfo room;
        double t = 0.0;  // the scanner clock at its last reply
    };

    void refresh_subnets();
    void send_probes();
    void publish();

    std::unique_ptr<udp::UdpSocket> socket_;
    std::vector<Seen> seen_;  // in the order the keys were first seen
    double clock_ = 0.0;
    double next_pass_ = 0.0;
    bool first_pass_ = true;
    bool changed_ = false;
};

}  // namespace zibble
