/*
 * Gathers connection and frame measurements and turns them into a statistics record and a JSON
 * report. The w_ values and the histograms build up until the window is reset, while the s_ values
 * are cleared at each refresh. Building a report changes nothing, so the caller must also reset
 * the window and schedule the next report.
 */
#include "net/client/net_diag.h"

#include <algorithm>
#include <cmath>

#include "core/histogram.h"

namespace zibble {

NetDiag::NetDiag() : hist_gap_(GAP_BINS, 0), hist_rtt_(RTT_BINS, 0), hist_frame_(FRAME_BINS, 0) {}

double NetDiag::round_to(double v, double step) {
    // Dividing by the whole number of steps per unit gives the double nearest
    // the decimal (2.3, not the 2.3000000000000003 of 23 x 0.1).
    const double per_unit = std::round(1.0 / step);
    return std::round(v * per_unit) / per_unit;
}

void NetDiag::hist_add(std::vector<uint32_t>& h, double seconds) {
    // NaN would pass through the clamp below and has no valid bin index, so non-finite times are
    // dropped.
    if (h.empty() || !std::isfinite(seconds)) return;
    const double ms = std::floor(seconds * 1000.0);
    const double last = static_cast<double>(h.size() - 1);
    // 0.0167 s lands in bin 16. The last bin also collects everything longer, and negative times
    // go to bin 0.
    h[static_cast<std::size_t>(std::clamp(ms, 0.0, last))] += 1;
}

double NetDiag::hist_pct(std::span<const uint32_t> h, double q) {
    return static_cast<double>(histogram_percentile(h, q));
}

void NetDiag::count_packet(std::size_t bytes) {
    s_bytes_ += static_cast<int64_t>(bytes);
    ++s_pkts_;
}

void NetDiag::on_gap(double seconds) {
    hist_add(hist_gap_, seconds);
    w_gap_max_ = std::max(w_gap_max_, seconds);
}

void NetDiag::on_rtt(double seconds) {
    hist_add(hist_rtt_, seconds);
}

void NetDiag::on_starve_frame(double frame_dt, bool episode_began) {
    w_starve_ms_ += frame_dt * 1000.0;
    if (episode_began) ++w_starve_count_;
}

void NetDiag::on_correction(double miss) {
    w_corr_max_ = std::max(w_corr_max_, miss);
}

void NetDiag::on_frame(double frame_dt, double delay) {
    if (frame_dt <= 0.0) return;
    ++w_frames_;
    w_time_ += frame_dt;
    // Weighted by frame time, so the report's average does not depend on frame rate: a delay of
    // 0.1 for 1 s and 0.2 for 3 s averages 0.175.
    w_buffer_sum_ += delay * frame_dt;
    hist_add(hist_frame_, frame_dt);
    ++s_frames_;
    s_time_ += frame_dt;
}

void NetDiag::start_window_if_needed(double now) {
    // A start of zero means no window yet, so `now` must be positive for one to open. After
    // reset_window the start is already set, and this call leaves the report time alone.
    if (w_start_ > 0.0) return;
    w_start_ = now;
    diag_next_ = now + DIAG_INTERVAL;
}

void NetDiag::refresh(NetStats& out, const DiagNow& v, double now) {
    s_next_ = now + STATS_PERIOD;
    // The period is summed frame time, not clock time: 50 packets over 2 s of frames give 25 per
    // second. The minimum avoids dividing by zero when no frame was counted.
    const double period = std::max(s_time_, 0.001);
    out.filled = true;
    out.rtt_ms = std::round(v.rtt * 1000.0);
    out.rtt_ms_p50 = hist_pct(hist_rtt_, 0.5);
    out.rtt_ms_p95 = hist_pct(hist_rtt_, 0.95);
    out.jitter_ms = round_to(v.jitter * 1000.0, 0.1);
    out.gap_ms_p95 = hist_pct(hist_gap_, 0.95);
    out.gap_ms_max = std::round(w_gap_max_ * 1000.0);
    out.starve_count = static_cast<double>(w_starve_count_);
    out.starve_ms = std::round(w_starve_ms_);
    out.corr_max_px = round_to(w_corr_max_, 0.1);
    out.teleports = static_cast<double>(w_teleports_);
    out.buffer_ms = std::round(v.buffer * 1000.0);
    out.target_ms = std::round(v.target * 1000.0);
    out.pkts_s = round_to(static_cast<double>(s_pkts_) / period, 0.1);
    out.kb_s = round_to(static_cast<double>(s_bytes_) / period / 1024.0, 0.01);
    out.fps = round_to(static_cast<double>(s_frames_) / period, 0.1);
    out.rate = round_to(v.rate, 0.01);
    // Only the per-second counters restart; percentiles, maxima and starvation figures go on
    // covering the whole report window.
    s_bytes_ = 0;
    s_pkts_ = 0;
    s_frames_ = 0;
    s_time_ = 0.0;
}

nlohmann::ordered_json NetDiag::report(const DiagContext& ctx, const DiagNow& v, double now) const {
    const double wt = std::max(w_time_, 0.001);
    const double frame_p95 = hist_pct(hist_frame_, 0.95);
    nlohmann::ordered_json j;
    j["player_id"] = ctx.player_id;
    j["room"] = ctx.room;
    j["platform"] = ctx.platform;
    j["app_version"] = ctx.app_version;
    j["patch"] = ctx.patch;
    j["config_version"] = ctx.config_version;
    j["rtt_ms_p50"] = hist_pct(hist_rtt_, 0.5);
    j["rtt_ms_p95"] = hist_pct(hist_rtt_, 0.95);
    j["jitter_ms"] = round_to(v.jitter * 1000.0, 0.1);
    j["gap_ms_p95"] = hist_pct(hist_gap_, 0.95);
    j["gap_ms_max"] = std::round(w_gap_max_ * 1000.0);
    j["starve_count"] = w_starve_count_;
    j["starve_ms"] = std::round(w_starve_ms_);
    j["corr_max_px"] = round_to(w_corr_max_, 0.1);
    j["fps_avg"] = round_to(static_cast<double>(w_frames_) / wt, 0.1);
    // Bins round down to whole milliseconds, so 0.5 is added to take the middle: bin 16 gives 1000
    // / 16.5, or 60.6. The slow end of frame times is the low end of the frame rate.
    j["fps_p5"] = round_to(1000.0 / std::max(frame_p95 + 0.5, 1.0), 0.1);
    j["buffer_ms"] = std::round(w_buffer_sum_ / wt * 1000.0);
    // Clock time since the window began, which can exceed the summed frame time used for the
    // averages.
    j["duration_s"] = round_to(now - w_start_, 0.1);
    return j;
}

void NetDiag::reset_window(double now) {
    // Zeroed in place, because hist_add takes the last bin from the vector's size.
    std::fill(hist_gap_.begin(), hist_gap_.end(), 0);
    std::fill(hist_rtt_.begin(), hist_rtt_.end(), 0);
    std::fill(hist_frame_.begin(), hist_frame_.end(), 0);
    w_gap_max_ = 0.0;
    w_starve_count_ = 0;
    w_starve_ms_ = 0.0;
    w_corr_max_ = 0.0;
    w_teleports_ = 0;
    w_frames_ = 0;
    w_time_ = 0.0;
    w_buffer_sum_ = 0.0;
    w_start_ = now;
}

}  // namespace zibble
