// One tick of a full room on the room server: 12 connected players and the
// bots that fill the room up to its target (36), inputs applied, the
// simulation stepped, its events encoded, and on snapshot ticks a snapshot
// (and the pending events) sent to each of the 12 players. The players sit
// on the in-memory transport and drain their messages between measurements.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/protocol/client_messages.h"
#include "net/protocol/memory_transport.h"
#include "net/server/room_server.h"
#include "net/server/sim_factory.h"

namespace zibble::net {
namespace {

// "P7" and the like. (Built by appending: GCC 12 at -O3 warns falsely on
// a one-letter literal + std::string.)
std::string player_name(char letter, int n) {
    std::string s(1, letter);
    s += std::to_string(n);
    return s;
}

// A server on the in-memory network with a hand-moved clock and no log.
RoomServerHooks memory_hooks(Protocol::MemoryNetwork& network, ManualServerClock& clock) {
    RoomServerHooks hooks;
    hooks.clock = &clock;
    hooks.log_sink = [](const std::string&) {};
    hooks.make_transport = [&network](const std::string&, int,
                                      std::string&) -> std::shared_ptr<Protocol::PacketTransport> {
        return network.listen();
    };
    return hooks;
}

struct FullRoom {
    Protocol::MemoryNetwork network;
    ManualServerClock clock;
    RoomServer server{{}, memory_hooks(network, clock)};
    std::vector<std::shared_ptr<Protocol::MemoryTransport>> players;
    Room* room = nullptr;
    int64_t bytes = 0;

    FullRoom() {
        server.start();
        for (int i = 0; i < 12; ++i) {
            auto link = network.connect(Protocol::MemoryLimits{64u << 20, 1u << 20});
            link->packet_received.connect(
                [this](int, Protocol::ByteSpan b) { bytes += static_cast<int64_t>(b.size()); });
            players.push_back(link);
        }
        frame();
        players[0]->send_packet(Protocol::SERVER_PEER,
                                Protocol::make_join(Protocol::ACTION_CREATE, "", 0, "P0", 0),
                                Protocol::CH_RELIABLE, true);
        frame();
        frame();
        room = server.rooms().rooms().front().get();
        for (int i = 1; i < 12; ++i)
            players[static_cast<std::size_t>(i)]->send_packet(
                Protocol::SERVER_PEER,
                Protocol::make_join(Protocol::ACTION_JOIN, room->code, 0, player_name('P', i), i),
                Protocol::CH_RELIABLE, true);
        // Ten seconds of play: everyone admitted and welcomed, bots spread out.
        for (int i = 0; i < 600; ++i) {
            steer(i);
            frame();
        }
    }

    void frame() {
        clock.advance(GameConfig::TICK_DT);
        server.frame();
        drain();
    }
    void drain() {
        for (auto& p : players)
            p->poll();
    }
    // Every player's newest input, as its input messages would leave it.
    void steer(int64_t t) {
        for (PeerInfo* p : room ? room->peers : std::vector<PeerInfo*>{}) {
            p->has_input = true;
            p->in_seq = (p->in_seq + 1) & 0xFFFF;
            p->angle = 0.01 * static_cast<double>((t * 7 + p->id * 13) % 628);
            p->boost = (t + p->id) % 50 == 0;
            p->last_recv = server.now();
        }
    }
};

void BM_FullRoomTick(benchmark::State& state) {
    FullRoom r;
    int64_t t = 0;
    r.bytes = 0;
    for (auto _ : state) {
        r.steer(++t);
        r.clock.advance(GameConfig::TICK_DT);
        r.server.tick_rooms();
        if ((t & 7) == 0) {
            state.PauseTiming();
            r.drain();
            state.ResumeTiming();
        }
    }
    r.drain();
    state.counters["players"] = static_cast<double>(r.room->peers.size());
    state.counters["snakes"] = static_cast<double>(r.room->sim->snake_count());
    state.counters["bytes_per_tick"] =
        benchmark::Counter(static_cast<double>(r.bytes), benchmark::Counter::kAvgIterations);
    state.SetLabel(SimFactory::has_real_sim() ? "real sim" : "stub sim");
}
BENCHMARK(BM_FullRoomTick)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Waits of the live loop's length (a frame, about 16 ms) between ticks.
constexpr auto kFrameWait = std::chrono::microseconds(16000);

void sleep_a_frame() {
    std::this_thread::sleep_for(kFrameWait);
}

// Keeps the core awake for a frame, touching no memory.
void spin_a_frame() {
    const auto end = std::chrono::steady_clock::now() + kFrameWait;
    while (std::chrono::steady_clock::now() < end) {
    }
}

// Keeps the core awake, then writes a buffer twice the size of the last-level
// cache: the room's state is as cold as memory can make it, the core is not.
void spin_and_sweep_a_frame() {
    static std::vector<char> sweep(64u << 20);
    spin_a_frame();
    for (std::size_t i = 0; i < sweep.size(); i += 64)
        sweep[i] = static_cast<char>(sweep[i] + 1);
    benchmark::ClobberMemory();
}

// The full tick with `wait` between ticks. The players' messages are drained
// and the inputs set before the wait, so nothing but `wait` runs between two
// ticks.
template <void (*Wait)()>
void room_tick_after(benchmark::State& state) {
    FullRoom r;
    int64_t t = 0;
    std::vector<double> usec;
    usec.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        state.PauseTiming();
        r.drain();
        r.steer(++t);
        r.clock.advance(GameConfig::TICK_DT);
        Wait();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        r.server.tick_rooms();
        usec.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    state.counters["snakes"] = static_cast<double>(r.room->sim->snake_count());
    // The mean is at the mercy of the few ticks the host interrupts: the
    // median and the 90th percentile beside it.
    std::sort(usec.begin(), usec.end());
    state.counters["p50_us"] = usec[usec.size() / 2];
    state.counters["p90_us"] = usec[usec.size() * 9 / 10];
}

// The live loop's pause between ticks: what the room's state costs when the
// core has slept (and may have run someone else) since the last tick.
void BM_FullRoomTickAfterAFrameWait(benchmark::State& state) {
    room_tick_after<sleep_a_frame>(state);
}
BENCHMARK(BM_FullRoomTickAfterAFrameWait)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The same wait spent awake: the caches stay the tick's own.
void BM_FullRoomTickAfterABusyWait(benchmark::State& state) {
    room_tick_after<spin_a_frame>(state);
}
BENCHMARK(BM_FullRoomTickAfterABusyWait)->Unit(benchmark::kMicrosecond)->Iterations(300);

// Awake, but with every cache swept: the cost of the state alone being cold.
void BM_FullRoomTickAfterACacheSweep(benchmark::State& state) {
    room_tick_after<spin_and_sweep_a_frame>(state);
}
BENCHMARK(BM_FullRoomTickAfterACacheSweep)->Unit(benchmark::kMicrosecond)->Iterations(300);

// A fixed computation on registers alone (about the tick's length), back to
// back and after a frame's sleep: what waking costs without any state.
void fixed_work() {
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 40000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
    }
    benchmark::DoNotOptimize(x);
}

void BM_FixedWork(benchmark::State& state) {
    for (auto _ : state)
        fixed_work();
}
BENCHMARK(BM_FixedWork)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void BM_FixedWorkAfterAFrameWait(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        sleep_a_frame();
        state.ResumeTiming();
        fixed_work();
    }
}
BENCHMARK(BM_FixedWorkAfterAFrameWait)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The simulation's share of the same tick: the step alone on the same world.
void BM_FullRoomSimStepOnly(benchmark::State& state) {
    FullRoom r;
    int64_t t = 0;
    std::vector<SimEvent> events;
    for (auto _ : state) {
        r.steer(++t);
        for (PeerInfo* p : r.room->peers)
            r.room->sim->set_input(p->snake_id, p->angle, p->boost);
        r.room->sim->step();
        r.room->sim->drain_events(events);
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["snakes"] = static_cast<double>(r.room->sim->snake_count());
}
BENCHMARK(BM_FullRoomSimStepOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

long rss_kb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One connection that creates a room and leaves it at once.
void create_and_leave(Protocol::MemoryNetwork& network, RoomServer& server) {
    auto link = network.connect();
    link->poll();
    server.frame();
    link->send_packet(Protocol::SERVER_PEER,
                      Protocol::make_join(Protocol::ACTION_CREATE, "", 0, "P", 0),
                      Protocol::CH_RELIABLE, true);
    server.frame();
    link->close();
    server.frame();
}

// Making a room for a CREATE join (simulation with its bots, wire ids) and
// what a room holds in memory once made.
void BM_CreateRoom(benchmark::State& state) {
    Protocol::MemoryNetwork network;
    ManualServerClock clock;
    RoomServer server({}, memory_hooks(network, clock));
    server.start();
    server.frame();
    const long rss0 = rss_kb();
    for (auto _ : state)
        create_and_leave(network, server);
    state.counters["rooms"] = static_cast<double>(server.rooms().size());
    state.counters["KB_per_room"] =
        static_cast<double>(rss_kb() - rss0) /
        static_cast<double>(std::max<std::size_t>(1, server.rooms().size()));
}
BENCHMARK(BM_CreateRoom)->Unit(benchmark::kMillisecond)->Iterations(300);

// A burst of 500 rooms made and left, then removed once empty for 30 s: the
// process's resident memory before, at the peak and after (goal: back within
// 20 % of where it started).
void BM_RoomBurstGivesMemoryBack(benchmark::State& state) {
    for (auto _ : state) {
        Protocol::MemoryNetwork network;
        ManualServerClock clock;
        RoomServer server({}, memory_hooks(network, clock));
        server.start();
        server.frame();
        const long before = rss_kb();
        for (int i = 0; i < 500; ++i)
            create_and_leave(network, server);
        const long peak = rss_kb();
        for (int i = 0; i < 40 && !server.rooms().empty(); ++i) {
            clock.advance(1.0);
            server.frame();
        }
        const long after = rss_kb();
        state.counters["rooms_left"] = static_cast<double>(server.rooms().size());
        state.counters["MB_before"] = static_cast<double>(before) / 1024.0;
        state.counters["MB_peak"] = static_cast<double>(peak) / 1024.0;
        state.counters["MB_after"] = static_cast<double>(after) / 1024.0;
    }
}
BENCHMARK(BM_RoomBurstGivesMemoryBack)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace zibble::net

BENCHMARK_MAIN();
