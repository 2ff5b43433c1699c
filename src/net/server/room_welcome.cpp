// What one player gets as a whole: the welcome with the complete room state
// followed by the pellets in chunks, and the leaderboard once a second.
#include <algorithm>

#include "net/protocol/codecs.h"
#include "net/protocol/records.h"
#include "net/protocol/server_messages.h"
#include "net/server/room_server.h"

namespace zibble::net {

namespace {

// Rows of the leaderboard sent to clients; a player's own rank may lie beyond them.
constexpr int LEADERBOARD_TOP = 10;

}  // namespace

// Sends the fixed part, the snakes and the tail as one reliable message, then the pellets as
// further ones. The welcome goes first because it announces how many pellet chunks follow.
void RoomServer::_send_welcome(PeerInfo& p, Room& room) {
    const Simulation& sim = *room.sim;
    Protocol::Welcome m;
    m.version = p.version > 0 ? p.version : Protocol::VERSION;
    // Minus one tells the client that it has no snake in the simulation at present.
    m.your_id = sim.find_snake(p.snake_id) ? _wid(room, p.snake_id) : -1;
    m.token = p.token;
    m.code = room.code;
    m.mode = static_cast<Mode>(room.mode);
    m.tick = static_cast<uint32_t>(room.tick);
    m.arena_radius = sim.arena_radius;
    m.round_state = sim.round_state;
    m.time_left = sim.time_left;
    m.pause_left = sim.pause_left;
    // Computed from the pellet count before any chunk is built, so it has to agree with what the
    // chunk writer produces below.
    m.pellet_chunks = Protocol::pellet_chunk_count(sim.pellet_count());
    for (std::size_t i = 0; i < sim.pickup_count(); ++i) {
        const Pickup& k = sim.pickup_at(i);
        m.pickups.push_back({static_cast<uint32_t>(k.id), k.pos, k.kind});
    }
    // Only an ended round has a final ranking to show; otherwise the list stays empty.
    if (sim.round_state == RoundState::ENDED)
        m.final_ranking = _map_ranking(room, sim.final_ranking, Protocol::MAX_FINAL_RANKING);

    // Snakes that cannot get a wire id are left out, so the count follows the records.
    Protocol::ByteWriter records;
    // The records go into a buffer of their own because their number is known only afterwards, yet
    // precedes them in the message. The loop stops at 65535, the largest count the 16-bit field
    // can hold.
    std::size_t count = 0;
    for (std::size_t i = 0; i < sim.snake_count() && count < 65535; ++i)
        count += _put_snake_full(records, room, sim.snake_at(i)) ? 1 : 0;
    Protocol::ByteWriter w;
    Protocol::put_welcome_fixed(w, m);
    w.put_u16(static_cast<uint16_t>(count));
    w.put_bytes(records.span());
    Protocol::put_welcome_tail(w, m);
    _send_reliable(p, Protocol::S_WELCOME, w.span());

    Protocol::PelletChunkWriter chunks;
    sim.for_each_pellet([&](const PelletRecord& pel) {
        Protocol::WirePellet r;
        r.id = static_cast<uint32_t>(pel.id);
        r.pos = pel.pos;
        r.value = pel.value;
        r.set_color(pel.color);
        chunks.add(r);
    });
    for (const auto& body : chunks.finish())
        _send_reliable(p, Protocol::S_PELLETS, body);
}

// Encodes the shared top rows once and adds each player's own rank. Players who are idle or
// awaiting a welcome are passed over.
void RoomServer::_send_leaderboards(Room& room) {
    const Simulation& sim = *room.sim;
    // Asks for all snakes, since ranks below the top rows are needed too; the minimum of one keeps
    // the request positive in an empty room.
    const auto full =
        sim.leaderboard(std::max<int64_t>(static_cast<int64_t>(sim.snake_count()), 1));
    // With fewer than ten entries the smaller size is used, so the end iterator never passes the
    // list.
    std::vector<LeaderboardEntry> first(
        full.begin(), full.begin() + std::min<std::ptrdiff_t>(std::ssize(full), LEADERBOARD_TOP));
    // The ranking bytes are the same for every player of the room.
    Protocol::ByteWriter ranking;
    Protocol::put_ranking(ranking, _map_ranking(room, first, LEADERBOARD_TOP));
    for (PeerInfo* p : room.peers) {
        if (p->needs_welcome || p->idle) continue;
        int rank = 0;
        if (sim.has_rank_of()) {
            // Preferred when the simulation offers it, as it avoids searching the full list for
            // each player.
            rank = static_cast<int>(sim.rank_of(p->snake_id));
        } else if (p->snake_id >= 0) {
            for (std::size_t i = 0; i < full.size(); ++i)
                if (full[i].id == p->snake_id) {
                    // Ranks start at one: a snake at index 0 is first. One that is not in the list
                    // keeps rank 0.
                    rank = static_cast<int>(i) + 1;
                    break;
                }
        }
        const auto body =
            Protocol::encode_leaderboard_body(rank, static_cast<int>(full.size()), ranking.span());
        _send_reliable(*p, Protocol::S_LEADERBOARD, body);
    }
}

}  // namespace zibble::net
