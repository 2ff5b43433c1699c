/*
 * Adapts a single WebSocket client to the packet transport interface. A connection is started
 * first and then has to be polled regularly, because poll() alone pumps the socket and turns its
 * queued events into signals. Sends, backlog queries and disconnects reach the socket just for the
 * server peer, and socket errors are folded into the protocol's smaller set.
 */
#include "net/client/ws_client_transport.h"

#include "net/protocol/constants.h"

namespace zibble::net {

WsLimits client_ws_limits() {
    WsLimits l = ws_client_limits();
    l.inbound_buffer = Protocol::CLIENT_INBOUND_BUFFER;
    l.outbound_buffer = Protocol::CLIENT_OUTBOUND_BUFFER;
    l.max_queued = Protocol::CLIENT_MAX_QUEUED;
    return l;
}

WsClientTransport::WsClientTransport(const WsLimits& limits, WsIo* io, const WsTlsOptions& tls)
    : client_(limits, io, tls) {}

bool WsClientTransport::connect(const std::string& url, double timeout_seconds) {
    return client_.connect(url, timeout_seconds);
}

Protocol::PacketTransport::Status WsClientTransport::status() const {
    switch (client_.state()) {
        case WsClient::State::Connecting:
            return Status::Connecting;
        case WsClient::State::Open:
            return Status::Connected;
        // States other than Connecting and Open read as Disconnected.
        default:
            return Status::Disconnected;
    }
}

void WsClientTransport::poll() {
    // The nested call returns at once and the outer loop goes on draining, so events are still
    // delivered in order.
    if (polling_) return;  // a listener polled again from inside a notification
    polling_ = true;
    client_.poll();
    WsEvent e;
    while (client_.next_event(e)) {
        switch (e.kind) {
            case WsEvent::Kind::Connected:
                // Set before the signal, so a later Disconnected event is reported as a lost peer.
                opened_ = true;
                peer_connected.emit(Protocol::SERVER_PEER);
                break;
            case WsEvent::Kind::Disconnected:
                // An end without an earlier Connected event means the attempt itself failed, and
                // listeners get connection_failed instead.
                if (opened_) {
                    peer_disconnected.emit(Protocol::SERVER_PEER);
                } else {
                    connection_failed.emit();
                }
                break;
            case WsEvent::Kind::Packet:
                packet_received.emit(Protocol::SERVER_PEER,
                                     e.text ? Protocol::ByteSpan() : Protocol::ByteSpan(e.data));
                break;
        }
    }
    polling_ = false;
}

Protocol::SendError WsClientTransport::send_packet(int peer, Protocol::ByteSpan packet, int, bool) {
    if (peer != Protocol::SERVER_PEER) return Protocol::SendError::UnknownPeer;
    switch (client_.send(packet)) {
        case WsError::Ok:
            return Protocol::SendError::Ok;
        case WsError::Unconfigured:
        case WsError::Closing:
            return Protocol::SendError::NotConnected;
        case WsError::UnknownPeer:
            return Protocol::SendError::UnknownPeer;
        case WsError::BufferFull:
        case WsError::QueueFull:
            return Protocol::SendError::BufferFull;
    }
    // Results without a case above leave the switch and end here.
    return Protocol::SendError::Failed;
}

std::size_t WsClientTransport::pending_bytes(int peer) const {
    return peer == Protocol::SERVER_PEER ? client_.backlog_bytes() : 0;
}

void WsClientTransport::disconnect_peer(int peer) {
    if (peer == Protocol::SERVER_PEER) client_.close();
}

std::shared_ptr<Protocol::PacketTransport> open_ws_transport(const std::string& url,
                                                             double timeout_seconds) {
    auto t = std::make_shared<WsClientTransport>();
    // On success the connection is still being made; the caller must poll the transport to see it
    // open.
    if (!t->connect(url, timeout_seconds)) return nullptr;
    return t;
}

}  // namespace zibble::net
