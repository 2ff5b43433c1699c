/*
 * Routes packets from the game to whichever transport is attached, choosing channel and
 * reliability for each send. Without a transport, poll() does nothing and send() answers
 * Unconfigured.
 */
#include "net/protocol/packets.h"

#include "net/protocol/constants.h"

namespace zibble::Protocol {

std::string_view send_error_text(SendError e) {
    switch (e) {
        case SendError::Ok:
            return "ok";
        case SendError::Unconfigured:
            return "transport not configured";
        case SendError::NotConnected:
            return "not connected";
        case SendError::UnknownPeer:
            return "unknown peer";
        case SendError::BufferFull:
            return "outbound buffer full";
        case SendError::Failed:
            return "send failed";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "send failed";
}

bool PacketLayer::attach(std::shared_ptr<PacketTransport> transport) {
    // A refusal leaves a transport attached earlier in place.
    if (!transport || transport->role() != role_) return false;
    transport_ = std::move(transport);
    return true;
}

std::shared_ptr<PacketTransport> PacketLayer::detach() {
    // Moving from a shared_ptr leaves it null, so the layer counts as detached from here on.
    return std::move(transport_);
}

void PacketLayer::poll() {
    // Keeps the transport alive even if a listener detaches it meanwhile.
    if (std::shared_ptr<PacketTransport> t = transport_) t->poll();
}

PacketLayer make_multiplayer(PeerRole role) {
    return PacketLayer(role);
}

bool supports_unreliable(const PacketLayer* layer) {
    return layer && layer->transport() && layer->transport()->offers_unreliable();
}

SendError send(PacketLayer* layer, int peer, ByteSpan bytes, bool snapshot_kind) {
    if (!layer || !layer->transport()) return SendError::Unconfigured;
    // Without unreliable delivery a snapshot falls through to the reliable channel rather than
    // being refused.
    if (snapshot_kind && supports_unreliable(layer))
        return layer->transport()->send_packet(peer, bytes, CH_SNAPSHOT, false);
    return layer->transport()->send_packet(peer, bytes, CH_RELIABLE, true);
}

}  // namespace zibble::Protocol
