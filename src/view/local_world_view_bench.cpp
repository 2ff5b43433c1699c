/*
 * Sets up, runs and measures the self-playing benchmark match. setup_bench turns a freshly built
 * view into the scenario: it fills the arena, gives the local snake a bot brain and lays the
 * snakes out on rings by mass. bench_tick is one tick of that match, from the simulation step
 * through the scripted death and the local respawn to the events, where a spawn leads back to
 * bench_regrow. Timings gather in window_, which bench_profile prints and resets.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/det_math.h"
#include "sim/bot_brain.h"
#include "view/local_world_view.h"

namespace zibble {

namespace {

constexpr double kTau = 6.28318530717958647692;

// bench_tick reads this clock directly, so its step, kill and regrow maxima are real time even
// when bench_clock supplies simulated time.
int64_t steady_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// lo when hi < lo.
double clamp_ring(double r, double lo, double hi) {
    // The lower bound is applied last so that it wins over an empty range, for which std::clamp
    // would be undefined. With an arena radius of 600, hi is 340 and the ring becomes 380.
    return std::max(lo, std::min(r, hi));
}

}  // namespace

std::shared_ptr<LocalWorldView> LocalWorldView::new_bench(uint64_t seed) {
    auto view = std::make_shared<LocalWorldView>(Mode::ENDLESS, "Bench", 3, -1, -1, seed);
    view->setup_bench();
    return view;
}

void LocalWorldView::setup_bench() {
    GameSim& w = *sim_;
    // Fourteen snakes with the local one, in an arena sized for them at once.
    w.bot_target_override = BENCH_BOTS + 1;
    w.update_bot_fill();
    w.snap_arena();
    w.fill_pellets();
    // bench_ is still false, so these spawns are recorded and queued without going through
    // bench_regrow; the rings are assigned below.
    process_events();

    SimSnake* me = w.get_snake(local_id);
    if (me) me->brain = std::make_unique<BotBrain>(w, *me);

    // Bot masses form a geometric series from the smallest to the largest.
    struct Placed {
        int64_t id;
        double mass;
    };
    std::vector<Placed> order;
    int64_t bots = 0;
    for (const auto& s : w.snake_list())
        if (s->is_bot) ++bots;
    int64_t i = 0;
    for (const auto& s : w.snake_list()) {
        if (s->is_bot) {
            // t runs from 0 to 1 over the bots, in equal mass ratios. With 13 bots the seventh has
            // t = 6 / 12 and weighs 40 * 40^0.5, about 253.
            const double t =
                static_cast<double>(i++) / static_cast<double>(std::max<int64_t>(1, bots - 1));
            order.push_back(
                {s->id, BENCH_MASS_MIN * dmath::pow(BENCH_MASS_MAX / BENCH_MASS_MIN, t)});
        } else if (s->id == local_id) {
            order.push_back({s->id, BENCH_LOCAL_MASS});
        }
    }

    // Lightest nearest the centre, heaviest near the wall, alternating turns.
    std::stable_sort(order.begin(), order.end(),
                     [](const Placed& a, const Placed& b) { return a.mass < b.mass; });
    const double outer = w.arena_radius - BENCH_RING_WALL_GAP;
    const auto n = static_cast<int64_t>(order.size());
    for (int64_t k = 0; k < n; ++k) {
        // The max keeps a lone snake from dividing by zero. With 14 snakes and an arena radius of
        // 2000, outer is 1740 and snake k = 7 gets the ring 380 + 1360 * 7 / 13, about 1112.
        const double f = static_cast<double>(k) / static_cast<double>(std::max<int64_t>(1, n - 1));
        const double ring = BENCH_RING_INNER + (outer - BENCH_RING_INNER) * f;
        const double angle = w.rng.randf() * kTau;
        const Placed& p = order[static_cast<std::size_t>(k)];
        w.place_snake_arc(p.id, ring, angle, k % 2 == 0, p.mass);
        if (SimSnake* s = w.get_snake(p.id)) s->shield_time = 0.0;
    }

    bench_next_kill_ = w.tick + BENCH_KILL_TICKS;
    process_events();
    // Set only after the placement's events are drained; from here on a spawn event also calls
    // bench_regrow.
    bench_ = true;
    sync(0.0);
    flush_signals();
}

void LocalWorldView::bench_tick() {
    GameSim& w = *sim_;
    const int64_t t0 = steady_us();
    w.step();
    const int64_t t1 = steady_us();

    // A scripted death every BENCH_KILL_TICKS, among the heavier others.
    if (w.tick >= bench_next_kill_) {
        // Advances even when no snake qualifies, so deaths keep their fixed schedule.
        bench_next_kill_ += BENCH_KILL_TICKS;
        kill_candidates_.clear();
        for (const auto& s : w.snake_list())
            if (s->alive && s->id != local_id && s->mass >= BENCH_KILL_MIN_MASS)
                kill_candidates_.push_back(s.get());
        if (!kill_candidates_.empty()) {
            const auto pick =
                w.rng.randi_range(0, static_cast<int64_t>(kill_candidates_.size()) - 1);
            // Killing before process_events lets the death be handled within this same tick. The
            // raw pointers are collected and used at once, with no step in between.
            w.kill(*kill_candidates_[static_cast<std::size_t>(pick)], -1, DeathCause::BODY);
        }
    }
    const int64_t t2 = steady_us();

    const SimSnake* me = w.get_snake(local_id);
    if (me && !me->alive && w.tick - me->death_tick >= BENCH_RESPAWN_TICKS)
        w.request_respawn(local_id);

    const int64_t t3 = steady_us();
    process_events();
    const int64_t t4 = steady_us();

    ++window_.ticks;
    window_.max_step_us = std::max(window_.max_step_us, t1 - t0);
    window_.max_kill_us = std::max(window_.max_kill_us, t2 - t1);
    window_.max_regrow_us = std::max(window_.max_regrow_us, t4 - t3);
}

// Called for a spawn event in benchmark mode: gives the new snake a benchmark mass and lays it on
// a ring through its spawn point, moved inward or outward if that lies outside the ring range.
void LocalWorldView::bench_regrow(int64_t id) {
    GameSim& w = *sim_;
    const SimSnake* s = w.get_snake(id);
    if (!s || !s->alive) return;
    double mass = BENCH_LOCAL_MASS;
    // The draw is uniform in the exponent, so a value of 0.5 gives about 253 rather than the
    // midpoint 820. The local snake takes no mass draw from the generator.
    if (id != local_id)
        mass = BENCH_MASS_MIN * dmath::pow(BENCH_MASS_MAX / BENCH_MASS_MIN, w.rng.randf());
    const bool ccw = w.rng.randf() < 0.5;
    const Vec2 spawn = s->head();
    const double ring =
        clamp_ring(spawn.length(), BENCH_RING_INNER, w.arena_radius - BENCH_RING_WALL_GAP);
    w.place_snake_arc(id, ring, spawn.angle(), ccw, mass);
}

void LocalWorldView::bench_profile(int64_t loop_us, int64_t sync_us) {
    BenchWindow& b = window_;
    b.tick_us += loop_us;
    b.sync_us += sync_us;
    b.max_sync_us = std::max(b.max_sync_us, sync_us);
    ++b.frames;
    const int64_t now = bench_now_us();
    // The first call only opens the window; the first line comes once a full second has passed.
    if (!b.started) {
        b.started = true;
        b.last_line_us = now;
    }
    if (now - b.last_line_us < 1000000) return;

    int64_t segs = 0;
    for (const auto& r : get_snakes())
        segs += r->body_count;
    // For example, 90000 µs over 60 ticks prints as step_ms=90.0 (1.500/tick). A window may hold
    // no ticks, hence the max in the divisions.
    const double step_ms = static_cast<double>(b.tick_us) / 1000.0;
    const double sync_ms = static_cast<double>(b.sync_us) / 1000.0;
    char line[512];
    std::snprintf(
        line, sizeof line,
        "BENCHV ticks=%lld step_ms=%.1f (%.3f/tick) syncs=%lld sync_ms=%.1f (%.3f/sync) "
        "max_step=%.2f max_kill=%.2f max_sync=%.2f max_regrow=%.2f bodysegs=%lld "
        "deaths=%lld",
        static_cast<long long>(b.ticks), step_ms,
        step_ms / static_cast<double>(std::max<int64_t>(1, b.ticks)),
        static_cast<long long>(b.frames), sync_ms,
        sync_ms / static_cast<double>(std::max<int64_t>(1, b.frames)),
        static_cast<double>(b.max_step_us) / 1000.0, static_cast<double>(b.max_kill_us) / 1000.0,
        static_cast<double>(b.max_sync_us) / 1000.0, static_cast<double>(b.max_regrow_us) / 1000.0,
        static_cast<long long>(segs), static_cast<long long>(sim_->stats.deaths));
    // Sums and maxima restart from zero, while started stays set so that the next second counts
    // from now. The deaths figure is the simulation's own total and is not reset.
    BenchWindow next;
    next.started = true;
    next.last_line_us = now;
    b = next;
    if (bench_output) {
        bench_output(line);
    } else {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }
}

}  // namespace zibble
