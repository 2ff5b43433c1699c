#pragma once

// The packet layer: raw byte packets between the room server and its clients
// over one transport. It carries no remote calls and decodes no objects, and
// a server never relays one client's packets to another. Each message is one
// packet.
//
// A transport (WebSocket for both ends of this game; an in-memory one for
// tests) implements PacketTransport. Everything runs on the main thread:
// notifications arrive as signals from inside poll().

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/signal.h"
#include "net/protocol/buffer.h"

namespace zibble::Protocol {

// A send's outcome, as the transport reports it.
enum class SendError {
    Ok = 0,
    Unconfigured,  // no packet layer, or no transport attached
    NotConnected,  // the connection is not open (yet, or any more)
    UnknownPeer,   // no such peer on this transport
    BufferFull,    // the outbound byte buffer or the packet queue is full
    Failed,        // any other transport failure
};
std::string_view send_error_text(SendError e);

// The peer id under which a client's transport names the server.
inline constexpr int SERVER_PEER = 1;

enum class PeerRole { Server, Client };

class PacketTransport {
  public:
    enum class Status { Disconnected, Connecting, Connected };

    PacketTransport() = default;
    PacketTransport(const PacketTransport&) = delete;
    PacketTransport& operator=(const PacketTransport&) = delete;
    virtual ~PacketTransport() = default;

    virtual PeerRole role() const = 0;
    // Server: Connected while listening. Client: the state of its one link.
    virtual Status status() const = 0;
    // Whether the transport can deliver unreliable, ordered packets on a
    // second channel. WebSocket cannot.
    virtual bool offers_unreliable() const { return false; }

    // Delivers pending notifications through the signals below.
    virtual void poll() = 0;
    // Queues one whole packet for `peer` (a client: SERVER_PEER). `reliable`
    // is false only for CH_SNAPSHOT on a transport that offers unreliable delivery.
    virtual SendError send_packet(int peer, ByteSpan packet, int channel, bool reliable) = 0;
    // Bytes accepted for sending to `peer` and not sent yet.
    virtual std::size_t pending_bytes(int peer) const = 0;
    // The address `peer`'s client is known by; "" where the transport cannot tell.
    virtual std::string peer_address(int /*peer*/) const { return {}; }
    // Closes one connection (a client: its link). Packets already queued to
    // the other end still reach it; peer_disconnected follows on both ends.
    virtual void disconnect_peer(int peer) = 0;
    // Closes every connection and stops listening.
    virtual void close() = 0;

    // A connection opened: a client on the server; the link on a client (SERVER_PEER).
    Signal<int> peer_connected;
    // A connection that had opened is gone.
    Signal<int> peer_disconnected;
    // Client only: the link never opened.
    Signal<> connection_failed;
    // One whole packet; the bytes are valid only during the emission.
    Signal<int, ByteSpan> packet_received;
};

// The packet layer for one end. It holds its transport while attached.
class PacketLayer {
  public:
    explicit PacketLayer(PeerRole role) : role_(role) {}

    PeerRole role() const { return role_; }
    // Lays the layer over a transport of the same role; false (and nothing
    // attached) for a missing transport or one of the other role.
    bool attach(std::shared_ptr<PacketTransport> transport);
    // Detaches the transport without closing it.
    std::shared_ptr<PacketTransport> detach();
    PacketTransport* transport() const { return transport_.get(); }

    // Polls the attached transport, if any.
    void poll();

  private:
    PeerRole role_;
    std::shared_ptr<PacketTransport> transport_;
};

PacketLayer make_multiplayer(PeerRole role);

// A transport is attached and it offers unreliable delivery.
bool supports_unreliable(const PacketLayer* layer);

// Sends one packet. A snapshot-kind packet (the snapshot, the input) goes
// unreliable and ordered on CH_SNAPSHOT where the transport supports it;
// everything else, and everything over WebSocket, reliable and ordered on
// CH_RELIABLE. The transport's answer is returned unchanged; with no layer
// or no transport, Unconfigured and nothing is sent.
SendError send(PacketLayer* layer, int peer, ByteSpan bytes, bool snapshot_kind);

}  // namespace zibble::Protocol
