#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/game_config.h"

namespace zibble {

// The client's estimate of the server's clock, and the render clock that
// plays the room back a short, adaptive delay behind the newest server time
// that can have arrived.
//
// Every accepted welcome or snapshot is a timing sample: server time (tick x
// TICK_DT) minus local arrival time. The offset follows the largest sample of
// the window (it rises at once and falls slowly); the arrival gaps give a
// 95th percentile and the deviations from the expected spacing a jitter; the
// delay target covers both, never below the tuned floor, and is held up for
// a while after the clock starved. The render clock runs at a rate steered
// toward "newest time minus target", rising gently and braking before it
// would run past the newest snapshot by more than EXTRAP_MAX.
class RenderClock {
  public:
    static constexpr int OFFSET_WINDOW = 60;
    static constexpr double OFFSET_DROP_RATE = 0.02;
    static constexpr int GAP_WINDOW = 90;
    static constexpr int GAP_TOP_MAX = 8;
    static constexpr double DELAY_MIN_FLOOR = 0.03;
    static constexpr double DELAY_MAX = 0.3;
    static constexpr double STALL_HOLD = 5.0;
    static constexpr double STALL_DECAY = 0.025;
    static constexpr double RATE_MIN = 0.9;
    static constexpr double RATE_MAX = 1.1;
    static constexpr double RATE_MAX_FAR = 1.25;
    static constexpr double RATE_GAIN = 2.0;
    static constexpr double RATE_ACCEL = 5.0;
    static constexpr double RATE_FAR_FROM = 0.25;  // clock error where the rate cap opens
    static constexpr double RATE_FAR_SPAN = 0.5;   // ... until RATE_MAX_FAR
    static constexpr double CLOCK_RESET = 3.0;
    static constexpr double EXTRAP_MAX = 0.15;
    static constexpr double EXTRAP_BRAKE = 0.06;
    static constexpr double STARVE_EPSILON = 0.0005;

    // A timing sample of a message with `tick` that arrived at `now`. A
    // message handled in a stale poll is no sample (once one exists) and
    // starts a fresh gap. Answers the arrival gap it measured, or -1.
    double add_sample(int64_t tick, double now, bool stale);
    // Advances the render clock by one frame. `newest_tick` is the newest
    // accepted message's tick.
    void advance(double now, double frame_dt, int64_t newest_tick);
    void update_delay_target(double now);
    // The gap ring and its percentile (public for its own checks).
    void push_gap(double gap);

    // The clock restarts at the next advance.
    void stop() { started_ = false; }
    // Forgets every estimate (a rejoin on a new link).
    void reset_link();

    bool started() const { return started_; }
    double render_time() const { return render_time_; }
    double render_tick() const { return render_time_ / GameConfig::TICK_DT; }
    double rate() const { return rate_; }
    double offset() const { return offset_; }
    double jitter() const { return jitter_; }
    double gap_p95() const { return gap_p95_; }
    int gap_count() const { return gap_n_; }
    double delay_target() const { return delay_target_; }
    double stall_floor() const { return stall_floor_; }
    bool starving() const { return starving_; }
    // The frame of the last advance began a starvation episode.
    bool starve_began() const { return starve_began_; }
    // (now + offset) - render time once started, else the delay target.
    double effective_delay(double now) const;
    // The rate the clock wants for a clock error `err` with `room` seconds
    // left before its lead limit (before the rise limit applies).
    static double wanted_rate(double err, double room);
    static double delay_floor();

  private:
    std::array<double, OFFSET_WINDOW> offsets_{};
    int offset_count_ = 0;
    int offset_next_ = 0;
    double offset_ = 0.0;
    bool offset_init_ = false;
    double last_arr_ = -1.0;
    int64_t last_arr_tick_ = 0;
    double jitter_ = 0.0;
    std::array<double, GAP_WINDOW> gaps_{};
    int gap_n_ = 0;
    double gap_p95_ = 0.0;
    double stall_floor_ = 0.0;
    double stall_floor_at_ = 0.0;
    double delay_target_ = GameConfig::INTERP_DELAY;
    double render_time_ = 0.0;
    double rate_ = 1.0;
    bool started_ = false;
    bool starving_ = false;
    bool starve_began_ = false;
};

// Room-wide values sampled with every timing sample: arena radius, round
// state and round clock, appended in arrival order.
struct GlobalSamples {
    static constexpr std::size_t COMPACT_ABOVE = 96;
    static constexpr std::size_t KEEP = 64;

    std::vector<int32_t> tick;
    std::vector<float> arena;
    std::vector<int32_t> round;
    std::vector<float> time;

    void push(int64_t t, double arena_radius, RoundState state, double clock);
    void clear();
    bool empty() const { return tick.empty(); }
    std::size_t size() const { return tick.size(); }
};

}  // namespace zibble
