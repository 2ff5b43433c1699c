#pragma once

#include <cstdint>
#include <memory>

#include "core/game_config.h"
#include "sim/sim_interface.h"

namespace zibble {

// Makes the simulation of a room: the full GameSim, or the stub when the caller
// forces it or the full one cannot be built. Never instantiated.
struct SimFactory {
    SimFactory() = delete;

    // Whether this build carries the full simulation.
    static bool has_real_sim();
    // A new simulation built with (mode, seed); never null. When the full one is
    // wanted but missing or cannot be built, says so on the error output and
    // answers the stub. Seed 0 lets the simulation seed itself.
    static std::unique_ptr<Simulation> create(Mode mode, uint64_t seed = 0,
                                              bool force_stub = false);
    static bool is_stub(const Simulation& sim);
};

}  // namespace zibble
