// One room tick: admission, pause, inputs and lag compensation, the step,
// events, paced snapshots, welcomes and leaderboards; the round trip from
// snapshot acknowledgements; tick and gap statistics and the network line.
#include <algorithm>
#include <cmath>

#include "net/protocol/constants.h"
#include "net/server/room_server.h"

namespace zibble::net {

void RoomServer::_add_human(Simulation& sim, PeerInfo& p) {
    p.snake_id = sim.add_snake(p.name, p.skin, false, p.emote, p.quip);
}

void RoomServer::_tick_room(Room& room) {
    const int64_t t0 = clock->monotonic_usec();
    Simulation& sim = *room.sim;

    // Admission, on snapshot ticks or whenever nobody is active.
    if (room.tick % _snap_every == 0 || room.active_peers() == 0) {
        const double now = _now();
        std::vector<PeerInfo*> waiting = std::move(room.joining);
        room.joining.clear();
        for (PeerInfo* p : waiting) {
            if (p->room != &room || !_peers.count(p->id)) continue;
            const int count = static_cast<int>(room.peers.size()) + 1;
            if (p->reattach_snake >= 0 && sim.find_snake(p->reattach_snake)) {
                p->snake_id = p->reattach_snake;
                _log(strprintf("[room %s] '%s' rejoined their snake (%d/%d players)",
                               room.code.c_str(), p->name.c_str(), count, max_humans));
            } else {
                _add_human(sim, *p);
                _log(strprintf("[room %s] '%s' joined (%d/%d players)", room.code.c_str(),
                               p->name.c_str(), count, max_humans));
            }
            p->reattach_snake = -1;
            p->last_recv = now;
            room.peers.push_back(p);
            p->needs_welcome = true;
        }
    }

    // Pause while nobody is active: nothing steps, nothing is sent.
    const bool pause = room.active_peers() == 0;
    if (pause != room.paused) {
        room.paused = pause;
        _log(strprintf("[room %s] %s", room.code.c_str(),
                       pause ? "paused (no active players)" : "resumed"));
    }
    if (pause) return;

    // Only the newest input of a tick reaches the simulation.
    const double now = _now();
    for (PeerInfo* p : room.peers) {
        p->inputs_this_tick = 0;
        const bool has_snake = p->snake_id >= 0 && sim.find_snake(p->snake_id) != nullptr;
        if (p->has_input) {
            p->has_input = false;
            p->ack = p->in_seq;
            if (has_snake) sim.set_input(p->snake_id, p->angle, p->boost);
        }
        if (has_snake && now - p->lag_sent_at >= LAG_COMP_EVERY) {
            const double lag = std::clamp(p->render_delay + p->rtt, 0.0, GameConfig::LAG_COMP_MAX);
            if (std::abs(lag - p->lag_sent) > LAG_CHANGE) {
                sim.set_lag_comp(p->snake_id, lag);
                p->lag_sent = lag;
            }
            p->lag_sent_at = now;
        }
    }

    sim.step();
    room.tick += 1;

    sim.drain_events(_events_tmp);
    _encode_tick_events(room);
    _events_tmp.clear();

    if (room.tick % _snap_every == 0) {
        _track_players(room, GameConfig::TICK_DT * _snap_every);
        const Protocol::Bytes common = room.encoder->snapshot_common(*room.sim);
        _note_snap_sent(room, now);
        for (PeerInfo* p : room.peers) {
            if (p->needs_welcome || p->idle) continue;
            // Only what earlier ticks left unwritten is a backlog: this tick's
            // events, queued a moment ago, are on their way with the snapshot.
            const int64_t backlog = _backlog_bytes(*p);
            for (const auto& chunk : room.encoder->pending_events())
                _send_reliable(*p, Protocol::S_EVENTS, chunk);
            if (_snapshot_due(*p, room, now, backlog)) {
                _send_snapshot(*p, room, common);
            } else {
                p->skipped += 1;
                p->skipped_total += 1;
            }
        }
        // Players waiting for a welcome or idle get the whole world instead.
        room.encoder->clear_pending_events();
        for (PeerInfo* p : room.peers) {
            if (!p->needs_welcome || p->idle) continue;
            p->needs_welcome = false;
            _send_welcome(*p, room);
        }
    }

    room.lb_counter += 1;
    if (room.lb_counter >= LEADERBOARD_PERIOD) {
        room.lb_counter = 0;
        _send_leaderboards(room);
    }

    const int64_t usec = std::max<int64_t>(0, clock->monotonic_usec() - t0);
    _tick_usec_total += usec;
    _ticks_counted += 1;
    room.hist_tick[static_cast<std::size_t>(
        std::min<int64_t>(usec / 100, Room::HIST_BUCKETS - 1))] += 1;
    room.tick_max = std::max(room.tick_max, static_cast<double>(usec) / 1000.0);
    room_ticked.emit(room.code, room.tick);
}

void RoomServer::_note_snap_sent(Room& room, double now) {
    const auto slot = static_cast<std::size_t>((room.tick / _snap_every) % SNAP_RING);
    room.snap_tick[slot] = room.tick;
    room.snap_time[slot] = now;
    if (room.last_snap_at >= 0) {
        const double gap = now - room.last_snap_at;
        const auto ms = static_cast<int64_t>(std::floor(gap * 1000.0));
        room.hist_gap[static_cast<std::size_t>(
            std::clamp<int64_t>(ms, 0, Room::HIST_BUCKETS - 1))] += 1;
        room.gap_max = std::max(room.gap_max, gap);
    }
    room.last_snap_at = now;
}

void RoomServer::_note_ack(PeerInfo& p, int ack16, double now) {
    Room* room = p.room;
    if (!room) return;
    // A client that has seen no snapshot yet sends 0: that acknowledges nothing.
    if (ack16 == 0 && p.snap_ack < 0) return;
    const int64_t full = room->tick - ((room->tick - ack16) & 0xFFFF);
    if (full <= p.snap_ack) return;
    p.snap_ack = full;
    const auto slot = static_cast<std::size_t>((full / _snap_every) % SNAP_RING);
    if (room->snap_tick[slot] != full) return;  // left the ring: no round-trip sample
    const double sample = now - room->snap_time[slot];
    if (p.rtt_win.empty()) {
        p.rtt_win.assign(RTT_WINDOW, 0.0f);
        p.rtt_at.assign(RTT_WINDOW, 0.0);
    }
    const auto i = static_cast<std::size_t>(p.rtt_n % RTT_WINDOW);
    p.rtt_win[i] = static_cast<float>(sample);
    p.rtt_at[i] = now;
    p.rtt_n += 1;
    p.rtt_last = sample;
    double best = sample;
    const int64_t stored = std::min<int64_t>(p.rtt_n, RTT_WINDOW);
    for (int64_t k = 0; k < stored; ++k) {
        if (now - p.rtt_at[static_cast<std::size_t>(k)] <= RTT_WINDOW_SECONDS)
            best = std::min(best, static_cast<double>(p.rtt_win[static_cast<std::size_t>(k)]));
    }
    p.rtt = best;
}

int64_t RoomServer::_backlog_bytes(const PeerInfo& p) const {
    auto it = debug_backlog.find(p.id);
    if (it != debug_backlog.end()) return it->second;
    return _ws ? static_cast<int64_t>(_ws->pending_bytes(p.id)) : 0;
}

bool RoomServer::_snapshot_due(PeerInfo& p, Room& room, double now, int64_t backlog) {
    p.backlog_max = std::max(p.backlog_max, backlog);
    if (backlog > BACKLOG_SNAPSHOTS * std::max(p.snap_bytes, 64)) return false;
    if (p.snap_ack >= 0) {
        const double age = static_cast<double>(room.tick - p.snap_ack) * GameConfig::TICK_DT;
        p.unacked_max = std::max(p.unacked_max, age);
        const bool stalled = now - p.last_input_at < INPUT_RECENCY &&
                             age > std::max(p.rtt, p.rtt_last) + STALL_ACK_MARGIN;
        if (stalled != p.stalled) {
            p.stalled = stalled;
            if (stalled)
                _log(strprintf("[room %s] '%s' download stalled (%d ms unacked): snapshots at 5 Hz",
                               room.code.c_str(), p.name.c_str(),
                               static_cast<int>(std::floor(age * 1000.0))));
        }
        if (p.stalled) return (room.tick / _snap_every) % STALL_SNAP_EVERY == 0;
    }
    return true;
}

int RoomServer::_hist_pct(const std::array<int, Room::HIST_BUCKETS>& h, double q) {
    int64_t total = 0;
    for (int v : h)
        total += v;
    if (total == 0) return 0;
    const auto want = static_cast<int64_t>(std::ceil(q * static_cast<double>(total)));
    int64_t run = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        run += h[i];
        if (run >= want) return static_cast<int>(i);
    }
    return static_cast<int>(h.size()) - 1;
}

void RoomServer::_log_room_net(Room& room) {
    if (room.paused || room.peers.empty()) {
        room.reset_stats();
        return;
    }
    std::string parts;
    for (PeerInfo* p : room.peers) {
        if (!parts.empty()) parts += "; ";
        parts += strprintf("%s rtt %d ms backlog %lld B unacked %d ms skipped %d", p->name.c_str(),
                           static_cast<int>(std::floor(p->rtt * 1000.0)),
                           static_cast<long long>(p->backlog_max),
                           static_cast<int>(std::floor(p->unacked_max * 1000.0)), p->skipped);
        p->backlog_max = 0;
        p->unacked_max = 0.0;
        p->skipped = 0;
    }
    _log(strprintf("[room %s] net: tick p95 %.1f max %.1f ms | snapshot gap p95 %d max %d ms | %s",
                   room.code.c_str(), _hist_pct(room.hist_tick, 0.95) / 10.0, room.tick_max,
                   _hist_pct(room.hist_gap, 0.95),
                   static_cast<int>(std::floor(room.gap_max * 1000.0)), parts.c_str()));
    room.reset_stats();
}

}  // namespace zibble::net
