#include "net/server/sim_factory.h"

#include <cstdio>
#include <exception>

#include "net/dev/stub_sim.h"

#if defined(ZIBBLE_HAVE_GAME_SIM)
#include "sim/game_sim.h"
#endif

namespace zibble {

namespace {

std::unique_ptr<Simulation> make_real_sim([[maybe_unused]] Mode mode,
                                          [[maybe_unused]] uint64_t seed) {
#if defined(ZIBBLE_HAVE_GAME_SIM)
    try {
        return std::make_unique<GameSim>(mode, seed);
    } catch (const std::exception&) {
        return nullptr;
    }
#else
    return nullptr;
#endif
}

}  // namespace

bool SimFactory::has_real_sim() {
#if defined(ZIBBLE_HAVE_GAME_SIM)
    return true;
#else
    return false;
#endif
}

std::unique_ptr<Simulation> SimFactory::create(Mode mode, uint64_t seed, bool force_stub) {
    if (!force_stub) {
        std::unique_ptr<Simulation> real = has_real_sim() ? make_real_sim(mode, seed) : nullptr;
        if (real) return real;
        std::fprintf(stderr, "sim_factory: %.*s failed to load, falling back to the stub sim\n",
                     static_cast<int>(GAME_SIM_PATH.size()), GAME_SIM_PATH.data());
        std::fflush(stderr);
    }
    return std::make_unique<StubSim>(mode, seed);
}

bool SimFactory::is_stub(const Simulation& sim) {
    return dynamic_cast<const StubSim*>(&sim) != nullptr;
}

}  // namespace zibble
