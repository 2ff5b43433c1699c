/*
 * Runs a room server inside the app and answers discovery probes for it over UDP. start() makes
 * the server first and the socket second; process() then runs a server frame before it answers
 * waiting datagrams, so a reply describes the room as that frame left it. reply_to() checks a
 * datagram's prefix and source before room_info() builds the body. stop() takes both down again.
 */
#include "net/lan/lan_host.h"

#include <cstdio>

#include "core/utf8.h"
#include "net/lan/lan_scan.h"
#include "net/protocol/constants.h"
#include "net/server/room_server.h"
#include "platform/sys/net_address.h"
#include "platform/udp/udp_socket.h"

namespace zibble {
namespace {

// The first `n` code points of a text.
std::string first_chars(std::string_view text, std::size_t n) {
    // Moves by whole code points, so the cut cannot split a multi-byte character; a shorter text
    // is taken whole.
    std::size_t i = 0;
    for (std::size_t count = 0; count < n && i < text.size(); ++count)
        next_code_point(text, i);
    return sanitize_utf8(text.substr(0, i));
}

}  // namespace

LanHost::LanHost() : Node(std::string(NAME)) {}

LanHost::~LanHost() {
    stop();
}

void LanHost::log(const std::string& line) const {
    if (log_sink) {
        log_sink(line);
        return;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

bool LanHost::start() {
    if (server_) return true;
    for (const int candidate : room_ports) {
        net::RoomServerSettings settings;
        settings.port = candidate;
        settings.bind_address = bind_address;
        // A port that cannot listen must leave the loop running, so that the next candidate gets
        // its turn.
        settings.quit_on_listen_error = false;
        settings.quit_on_shutdown = false;
        // No player API: nothing from the environment reaches a LAN room.
        net::RoomServerHooks hooks;
        if (log_sink) hooks.log_sink = log_sink;
        // Runs after the defaults are filled in, so the callback can override them. port_ later
        // records the candidate, so a callback that keeps settings.port unchanged keeps port()
        // true.
        if (server_setup) server_setup(settings, hooks);
        auto server = std::make_unique<net::RoomServer>(std::move(settings), std::move(hooks));
        server->start();
        if (server->listening()) {
            server_ = std::move(server);
            port_ = candidate;
            break;
        }
    }
    if (!server_) return false;

    socket_ = std::make_unique<udp::UdpSocket>();
    // The range test comes before the cast, which would turn 65537 into port 1.
    discoverable_ = discovery_port > 0 && discovery_port <= 65535 &&
                    socket_->bind(static_cast<uint16_t>(discovery_port));
    // A busy discovery port does not fail start(): the room runs on and only probes go unanswered.
    if (!discoverable_) {
        socket_.reset();
        log("[lan] discovery port " + std::to_string(discovery_port) + " busy: room " +
            std::to_string(port_) + " not discoverable");
    }
    log("[lan] hosting on port " + std::to_string(port_));
    return true;
}

void LanHost::stop() {
    // Each step tolerates having nothing to close, so on_exit_tree() and the destructor may both
    // call stop().
    if (socket_) socket_->close();
    socket_.reset();
    discoverable_ = false;
    if (server_) server_->shutdown();
    server_.reset();
    port_ = 0;
}

void LanHost::on_exit_tree() {
    stop();
}

Json LanHost::room_info() const {
    if (!server_ || server_->rooms().empty()) return nullptr;
    const net::Room& room = *server_->rooms().rooms().front();
    Json info = Json::object();
    info["v"] = Protocol::VERSION;
    info["code"] = room.code;
    info["mode"] = room.mode;
    // Peers still joining count as players: 5 peers and 2 joining are reported as 7.
    info["players"] = room.peers.size() + room.joining.size();
    info["max"] = Protocol::MAX_HUMANS;
    info["host"] = first_chars(host_name, HOST_NAME_CHARS);
    info["port"] = port_;
    return info;
}

void LanHost::process(double /*delta*/) {
    if (server_) server_->frame();
    answer_probes();
}

bool LanHost::answers_source(std::string_view address) {
    return LanScan::is_private_v4(address) || is_loopback_host(address);
}

std::optional<std::string> LanHost::reply_to(std::string_view datagram,
                                             std::string_view source) const {
    // Only the prefix is compared, so a longer datagram such as "ZBLP1xyz" still counts as a
    // probe.
    if (datagram.size() < PROBE.size() || datagram.substr(0, PROBE.size()) != PROBE)
        return std::nullopt;
    if (source.empty() || !answers_source(source)) return std::nullopt;
    const Json info = room_info();
    if (info.is_null()) return std::nullopt;
    return std::string(REPLY) + to_json_text(info);
}

void LanHost::answer_probes() {
    if (!socket_) return;
    // Empties the queue each frame; a datagram that earns no reply is simply consumed.
    while (auto datagram = socket_->receive()) {
        if (auto reply = reply_to(datagram->data, datagram->address))
            socket_->send_to(datagram->address, datagram->port, *reply);
    }
}

}  // namespace zibble
