/*
 * Steps a 64-bit linear congruential state and scrambles each old state into 32 output bits, from
 * which the real and range draws are built. They all advance the same state, so an added or
 * dropped draw shifts every later value until the next reseed.
 */
#include "core/rng.h"

#include <random>

namespace zibble {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;
}  // namespace

uint64_t os_random_seed() {
    std::random_device dev;
    uint64_t v = 0;
    while (v == 0) v = (static_cast<uint64_t>(dev()) << 32) ^ dev();
    return v;
}

void Rng::reseed(uint64_t seed) {
    if (seed == 0) seed = os_random_seed();
    seed_ = seed;
    state_ = 0;
    next_u32();
    state_ += seed;
    next_u32();
}

uint32_t Rng::next_u32() {
    uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a left shift of 32 into 0 when rot is 0; shifting a 32-bit value by 32 is
    // undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Rng::randf() {
    uint64_t hi = next_u32() >> 5;  // 27 bits
    uint64_t lo = next_u32() >> 6;  // 26 bits
    return static_cast<double>((hi << 26) | lo) * (1.0 / 9007199254740992.0);
}

int64_t Rng::randi_range(int64_t lo, int64_t hi) {
    // Returns without drawing, so the state does not advance.
    if (hi <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
    if (span == UINT64_MAX) {
        uint64_t r = (static_cast<uint64_t>(next_u32()) << 32) | next_u32();
        return static_cast<int64_t>(r);
    }
    uint64_t range = span + 1;
    // Rejection sampling keeps every value equally likely.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % range);
    uint64_t r;
    do {
        r = (static_cast<uint64_t>(next_u32()) << 32) | next_u32();
    } while (r >= limit);
    // Added as unsigned so that a negative lo wraps correctly: lo -5 with remainder 3 gives -2.
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + r % range);
}

}  // namespace zibble
