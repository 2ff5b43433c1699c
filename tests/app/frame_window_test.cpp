// The game screen's measurement window and the lines it prints.
#include "app/frame_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/net_stats.h"

namespace zibble {
namespace {

// Checks the arithmetic and text of the frame measurements without a game screen: per-frame work
// times go in through add_work, track adds the frame's length and answers true when a window
// closes, and figures then holds the results. The formatting functions are checked on those
// figures or on hand-filled ones. The input values are chosen so that sums are exact and several
// fall on a rounding tie.
TEST(FrameWindow, P95TakesTheEntryBelowTheTopTwentiethFromTwentyFramesOnElseTheLargest) {
    struct Case {
        int n;
        double expected;  // work times are 1..n ms
    };
    // With work times 1..n the expected value equals the rank taken: from 20 entries on it is 0.95
    // n rounded down, so 39 gives 37.05 and thus 37. With 19 entries the largest, 19, is taken
    // instead.
    for (const Case c : {Case{1, 1.0}, Case{5, 5.0}, Case{19, 19.0}, Case{20, 19.0}, Case{21, 19.0},
                         Case{39, 37.0}, Case{40, 38.0}, Case{100, 95.0}}) {
        std::vector<double> work;  // n..1: the window sorts them itself
        for (int i = 0; i < c.n; ++i)
            work.push_back(static_cast<double>(c.n - i));
        EXPECT_DOUBLE_EQ(FrameWindow::p95(work), c.expected) << c.n;
    }
    std::vector<double> none;
    EXPECT_EQ(FrameWindow::p95(none), 0.0);
}

TEST(FrameWindow, ClosesOnceASecondHasPassedWithEveryFigureOfThatSecond) {
    FrameWindow w;
    // Four frames of 0.25 s; the third is slow.
    const double deltas[] = {0.25, 0.25, 0.25, 0.25};
    // The columns are input, view, render, hud and their total. They sum to 5, 10, 18, 2.5 and
    // 35.5 over the four frames, the numbers the averages below are built from.
    const FrameWindow::Work work[] = {
        {1.0, 2.0, 3.0, 0.5, 6.5},
        {1.0, 2.0, 3.0, 0.5, 6.5},
        {2.0, 4.0, 9.0, 1.0, 16.0},
        {1.0, 2.0, 3.0, 0.5, 6.5},
    };
    for (int i = 0; i < 3; ++i) {
        // Work goes in before track, because track may close the window and the frame's work must
        // still count in it. Three frames reach 0.75 s, and the fourth reaches exactly 1 s.
        w.add_work(work[i]);
        EXPECT_FALSE(w.track(deltas[i]));
    }
    w.add_work(work[3]);
    ASSERT_TRUE(w.track(deltas[3]));
    const FrameWindow::Figures& f = w.figures();
    EXPECT_EQ(f.frames, 4);
    EXPECT_DOUBLE_EQ(f.fps, 4.0);
    EXPECT_DOUBLE_EQ(f.worst_frame_ms, 250.0);
    EXPECT_TRUE(f.has_work);
    EXPECT_DOUBLE_EQ(f.work_avg, 35.5 / 4);
    EXPECT_DOUBLE_EQ(f.work_max, 16.0);
    EXPECT_DOUBLE_EQ(f.work_p95, 16.0);  // fewer than 20 frames: the largest
    EXPECT_DOUBLE_EQ(f.input, 5.0 / 4);
    EXPECT_DOUBLE_EQ(f.view, 10.0 / 4);
    EXPECT_DOUBLE_EQ(f.render, 18.0 / 4);
    EXPECT_DOUBLE_EQ(f.hud, 2.5 / 4);
    EXPECT_DOUBLE_EQ(f.view_s, 10.0);
    EXPECT_DOUBLE_EQ(f.render_s, 18.0);
    EXPECT_DOUBLE_EQ(f.hud_s, 2.5);

    // Exact ties round to the even digit: 8.875 prints as 8.88, 0.625 as 0.62, and the hud sum of
    // 2.5 as 2.
    EXPECT_EQ(FrameWindow::bench_line(f, 14, 1822, 2117),
              "BENCH fps=4.0 work_avg=8.88 work_p95=16.00 work_max=16.00 frame_max=250.0 "
              "input=1.25 view=2.50 render=4.50 hud=0.62 view_s=10 render_s=18 hud_s=2 "
              "snakes=14 segs=1822 pellets=2117");

    // The next window starts empty: a frame without work closes with none.
    ASSERT_TRUE(w.track(1.5));
    EXPECT_FALSE(w.figures().has_work);
    EXPECT_EQ(w.figures().frames, 1);
    EXPECT_DOUBLE_EQ(w.figures().worst_frame_ms, 1500.0);
}

TEST(FrameWindow, TheOverlayShowsNetStatisticsOnlyOnceTheyAreFilled) {
    FrameWindow::Figures f;
    // The frame rate prints whole (59.6 as 60), the worst frame with one decimal (18.25 as 18.2)
    // and the work time with two (1.234 as 1.23).
    f.fps = 59.6;
    f.worst_frame_ms = 18.25;
    f.work_avg = 1.234;
    NetStats net;
    const std::string offline = FrameWindow::overlay_text(f, 1280, 720, 2560, 1440, net);
    EXPECT_EQ(offline,
              "FPS 60   worst frame 18.2 ms\ngame logic+draw 1.23 ms/frame\n"
              "screen 1280x720  (render 2560x1440)");

    net.filled = true;
    net.rtt_ms = 42;
    net.jitter_ms = 3.5;
    net.buffer_ms = 80;
    net.target_ms = 75.25;
    net.gap_ms_p95 = 35;
    net.gap_ms_max = 60;
    net.starve_count = 2;
    net.starve_ms = 17.5;
    net.corr_max_px = 4;
    net.pkts_s = 31;
    net.kb_s = 20.5;
    // The offline text must stay as an unchanged prefix, with the net lines only appended. Their
    // values carry no trailing zeros: 42, 3.5 and 75.25 each print as they are.
    EXPECT_EQ(FrameWindow::overlay_text(f, 1280, 720, 2560, 1440, net),
              offline +
                  "\nnet rtt 42 ms  jitter 3.5 ms  buffer 80 ms (target 75.25)\n"
                  "gap p95 35 / max 60 ms  starved 2x 17.5 ms  corr 4 px\n31 pkt/s  20.5 KB/s");
}

}  // namespace
}  // namespace zibble
