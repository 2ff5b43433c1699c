/*
 * Gathers per-frame times until at least a second has passed, then turns the sums into one set of
 * figures and starts again from zero. A frame's work goes in through add_work before track counts
 * that frame, because track may close the window and clear what was gathered. The two text
 * builders are static and read only the figures and values handed to them, so they can run at any
 * time after a window closes.
 */
#include "app/frame_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/number_text.h"
#include "view/net_stats.h"

namespace zibble {
namespace {

// Formats in two passes: the first snprintf only measures, the second writes into a string of that
// length. A negative result, which means a formatting error, gives an empty string.
template <typename... Args>
std::string format(const char* fmt, Args... args) {
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
    // The extra byte is for the terminating null, which lands on the string's own terminator.
    std::snprintf(out.data(), out.size() + 1, fmt, args...);
    return out;
}

// A statistic as its shortest exact text ("12", "23.5").
std::string stat(double v) {
    return shortest_number_text(v);
}

}  // namespace

void FrameWindow::add_work(const Work& w) {
    sums_.input += w.input;
    sums_.view += w.view;
    sums_.render += w.render;
    sums_.hud += w.hud;
    sums_.total += w.total;
    work_.push_back(w.total);
}

bool FrameWindow::track(double delta) {
    seconds_ += delta;
    ++frames_;
    longest_ = std::max(longest_, delta);
    // A window closes on the first frame that reaches a second, so it is usually a little longer.
    // Three frames of 0.4 s close it at 1.2 s, giving 2.5 fps. Past this line both divisors,
    // seconds and frames, are above zero.
    if (seconds_ < 1.0) return false;

    Figures f;
    f.seconds = seconds_;
    f.frames = frames_;
    f.fps = frames_ / seconds_;
    f.worst_frame_ms = longest_ * 1000.0;
    f.has_work = !work_.empty();
    // Averages divide by the counted frames, not by the recorded work entries, so they are per
    // frame only while add_work runs once for each track.
    f.work_avg = sums_.total / frames_;
    f.work_max = work_.empty() ? 0.0 : *std::max_element(work_.begin(), work_.end());
    f.work_p95 = p95(work_);
    f.input = sums_.input / frames_;
    f.view = sums_.view / frames_;
    f.render = sums_.render / frames_;
    f.hud = sums_.hud / frames_;
    // Milliseconds of work per second of window: 120 ms of view work over 60 frames in 1.0 s gives
    // view 2.0 and view_s 120.
    f.view_s = sums_.view / seconds_;
    f.render_s = sums_.render / seconds_;
    f.hud_s = sums_.hud / seconds_;
    figures_ = f;

    seconds_ = 0.0;
    frames_ = 0;
    longest_ = 0.0;
    sums_ = Work{};
    // clear keeps the vector's capacity, so later windows reuse the same storage.
    work_.clear();
    return true;
}

double FrameWindow::p95(std::vector<double>& work_ms) {
    if (work_ms.empty()) return 0.0;
    std::sort(work_ms.begin(), work_ms.end());
    const std::size_t n = work_ms.size();
    // Short lists use the largest entry, which also keeps the index below from wrapping under
    // zero: one entry would give floor(0.95) - 1. With 20 entries the index is 19 - 1 = 18, the
    // second largest.
    if (n < 20) return work_ms.back();
    return work_ms[static_cast<std::size_t>(std::floor(static_cast<double>(n) * 0.95)) - 1];
}

std::string FrameWindow::bench_line(const Figures& f, int snakes, long long segments, int pellets) {
    return format(
        "BENCH fps=%.1f work_avg=%.2f work_p95=%.2f work_max=%.2f frame_max=%.1f input=%.2f "
        "view=%.2f render=%.2f hud=%.2f view_s=%.0f render_s=%.0f hud_s=%.0f snakes=%d segs=%lld "
        "pellets=%d",
        f.fps, f.work_avg, f.work_p95, f.work_max, f.worst_frame_ms, f.input, f.view, f.render,
        f.hud, f.view_s, f.render_s, f.hud_s, snakes, segments, pellets);
}

std::string FrameWindow::overlay_text(const Figures& f, int screen_w, int screen_h, int render_w,
                                      int render_h, const NetStats& net) {
    std::string text = format(
        "FPS %.0f   worst frame %.1f ms\ngame logic+draw %.2f ms/frame\nscreen %dx%d  (render "
        "%dx%d)",
        f.fps, f.worst_frame_ms, f.work_avg, screen_w, screen_h, render_w, render_h);
    if (!net.empty()) {
        text += "\nnet rtt " + stat(net.rtt_ms) + " ms  jitter " + stat(net.jitter_ms) +
                " ms  buffer " + stat(net.buffer_ms) + " ms (target " + stat(net.target_ms) +
                ")\ngap p95 " + stat(net.gap_ms_p95) + " / max " + stat(net.gap_ms_max) +
                " ms  starved " + stat(net.starve_count) + "x " + stat(net.starve_ms) +
                " ms  corr " + stat(net.corr_max_px) + " px\n" + stat(net.pkts_s) + " pkt/s  " +
                stat(net.kb_s) + " KB/s";
    }
    return text;
}

}  // namespace zibble
