#include "net/client/render_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zibble {
namespace {

constexpr double SNAP = 1.0 / 30.0;

// A server sending a snapshot every second tick and a client drawing at 60
// frames a second, both on one injected clock.
struct Feed {
    RenderClock clock;
    double now = 10.0;
    int64_t tick = 600;
    double next_snap = 10.0;
    bool sending = true;

    void run(double seconds) {
        const double until = now + seconds;
        while (now < until - 1e-9) {
            now += 1.0 / 60.0;
            if (now >= next_snap - 1e-9) {
                next_snap += SNAP;
                tick += 2;
                if (sending) clock.add_sample(tick, now, false);
            }
            clock.advance(now, 1.0 / 60.0, tick_sent);
            if (sending) tick_sent = tick;
        }
    }
    int64_t tick_sent = 600;
};

TEST(RenderClock, TheGapPercentileIsTheKthLargestOfTheWindow) {
    struct Case {
        int gaps;
        int big;  // this many 0.2 s gaps among 1/30 s ones
        double want;
    };
    const Case cases[] = {
        {90, 5, 0.2},   // k = 5 of a full window
        {90, 4, SNAP},  // only four: the fifth largest is an ordinary gap
        {20, 1, 0.2},   // up to 20 gaps, k = 1
        {21, 1, SNAP},  // from 21, k = 2
        {200, 5, 0.2},  // older gaps have left the ring
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gaps << " gaps, " << c.big << " big");
        RenderClock clock;
        for (int i = 0; i < c.gaps; ++i)
            clock.push_gap(i < c.gaps - c.big ? SNAP : 0.2);
        EXPECT_NEAR(clock.gap_p95(), c.want, 1e-12);
    }
    // The big gaps out of the window: 5 of them first, then 90 ordinary ones.
    RenderClock clock;
    for (int i = 0; i < 5; ++i)
        clock.push_gap(0.2);
    for (int i = 0; i < 90; ++i)
        clock.push_gap(SNAP);
    EXPECT_NEAR(clock.gap_p95(), SNAP, 1e-12);
}

TEST(RenderClock, SteadySnapshotsKeepTheDelayOnItsTunedFloor) {
    Feed f;
    f.run(3.0);
    EXPECT_NEAR(f.clock.gap_p95(), SNAP, 0.002);
    EXPECT_LT(f.clock.jitter(), 0.002);
    EXPECT_NEAR(f.clock.delay_target(), 0.07, 1e-9);
    // The render clock sits about the target behind the newest server time.
    EXPECT_NEAR(f.clock.effective_delay(f.now), 0.07, 0.02);
    EXPECT_NEAR(f.clock.rate(), 1.0, 0.05);

    const double saved = GameConfig::INTERP_DELAY;
    GameConfig::INTERP_DELAY = 0.5;
    f.clock.update_delay_target(f.now);
    EXPECT_NEAR(f.clock.delay_target(), 0.3, 1e-9);
    GameConfig::INTERP_DELAY = 0.0;
    EXPECT_DOUBLE_EQ(RenderClock::delay_floor(), 0.03);
    GameConfig::INTERP_DELAY = saved;
}

TEST(RenderClock, TheRateFollowsTheClockErrorWithinItsLimits) {
    const double room = 1.0;  // far from the lead limit
    EXPECT_NEAR(RenderClock::wanted_rate(0.5, room), 1.175, 1e-12);
    EXPECT_NEAR(RenderClock::wanted_rate(0.04, room), 1.08, 1e-12);
    EXPECT_NEAR(RenderClock::wanted_rate(0.2, room), 1.1, 1e-12);
    EXPECT_NEAR(RenderClock::wanted_rate(1.0, room), 1.25, 1e-12);
    EXPECT_NEAR(RenderClock::wanted_rate(-0.1, room), 0.9, 1e-12);
    // Braking to a stop over the last 0.06 s before the lead limit.
    EXPECT_NEAR(RenderClock::wanted_rate(0.0, 0.03), 0.5, 1e-12);
    EXPECT_EQ(RenderClock::wanted_rate(0.5, 0.0), 0.0);

    // A fall is taken at once: a frame that finds the clock 0.1 s ahead.
    Feed f;
    f.run(1.0);
    f.clock.advance(f.now, 0.1 + 0.07 - f.clock.effective_delay(f.now), f.tick);
    EXPECT_NEAR(f.clock.rate(), 0.9, 1e-9);
    // A rise at most 5 per second: the server's clock seen 0.5 s further on
    // (0.9 to 1.1 takes three frames, 0.04 s at least).
    f.tick += 30;
    f.tick_sent = f.tick;
    f.clock.add_sample(f.tick, f.now, false);
    double rate = f.clock.rate();
    for (int i = 0; i < 20; ++i) {
        f.now += 1.0 / 60.0;
        f.clock.advance(f.now, 1.0 / 60.0, f.tick);
        EXPECT_LE(f.clock.rate(), rate + RenderClock::RATE_ACCEL / 60.0 + 1e-9);
        rate = f.clock.rate();
    }
    EXPECT_NEAR(rate, 1.1, 1e-9);
}

TEST(RenderClock, TheClockNeverLeadsTheNewestSnapshotByMoreThanTheExtrapolationLimit) {
    Feed f;
    f.run(1.0);
    f.sending = false;
    f.run(1.0);
    const double newest = f.tick_sent * GameConfig::TICK_DT;
    EXPECT_LE(f.clock.render_time(), newest + RenderClock::EXTRAP_MAX + 1e-9);
    EXPECT_GT(f.clock.render_time(), newest + RenderClock::EXTRAP_MAX - 0.01);
    EXPECT_TRUE(f.clock.starving());
    // A clock error of more than 3 s jumps instead of racing.
    f.clock.add_sample(f.tick + 600, f.now, false);
    f.clock.advance(f.now + 1.0 / 60.0, 1.0 / 60.0, f.tick + 600);
    EXPECT_NEAR(f.clock.effective_delay(f.now + 1.0 / 60.0), f.clock.delay_target(), 1e-6);
}

TEST(RenderClock, AStarvationHoldsTheDelayItLeftForFiveSecondsThenLetsItFall) {
    Feed f;
    f.run(2.0);
    f.sending = false;
    f.run(0.4);  // the server goes quiet; the clock runs 0.15 s past its newest time
    f.sending = true;
    // The first sample after the gap ends the starvation on the next frame.
    while (!f.clock.starving())
        f.run(1.0 / 60.0);
    while (f.clock.starving())
        f.run(1.0 / 60.0);
    const double t0 = f.now;
    const double floor = f.clock.stall_floor();
    EXPECT_NEAR(floor, 0.25, 0.04);
    auto target_at = [&](double t) {
        f.run(t0 + t - f.now);
        return f.clock.delay_target();
    };
    EXPECT_GE(target_at(4.9), floor - 1e-9);
    EXPECT_NEAR(target_at(7.0), floor - 2.0 * RenderClock::STALL_DECAY, 0.002);

    // A shorter starvation ending at T + 8 keeps the floor and holds it anew.
    f.run(t0 + 7.9 - f.now);
    f.sending = false;
    f.run(0.25);
    f.sending = true;
    while (f.clock.starving() || f.now < t0 + 8.0)
        f.run(1.0 / 60.0);
    const double t1 = f.now;
    EXPECT_DOUBLE_EQ(f.clock.stall_floor(), floor);
    EXPECT_GE(target_at(t1 - t0 + 4.9), floor - 1e-9);
    EXPECT_NEAR(target_at(t1 - t0 + 9.0), floor - 4.0 * RenderClock::STALL_DECAY, 0.002);
    target_at(t1 - t0 + 5.0 + floor / RenderClock::STALL_DECAY + 0.1);
    EXPECT_EQ(f.clock.stall_floor(), 0.0);
    EXPECT_NEAR(f.clock.delay_target(), 0.07, 1e-9);
}

}  // namespace
}  // namespace zibble
