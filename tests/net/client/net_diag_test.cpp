/*
 * Feeds NetDiag hand-picked round trips, gaps and frames, then checks what refresh() writes into
 * NetStats and what report() puts into its JSON. The later tests run a whole view on the fixture's
 * clock and read the last report it built. They settle when a report is built: at 30 s of play and
 * on close, but not after 1.5 s, on LAN or with reports switched off.
 */
#include "net/client/net_diag.h"

#include <gtest/gtest.h>

#include "core/number_text.h"
#include "net_view_fixture.h"

namespace zibble {
namespace {

TEST(NetDiag, PercentilesAndBinsFollowTheWholeMillisecondRule) {
    NetDiag d;
    for (double rtt : {0.040, 0.041, 0.090})
        d.on_rtt(rtt);
    d.on_gap(0.0127);  // bin 12
    d.on_gap(1.4);     // past the end: the last bin, 1000
    for (int i = 0; i < 100; ++i)
        d.on_frame(0.0165, 0.08);  // 95th percentile of frame times in bin 16
    NetStats s;
    d.refresh(s, DiagNow{0.0456, 0.00123, 0.081, 0.07, 1.004}, 5.0);
    EXPECT_EQ(s.rtt_ms_p50, 41.0);  // the 2nd of 3
    EXPECT_EQ(s.rtt_ms_p95, 90.0);  // the 3rd
    EXPECT_EQ(s.gap_ms_p95, 1000.0);
    // The longest gap is kept apart from the bins, so it reads 1400 where the percentile stops at
    // the last bin.
    EXPECT_EQ(s.gap_ms_max, 1400.0);
    EXPECT_EQ(s.rtt_ms, 46.0);
    EXPECT_DOUBLE_EQ(s.jitter_ms, 1.2);
    EXPECT_EQ(s.buffer_ms, 81.0);
    EXPECT_DOUBLE_EQ(s.rate, 1.0);
    // Taken from the frame times: 1 / 0.0165 s is 60.606, rounded to one decimal. The 5.0 given to
    // refresh() is not the divisor, as 100 frames in 5 s would be 20.
    EXPECT_NEAR(s.fps, 60.6, 1e-9);

    const auto r = d.report(DiagContext{"p", "ROOM", "linux", "1.2.3", 4, 5}, DiagNow{}, 2.0);
    EXPECT_EQ(r["fps_p5"], 60.6);  // 1000 / (16 + 0.5)
    EXPECT_EQ(r["buffer_ms"], 80.0);
    std::vector<std::string> keys;
    for (const auto& [k, v] : r.items())
        keys.push_back(k);
    // Comparing whole lists also fixes the order of the keys, which is not alphabetical, so the
    // JSON has to keep insertion order.
    EXPECT_EQ(keys, (std::vector<std::string>{"player_id", "room", "platform", "app_version",
                                              "patch", "config_version", "rtt_ms_p50", "rtt_ms_p95",
                                              "jitter_ms", "gap_ms_p95", "gap_ms_max",
                                              "starve_count", "starve_ms", "corr_max_px", "fps_avg",
                                              "fps_p5", "buffer_ms", "duration_s"}));
    EXPECT_EQ(NetDiag::hist_pct(std::vector<uint32_t>(10, 0), 0.5), 0.0);
}

TEST(NetDiag, RoundedFiguresReadAsTheirDecimals) {
    struct Case {
        double v, step;
        const char* text;
    };
    // Scaling back by the step would show, as 23 * 0.1 is 2.3000000000000003 in a double. The
    // cases 0.25 and 7.5 fix halves as rounding up.
    for (const Case& c :
         {Case{2.3, 0.1, "2.3"}, Case{0.7, 0.1, "0.7"}, Case{0.25, 0.1, "0.3"},
          Case{1.234, 0.01, "1.23"}, Case{0.0456, 0.001, "0.046"}, Case{7.5, 1.0, "8"}})
        EXPECT_EQ(shortest_number_text(NetDiag::round_to(c.v, c.step)), c.text) << c.v;

    // As the report's JSON and the debug overlay show them.
    NetDiag d;
    d.on_frame(0.7, 0.0);
    const DiagNow now{0.0, 0.0007, 0.0, 0.0, 1.0};
    EXPECT_EQ(d.report(DiagContext{}, now, 2.3)["jitter_ms"].dump(), "0.7");
    EXPECT_EQ(d.report(DiagContext{}, now, 2.3)["duration_s"].dump(), "2.3");
    NetStats s;
    d.refresh(s, now, 1.0);
    EXPECT_EQ(shortest_number_text(s.jitter_ms), "0.7");
}

}  // namespace

namespace test {
namespace {

class DiagReportTest : public NetViewTest {
  protected:
    void play_joined(double seconds) {
        const int n = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < n; ++i) {
            if (i % 2 == 0) {
                // A snapshot every second frame moves the tick by two, so the server's ticks keep
                // pace with 60 frames a second.
                tick_ += 2;
                send_snapshot(tick_, {entry(1, Vec2(0, 0))});
            }
            step(1.0 / 60.0, true);
        }
    }
    uint32_t tick_ = 1000;
};

TEST_F(DiagReportTest, AReportCoversTheTimeSinceTheLastAttemptAndShortOrLanMatchesSendNone) {
    join();
    play_joined(1.5);
    EXPECT_TRUE(view_->net_stats.filled);
    view_->close();
    EXPECT_TRUE(view_->debug_last_diag().is_null());  // 1.5 s of play: nothing

    make_view();
    view_->set_lan(true);
    join();
    play_joined(3.0);
    view_->close();
    EXPECT_TRUE(view_->debug_last_diag().is_null());

    make_view();
    join();
    play_joined(31.0);
    ASSERT_FALSE(view_->debug_last_diag().is_null());
    EXPECT_NEAR(view_->debug_last_diag()["duration_s"].get<double>(), 30.0, 0.2);
    EXPECT_EQ(view_->debug_last_diag()["room"], "ABCD");
    EXPECT_EQ(view_->debug_last_diag()["player_id"], "pid");
    // 31 s and 9 s make 40 s of play; the report at 30 s restarted the count, so closing covers
    // the last 10 s.
    play_joined(9.0);
    view_->close();
    EXPECT_NEAR(view_->debug_last_diag()["duration_s"].get<double>(), 10.0, 0.2);
}

TEST_F(DiagReportTest, SwitchedOffNoReportIsEverBuilt) {
    view_->diag_enabled = false;
    join();
    // Long enough to pass the 30 s mark twice.
    play_joined(65.0);
    view_->close();
    EXPECT_TRUE(view_->debug_last_diag().is_null());
}

}  // namespace
}  // namespace test
}  // namespace zibble
