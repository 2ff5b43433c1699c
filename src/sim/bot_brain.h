#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zibble {

class GameSim;
class SimSnake;

// Steering brain of a bot (and of the benchmark's own snake).
//
// This is the placeholder the simulation is built against: it keeps the think
// schedule (a phase from the world) but decides nothing, so its snake keeps
// its heading. The real brain replaces this file, keeping the contract:
//   - constructed by the world when it adds a bot, before placing it;
//   - renew() when a dead bot respawns as a new bot: the brain becomes what a
//     newly constructed one would be (new tier, personality and phase) but
//     keeps its scratch storage, so a respawn allocates nothing;
//   - on_spawn() every time its snake is placed, after position and heading;
//   - think() on the think ticks of a played round, for a live snake;
//   - apply() in every played tick in which pending_at >= 0, right after the
//     think of that tick; it hands a due decision to GameSim::set_input;
//   - pick_name() names new bots (exclude_id -1) and respawning ones.
class BotBrain {
  public:
    // Seconds a dead bot waits before it respawns (drawn by the world).
    static constexpr double RESPAWN_MIN = 1.5;
    static constexpr double RESPAWN_MAX = 3.0;

    BotBrain(GameSim& world, SimSnake& snake);
    void renew(GameSim& world, SimSnake& snake);

    void on_spawn(GameSim& world, SimSnake& snake);
    void think(GameSim& world, SimSnake& snake);
    void apply(GameSim& world, SimSnake& snake);

    // Names a new bot (exclude_id -1) or a respawning one (its id, its old name
    // as `avoid`). The real brain picks a name no other snake bears and, for a
    // respawn, not `avoid`; this placeholder numbers new bots and keeps names.
    static std::string pick_name(const GameSim& world, int64_t exclude_id,
                                 std::string_view avoid = {});

    int64_t phase = 0;        // offset in the think schedule
    int64_t pending_at = -1;  // tick of the pending decision, -1 when none
};

}  // namespace zibble
