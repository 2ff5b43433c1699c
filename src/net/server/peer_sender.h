#pragma once

// What reaches a room's players: the messages its encoder builds (snapshots,
// welcomes with their pellet chunks, leaderboards), through the two steps
// every server message passes: the reliable framing with its per-connection
// sequence number, and the send with its byte count and its answer to a
// connection that cannot keep up.

#include <cstdint>
#include <functional>

#include "net/protocol/buffer.h"
#include "net/protocol/packets.h"
#include "net/server/room_clock.h"
#include "net/server/room_log.h"
#include "net/server/room_records.h"

namespace zibble::net {

class PeerSender {
  public:
    // `known(id)` tells whether a connection is still one of the server's.
    PeerSender(const ServerTime& time, LogSink log, std::function<bool(int)> known);

    // Where packets go; null sends nothing.
    void attach(Protocol::PacketLayer* layer) { layer_ = layer; }

    // The player's snapshot around the room's common part.
    void send_snapshot(PeerInfo& p, Room& room, Protocol::ByteSpan common);
    // The welcome, then the pellet chunks.
    void send_welcome(PeerInfo& p, Room& room);
    // The leaderboard to every admitted player neither idle nor waiting for a welcome.
    void send_leaderboards(Room& room);

    void send_reliable(PeerInfo& p, uint8_t type, Protocol::ByteSpan body);
    // A connection whose send fails is closed at once (its kick time is now).
    void send(PeerInfo& p, Protocol::ByteSpan packet, bool snapshot_kind);

    // Begins a frame: what each connection has unwritten now is what
    // frame_backlog reports until the next mark, whatever is sent meanwhile.
    void mark_frame() { ++frame_; }
    // Read from the transport just before the frame's first send to `p`
    // (whose connection that send touches anyway), or now when none was sent.
    int64_t frame_backlog(const PeerInfo& p) const;

    // Bytes handed to the transport since the last take, refused ones included.
    int64_t bytes_out() const { return bytes_out_; }
    int64_t take_bytes_out() {
        const int64_t n = bytes_out_;
        bytes_out_ = 0;
        return n;
    }

  private:
    void send_built(PeerInfo& p, bool snapshot_kind);  // what packet_ holds
    int64_t unwritten(const PeerInfo& p) const;

    const ServerTime& time_;
    LogSink log_;
    std::function<bool(int)> known_;
    Protocol::PacketLayer* layer_ = nullptr;
    int64_t bytes_out_ = 0;
    uint64_t frame_ = 1;  // a new connection's backlog_frame (0) is never current
    // Each packet is built here and copied out by the transport's send, so
    // that a message costs no allocation of its own.
    Protocol::ByteWriter packet_;
};

}  // namespace zibble::net
