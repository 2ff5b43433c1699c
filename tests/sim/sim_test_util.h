#pragma once

#include <memory>
#include <vector>

#include "core/game_config.h"
#include "sim/game_sim.h"

namespace zibble::test {

// A world without bot fill, ambient pellets or pickups, so that a test
// controls every snake and pellet. Warm-started; its events are drained.
inline std::unique_ptr<GameSim> quiet_world(Mode mode = Mode::ENDLESS, uint64_t seed = 99) {
    auto w = std::make_unique<GameSim>(mode, seed);
    w->auto_bots = false;
    w->ambient_pellets = false;
    w->pickups_enabled = false;
    w->warm_start();
    w->drain_events();
    return w;
}

// Adds a human laid straight behind `head` with no spawn shield.
inline SimSnake& add_placed(GameSim& w, Vec2 head, double angle, double mass, bool bot = false) {
    int64_t id = w.add_snake("S", 0, bot, 1, 2);
    w.place_snake(id, head, angle, mass);
    SimSnake& s = *w.get_snake(id);
    s.shield_time = 0.0;
    w.set_input(id, angle, false);
    return s;
}

inline std::vector<SimEvent> of_type(const std::vector<SimEvent>& events, SimEventType t) {
    std::vector<SimEvent> out;
    for (const auto& e : events)
        if (e.t == t) out.push_back(e);
    return out;
}

// Resets the tunables when a test ends, whatever it changed.
struct TunablesGuard {
    TunablesGuard() { GameConfig::reset_overrides(); }
    ~TunablesGuard() { GameConfig::reset_overrides(); }
};

}  // namespace zibble::test
