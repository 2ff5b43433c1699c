// One room tick: admission, pause, inputs and lag compensation, the step,
// events, paced snapshots, welcomes and leaderboards; tick statistics and
// the network line.
#include <algorithm>
#include <cmath>

#include "net/protocol/constants.h"
#include "net/server/room_server.h"

namespace zibble::net {

void RoomServer::tick_room(Room& room) {
    const int64_t t0 = time_.usec();
    SourceScope source(*this, room.origin);
    Simulation& sim = *room.sim;

    // Admission, on snapshot ticks or whenever nobody is active.
    if (room.tick % snap_every_ == 0 || room.active_peers() == 0)
        admission_.admit_waiting(room, [this](int id) { return peers_.count(id) != 0; });

    // Pause while nobody is active: nothing steps, nothing is sent.
    const bool pause = room.active_peers() == 0;
    if (pause != room.paused) {
        room.paused = pause;
        log(strprintf("[room %s] %s", room.code.c_str(),
                      pause ? "paused (no active players)" : "resumed"));
    }
    if (pause) return;

    const double now = time_.now();
    apply_inputs(room, now);

    sim.step();
    room.tick += 1;

    sim.drain_events(events_tmp_);
    encode_tick_events(room);
    events_tmp_.clear();

    if (room.tick % snap_every_ == 0) send_snapshots(room, now);

    room.lb_counter += 1;
    if (room.lb_counter >= LEADERBOARD_PERIOD) {
        room.lb_counter = 0;
        sender_.send_leaderboards(room);
    }

    const int64_t usec = std::max<int64_t>(0, time_.usec() - t0);
    tick_usec_total_ += usec;
    ticks_counted_ += 1;
    room.net.note_tick(usec);
    room_ticked.emit(room.code, room.tick);
}

// Only the newest input of a tick reaches the simulation.
void RoomServer::apply_inputs(Room& room, double now) {
    Simulation& sim = *room.sim;
    for (PeerInfo* p : room.peers) {
        p->inputs_this_tick = 0;
        if (p->has_input) {
            p->has_input = false;
            p->ack = p->in_seq;
            // A simulation ignores inputs for snakes it does not have.
            if (p->snake_id >= 0) sim.set_input(p->snake_id, p->angle, p->boost);
        }
        // The look-up only when lag compensation is due (four times a second).
        if (p->snake_id >= 0 && now - p->lag_sent_at >= LAG_COMP_EVERY &&
            sim.find_snake(p->snake_id) != nullptr) {
            const double lag =
                std::clamp(p->render_delay + p->pacing.rtt(), 0.0, GameConfig::LAG_COMP_MAX);
            if (std::abs(lag - p->lag_sent) > LAG_CHANGE) {
                sim.set_lag_comp(p->snake_id, lag);
                p->lag_sent = lag;
            }
            p->lag_sent_at = now;
        }
    }
}

// The encoder's kills are credited and its round ends reported after the frame.
void RoomServer::encode_tick_events(Room& room) {
    const TickOutcome& seen = room.encoder->encode_events(*room.sim, room.tick, events_tmp_);
    for (const SeenKill& k : seen.kills)
        reports_.count_kill(room, room.peers, k.killer, k.victim);
    for (int i = 0; i < seen.round_ends; ++i) {
        end_of_frame_.push_back([this, code = room.code] {
            if (Room* r = rooms_.find(code)) report(*r, "round_end", {});
        });
    }
}

void RoomServer::send_snapshots(Room& room, double now) {
    track_players(room, GameConfig::TICK_DT * snap_every_);
    const Protocol::ByteSpan common = room.encoder->snapshot_common(*room.sim);
    room.snapshots.note_sent(room.tick, now, snap_every_);
    room.net.note_snapshot(now);
    for (PeerInfo* p : room.peers) {
        if (p->needs_welcome || p->idle) continue;
        // Only what earlier ticks left unwritten is a backlog: this tick's
        // events, queued a moment ago, are on their way with the snapshot.
        const int64_t backlog = backlog_bytes(*p);
        for (const auto& chunk : room.encoder->pending_events())
            sender_.send_reliable(*p, Protocol::S_EVENTS, chunk);
        const PeerPacing::Verdict due =
            p->pacing.snapshot_due(backlog, room.tick, now, snap_every_);
        if (due.stall_began) {
            SourceScope source(*this, p->address);
            log(strprintf("[room %s] '%s' download stalled (%d ms unacked): snapshots at 5 Hz",
                          room.code.c_str(), p->name.c_str(),
                          static_cast<int>(std::floor(due.unacked * 1000.0))));
        }
        if (due.send) {
            sender_.send_snapshot(*p, room, common);
        } else {
            p->pacing.note_skipped();
        }
    }
    // Players waiting for a welcome or idle get the whole world instead.
    room.encoder->clear_pending_events();
    for (PeerInfo* p : room.peers) {
        if (!p->needs_welcome || p->idle) continue;
        p->needs_welcome = false;
        sender_.send_welcome(*p, room);
    }
}

int64_t RoomServer::backlog_bytes(const PeerInfo& p) const {
    auto it = pretended_backlog_.find(p.id);
    if (it != pretended_backlog_.end()) return it->second;
    return sender_.frame_backlog(p);
}

void RoomServer::log_room_net(Room& room) {
    if (room.paused || room.peers.empty()) {
        room.net.reset();
        return;
    }
    std::string parts;
    for (PeerInfo* p : room.peers) {
        if (!parts.empty()) parts += "; ";
        parts += p->pacing.take_net_part(p->name);
    }
    log(strprintf("[room %s] net: %s | %s", room.code.c_str(), room.net.summary().c_str(),
                  parts.c_str()));
    room.net.reset();
}

}  // namespace zibble::net
