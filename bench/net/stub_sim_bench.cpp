// One tick of a stub room, from a fresh world up to a full room of humans.
#include <benchmark/benchmark.h>

#include <vector>

#include "net/dev/stub_sim.h"

namespace zibble {
namespace {

void BM_StubSimStep(benchmark::State& state) {
    const auto humans = static_cast<int>(state.range(0));
    StubSim sim(Mode::ENDLESS, 1234);
    std::vector<int64_t> ids;
    for (int i = 0; i < humans; ++i)
        ids.push_back(sim.add_snake("h", i, false));
    Rng rng(5);
    std::vector<SimEvent> events;
    // Let the room settle: spawn shields run out, bots spread.
    for (int i = 0; i < 600; ++i)
        sim.step();
    sim.drain_events(events);
    for (auto _ : state) {
        for (int64_t id : ids) {
            sim.set_input(id, rng.randf_range(-3.1, 3.1), rng.randf() < 0.1);
            sim.request_respawn(id);
        }
        sim.step();
        sim.drain_events(events);
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["snakes"] = static_cast<double>(sim.snake_count());
    state.counters["pellets"] = static_cast<double>(sim.pellet_count());
}
BENCHMARK(BM_StubSimStep)->Arg(0)->Arg(3)->Arg(12)->Unit(benchmark::kMicrosecond);

void BM_StubSimBuild(benchmark::State& state) {
    uint64_t seed = 1;
    for (auto _ : state) {
        StubSim sim(Mode::ENDLESS, seed++);
        benchmark::DoNotOptimize(sim.pellet_count());
    }
}
BENCHMARK(BM_StubSimBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zibble

BENCHMARK_MAIN();
