/*
 * Turns message arrivals into a clock offset and a delay, then moves render time once per frame
 * toward now + offset - delay. add_sample feeds the offset window and, through push_gap, the gap
 * percentile. Both add_sample and advance refresh the delay target, so a stall floor still decays
 * while no messages come. A last_arr_ of -1 means there is no arrival to measure from.
 */
#include "net/client/render_clock.h"

#include <algorithm>
#include <cmath>

namespace zibble {

double RenderClock::delay_floor() {
    return std::clamp(GameConfig::INTERP_DELAY, DELAY_MIN_FLOOR, DELAY_MAX);
}

double RenderClock::add_sample(int64_t tick, double now, bool stale) {
    if (stale && offset_count_ > 0) {
        last_arr_ = -1.0;
        return -1.0;
    }
    offsets_[offset_next_] = static_cast<double>(tick) * GameConfig::TICK_DT - now;
    offset_next_ = (offset_next_ + 1) % OFFSET_WINDOW;
    offset_count_ = std::min(offset_count_ + 1, OFFSET_WINDOW);
    // The largest offset belongs to the least delayed message: server times 10.00 and 10.05
    // arriving at 4.02 and 4.10 give 5.98 and 5.95, so 5.98 wins.
    double m = offsets_[0];
    for (int i = 1; i < offset_count_; ++i)
        m = std::max(m, offsets_[i]);
    if (!offset_init_ || m >= offset_) {
        offset_ = m;
        offset_init_ = true;
    } else {
        // Without an earlier arrival, one second is assumed, which limits the fall to 0.02.
        const double s = last_arr_ >= 0.0 ? now - last_arr_ : 1.0;
        offset_ = std::max(m, offset_ - OFFSET_DROP_RATE * s);
    }
    double gap = -1.0;
    if (last_arr_ >= 0.0 && tick > last_arr_tick_) {
        gap = now - last_arr_;
        const double d = gap - static_cast<double>(tick - last_arr_tick_) * GameConfig::TICK_DT;
        // Running average that moves a sixteenth of the way to each new deviation.
        jitter_ += (std::abs(d) - jitter_) / 16.0;
        push_gap(gap);
    }
    last_arr_ = now;
    last_arr_tick_ = tick;
    update_delay_target(now);
    return gap;
}

void RenderClock::push_gap(double gap) {
    gaps_[gap_n_ % GAP_WINDOW] = gap;
    ++gap_n_;
    const int count = std::min(gap_n_, GAP_WINDOW);
    // Five percent of the gaps, rounded up: 90 gaps give k = 5, so the fifth largest is the
    // percentile; 10 give k = 1, the maximum.
    const int k = std::min(GAP_TOP_MAX, std::max(1, static_cast<int>(std::ceil(0.05 * count))));
    // The k largest, descending; equal gaps count separately.
    std::array<double, GAP_TOP_MAX> top{};
    int held = 0;
    for (int i = 0; i < count; ++i) {
        const double g = gaps_[i];
        if (held == k && g <= top[k - 1]) continue;
        int at = std::min(held, k - 1);
        while (at > 0 && top[at - 1] < g) {
            top[at] = top[at - 1];
            --at;
        }
        top[at] = g;
        if (held < k) ++held;
    }
    gap_p95_ = top[k - 1];
}

void RenderClock::update_delay_target(double now) {
    const double floor = delay_floor();
    double t = std::clamp(gap_p95_ + 2.0 * jitter_, floor, DELAY_MAX);
    if (stall_floor_ > 0.0) {
        const double held = now - stall_floor_at_;
        // A floor of 0.2 held for 7 seconds has decayed for 2, giving 0.2 - 2 * 0.025 = 0.15.
        const double f = stall_floor_ - std::max(0.0, held - STALL_HOLD) * STALL_DECAY;
        if (f <= 0.0) {
            stall_floor_ = 0.0;
        } else {
            t = std::max(t, std::min(f, DELAY_MAX));
        }
    }
    delay_target_ = t;
}

double RenderClock::wanted_rate(double err, double room) {
    double hi = RATE_MAX;
    if (err >= RATE_FAR_FROM)
        hi = RATE_MAX + (RATE_MAX_FAR - RATE_MAX) *
                            std::clamp((err - RATE_FAR_FROM) / RATE_FAR_SPAN, 0.0, 1.0);
    const double want = std::clamp(1.0 + RATE_GAIN * err, RATE_MIN, hi);
    return want * std::clamp(room / EXTRAP_BRAKE, 0.0, 1.0);
}

void RenderClock::advance(double now, double frame_dt, int64_t newest_tick) {
    starve_began_ = false;
    update_delay_target(now);
    const double target = now + offset_ - delay_target_;
    const double newest = static_cast<double>(newest_tick) * GameConfig::TICK_DT;
    const double limit = newest + EXTRAP_MAX;
    // Too far off to steer, or not started: jump, but never past the lead limit.
    if (!started_ || std::abs(target - render_time_) > CLOCK_RESET) {
        render_time_ = std::min(target, limit);
        started_ = true;
        rate_ = 1.0;
        starving_ = false;
        return;
    }
    const double err = target - (render_time_ + frame_dt);
    const double want = wanted_rate(err, limit - render_time_);
    // Only rises are limited, so braking takes effect at once.
    rate_ = want > rate_ ? std::min(want, rate_ + RATE_ACCEL * frame_dt) : want;
    render_time_ = std::min(render_time_ + frame_dt * rate_, limit);
    const bool starving = render_time_ > newest + STARVE_EPSILON;
    if (starving && !starving_) starve_began_ = true;
    if (!starving && starving_) {
        // Data is back: hold the delay that was in force, never lowering a
        // floor already set, and restart its hold.
        stall_floor_ = std::clamp(now + offset_ - render_time_, stall_floor_, DELAY_MAX);
        stall_floor_at_ = now;
    }
    starving_ = starving;
}

double RenderClock::effective_delay(double now) const {
    return started_ ? (now + offset_) - render_time_ : delay_target_;
}

// render_time_ may stay, since clearing started_ makes the next advance overwrite it.
void RenderClock::reset_link() {
    offset_count_ = 0;
    offset_next_ = 0;
    offset_ = 0.0;
    offset_init_ = false;
    jitter_ = 0.0;
    gap_n_ = 0;
    gap_p95_ = 0.0;
    last_arr_ = -1.0;
    stall_floor_ = 0.0;
    starving_ = false;
    rate_ = 1.0;
    delay_target_ = GameConfig::INTERP_DELAY;
    started_ = false;
}

void GlobalSamples::push(int64_t t, double arena_radius, RoundState state, double clock) {
    tick.push_back(static_cast<int32_t>(t));
    arena.push_back(static_cast<float>(arena_radius));
    round.push_back(static_cast<int32_t>(state));
    time.push_back(static_cast<float>(clock));
    // Trims in batches: the 97th sample drops the oldest 33 from all four vectors, keeping their
    // indexes aligned.
    if (tick.size() > COMPACT_ABOVE) {
        const auto drop = static_cast<std::ptrdiff_t>(tick.size() - KEEP);
        tick.erase(tick.begin(), tick.begin() + drop);
        arena.erase(arena.begin(), arena.begin() + drop);
        round.erase(round.begin(), round.begin() + drop);
        time.erase(time.begin(), time.begin() + drop);
    }
}

void GlobalSamples::clear() {
    tick.clear();
    arena.clear();
    round.clear();
    time.clear();
}

}  // namespace zibble
