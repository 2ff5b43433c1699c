/*
 * Turns the view's snakes into a camera centre, zoom and half-extent once a frame. update picks a
 * target, moves a spring toward it, eases the zoom and adds the shake last. The shake goes into
 * center_ alone, not into px_ and py_, so it cannot feed back into the spring.
 */
#include "render/world_camera.h"

#include <algorithm>
#include <cmath>

#include "core/game_config.h"
#include "render/render_math.h"
#include "view/world_view.h"

namespace zibble {

// With the same mass, four times the radius halves the zoom, for example from 1.4 to 0.7; length
// counts far less, with an exponent of 0.12.
double WorldCamera::zoom_for(double radius, double mass) {
    const double r0 = GameConfig::radius_for_mass(GameConfig::START_MASS);
    const double l0 = GameConfig::length_for_mass(GameConfig::START_MASS);
    const double l = GameConfig::length_for_mass(mass);
    const double z = START_ZOOM * std::pow(r0 / std::max(radius, 1.0), 0.5) *
                     std::pow(l0 / std::max(l, 1.0), 0.12);
    return std::clamp(z, 0.45, 1.7);
}

void WorldCamera::shake(double amount) {
    trauma_ = std::clamp(trauma_ + amount, 0.0, 1.0);
}

void WorldCamera::update(WorldView& view, double delta, double time, Vec2 viewport) {
    std::shared_ptr<const SnakeView> local;
    if (view.local_id >= 0) local = view.get_snake(view.local_id);

    // By default the camera is its own target: with no snake to follow, the spring only damps the
    // velocity that is left and the zoom holds.
    double tx = px_, ty = py_, tzoom = zoom_, stiffness = 16.0;
    spectated_ = -1;
    if (local && local->alive) {
        const double ahead = 34.0 / std::max(zoom_, 0.3);
        const double k = rmath::approach(2.0, delta);
        ox_ += (std::cos(local->angle) * ahead - ox_) * k;
        oy_ += (std::sin(local->angle) * ahead - oy_) * k;
        tx = local->head.x + ox_;
        ty = local->head.y + oy_;
        tzoom = zoom_for(local->radius, local->mass);
        const double dx = tx - px_, dy = ty - py_;
        // A jump also clears the velocity, or the spring would carry the old motion past the new
        // target.
        if (!initialised_ || dx * dx + dy * dy > JUMP_DISTANCE * JUMP_DISTANCE) {
            px_ = tx;
            py_ = ty;
            vx_ = vy_ = 0.0;
            zoom_ = tzoom;
            initialised_ = true;
        }
        since_alive_ = 0.0;
    } else {
        // Coast to rest where the camera is, then spectate the heaviest snake.
        since_alive_ += delta;
        if (since_alive_ > SPECTATE_DELAY || view.local_id < 0) {
            const SnakeView* best = nullptr;
            for (const auto& s : view.get_snakes())
                if (s && s->alive && (!best || s->mass > best->mass)) best = s.get();
            if (best) {
                tx = best->head.x;
                ty = best->head.y;
                tzoom = zoom_for(best->radius, best->mass) * 0.85;
                stiffness = 2.2;
                spectated_ = best->id;
                if (!initialised_) {
                    px_ = tx;
                    py_ = ty;
                    zoom_ = tzoom;
                    initialised_ = true;
                }
            }
        }
        const double k = rmath::approach(2.0, delta);
        ox_ -= ox_ * k;
        oy_ -= oy_ * k;
    }

    // An implicit, critically damped spring: stable at any clamped delta.
    const double w = stiffness;
    // Dividing by d keeps a long frame from overshooting. At stiffness 16 and a delta of 0.1 s, d
    // is 2.6 squared, 6.76; from rest 100 units away the speed becomes about 379 and the step
    // about 38 units.
    const double d = (1.0 + w * delta) * (1.0 + w * delta);
    vx_ = (vx_ - (px_ - tx) * w * w * delta) / d;
    vy_ = (vy_ - (py_ - ty) * w * w * delta) / d;
    px_ += vx_ * delta;
    py_ += vy_ * delta;
    zoom_ += (tzoom - zoom_) * rmath::approach(2.2, delta);

    trauma_ = std::max(trauma_ - 1.6 * delta, 0.0);
    double sx = 0.0, sy = 0.0;
    if (trauma_ > 0.0) {
        // Squaring lets the shake fade softly, and dividing by the zoom keeps its size in pixels
        // the same at any zoom: trauma 0.5 gives a factor of 5 pixels, trauma 1 gives 20.
        const double k = trauma_ * trauma_ * 20.0 / zoom_;
        sx = (std::sin(53.1 * time) + 0.5 * std::sin(31.7 * time)) * k;
        sy = (std::cos(47.3 * time) + 0.5 * std::sin(27.9 * time)) * k;
    }
    center_ = Vec2::of(px_ + sx, py_ + sy);
    half_ = Vec2::of(viewport.x * 0.5 / zoom_, viewport.y * 0.5 / zoom_);
}

}  // namespace zibble
