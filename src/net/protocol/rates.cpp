/*
 * Holds the snapshot and input rates in one shared g_rates, filled from GameConfig on first use,
 * and converts them to tick intervals.
 */
#include "net/protocol/rates.h"

#include <algorithm>
#include <cmath>

#include "core/game_config.h"

namespace zibble::Protocol {

namespace {

// Read on the main thread only, like everything else in the program.
struct Rates {
    bool set = false;
    int snapshot = 0;
    int input = 0;
};
Rates g_rates;

int clamp_rate(int hz) {
    return std::clamp(hz, 1, GameConfig::TICK_RATE);
}

const Rates& rates() {
    if (!g_rates.set) {
        g_rates = {true, clamp_rate(GameConfig::NET_SNAPSHOT_RATE),
                   clamp_rate(GameConfig::NET_INPUT_RATE)};
    }
    return g_rates;
}

// Needs hz of at least 1, which clamp_rate() ensures. If TICK_RATE were 60, 25 Hz would give 60 /
// 25 = 2.4, so 2 ticks.
int ticks_for(int hz) {
    return std::max(1,
                    static_cast<int>(std::lround(static_cast<double>(GameConfig::TICK_RATE) / hz)));
}

}  // namespace

int snapshot_rate() {
    return rates().snapshot;
}
int input_rate() {
    return rates().input;
}
int ticks_per_snapshot() {
    return ticks_for(snapshot_rate());
}
int ticks_per_input() {
    return ticks_for(input_rate());
}

// Marking the rates as set keeps rates() from loading GameConfig over these values.
void override_rates(int snapshot_hz, int input_hz) {
    g_rates = {true, clamp_rate(snapshot_hz), clamp_rate(input_hz)};
}

}  // namespace zibble::Protocol
