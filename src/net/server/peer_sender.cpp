/*
 * Builds each message in one shared packet buffer and hands it to the packet layer. Snapshots go
 * out without the reliable head, while welcomes, pellet chunks and leaderboards first get a
 * sequence number. Both ways end in send, which samples the connection's backlog and sets a kick
 * time when sending fails.
 */
#include "net/server/peer_sender.h"

#include <string>

#include "net/protocol/server_messages.h"

namespace zibble::net {

PeerSender::PeerSender(const ServerTime& time, LogSink log, std::function<bool(int)> known)
    : time_(time), log_(std::move(log)), known_(std::move(known)) {}

namespace {
// A packet buffer that grew for a welcome's pellet chunks is given back.
constexpr std::size_t kKeptPacketBytes = 64 * 1024;
}  // namespace

void PeerSender::send_snapshot(PeerInfo& p, Room& room, Protocol::ByteSpan common) {
    packet_.clear();
    room.encoder->snapshot(packet_, *room.sim, room.tick, p.snake_id, p.ack, common);
    p.pacing.note_snapshot_sent(static_cast<int>(packet_.size()));
    send_built(p, true);
}

void PeerSender::send_welcome(PeerInfo& p, Room& room) {
    const Protocol::Bytes body =
        room.encoder->welcome(*room.sim, room.tick, {p.snake_id, p.token, p.version});
    send_reliable(p, Protocol::S_WELCOME, body);
    for (const auto& chunk : room.encoder->pellet_chunks(*room.sim))
        send_reliable(p, Protocol::S_PELLETS, chunk);
}

void PeerSender::send_leaderboards(Room& room) {
    // The shared part is prepared once, before the loop builds each player's own message.
    room.encoder->prepare_leaderboard(*room.sim);
    for (PeerInfo* p : room.peers) {
        if (p->needs_welcome || p->idle) continue;
        send_reliable(*p, Protocol::S_LEADERBOARD,
                      room.encoder->leaderboard(*room.sim, p->snake_id));
    }
}

void PeerSender::send_reliable(PeerInfo& p, uint8_t type, Protocol::ByteSpan body) {
    // The buffer is cleared before the body is read, so the body must not be a view into packet_.
    packet_.clear();
    packet_.reserve(Protocol::RELIABLE_HEAD_BYTES + body.size());
    Protocol::put_reliable_head(packet_, type, static_cast<uint32_t>(p.rseq));
    packet_.put_bytes(body);
    // The sequence number keeps to 16 bits: 65535 is followed by 0.
    p.rseq = (p.rseq + 1) & 0xFFFF;
    send_built(p, false);
}

void PeerSender::send_built(PeerInfo& p, bool snapshot_kind) {
    send(p, packet_.span(), snapshot_kind);
    // Replacing the writer frees its memory, which clearing it would not be sure to do. This has
    // to wait until send is done with the span.
    if (packet_.bytes().capacity() > kKeptPacketBytes) packet_ = Protocol::ByteWriter();
}

int64_t PeerSender::unwritten(const PeerInfo& p) const {
    const Protocol::PacketTransport* t = layer_ ? layer_->transport() : nullptr;
    return t ? static_cast<int64_t>(t->pending_bytes(p.id)) : 0;
}

int64_t PeerSender::frame_backlog(const PeerInfo& p) const {
    // A frame number that differs from the current one means nothing has been sampled for this
    // connection since the mark.
    return p.backlog_frame == frame_ ? p.frame_backlog : unwritten(p);
}

void PeerSender::send(PeerInfo& p, Protocol::ByteSpan packet, bool snapshot_kind) {
    if (!layer_ || !known_(p.id)) return;
    // Sampled before the packet is handed over, so the figure leaves out what this frame itself
    // adds.
    if (p.backlog_frame != frame_) {
        p.frame_backlog = unwritten(p);
        p.backlog_frame = frame_;
    }
    const Protocol::SendError err = Protocol::send(layer_, p.id, packet, snapshot_kind);
    bytes_out_ += static_cast<int64_t>(packet.size());
    // A negative kick time means none is set. Later failures neither log again nor move a time
    // already chosen.
    if (err != Protocol::SendError::Ok && p.kick_at < 0) {
        log_(strprintf("peer %d cannot keep up (%s), disconnecting", p.id,
                       std::string(Protocol::send_error_text(err)).c_str()));
        p.kick_at = time_.now();
    }
}

}  // namespace zibble::net
