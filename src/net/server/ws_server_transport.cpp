/*
 * Adapts the WebSocket server to the packet transport interface. poll runs the socket server and
 * then turns its queued events into signals, one by one; send_packet goes the other way and maps
 * socket errors onto protocol errors. The connection state lives in server_; the one thing added
 * here is polling_, which guards against nested polls.
 */
#include "net/server/ws_server_transport.h"

#include "net/protocol/constants.h"

namespace zibble::net {

WsLimits room_server_ws_limits() {
    WsLimits l;
    l.inbound_buffer = Protocol::SERVER_INBOUND_BUFFER;
    l.outbound_buffer = Protocol::SERVER_OUTBOUND_BUFFER;
    l.max_queued = Protocol::SERVER_MAX_QUEUED;
    // Honest clients send a keep-alive ping now and then, if at all.
    l.max_control_frames_per_second = 50;
    return l;
}

WsServerTransport::WsServerTransport(const WsLimits& limits, WsIo* io) : server_(limits, io) {}

bool WsServerTransport::listen(const std::string& bind_address, int port, std::string& error) {
    return server_.listen(bind_address, port, &error);
}

// Connected means that the server is listening, whether or not a client has joined.
Protocol::PacketTransport::Status WsServerTransport::status() const {
    return server_.listening() ? Status::Connected : Status::Disconnected;
}

void WsServerTransport::poll() {
    if (polling_) return;  // a listener polled again from inside a notification
    polling_ = true;
    server_.poll();
    WsEvent e;
    // listening() is asked again before each event, so once a listener's call has ended the
    // listening, no further event is taken or emitted.
    while (server_.listening() && server_.next_event(e)) {
        switch (e.kind) {
            case WsEvent::Kind::Connected:
                peer_connected.emit(e.peer);
                break;
            case WsEvent::Kind::Disconnected:
                peer_disconnected.emit(e.peer);
                break;
            case WsEvent::Kind::Packet:
                if (e.text) {
                    packet_received.emit(e.peer, Protocol::ByteSpan());
                } else {
                    packet_received.emit(e.peer, Protocol::ByteSpan(e.data));
                }
                break;
        }
    }
    polling_ = false;
}

// The channel and the reliable flag are ignored: a WebSocket connection delivers everything
// reliably and in order.
Protocol::SendError WsServerTransport::send_packet(int peer, Protocol::ByteSpan packet, int, bool) {
    switch (server_.send(peer, packet)) {
        case WsError::Ok:
            return Protocol::SendError::Ok;
        case WsError::Unconfigured:
            return Protocol::SendError::Unconfigured;
        case WsError::UnknownPeer:
            return Protocol::SendError::UnknownPeer;
        case WsError::Closing:
            return Protocol::SendError::NotConnected;
        case WsError::BufferFull:
        case WsError::QueueFull:
            return Protocol::SendError::BufferFull;
    }
    // Reached only by a result that the switch does not name.
    return Protocol::SendError::Failed;
}

}  // namespace zibble::net
