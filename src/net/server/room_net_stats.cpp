/*
 * Counts tick times and snapshot gaps in fixed-size histograms and keeps exact maxima alongside,
 * until reset() opens a new interval. summary() reads both without changing them, so it has to run
 * before reset().
 */
#include "net/server/room_net_stats.h"

#include <algorithm>
#include <cmath>

#include "core/histogram.h"
#include "net/server/room_log.h"

namespace zibble::net {

void RoomNetStats::note_tick(int64_t usec) {
    // 2500 usec lands in bucket 25, which summary() divides by 10 into 2.5 ms; the last bucket
    // takes 100 ms and up.
    tick_hist_[static_cast<std::size_t>(std::min<int64_t>(usec / 100, HIST_BUCKETS - 1))] += 1;
    tick_max_ = std::max(tick_max_, static_cast<double>(usec) / 1000.0);
}

void RoomNetStats::note_snapshot(double now) {
    // The first snapshot has no predecessor, so it only sets the time.
    if (last_snap_at_ >= 0) {
        const double gap = now - last_snap_at_;
        const auto ms = static_cast<int64_t>(std::floor(gap * 1000.0));
        gap_hist_[static_cast<std::size_t>(std::clamp<int64_t>(ms, 0, HIST_BUCKETS - 1))] += 1;
        gap_max_ = std::max(gap_max_, gap);
    }
    last_snap_at_ = now;
}

std::string RoomNetStats::summary() const {
    return strprintf("tick p95 %.1f max %.1f ms | snapshot gap p95 %d max %d ms",
                     percentile(tick_hist_, 0.95) / 10.0, tick_max_, percentile(gap_hist_, 0.95),
                     static_cast<int>(std::floor(gap_max_ * 1000.0)));
}

void RoomNetStats::reset() {
    tick_hist_.fill(0);
    gap_hist_.fill(0);
    tick_max_ = 0.0;
    gap_max_ = 0.0;
}

int RoomNetStats::percentile(const std::array<int, HIST_BUCKETS>& h, double q) {
    return static_cast<int>(histogram_percentile(std::span<const int>(h), q));
}

}  // namespace zibble::net
