// Connections and their packets, rejections and kicks, and the housekeeping pass.
#include <algorithm>
#include <cmath>

#include "net/protocol/client_messages.h"
#include "net/protocol/quant.h"
#include "net/protocol/server_messages.h"
#include "net/protocol/text.h"
#include "net/server/room_server.h"
#include "platform/sys/files.h"
#include "platform/sys/memory.h"

namespace zibble::net {

namespace {

// Rounds down for the log lines, so 45.9 seconds is written as 45.
int whole(double seconds) {
    return static_cast<int>(std::floor(seconds));
}

}  // namespace

// Tries the cache before the map that owns the records. The record sits behind a unique_ptr, so
// the pointer stays valid while other peers come and go, but only until drop_peer takes this id
// out. Null means the id is unknown or already dropped.
PeerInfo* RoomServer::find_peer(int id) {
    if (PeerInfo* p = peer_cache_.get(id)) return p;
    auto it = peers_.find(id);
    return it == peers_.end() ? nullptr : it->second.get();
}

void RoomServer::close_peer(int id) {
    if (ws_) ws_->disconnect_peer(id);
}

void RoomServer::on_peer_connected(int id) {
    auto p = std::make_unique<PeerInfo>();
    p->id = id;
    p->address = ws_ ? ws_->peer_address(id) : std::string();
    p->connected_at = time_.now();
    // Taken before the move below: moving the unique_ptr leaves the record where it is, so the
    // reference still holds once the map owns it.
    PeerInfo& ref = *p;
    SourceScope source(*this, ref.address);
    peers_[id] = std::move(p);
    peer_cache_.put(id, &ref);
    // The rejected connection counts among the known ones until it is closed.
    if (static_cast<int>(peers_.size()) > MAX_PEERS) reject(ref, Protocol::E_SERVER_FULL, "");
}

// A connection that ends by itself asks for its place to be reserved, unlike a leave or a timeout.
// If the id was already dropped, the lookup gives null and drop_peer returns without doing
// anything.
void RoomServer::on_peer_disconnected(int id) {
    const PeerInfo* p = find_peer(id);
    SourceScope source(*this, p ? p->address : std::string());
    drop_peer(id, "dropped", true);
}

void RoomServer::on_peer_packet(int id, Protocol::ByteSpan bytes) {
    PeerInfo* p = find_peer(id);
    // A kick_at of zero or more means a rejection has been sent and the close is pending, so
    // further packets are ignored until housekeeping ends the connection.
    if (!p || p->kick_at >= 0) return;
    SourceScope source(*this, p->address);
    const double now = time_.now();
    // Set before the packet is checked, so even a malformed one restarts the idle clock.
    p->last_recv = now;
    // An idle player was skipped by send_snapshots and has missed events, so it needs the whole
    // room state again before deltas of the world make sense to it.
    if (p->idle) {
        p->idle = false;
        if (p->room && p->room->is_admitted(p)) {
            p->needs_welcome = true;
            log(strprintf("[room %s] '%s' is back", p->room->code.c_str(), p->name.c_str()));
        }
    }
    // Has to come before the switch, which reads bytes[0].
    if (bytes.empty() || bytes.size() > MAX_PACKET) {
        bad(*p);
        return;
    }
    Room* room = p->room;
    const bool admitted = room && room->is_admitted(p);
    switch (bytes[0]) {
        case Protocol::C_INPUT:
            on_input(*p, bytes, now);
            break;
        case Protocol::C_JOIN:
            if (admission_.on_join(*p, bytes, shutting_down_)) verify(*p);
            break;
        case Protocol::C_RESPAWN:
            if (room && p->snake_id >= 0 && now - p->last_respawn > RESPAWN_SPACING) {
                // Only requests that pass the spacing test move the timestamp, so a client that
                // keeps asking is not pushed back further each time.
                p->last_respawn = now;
                room->sim->request_respawn(p->snake_id);
            }
            break;
        case Protocol::C_LEAVE:
            // The record goes before the connection is closed, so a disconnect reported for this
            // id finds no peer and cannot run the leave steps twice. Here p is dangling and must
            // not be used again.
            drop_peer(id, "left");
            close_peer(id);
            break;
        case Protocol::C_RESYNC:
            if (admitted && now - p->last_resync > RESYNC_SPACING) {
                p->last_resync = now;
                // Only marks the player; the welcome itself goes out with the room's next snapshot
                // pass.
                p->needs_welcome = true;
                log(strprintf("[room %s] resync for peer %d", room->code.c_str(), id));
            }
            break;
        case Protocol::C_NUKE:
            if (admitted && p->snake_id >= 0 && now - p->last_nuke >= NUKE_COOLDOWN) {
                // The cooldown starts with the request, even when the simulation turns it down.
                p->last_nuke = now;
                if (room->sim->request_nuke(p->snake_id))
                    log(strprintf("[room %s] '%s' fired a NUKE", room->code.c_str(),
                                  p->name.c_str()));
            }
            break;
        default:
            bad(*p);
            break;
    }
}

// Timing data is taken from each decoded packet of an admitted player, while the steering is
// stored only if it is newer than what is held. Several inputs between two ticks overwrite each
// other, and apply_inputs hands the last one to the simulation.
void RoomServer::on_input(PeerInfo& p, Protocol::ByteSpan bytes, double now) {
    auto in = Protocol::decode_input(bytes);
    if (!in) {
        bad(p);
        return;
    }
    Room* room = p.room;
    if (!room || !room->is_admitted(&p)) return;
    p.pacing.note_input(now);
    // Milliseconds on the wire, seconds here: 120 becomes 0.12.
    p.render_delay = in->render_delay_ms / 1000.0;
    p.pacing.note_ack(in->snapshot_ack, room->tick, now, room->snapshots, snap_every_);
    // Counted before the comparison, so exactly MAX_INPUTS_PER_TICK inputs get through;
    // apply_inputs sets the counter back to zero.
    if (++p.inputs_this_tick > MAX_INPUTS_PER_TICK) return;
    // A difference of zero is a duplicate and a negative one is a late arrival. The first input
    // has nothing to be compared with and is taken whatever its number.
    if (p.has_any_input && Protocol::seq_diff(in->seq, p.in_seq) <= 0) return;
    p.in_seq = in->seq;
    p.has_any_input = true;
    // Cleared by the tick that uses the input, whereas has_any_input stays set for the sequence
    // check.
    p.has_input = true;
    p.angle = in->angle;
    p.boost = in->boost;
}

// Sends the error and only schedules the close, which gives the message KICK_DELAY to reach the
// client. The record stays in the map until housekeeping finds kick_at passed. An empty message is
// replaced by the standard text of the code.
void RoomServer::reject(PeerInfo& p, int code, const std::string& message) {
    const std::string text = message.empty() ? Protocol::error_text(code) : message;
    sender_.send_reliable(p, Protocol::S_ERROR, Protocol::encode_error_body(code, text));
    p.kick_at = time_.now() + KICK_DELAY;
}

void RoomServer::bad(PeerInfo& p) {
    p.bad += 1;
    // Equality, not "at least", so the log line and the rejection happen once as the count passes
    // the limit.
    if (p.bad == MAX_BAD_PACKETS) {
        log(strprintf("peer %d sent too many bad packets, kicking", p.id));
        reject(p, Protocol::E_KICKED, "Disconnected: bad data.");
    }
}

// Takes the record out of the map and the cache first, then lets admission settle the room side,
// so find_peer already gives null during leave. The local unique_ptr keeps the record alive until
// the function returns. The connection itself is left to the caller.
void RoomServer::drop_peer(int id, const std::string& why, bool reserve) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    std::unique_ptr<PeerInfo> p = std::move(it->second);
    peers_.erase(it);
    peer_cache_.forget(id);
    admission_.leave(*p, why, reserve, shutting_down_);
}

void RoomServer::housekeeping(double now) {
    // Works from a list of ids because peers are dropped inside the loop; each is looked up again
    // before use.
    for (int id : peer_ids()) {
        PeerInfo* p = find_peer(id);
        if (!p) continue;
        SourceScope source(*this, p->address);
        if (p->kick_at >= 0) {
            if (now >= p->kick_at) {
                drop_peer(id, "kicked");
                close_peer(id);
            }
            continue;
        }
        if (!p->room) {
            // Counted from the connection, not from the moment the player lost its room.
            if (now - p->connected_at > JOIN_TIMEOUT) {
                drop_peer(id, "timeout");
                close_peer(id);
            }
            continue;
        }
        const double quiet = now - p->last_recv;
        if (quiet > settings_.idle_kick_seconds) {
            log(strprintf("[room %s] '%s' idle for %ds, dropping", p->room->code.c_str(),
                          p->name.c_str(), whole(quiet)));
            // The place in the room is given up at once, while the connection lingers so that the
            // error can arrive. The log line above reads p->room and therefore comes first.
            admission_.leave(*p, "idle", false, shutting_down_);
            reject(*p, Protocol::E_KICKED_IDLE, "");
            // Replaces the shorter-lived schedule that reject has just set, so it must follow that
            // call.
            p->kick_at = now + IDLE_KICK_LINGER;
        } else if (quiet > settings_.idle_seconds && !p->idle && p->room->is_admitted(p)) {
            // With the default settings this happens after 3 seconds of silence and the kick after
            // 45. The next packet clears the flag and asks for a welcome.
            p->idle = true;
            log(strprintf("[room %s] '%s' went quiet (backgrounded?), pausing its stream",
                          p->room->code.c_str(), p->name.c_str()));
        }
    }

    admission_.forget_idle_sources(now);
    bool removed = false;
    // The codes are copies, so removing a room neither disturbs the loop nor invalidates the code
    // used in the log line afterwards.
    for (const std::string& code : rooms_.codes()) {
        Room* room = rooms_.find(code);
        if (!room) continue;
        SourceScope source(*this, room->origin);
        // Before the removal test, so that a reservation that runs out in this pass no longer
        // holds the room.
        admission_.expire_slots(*room, now);
        if (room->empty_since >= 0 && now - room->empty_since > EMPTY_ROOM_TTL &&
            room->reserved.empty()) {
            // The last report needs the room's statistics and must be made before the room is
            // destroyed; the two durations below are read early for the same reason.
            report(*room, "leave", room->stats.ids());
            const int empty_for = whole(now - room->empty_since);
            const int lived = whole(now - room->created_at);
            rooms_.remove(code);
            removed = true;
            log(strprintf("[room %s] removed (empty for %ds, lived %ds)", code.c_str(), empty_for,
                          lived));
        }
    }
    // A removed room's memory goes back to the system, not only to the heap.
    if (removed) release_free_memory();

    if (!shutting_down_ && !settings_.shutdown_file.empty()) {
        if (file_exists(settings_.shutdown_file)) {
            // Removed first, so the same file does not trigger another shutdown when a server next
            // starts.
            remove_file(settings_.shutdown_file);
            begin_shutdown();
        }
    }
    // After the grace period the server still waits for pending HTTP requests, but no longer than
    // SHUTDOWN_HTTP_WAIT.
    if (shutting_down_ && now >= shutdown_at_ &&
        (http_pending() == 0 || now >= shutdown_at_ + SHUTDOWN_HTTP_WAIT)) {
        finish_shutdown();
        return;
    }
    for (const std::string& code : rooms_.codes()) {
        Room* room = rooms_.find(code);
        if (!room || now < room->next_report) continue;
        // Moved on even when there is nothing to report, so an empty room is not examined on each
        // pass.
        room->next_report = now + settings_.report_interval;
        if (!room->stats.empty()) report(*room, "periodic", {});
    }
    if (now >= next_stats_) stats_lines(now);
    log_throttle_.flush(now, [this](const std::string& line) { write_log_line(line); });
}

// The link to the player API.

void RoomServer::verify(PeerInfo& p) {
    // Hands over a lookup by id, so a player who has gone shows up as null.
    reports_.verify(p, [this](int id) { return find_peer(id); });
}

void RoomServer::report(Room& room, std::string_view reason,
                        const std::vector<std::string>& final_ids) {
    reports_.report(room, mode_name(room.mode), reason, final_ids);
}

void RoomServer::track_players(Room& room, double dt) {
    const Simulation& sim = *room.sim;
    // The callback gives a mass only for a living snake; a dead or unknown one yields no value,
    // which differs from a mass of zero.
    reports_.track_players(
        room, room.peers,
        [&sim](int64_t snake_id) -> std::optional<double> {
            const SnakeRecord* s = sim.find_snake(snake_id);
            if (s && s->alive) return s->mass;
            return std::nullopt;
        },
        dt);
}

}  // namespace zibble::net
