#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/node.h"
#include "platform/sys/json.h"

namespace zibble {

namespace net {
class RoomServer;
struct RoomServerSettings;
struct RoomServerHooks;
}  // namespace net
namespace udp {
class UdpSocket;
}

// Hosts a room for players on the same local network: a whole room server
// inside the app on the first free of four room ports, and answers to
// discovery probes on a fixed UDP port, so that scanners on other devices can
// list the room. The host's own client then joins its room over the loopback
// address at `port`.
//
// Discovery: a probe is a datagram whose first five bytes are "ZBLP1"; the
// reply goes to the probe's source address and port: "ZBLR1" followed at once
// by the room description as UTF-8 JSON (room_info()). Only probes from a
// private or loopback IPv4 address are answered: a host that also has a
// public address shows its room to nobody outside, and reflects no replies
// (each many times the probe's size) to a forged source. Anything else that
// arrives is ignored.
//
// The room server and the socket run on the frame loop: while hosting, every
// frame (process) runs the server's frame and answers waiting probes. The
// host keeps no player API key: LAN rooms verify and report nobody.
class LanHost final : public Node {
  public:
    static constexpr std::string_view NAME = "LanHost";
    static constexpr int DISCOVERY_PORT = 9579;
    static constexpr std::array<int, 4> ROOM_PORTS = {9580, 9582, 9584, 9586};
    static constexpr std::string_view PROBE = "ZBLP1";
    static constexpr std::string_view REPLY = "ZBLR1";
    static constexpr std::size_t HOST_NAME_CHARS = 24;

    LanHost();
    ~LanHost() override;

    // --- settings, before start() ---
    std::string host_name = "Player";  // shown to scanners
    int discovery_port = DISCOVERY_PORT;
    // The room ports tried, in order.
    std::vector<int> room_ports{ROOM_PORTS.begin(), ROOM_PORTS.end()};
    // Where the room server listens: every interface, so the network reaches it.
    std::string bind_address = "*";
    // Called with each room server's settings and hooks before it is made
    // (tests give it their transport and clock).
    std::function<void(net::RoomServerSettings&, net::RoomServerHooks&)> server_setup;
    // Where "[lan] " lines and the room server's log go (standard output by default).
    std::function<void(const std::string&)> log_sink;

    // Begins hosting: true when a room server listens (also when hosting
    // already), false when no room port could listen; nothing remains then.
    bool start();
    // Ends hosting: the socket closes, the room server drops every player and
    // room at once. Safe when idle; leaving the tree does it too.
    void stop();

    int port() const { return port_; }  // the room port, 0 while not hosting
    bool hosting() const { return server_ != nullptr; }
    bool discoverable() const { return discoverable_; }
    net::RoomServer* server() const { return server_.get(); }

    // The description of the oldest room: {"v", "code", "mode", "players",
    // "max", "host", "port"}; null while there is none.
    Json room_info() const;
    // The reply to a datagram from `source`: none for anything but a probe
    // from a private or loopback IPv4 address, or while there is no room.
    std::optional<std::string> reply_to(std::string_view datagram, std::string_view source) const;
    // Whether probes from `address` are answered.
    static bool answers_source(std::string_view address);

    void process(double delta) override;
    void on_exit_tree() override;

  private:
    void log(const std::string& line) const;
    void answer_probes();

    std::unique_ptr<net::RoomServer> server_;
    std::unique_ptr<udp::UdpSocket> socket_;
    int port_ = 0;
    bool discoverable_ = false;
};

}  // namespace zibble
