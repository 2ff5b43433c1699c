#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zibble {

struct NetStats;

// The game screen's once-a-second measurement window: frame times, the work
// done in each frame and its four parts, all in milliseconds.
class FrameWindow {
  public:
    // One frame's work, in milliseconds.
    struct Work {
        double input = 0.0;
        double view = 0.0;  // culling and the view's update
        double render = 0.0;
        double hud = 0.0;
        double total = 0.0;  // the whole frame's work
    };

    // What a closed window measured.
    struct Figures {
        double seconds = 0.0;
        int frames = 0;
        double fps = 0.0;
        double worst_frame_ms = 0.0;
        bool has_work = false;  // work times were recorded
        double work_avg = 0.0;
        double work_p95 = 0.0;
        double work_max = 0.0;
        // Each part per frame, and per second of the window.
        double input = 0.0, view = 0.0, render = 0.0, hud = 0.0;
        double view_s = 0.0, render_s = 0.0, hud_s = 0.0;
    };

    FrameWindow() { work_.reserve(256); }

    void add_work(const Work& w);
    // Counts a frame of `delta` seconds; true when the window reached a
    // second, then `figures()` holds what it measured and the next window
    // starts empty.
    bool track(double delta);
    const Figures& figures() const { return figures_; }

    // Sorted ascending, the entry at floor(n * 0.95) - 1 from 20 entries on,
    // else the largest; 0 for none. Reorders the list.
    static double p95(std::vector<double>& work_ms);

    // "BENCH fps=... pellets=..."
    static std::string bench_line(const Figures& f, int snakes, long long segments, int pellets);
    // The debug overlay's text; the net lines only with filled statistics.
    static std::string overlay_text(const Figures& f, int screen_w, int screen_h, int render_w,
                                    int render_h, const NetStats& net);

  private:
    double seconds_ = 0.0;
    int frames_ = 0;
    double longest_ = 0.0;
    Work sums_;
    std::vector<double> work_;
    Figures figures_;
};

}  // namespace zibble
