#pragma once

#include <cstdint>

namespace zibble {

// The world's random generator: PCG32 (XSH-RR) with our own mappings to reals
// and ranges, so a seeded match replays identically with any standard library.
class Rng {
public:
    // Seed 0 draws a seed from the operating system.
    explicit Rng(uint64_t seed = 0) { reseed(seed); }

    void reseed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint32_t next_u32();
    // Uniform real in [0, 1) with 53 random bits.
    double randf();
    // Uniform real in [lo, hi) (or [hi, lo) when hi < lo).
    double randf_range(double lo, double hi) { return lo + (hi - lo) * randf(); }
    // Uniform integer in the inclusive range [lo, hi]; lo when hi < lo.
    int64_t randi_range(int64_t lo, int64_t hi);

private:
    uint64_t state_ = 0;
    uint64_t seed_ = 0;
};

// A non-zero 64-bit value from the operating system's random source.
uint64_t os_random_seed();

}  // namespace zibble
