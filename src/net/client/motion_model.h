#pragma once

#include "core/vec2.h"

namespace zibble {

// One snake's motion as the simulation moves it, for the client's own steps
// of the local snake: turn toward the target within the turn rate, boost
// only above the least boosting mass, the SPEED power, the pull back inside
// the arena wall and the glide along it. Speed and turn are scaled by the
// factors the view learned from the server.
struct MotionModel {
    double speed_calib = 1.0;
    double turn_calib = 1.0;
    double arena_radius = 2000.0;
    bool playing = true;       // outside PLAYING nothing moves
    double glide_rate = 0.0;   // per second; 0: the fixed share below
    double glide_share = 0.5;  // of the way to the tangent, per full tick

    // One step of `dt` seconds. The mass does not change: no boost drain.
    void step(Vec2& head, double& angle, double mass, bool speed_power, double target, bool boost,
              double dt) const;

    static double speed(bool boosting, bool speed_power);
};

// The decay of a remote snake's hand-off blend error: exponential with
// time constant `tau`, but never slower than `max_r` radii per second;
// errors below `floor` vanish.
void decay_error(Vec2& err, double radius, double dt, double tau, double max_r, double floor);

// The time constant of the local correction: from `tau_small` for small
// corrections to `tau_big` from `big` on.
double correction_tau(double size, double big, double tau_small, double tau_big);

}  // namespace zibble
