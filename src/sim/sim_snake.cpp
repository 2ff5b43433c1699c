/*
 * Keeps a snake's derived values in step with their sources: its mass determines its dimensions
 * and turning, its power list the mask and the mirror of the first entry. Nothing updates by
 * itself, so whoever changes mass or powers must call update_size or sync_powers afterwards.
 */
#include "sim/sim_snake.h"

#include <algorithm>
#include <cmath>

#include "sim/bot_brain.h"

namespace zibble {

SimSnake::SimSnake(int64_t id_, std::string_view name_, int skin_, bool is_bot_) {
    id = id_;
    name.reserve(32);  // respawned bots take new names without reallocating
    name.assign(name_);
    skin = skin_;
    is_bot = is_bot_;
    mass = GameConfig::START_MASS;
    prev_mass = GameConfig::START_MASS;
    path.min_step = SIM_PATH_STEP;
    update_size();
}

SimSnake::~SimSnake() = default;

int SimSnake::body_points(std::vector<Vec2>& out) const {
    return path.sample(spacing, body_len, GameConfig::MAX_SEGMENTS, out);
}

bool SimSnake::nuke_ready() const {
    return alive && !nuke_used && nuke_cooldown <= 0.0 && mass >= GameConfig::NUKE_MIN_MASS;
}

void SimSnake::sync_powers() {
    power_mask = 0;
    for (const auto& p : powers)
        power_mask |= power_bit(p.kind);
    sync_power_mirror();
}

void SimSnake::sync_power_mirror() {
    if (powers.empty()) {
        power = PowerUp::NONE;
        power_time = 0.0;
        power_duration = 0.0;
    } else {
        power = powers[0].kind;
        power_time = powers[0].time_left;
        power_duration = powers[0].duration;
    }
}

void SimSnake::update_size() {
    // Compares with the mass last used, so repeated calls cost little. That field starts at -1,
    // which makes the constructor's call compute everything.
    if (mass == sized_mass) return;
    sized_mass = mass;
    radius = GameConfig::radius_for_mass(mass);
    turn_rate = GameConfig::turn_rate_for_radius(radius);
    length = GameConfig::length_for_mass(mass);
    spacing = GameConfig::segment_spacing(radius);
    // N samples span N - 1 gaps, so 5 samples spaced 8 apart cover 32.
    body_len = std::min(length, spacing * (GameConfig::MAX_SEGMENTS - 1));
    path.min_step =
        std::clamp(spacing * SIM_PATH_STEP_PER_SPACING, SIM_PATH_STEP, SIM_PATH_STEP_MAX);
}

double SimSnake::body_len_for_mass(double m) {
    double r = GameConfig::radius_for_mass(m);
    return std::min(GameConfig::length_for_mass(m),
                    GameConfig::segment_spacing(r) * (GameConfig::MAX_SEGMENTS - 1));
}

// Skips a newest point that coincides with the head: of 5 points it gives 3, otherwise 4. An empty
// trail gives -1.
int SimSnake::trail_start_index(const SnakePath& p) {
    auto n = static_cast<int>(p.points.size());
    if (n >= 2 && p.points.back() == p.head) return n - 2;
    return n - 1;
}

}  // namespace zibble
