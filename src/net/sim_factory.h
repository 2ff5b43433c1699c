#pragma once

// Makes the simulation of a room: the full one, or the reduced stub when it
// is forced or the full one is not part of the build.

#include <cstdint>
#include <memory>

#include "core/game_config.h"
#include "sim/sim_interface.h"

namespace zibble::net::SimFactory {

// Whether the full simulation is part of this build.
bool has_real_sim();

// A new simulation of `mode`; a seed of 0 lets it seed itself.
std::unique_ptr<Simulation> create(Mode mode, uint32_t seed = 0, bool force_stub = false);

}  // namespace zibble::net::SimFactory
