#include "sim/bot_brain.h"

#include <string>

#include "sim/game_sim.h"

namespace zibble {

BotBrain::BotBrain(GameSim& world, SimSnake& snake) {
    renew(world, snake);
}

void BotBrain::renew(GameSim& world, SimSnake& /*snake*/) {
    phase = world.next_think_phase(world.think_interval());
    pending_at = -1;
}

void BotBrain::on_spawn(GameSim& /*world*/, SimSnake& /*snake*/) {
    pending_at = -1;
}

void BotBrain::think(GameSim& /*world*/, SimSnake& /*snake*/) {}

void BotBrain::apply(GameSim& /*world*/, SimSnake& /*snake*/) {
    pending_at = -1;
}

std::string BotBrain::pick_name(const GameSim& world, int64_t exclude_id, std::string_view avoid) {
    // Placeholder: a respawning bot keeps its name, a new one is numbered.
    if (exclude_id >= 0 && !avoid.empty()) return std::string(avoid);
    return "Bot " + std::to_string(world.snake_count() + 1);
}

}  // namespace zibble
