#pragma once

// The room server's packet transport over WebSocket: every message one
// binary frame, reliable and ordered; per-connection inbound limit and an
// outbound queue bounded by SERVER_OUTBOUND_BUFFER bytes and
// SERVER_MAX_QUEUED packets.

#include <memory>
#include <string>
#include <vector>

#include "net/protocol/packets.h"
#include "platform/ws/ws_server.h"

namespace zibble::net {

WsLimits room_server_ws_limits();

class WsServerTransport final : public Protocol::PacketTransport {
  public:
    explicit WsServerTransport(const WsLimits& limits = room_server_ws_limits(),
                               WsIo* io = nullptr);

    // Listens on `bind_address` ("*" = every interface) and `port` (0 = any
    // free port). False with the error text on failure.
    bool listen(const std::string& bind_address, int port, std::string& error);
    int port() const { return server_.port(); }
    // Sends what is queued, then sleeps up to `seconds` without handing out
    // events. Whatever arrives meanwhile is read at the next poll: the
    // events wait for it anyway, and the loop is not woken per packet.
    void wait(double seconds) { server_.io().pause(seconds); }

    Protocol::PeerRole role() const override { return Protocol::PeerRole::Server; }
    Status status() const override;
    void poll() override;
    // A text frame is not a protocol message: it is handed on as an empty
    // packet, which the server counts as bad data.
    Protocol::SendError send_packet(int peer, Protocol::ByteSpan packet, int channel,
                                    bool reliable) override;
    std::size_t pending_bytes(int peer) const override { return server_.backlog_bytes(peer); }
    // The client's address; from a trusted proxy, the one it forwards.
    std::string peer_address(int peer) const override { return server_.peer_address(peer); }
    bool set_trusted_proxies(const std::vector<std::string>& addresses, std::string& bad) {
        return server_.set_trusted_proxies(addresses, &bad);
    }
    void disconnect_peer(int peer) override { server_.close(peer); }
    void close() override { server_.stop(); }

    std::size_t connection_count() const { return server_.connection_count(); }

  private:
    WsServer server_;
    bool polling_ = false;
};

}  // namespace zibble::net
