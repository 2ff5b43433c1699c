/*
 * Creates the full simulation, or the stub when that is forced or the full one throws while being
 * built. Callers therefore still get a simulation after such a failure, and is_stub tells them
 * which kind it is.
 */
#include "net/server/sim_factory.h"

#include <cstdio>
#include <exception>

#include "net/dev/stub_sim.h"
#include "sim/game_sim.h"

namespace zibble {

namespace {

std::unique_ptr<Simulation> make_real_sim(Mode mode, uint64_t seed) {
    try {
        auto sim = std::make_unique<GameSim>(mode, seed);
        // A server ticks its rooms in turn, each out of the cache by its turn.
        sim->set_ticks_cold(true);
        return sim;
    } catch (const std::exception&) {
        // Turns a standard exception into null, which create takes as the sign to fall back.
        return nullptr;
    }
}

}  // namespace

bool SimFactory::has_real_sim() {
    return true;
}

std::unique_ptr<Simulation> SimFactory::create(Mode mode, uint64_t seed, bool force_stub) {
    if (!force_stub) {
        std::unique_ptr<Simulation> real = make_real_sim(mode, seed);
        if (real) return real;
        std::fputs(
            "sim_factory: the full simulation failed to load, falling back to the stub sim\n",
            stderr);
        std::fflush(stderr);
    }
    return std::make_unique<StubSim>(mode, seed);
}

bool SimFactory::is_stub(const Simulation& sim) {
    // Tests the object's actual type, so it also recognises a stub that came from the fallback.
    return dynamic_cast<const StubSim*>(&sim) != nullptr;
}

}  // namespace zibble
