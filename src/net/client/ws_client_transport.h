#pragma once

// The online client's packet transport over one WebSocket connection
// ("ws://" or "wss://"): every message one binary frame, reliable and
// ordered, with the client's buffer limits.

#include <memory>
#include <string>

#include "net/protocol/packets.h"
#include "platform/ws/ws_client.h"

namespace zibble::net {

WsLimits client_ws_limits();

class WsClientTransport final : public Protocol::PacketTransport {
  public:
    explicit WsClientTransport(const WsLimits& limits = client_ws_limits(), WsIo* io = nullptr,
                               const WsTlsOptions& tls = {});

    // Starts connecting; false for a URL the client cannot use.
    bool connect(const std::string& url, double timeout_seconds);

    Protocol::PeerRole role() const override { return Protocol::PeerRole::Client; }
    Status status() const override;
    void poll() override;
    // A text frame is not a protocol message: it is handed on as an empty packet.
    Protocol::SendError send_packet(int peer, Protocol::ByteSpan packet, int channel,
                                    bool reliable) override;
    std::size_t pending_bytes(int peer) const override;
    void disconnect_peer(int peer) override;
    void close() override { client_.close(); }

    // Why the connection ended, empty while none.
    std::string error() const { return client_.error(); }

  private:
    WsClient client_;
    bool opened_ = false;
    bool polling_ = false;
};

// A connecting WebSocket transport to `url`, or null when the URL is unusable.
std::shared_ptr<Protocol::PacketTransport> open_ws_transport(const std::string& url,
                                                             double timeout_seconds);

}  // namespace zibble::net
