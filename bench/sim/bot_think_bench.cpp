// What bots cost a tick. Seeded worlds of 48 snakes (12 humans steered by a
// fixed pattern, 36 bots) and 500 snakes (12 humans, 488 bots), warmed up for a
// minute of play:
//   BM_BotWorldTick   one whole GameSim::step, bots thinking on their phases;
//   BM_BotThinks      only the thinks that fall due in one tick (the world is
//                     stepped between iterations, outside the timing).
// Compare think_us_per_tick with BM_BotWorldTick's time per iteration for the
// bots' share of a tick. Also reports heap allocations per think.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "sim/bot_brain.h"
#include "sim/game_sim.h"

namespace zibble {
namespace {

constexpr int kHumans = 12;

// Humans steer by a table of headings and boost bursts; bots steer themselves.
struct BotWorld {
    std::unique_ptr<GameSim> world;
    std::array<double, 256> angle{};
    std::vector<SimEvent> events;

    explicit BotWorld(int64_t snakes) : world(std::make_unique<GameSim>(Mode::ENDLESS, 12345)) {
        for (std::size_t i = 0; i < angle.size(); ++i)
            angle[i] = std::sin(static_cast<double>(i) * 0.07) * 2.9;
        events.reserve(4096);
        GameSim& w = *world;
        w.bot_target_override = snakes;
        for (int i = 0; i < kHumans; ++i)
            w.add_snake("Player", i, false, 0, 0);
        w.warm_start();
        for (int i = 0; i < 3600; ++i)
            tick();
    }

    void tick() {
        GameSim& w = *world;
        for (const auto& s : w.snake_list()) {
            if (s->is_bot) continue;
            if (!s->alive) w.request_respawn(s->id);
            const auto k = static_cast<std::size_t>((w.tick / 3 + s->id * 37) & 255);
            w.set_input(s->id, angle[k], (w.tick / 30 + s->id) % 7 == 0);
        }
        w.step();
        w.drain_events(events);
    }
};

void BM_BotWorldTick(benchmark::State& state) {
    BotWorld bw(state.range(0));
    const long allocs_before = bench::allocations();
    int64_t ticks = 0;
    for (auto _ : state) {
        bw.tick();
        ++ticks;
    }
    const long allocs = bench::allocations() - allocs_before;
    state.counters["snakes"] = static_cast<double>(bw.world->snake_count());
    // The time per snake and tick.
    state.counters["per_snake_tick"] = benchmark::Counter(
        static_cast<double>(ticks) * static_cast<double>(bw.world->snake_count()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocs) / static_cast<double>(std::max<int64_t>(ticks, 1));
}

void BM_BotThinks(benchmark::State& state) {
    BotWorld bw(state.range(0));
    GameSim& w = *bw.world;
    const int64_t interval = w.think_interval();
    long allocs = 0;
    int64_t thinks = 0, ticks = 0;
    for (auto _ : state) {
        bw.tick();
        // The thinks of the tick to come, on the world as it stands.
        const int64_t next = w.tick + 1;
        const long before = bench::allocations();
        const auto t0 = std::chrono::steady_clock::now();
        w.bot_view.open();  // as the world's think pass does
        for (const auto& s : w.snake_list()) {
            if (!s->alive || !s->brain || (next + s->brain->phase) % interval != 0) continue;
            s->brain->think(w, *s);
            ++thinks;
        }
        w.bot_view.close();
        const auto t1 = std::chrono::steady_clock::now();
        allocs += bench::allocations() - before;
        ++ticks;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["snakes"] = static_cast<double>(w.snake_count());
    state.counters["thinks_per_tick"] =
        static_cast<double>(thinks) / static_cast<double>(std::max<int64_t>(ticks, 1));
    state.counters["allocs_per_think"] =
        static_cast<double>(allocs) / static_cast<double>(std::max<int64_t>(thinks, 1));
}

BENCHMARK(BM_BotWorldTick)
    ->Arg(48)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);
BENCHMARK(BM_BotThinks)
    ->Arg(48)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

}  // namespace
}  // namespace zibble

BENCHMARK_MAIN();
