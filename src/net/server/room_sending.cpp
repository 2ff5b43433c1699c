// The two steps every server message passes through: the reliable framing
// with its per-connection sequence number, and the send with its byte count
// and its answer to a connection that cannot keep up.
#include "net/protocol/server_messages.h"
#include "net/server/room_server.h"

namespace zibble::net {

void RoomServer::_send_reliable(PeerInfo& p, uint8_t type, Protocol::ByteSpan body) {
    const Protocol::Bytes packet =
        Protocol::frame_reliable(type, static_cast<uint32_t>(p.rseq), body);
    p.rseq = (p.rseq + 1) & 0xFFFF;
    _send(p, packet, false);
}

void RoomServer::_send(PeerInfo& p, Protocol::ByteSpan packet, bool snapshot_kind) {
    if (!_mp || !_peers.count(p.id)) return;
    const Protocol::SendError err = Protocol::send(&*_mp, p.id, packet, snapshot_kind);
    _bytes_out += static_cast<int64_t>(packet.size());
    if (err != Protocol::SendError::Ok && p.kick_at < 0) {
        _log(strprintf("peer %d cannot keep up (%s), disconnecting", p.id,
                       std::string(Protocol::send_error_text(err)).c_str()));
        p.kick_at = _now();
    }
}

}  // namespace zibble::net
