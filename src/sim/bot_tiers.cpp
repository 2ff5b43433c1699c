/*
 * Draws a new bot's tier and traits from the tier tables and the world's generator, and converts
 * rates and seconds into whole ticks.
 */
#include "sim/bot_tiers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/game_config.h"

namespace zibble {

Tier choose_tier(const std::array<int, 3>& counts, Rng& rng) {
    const double n = static_cast<double>(counts[0] + counts[1] + counts[2]) + 1.0;
    int best = 0;
    double best_gap = 0.0;
    for (int t = 0; t < TIER_COUNT; ++t) {
        const auto i = static_cast<std::size_t>(t);
        // With counts {1, 2, 1}, n is 5 and the gaps before noise are 0, 0.25 and 0.75, so HARD
        // wins.
        const double gap = BotTiers::TIER_WEIGHTS[i] * n - counts[i] + rng.randf() * 0.01;
        if (t == 0 || gap > best_gap) {
            best = t;
            best_gap = gap;
        }
    }
    return static_cast<Tier>(best);
}

BotPersonality draw_personality(Rng& rng, Tier tier) {
    BotPersonality p;
    p.greed = rng.randf_range(0.8, 1.25);
    const DrawRange a = BotTiers::of(BotTiers::AMBITION, tier);
    p.ambition = rng.randf_range(a.lo, a.hi);
    p.wobble_phase = rng.randf_range(0.0, 2.0 * std::numbers::pi);
    return p;
}

int64_t think_interval_for(double think_rate) {
    // The negated test also sends NaN to 1; the cap below keeps a tiny rate's huge quotient within
    // int64_t.
    if (!(think_rate > 0.0)) return 1;
    const double ticks = std::round(GameConfig::TICK_RATE / think_rate);
    return std::max<int64_t>(1, static_cast<int64_t>(std::min(ticks, 1.0e9)));
}

int64_t react_ticks(Tier tier) {
    return static_cast<int64_t>(
        std::round(BotTiers::of(BotTiers::REACT_TIME, tier) * GameConfig::TICK_RATE));
}

}  // namespace zibble
