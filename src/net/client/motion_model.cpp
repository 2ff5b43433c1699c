/*
 * Advances a snake's head by one step: turn, move, then hold it inside a circular arena centred on
 * the origin and bend the heading along the wall. The step alters only the head and angle passed
 * in and takes its tuning from the model. Two free functions handle position errors, one shrinking
 * an error over time and the other choosing a time constant by size.
 */
#include "net/client/motion_model.h"

#include <algorithm>
#include <cmath>

#include "core/det_math.h"
#include "core/game_config.h"

namespace zibble {

namespace {
constexpr double FULL_TICK = 0.999;  // a step this share of a tick counts as full
constexpr double LEAST_LIMIT = 10.0;
}  // namespace

double MotionModel::speed(bool boosting, bool speed_power) {
    const double base = boosting ? GameConfig::BOOST_SPEED : GameConfig::BASE_SPEED;
    return speed_power ? base * GameConfig::SPEED_POWER_MULT : base;
}

void MotionModel::step(Vec2& head, double& angle, double mass, bool speed_power, double target,
                       bool boost, double dt) const {
    if (dt <= 0.0 || !playing) return;
    const double radius = GameConfig::radius_for_mass(mass);
    const double turn = GameConfig::turn_rate_for_radius(radius) * dt * turn_calib;
    // Wrapping picks the shorter way round: from 3.0 to -3.0 the raw difference is -6, the wrapped
    // one about 0.28.
    const double diff = wrap_angle(target - angle);
    angle = wrap_angle(angle + std::clamp(diff, -turn, turn));
    const double v = speed(boost && mass > GameConfig::BOOST_MIN_MASS, speed_power) * speed_calib;
    const Vec2 dir = Vec2::from_angle(angle);
    Vec2 h = Vec2::of(head.x + dir.x * v * dt, head.y + dir.y * v * dt);
    // The lower bound keeps the limit positive for a small arena or a large radius.
    const double lim = std::max(arena_radius - GameConfig::ARENA_WALL_MARGIN - radius, LEAST_LIMIT);
    const double len = h.length();
    if (len > lim) {
        const Vec2 n = h * static_cast<float>(1.0 / len);
        h = n * static_cast<float>(lim);
        if (dir.dot(n) > 0.0) {
            // Heading outward: glide toward the wall's tangent on the side
            // the heading already points to.
            Vec2 tangent(-n.y, n.x);
            const double side = dir.dot(tangent);
            // A heading straight at the wall favours neither side, so the turn that was asked for
            // decides.
            if (side < 0.0 || (side == 0.0 && diff < 0.0)) tangent = -tangent;
            double g = 0.0;
            if (glide_rate > 0.0) {
                // For a fixed tangent, two half steps close the same share of the angle as one
                // full step.
                g = 1.0 - dmath::exp(-glide_rate * dt);
            } else {
                // Half a tick at a share of 0.5 moves a quarter of the way.
                g = dt >= FULL_TICK * GameConfig::TICK_DT ? glide_share
                                                          : glide_share * dt / GameConfig::TICK_DT;
            }
            angle = wrap_angle(angle + wrap_angle(tangent.angle() - angle) * g);
        }
    }
    head = h;
}

void decay_error(Vec2& err, double radius, double dt, double tau, double max_r, double floor) {
    const double e = err.length();
    if (e <= 0.0) return;
    // The larger remainder wins, so max_r caps the shrinking speed: if the exponential leaves 50
    // of 100 but the cap allows a loss of 10, then 90 remains.
    const double shrunk = std::max(e * dmath::exp(-dt / tau), e - max_r * radius * dt);
    err = shrunk < floor ? Vec2{} : err * static_cast<float>(shrunk / e);
}

double correction_tau(double size, double big, double tau_small, double tau_big) {
    return tau_small + (tau_big - tau_small) * std::clamp(size / big, 0.0, 1.0);
}

}  // namespace zibble
