#pragma once

// Snapshot pacing: when each room sent its snapshots, and per connection the
// acknowledgements, round-trip times, stall detection and whether the next
// snapshot is due.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zibble::net {

// When a room sent its recent snapshots, by tick; a snapshot's time is known
// while it is among the last RING sent.
class SnapshotTimes {
  public:
    static constexpr int RING = 128;

    SnapshotTimes() { tick_.fill(-1); }
    // Snapshot tick `tick` (a multiple of `snap_every`) went out at `now`.
    void note_sent(int64_t tick, double now, int snap_every);
    // When snapshot tick `tick` went out, if it is still in the ring.
    std::optional<double> sent_at(int64_t tick, int snap_every) const;

  private:
    static std::size_t slot(int64_t tick, int snap_every) {
        return static_cast<std::size_t>((tick / snap_every) % RING);
    }
    std::array<int64_t, RING> tick_{};
    std::array<double, RING> time_{};
};

// One connection's side of the pacing.
class PeerPacing {
  public:
    static constexpr int RTT_WINDOW = 30;
    static constexpr double RTT_WINDOW_SECONDS = 2.0;
    static constexpr int BACKLOG_SNAPSHOTS = 2;
    static constexpr int MIN_SNAPSHOT_BYTES = 64;
    static constexpr double STALL_ACK_MARGIN = 0.25;
    static constexpr int STALL_SNAP_EVERY = 6;
    static constexpr double INPUT_RECENCY = 0.15;

    // What the pacing answered for one snapshot tick.
    struct Verdict {
        bool send = true;
        bool stall_began = false;  // the download was just found stalled
        double unacked = 0.0;      // seconds since the newest acknowledged snapshot
    };

    // An input arrived at `now`.
    void note_input(double now) { last_input_at_ = now; }
    // The client acknowledged snapshot `ack16` (a tick's low 16 bits) while
    // the room is at `room_tick`; a snapshot still in `times` gives a
    // round-trip sample.
    void note_ack(int ack16, int64_t room_tick, double now, const SnapshotTimes& times,
                  int snap_every);
    // Whether this snapshot tick sends a snapshot, with `backlog` bytes still
    // waiting for the connection.
    Verdict snapshot_due(int64_t backlog, int64_t tick, double now, int snap_every);
    void note_snapshot_sent(int bytes) { snap_bytes_ = bytes; }
    void note_skipped() {
        skipped_ += 1;
        skipped_total_ += 1;
    }

    // The smallest round trip of the last RTT_WINDOW_SECONDS, seconds.
    double rtt() const { return rtt_; }
    double rtt_last() const { return rtt_last_; }
    int64_t rtt_samples() const { return rtt_n_; }
    int64_t snapshot_ack() const { return snap_ack_; }  // full tick; -1 = none yet
    bool stalled() const { return stalled_; }
    int snapshot_bytes() const { return snap_bytes_; }

    // Maxima since the last network line.
    int64_t backlog_max() const { return backlog_max_; }
    double unacked_max() const { return unacked_max_; }
    int skipped() const { return skipped_; }
    int64_t skipped_total() const { return skipped_total_; }
    // "<name> rtt %d ms backlog %lld B unacked %d ms skipped %d", then the maxima restart.
    std::string take_net_part(const std::string& name);

  private:
    int64_t snap_ack_ = -1;
    double last_input_at_ = -10.0;
    double rtt_ = 0.0;
    double rtt_last_ = 0.0;
    std::array<float, RTT_WINDOW> rtt_win_{};
    std::array<double, RTT_WINDOW> rtt_at_{};
    int64_t rtt_n_ = 0;
    int snap_bytes_ = 0;
    bool stalled_ = false;
    int64_t backlog_max_ = 0;
    double unacked_max_ = 0.0;
    int skipped_ = 0;
    int64_t skipped_total_ = 0;
};

}  // namespace zibble::net
