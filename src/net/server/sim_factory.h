#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/game_config.h"
#include "sim/sim_interface.h"

namespace zibble {

// Makes the simulation of a room: the full GameSim, or the stub when the caller
// forces it or this build has no full simulation. Never instantiated.
struct SimFactory {
    SimFactory() = delete;

    // Where the two simulations live, for the fallback message.
    static constexpr std::string_view GAME_SIM_PATH = "src/sim/game_sim";
    static constexpr std::string_view STUB_SIM_PATH = "src/net/dev/stub_sim";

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
