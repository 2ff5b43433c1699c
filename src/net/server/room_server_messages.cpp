// What each room's encoder builds, sent to its players; the kills and round
// ends it saw in a tick's events, credited and reported.
#include "net/server/room_server.h"

namespace zibble::net {

void RoomServer::_encode_tick_events(Room& room) {
    const TickOutcome& seen = room.encoder->encode_events(*room.sim, room.tick, _events_tmp);
    for (const SeenKill& k : seen.kills)
        _count_kill(room, k.killer, k.victim);
    for (int i = 0; i < seen.round_ends; ++i) {
        // The report waits until housekeeping is done. The lambda keeps the room's code, not a
        // reference, since the room may be gone by then; in that case nothing is reported.
        _end_of_frame.push_back([this, code = room.code] {
            if (Room* r = get_room(code)) _report(*r, "round_end", {});
        });
    }
}

void RoomServer::_send_snapshot(PeerInfo& p, Room& room, const Protocol::Bytes& common) {
    const Protocol::Bytes packet =
        room.encoder->snapshot(*room.sim, room.tick, p.snake_id, p.ack, common);
    p.snap_bytes = static_cast<int>(packet.size());
    // Sent without the reliable framing, so a snapshot uses up no sequence number.
    _send(p, packet, true);
}

void RoomServer::_send_welcome(PeerInfo& p, Room& room) {
    const Protocol::Bytes body =
        room.encoder->welcome(*room.sim, room.tick, {p.snake_id, p.token, p.version});
    // The welcome is framed ahead of the pellets: with rseq at 7 and two chunks it takes 7, they
    // take 8 and 9, and rseq ends at 10.
    _send_reliable(p, Protocol::S_WELCOME, body);
    for (const auto& chunk : room.encoder->pellet_chunks(*room.sim))
        _send_reliable(p, Protocol::S_PELLETS, chunk);
}

void RoomServer::_send_leaderboards(Room& room) {
    // Done once per room, before the loop builds a separate body for each snake.
    room.encoder->prepare_leaderboard(*room.sim);
    for (PeerInfo* p : room.peers) {
        if (p->needs_welcome || p->idle) continue;
        _send_reliable(*p, Protocol::S_LEADERBOARD,
                       room.encoder->leaderboard(*room.sim, p->snake_id));
    }
}

}  // namespace zibble::net
