#include "net/sim_factory.h"

namespace zibble::net::SimFactory {

// The seam where the full simulation and the stub are chosen; until they are
// part of the build no room can be given a simulation.
bool has_real_sim() {
    return false;
}

std::unique_ptr<Simulation> create(Mode, uint32_t, bool) {
    return nullptr;
}

}  // namespace zibble::net::SimFactory
