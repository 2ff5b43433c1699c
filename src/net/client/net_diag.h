#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "view/net_stats.h"

namespace zibble {

// What a diagnostics report says about where it comes from.
struct DiagContext {
    std::string player_id;
    std::string room;
    std::string platform;
    std::string app_version;
    int64_t patch = 0;
    int64_t config_version = 0;
};

// The current values that statistics show beside the window's.
struct DiagNow {
    double rtt = 0.0;     // s
    double jitter = 0.0;  // s
    double buffer = 0.0;  // effective playback delay, s
    double target = 0.0;  // delay target, s
    double rate = 1.0;    // render clock rate
};

// The online view's measurements: histograms of arrival gaps, round trips
// and frame times (one bin per whole millisecond), the report window (the
// time since the previous report attempt) and the per-second counters.
class NetDiag {
  public:
    static constexpr double STATS_PERIOD = 1.0;
    static constexpr double DIAG_INTERVAL = 30.0;
    static constexpr double MIN_REPORT_TIME = 2.0;  // of played frames
    static constexpr int GAP_BINS = 1001;
    static constexpr int RTT_BINS = 1001;
    static constexpr int FRAME_BINS = 251;

    NetDiag();

    // --- Measurements ---
    void count_packet(std::size_t bytes);
    void on_gap(double seconds);
    void on_rtt(double seconds);
    void on_starve_frame(double frame_dt, bool episode_began);
    void on_correction(double miss);
    void on_teleport() { ++w_teleports_; }
    // A played frame: its time and the playback delay in force.
    void on_frame(double frame_dt, double delay);

    // --- Periods ---
    // Starts the window at the first played frame; the first report is due
    // DIAG_INTERVAL later.
    void start_window_if_needed(double now);
    bool stats_due(double now) const { return now >= s_next_; }
    // Fills the record and restarts the per-second counters.
    void refresh(NetStats& out, const DiagNow& v, double now);
    bool report_due(double now) const { return w_start_ > 0.0 && now >= diag_next_; }
    void schedule_report(double now) { diag_next_ = now + DIAG_INTERVAL; }
    // Played frame time in the window, s.
    double window_time() const { return w_time_; }
    bool window_long_enough() const { return w_time_ >= MIN_REPORT_TIME; }
    nlohmann::ordered_json report(const DiagContext& ctx, const DiagNow& v, double now) const;
    void reset_window(double now);

    // --- Read-outs ---
    double corr_max() const { return w_corr_max_; }
    int64_t teleports() const { return w_teleports_; }
    int64_t starve_count() const { return w_starve_count_; }
    double starve_ms() const { return w_starve_ms_; }
    double gap_max() const { return w_gap_max_; }

    // The bin at which the running count first reaches ceil(q x total); 0
    // for an empty histogram, the last bin when none does.
    static double hist_pct(std::span<const uint32_t> h, double q);
    static void hist_add(std::vector<uint32_t>& h, double seconds);
    // Rounded to the nearest multiple of `step` (0.1, 0.01, ..., 1), halves
    // away from zero.
    static double round_to(double v, double step);

  private:
    std::vector<uint32_t> hist_gap_;
    std::vector<uint32_t> hist_rtt_;
    std::vector<uint32_t> hist_frame_;
    double w_start_ = 0.0;
    double w_gap_max_ = 0.0;
    int64_t w_starve_count_ = 0;
    double w_starve_ms_ = 0.0;
    double w_corr_max_ = 0.0;
    int64_t w_teleports_ = 0;
    int64_t w_frames_ = 0;
    double w_time_ = 0.0;
    double w_buffer_sum_ = 0.0;
    int64_t s_bytes_ = 0;
    int64_t s_pkts_ = 0;
    int64_t s_frames_ = 0;
    double s_time_ = 0.0;
    double s_next_ = 0.0;
    double diag_next_ = 0.0;
};

}  // namespace zibble
