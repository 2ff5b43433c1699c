// Encoding and decoding costs of the messages a busy room sends most:
// the per-tick snapshot, the welcome with every body, and event chunks.
#include <benchmark/benchmark.h>

#include <cmath>

#include "net/protocol/protocol.h"

using namespace zibble;
using namespace zibble::Protocol;

namespace {

constexpr int kSnakes = 60;  // a full room: 12 players and their bots

// Every value is computed from the index, so each run encodes the same room. Of the 60 entries 6
// are dead (0, 10, up to 50), 15 boost and 20 carry a power.
SnapshotCommon room_snapshot() {
    SnapshotCommon c;
    c.arena_radius = 4750.0;
    c.time_left = 95.0;
    for (int i = 0; i < kSnakes; ++i) {
        SnapshotEntry e;
        e.wire_id = i + 1;
        e.alive = i % 10 != 0;
        e.boosting = i % 4 == 0;
        e.pos = Vec2::of(std::cos(i) * 3000.0, std::sin(i) * 3000.0);
        e.angle = i * 0.1;
        e.mass = 10.0 + i * 137.0;
        if (i % 3 == 0) e.powers.add({PowerUp::PUNCH, 5.0, 0.0});
        c.snakes.push_back(e);
    }
    return c;
}

// Each of the 60 bodies gets the given number of points, so an argument of 100 makes 6000 points
// in all and 1201 makes 72060.
Welcome room_welcome(int points) {
    Welcome w;
    w.code = "ABCD";
    for (int i = 0; i < kSnakes; ++i) {
        WireSnake s;
        s.wire_id = i + 1;
        s.alive = true;
        s.name = "Snake number " + std::to_string(i);
        s.mass = 500.0;
        for (int k = 0; k < points; ++k)
            s.body.push_back(Vec2::of(i * 50.0 + k * 4.0, std::sin(k * 0.05) * 100.0));
        w.snakes.push_back(std::move(s));
    }
    return w;
}

void BM_SnapshotShared(benchmark::State& state) {
    const SnapshotCommon c = room_snapshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(encode_snapshot_common(c));
}
BENCHMARK(BM_SnapshotShared);

void BM_SnapshotPerPlayer(benchmark::State& state) {
    // The shared part is encoded once, before timing starts, so the loop measures just the work
    // repeated for each player: joining a head to bytes that are ready.
    const Bytes common = encode_snapshot_common(room_snapshot());
    SnapshotHead head;
    head.tick = 1000;
    head.your_id = 3;
    head.hunters = {4, 5};
    for (auto _ : state)
        benchmark::DoNotOptimize(encode_snapshot(head, common));
    // Counts the shared bytes alone; the head's own bytes are left out of the rate.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(common.size()));
}
BENCHMARK(BM_SnapshotPerPlayer);

void BM_SnapshotDecode(benchmark::State& state) {
    const Bytes m = encode_snapshot(SnapshotHead{}, encode_snapshot_common(room_snapshot()));
    // The decoder takes the message without its leading type byte. The span points into m, so m
    // has to stay alive while the loop runs.
    const ByteSpan body = ByteSpan(m).subspan(1);
    Snapshot s;
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_snapshot(body, s));
}
BENCHMARK(BM_SnapshotDecode);

void BM_WelcomeEncode(benchmark::State& state) {
    const Welcome w = room_welcome(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(encode_welcome_body(w));
}
BENCHMARK(BM_WelcomeEncode)->Arg(100)->Arg(1201);

void BM_WelcomeDecode(benchmark::State& state) {
    // Nothing is cut off here, unlike in the snapshot case: these bytes are already the body that
    // decode_welcome takes.
    const Bytes b = encode_welcome_body(room_welcome(static_cast<int>(state.range(0))));
    Welcome w;
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_welcome(b, w));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.size()));
}
BENCHMARK(BM_WelcomeDecode)->Arg(100)->Arg(1201);

void BM_EventChunks(benchmark::State& state) {
    EventChunkWriter w;
    for (auto _ : state) {
        // One writer serves all iterations. Both begin and finish are inside the timed loop, so
        // starting and closing a set of chunks is part of the cost.
        w.begin(60);
        for (uint32_t i = 0; i < 2000; ++i)
            w.add(EvPelletAdd{{i, {1.0f, 2.0f}, 1.0, 9, 9, 9}});
        benchmark::DoNotOptimize(w.finish());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_EventChunks);

void BM_EventDecode(benchmark::State& state) {
    EventChunkWriter w;
    w.begin(60);
    // Each turn adds two events of different kinds, so 1000 turns give the 2000 items per
    // iteration reported at the end.
    for (uint32_t i = 0; i < 1000; ++i) {
        w.add(EvPelletAdd{{i, {1.0f, 2.0f}, 1.0, 9, 9, 9}});
        w.add(EvPelletEat{i, 3});
    }
    const std::vector<Bytes> chunks = w.finish();
    EventReader r;
    Event e;
    for (auto _ : state) {
        for (const Bytes& c : chunks) {
            r.open(c);
            // Any result but Entry ends the chunk; open then points the same reader at the next
            // one.
            while (r.next(e) == EventReader::Next::Entry)
                benchmark::DoNotOptimize(e);
        }
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_EventDecode);

}  // namespace

BENCHMARK_MAIN();
