// GameSim::step on seeded worlds of 8, 48 and 500 snakes at their pellet
// target. BM_StepScripted: bots, every snake steered by a fixed pattern of its
// id and the tick (the brains still think). BM_StepBots: the bots steer
// themselves. BM_StepNoBrains: humans only, steered by the pattern and
// respawned at once: the simulation without any brain.
// Reports microseconds per snake-tick and heap allocations per tick once the
// world has warmed up.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "alloc_counter.h"
#include "sim/game_sim.h"

namespace zibble {
namespace {

// A fixed pattern of headings and boost bursts per snake, looked up from a
// table so that steering costs next to nothing beside step().
struct Pattern {
    std::array<double, 256> angle{};
    Pattern() {
        for (std::size_t i = 0; i < angle.size(); ++i)
            angle[i] = std::sin(static_cast<double>(i) * 0.07) * 2.9;
    }
};

void steer(GameSim& w, const Pattern& p, bool bots_steer) {
    for (const auto& s : w.snake_list()) {
        if (bots_steer && s->is_bot) continue;
        if (!s->alive && !s->is_bot) w.request_respawn(s->id);
        const auto k = static_cast<std::size_t>((w.tick / 3 + s->id * 37) & 255);
        w.set_input(s->id, p.angle[k], (w.tick / 30 + s->id) % 7 == 0);
    }
}

void run_world(benchmark::State& state, bool bots_steer, bool brains = true) {
    const auto snakes = static_cast<int64_t>(state.range(0));
    GameSim w(Mode::ENDLESS, 12345);
    if (brains) {
        w.bot_target_override = snakes;
    } else {
        w.auto_bots = false;
        for (int64_t i = 0; i < snakes; ++i)
            w.add_snake("P", static_cast<int>(i), false);
    }
    w.warm_start();
    const Pattern pattern;
    std::vector<SimEvent> events;
    events.reserve(4096);
    // Warm up: bodies grow, deaths and respawns start, every buffer reaches its size.
    for (int i = 0; i < 3600; ++i) {
        steer(w, pattern, bots_steer);
        w.step();
        w.drain_events(events);
    }
    const long allocs_before = bench::allocations();
    int64_t ticks = 0;
    for (auto _ : state) {
        steer(w, pattern, bots_steer);
        w.step();
        w.drain_events(events);
        ++ticks;
    }
    const long allocs = bench::allocations() - allocs_before;
    state.counters["snakes"] = static_cast<double>(w.snake_count());
    state.counters["pellets"] = static_cast<double>(w.pellet_count());
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(ticks));
    state.counters["us_per_snake_tick"] =
        benchmark::Counter(static_cast<double>(ticks) * static_cast<double>(w.snake_count()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
    state.counters["deaths"] = static_cast<double>(w.stats.deaths);
}

void BM_StepScripted(benchmark::State& state) {
    run_world(state, false);
}
void BM_StepBots(benchmark::State& state) {
    run_world(state, true);
}
void BM_StepNoBrains(benchmark::State& state) {
    run_world(state, false, false);
}

BENCHMARK(BM_StepScripted)->Arg(8)->Arg(48)->Arg(500)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_StepBots)->Arg(8)->Arg(48)->Arg(500)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_StepNoBrains)->Arg(8)->Arg(48)->Arg(500)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace zibble

BENCHMARK_MAIN();
