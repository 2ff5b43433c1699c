// Seeded replays and the simulation's maths reduced to hashes, with the
// figures every build must give: the GoogleTest suite and the web build's
// plain check program both compare against these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sim/game_sim.h"

namespace zibble::replay_hashes {

// Every field of an event, reals in exact hexadecimal.
std::string describe(const SimEvent& e);

// Steers the humans by a fixed pattern of their id and the tick, with bursts
// of boost; the bots steer themselves. Snakes meet, eat, die and respawn.
void steer(GameSim& w);

// Three humans and the mode's bots, warmed up; `ticks_cold` as a server's
// rooms are set.
std::unique_ptr<GameSim> scripted_world(Mode mode, uint64_t seed, bool ticks_cold = false);

// Every event and every snake's state after each tick, for `ticks` ticks.
uint64_t replay_hash(Mode mode, uint64_t seed, int ticks, bool ticks_cold = false);

// The maths under the simulation, bit for bit, over a seeded spread of
// arguments (from a generator whose every step is plain integer arithmetic).
uint64_t maths_hash();

// A replay is the same on every compiler, optimisation level and x86-64 CPU:
// these hashes hold in the ordinary, sanitizer, Clang and web builds alike.
struct ReplayCase {
    Mode mode;
    uint64_t seed;
    uint64_t hash;
};
inline constexpr int kReplayTicks = 3000;
inline constexpr ReplayCase kReplayCases[] = {
    {Mode::ENDLESS, 1, 0x20f38955925f4726ull},
    {Mode::ENDLESS, 4321, 0xbe8627a3d1c05402ull},
    {Mode::RUSH, 7, 0x182ef1c9760b8172ull},
    {Mode::RUSH, 4321, 0xa872e3e4f3d1198eull},
};
inline constexpr uint64_t kMathsHash = 0xd1365cce117ba9b3ull;

}  // namespace zibble::replay_hashes
