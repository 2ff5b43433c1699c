/*
 * Sets a new snake's starting state and works out nuke readiness, the power mirror and body points
 * from the stored fields.
 */
#include "net/dev/stub_snake.h"

namespace zibble {

StubSnake::StubSnake() {
    alive = true;
    mass = GameConfig::START_MASS;
    radius = GameConfig::MIN_RADIUS;
}

bool StubSnake::nuke_ready() const {
    return alive && !nuke_used && mass >= GameConfig::NUKE_MIN_MASS;
}

void StubSnake::sync_power() {
    if (powers.empty()) {
        power = PowerUp::NONE;
        power_time = 0.0;
        power_duration = 0.0;
        return;
    }
    // Only entry 0 is mirrored; a later power shows up here once it becomes the first entry.
    power = powers[0].kind;
    power_time = powers[0].time_left;
    power_duration = powers[0].duration;
}

int StubSnake::body_points(std::vector<Vec2>& out) const {
    return path.sample(GameConfig::segment_spacing(radius), GameConfig::length_for_mass(mass),
                       GameConfig::MAX_SEGMENTS, out);
}

}  // namespace zibble
