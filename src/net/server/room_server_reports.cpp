// The room server's call points into player verification and match reports.
#include <optional>

#include "net/server/room_server.h"

namespace zibble::net {

// Passes a way to find a peer by id instead of relying on a kept pointer, which would dangle once
// that peer is dropped.
void RoomServer::_verify(PeerInfo& p) {
    _reports.verify(p, [this](int id) { return _find_peer(id); });
}

// The callback borrows the room's simulation by reference, so it must not be kept beyond the room.
// It returns no value for a snake that is dead or missing.
void RoomServer::_track_players(Room& room, double dt) {
    const Simulation& sim = *room.sim;
    _reports.track_players(
        room, room.peers,
        [&sim](int64_t snake_id) -> std::optional<double> {
            const SnakeRecord* s = sim.find_snake(snake_id);
            if (s && s->alive) return s->mass;
            return std::nullopt;
        },
        dt);
}

void RoomServer::_count_kill(Room& room, int64_t killer, int64_t victim) {
    _reports.count_kill(room, room.peers, killer, victim);
}

bool RoomServer::_player_in_room(const Room& room, const std::string& player_id) const {
    return RoomReports::player_in_room(room.peers, player_id);
}

// The mode is turned into its name here, so the reports code gets text and not the number stored
// in the room.
void RoomServer::_report(Room& room, std::string_view reason,
                         const std::vector<std::string>& final_ids) {
    _reports.report(room, _mode_name(room.mode), reason, final_ids);
}

}  // namespace zibble::net
