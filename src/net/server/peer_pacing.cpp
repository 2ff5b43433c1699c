/*
 * Turns acknowledgements into round-trip samples and decides from them, and from the unsent
 * backlog, whether a snapshot goes out. The room's send times supply the start of each sample. The
 * verdict also tracks the peaks that the network line reports and then resets.
 */
#include "net/server/peer_pacing.h"

#include <algorithm>
#include <cmath>

#include "core/game_config.h"
#include "net/server/room_log.h"

namespace zibble::net {

void SnapshotTimes::note_sent(int64_t tick, double now, int snap_every) {
    const std::size_t i = slot(tick, snap_every);
    tick_[i] = tick;
    time_[i] = now;
}

std::optional<double> SnapshotTimes::sent_at(int64_t tick, int snap_every) const {
    const std::size_t i = slot(tick, snap_every);
    // A slot is shared by ticks RING snapshots apart, so the stored tick must match before its
    // time counts.
    if (tick_[i] != tick) return std::nullopt;
    return time_[i];
}

void PeerPacing::note_ack(int ack16, int64_t room_tick, double now, const SnapshotTimes& times,
                          int snap_every) {
    // A client that has seen no snapshot yet sends 0: that acknowledges nothing.
    if (ack16 == 0 && snap_ack_ < 0) return;
    // Picks the latest tick not after the room's that has these low 16 bits. At room tick 70000,
    // ack16 4460 lies 4 ticks back, giving 69996.
    const int64_t full = room_tick - ((room_tick - ack16) & 0xFFFF);
    if (full <= snap_ack_) return;
    snap_ack_ = full;
    const std::optional<double> sent = times.sent_at(full, snap_every);
    if (!sent) return;  // left the ring: no round-trip sample
    const double sample = now - *sent;
    const auto i = static_cast<std::size_t>(rtt_n_ % RTT_WINDOW);
    rtt_win_[i] = static_cast<float>(sample);
    rtt_at_[i] = now;
    rtt_n_ += 1;
    rtt_last_ = sample;
    double best = sample;
    const int64_t stored = std::min<int64_t>(rtt_n_, RTT_WINDOW);
    for (int64_t k = 0; k < stored; ++k) {
        const auto j = static_cast<std::size_t>(k);
        if (now - rtt_at_[j] <= RTT_WINDOW_SECONDS)
            best = std::min(best, static_cast<double>(rtt_win_[j]));
    }
    rtt_ = best;
}

PeerPacing::Verdict PeerPacing::snapshot_due(int64_t backlog, int64_t tick, double now,
                                             int snap_every) {
    Verdict v;
    backlog_max_ = std::max(backlog_max_, backlog);
    // With a last snapshot of 500 bytes, more than 1000 waiting bytes skip this one. The floor of
    // 64 bytes keeps the limit at 128 or more.
    if (backlog > BACKLOG_SNAPSHOTS * std::max(snap_bytes_, MIN_SNAPSHOT_BYTES)) {
        v.send = false;
        return v;
    }
    if (snap_ack_ < 0) return v;
    v.unacked = static_cast<double>(tick - snap_ack_) * GameConfig::TICK_DT;
    unacked_max_ = std::max(unacked_max_, v.unacked);
    // Recent input shows that the client still reaches the server while its acknowledgements lag.
    // With round trips of 0.10 and 0.12 s, the stall begins above 0.37 s unacknowledged.
    const bool stalled = now - last_input_at_ < INPUT_RECENCY &&
                         v.unacked > std::max(rtt_, rtt_last_) + STALL_ACK_MARGIN;
    if (stalled != stalled_) {
        stalled_ = stalled;
        v.stall_began = stalled;
    }
    // During a stall one snapshot in six still goes out, so a new acknowledgement can end it: with
    // snap_every 3, at ticks 0, 18, 36.
    if (stalled_) v.send = (tick / snap_every) % STALL_SNAP_EVERY == 0;
    return v;
}

std::string PeerPacing::take_net_part(const std::string& name) {
    std::string part =
        strprintf("%s rtt %d ms backlog %lld B unacked %d ms skipped %d", name.c_str(),
                  static_cast<int>(std::floor(rtt_ * 1000.0)), static_cast<long long>(backlog_max_),
                  static_cast<int>(std::floor(unacked_max_ * 1000.0)), skipped_);
    backlog_max_ = 0;
    unacked_max_ = 0.0;
    skipped_ = 0;
    return part;
}

}  // namespace zibble::net
