#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zibble::net {

// A room's tick durations and snapshot gaps since its last network line.
class RoomNetStats {
  public:
    static constexpr int HIST_BUCKETS = 1001;

    // One tick took `usec` microseconds.
    void note_tick(int64_t usec);
    // A snapshot round went out at `now`.
    void note_snapshot(double now);
    // "tick p95 %.1f max %.1f ms | snapshot gap p95 %d max %d ms"
    std::string summary() const;
    // Starts the next interval (the time of the last snapshot is kept).
    void reset();

    // The bucket below which a fraction `q` of the samples lies; 0 without samples.
    static int percentile(const std::array<int, HIST_BUCKETS>& h, double q);

  private:
    std::array<int, HIST_BUCKETS> tick_hist_{};  // 0.1 ms buckets
    std::array<int, HIST_BUCKETS> gap_hist_{};   // 1 ms buckets
    double tick_max_ = 0.0;                      // milliseconds
    double gap_max_ = 0.0;                       // seconds
    double last_snap_at_ = -1.0;
};

}  // namespace zibble::net
