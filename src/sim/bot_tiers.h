#pragma once

#include <array>
#include <cstdint>

#include "core/rng.h"

namespace zibble {

// Skill tier of a bot's life.
enum class Tier : int { EASY = 0, NORMAL = 1, HARD = 2 };

inline constexpr int TIER_COUNT = 3;

// An inclusive-exclusive range of a uniform draw.
struct DrawRange {
    double lo;
    double hi;
};

// Per-tier values, indexed by tier. The rows from FEELER_TIME down steer the
// decisions of a think.
struct BotTiers {
    // Target share of bots in each tier.
    static constexpr std::array<double, 3> TIER_WEIGHTS = {0.2, 0.45, 0.35};
    // Range of the ambition draw: mass above which the bot is sated.
    static constexpr std::array<DrawRange, 3> AMBITION = {
        DrawRange{90.0, 220.0}, DrawRange{180.0, 420.0}, DrawRange{300.0, 700.0}};
    // Seconds between a decision and its input (3, 1 and 0 ticks).
    static constexpr std::array<double, 3> REACT_TIME = {0.05, 0.017, 0.0};
    // Seconds of travel that the obstacle feelers cover.
    static constexpr std::array<double, 3> FEELER_TIME = {0.42, 0.55, 0.7};
    // Own radii added to the feeler length.
    static constexpr std::array<double, 3> FEELER_BASE = {1.8, 2.2, 2.6};
    // Extra clearance in units kept from bodies and heads.
    static constexpr std::array<double, 3> SAFETY = {3.0, 8.0, 13.0};
    // Food search range.
    static constexpr std::array<double, 3> SEEK_RANGE = {360.0, 500.0, 660.0};
    // Distance within which a bigger snake heading this way is fled.
    static constexpr std::array<double, 3> FLEE_RANGE = {140.0, 240.0, 360.0};
    // Seconds looked ahead for head-on encounters.
    static constexpr std::array<double, 3> HEADON_LOOK = {0.6, 0.8, 1.0};
    // Seconds of another head's travel that its danger capsule covers.
    static constexpr std::array<double, 3> HEAD_LEAD = {0.3, 0.45, 0.6};
    // Prey search range.
    static constexpr std::array<double, 3> HUNT_RANGE = {180.0, 340.0, 520.0};
    // Chance to start a hunt when a prey is found.
    static constexpr std::array<double, 3> HUNT_CHANCE = {0.02, 0.12, 0.35};
    // Least food value worth boosting for.
    static constexpr std::array<double, 3> FOOD_BOOST_VALUE = {28.0, 16.0, 10.0};
    // Amplitude in radians of the cruising wobble.
    static constexpr std::array<double, 3> WOBBLE = {0.16, 0.12, 0.08};

    template <typename T>
    static constexpr T of(const std::array<T, 3>& row, Tier t) {
        return row[static_cast<std::size_t>(t)];
    }
};

// Personal draws of a brain, made right after its tier and phase.
struct BotPersonality {
    double greed = 1.0;         // appetite factor, 0.8 - 1.25
    double ambition = 0.0;      // in the tier's AMBITION range
    double wobble_phase = 0.0;  // 0 - 2 pi
};

// The tier furthest below its target share, given how many other bots hold
// each tier: gap = weight x (others + 1) - count + r x 0.01 with a fresh draw r
// per tier in tier order; the largest gap wins, an exact tie the earlier tier.
Tier choose_tier(const std::array<int, 3>& counts, Rng& rng);

// Greed, ambition and wobble phase, drawn in this order.
BotPersonality draw_personality(Rng& rng, Tier tier);

// Ticks between two thinks at a think rate (per second): at least 1.
int64_t think_interval_for(double think_rate);

// Ticks between a decision and its input for a tier.
int64_t react_ticks(Tier tier);

}  // namespace zibble
