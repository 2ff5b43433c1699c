#pragma once

#include <cstdint>
#include <vector>

#include "core/game_config.h"
#include "core/vec2.h"
#include "sim/sim_interface.h"

namespace zibble {

// One snake of the stub simulation: the shared record plus what the stub's own
// rules keep (radius, steering wish, power mirror, timers of boost drops and
// bots). Written only by StubSim.
class StubSnake final : public SnakeRecord {
  public:
    StubSnake();
    StubSnake(const StubSnake&) = default;
    StubSnake& operator=(const StubSnake&) = default;

    double radius = 0.0;  // radius_for_mass(mass), refreshed whenever the mass changes
    double target_angle = 0.0;
    bool boost_wanted = false;
    // Mirror of the first entry of `powers` (NONE, 0, 0 when there is none).
    PowerUp power = PowerUp::NONE;
    double power_time = 0.0;
    double power_duration = 0.0;
    double punch_cooldown = 0.0;
    double respawn_mass = 0.0;  // mass of the next spawn; 0 means START_MASS
    bool nuke_used = false;     // this life's nuke is spent
    double lag_comp = 0.0;      // kept for the owner; the stub does not rewind
    double drop_timer = 0.0;    // boosting time since the last boost pellet
    double drop_bank = 0.0;     // mass banked for the next boost pellet
    double think_timer = 0.0;   // bots: seconds to the next decision
    double boost_timer = 0.0;   // bots: seconds of boost left
    double dead_time = 0.0;     // seconds since death

    bool has_power(PowerUp kind) const { return powers.index_of(kind) >= 0; }
    // Alive, nuke unspent and heavy enough; the stub has no nuke cooldown.
    bool nuke_ready() const override;
    void sync_power();
    void refresh_radius() { radius = GameConfig::radius_for_mass(mass); }
    int body_points(std::vector<Vec2>& out) const override;
};

}  // namespace zibble
