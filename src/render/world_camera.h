#pragma once

#include <cstdint>

#include "core/vec2.h"

namespace zibble {

class WorldView;

// The renderer's camera: follows the local snake with a look-ahead and a
// critically damped spring, zooms with its size, coasts after a death and
// spectates the heaviest snake 1.4 s later (at once without a local snake),
// jumps to targets more than 1800 units away, and shakes by trauma.
class WorldCamera {
  public:
    static constexpr double START_ZOOM = 1.45;
    static constexpr double SPECTATE_DELAY = 1.4;
    static constexpr double JUMP_DISTANCE = 1800.0;

    // Zoom (pixels per world unit) for a snake of this radius and mass.
    static double zoom_for(double radius, double mass);

    // One frame: `delta` already clamped, `time` the renderer's clock,
    // `viewport` in pixels.
    void update(WorldView& view, double delta, double time, Vec2 viewport);
    // Trauma grows by `amount`, kept within 0..1.
    void shake(double amount);
    // Forget the target: the next frame starts on it without a glide.
    void reset_follow() { initialised_ = false; }

    // --- outputs ---
    double zoom() const { return zoom_; }
    double trauma() const { return trauma_; }
    bool initialised() const { return initialised_; }
    // Where the spring is, without the shake.
    double x() const { return px_; }
    double y() const { return py_; }
    double velocity_x() const { return vx_; }
    double velocity_y() const { return vy_; }
    double since_alive() const { return since_alive_; }
    // The view centre (shake included) and half-extent, in world units.
    Vec2 center() const { return center_; }
    Vec2 half_extent() const { return half_; }
    // The snake followed while spectating, -1 otherwise.
    int64_t spectated() const { return spectated_; }

  private:
    double px_ = 0.0, py_ = 0.0;
    double vx_ = 0.0, vy_ = 0.0;
    double ox_ = 0.0, oy_ = 0.0;  // look-ahead offset
    double zoom_ = START_ZOOM;
    bool initialised_ = false;
    double trauma_ = 0.0;
    double since_alive_ = 0.0;
    int64_t spectated_ = -1;
    Vec2 center_;
    Vec2 half_{360.0f, 640.0f};
};

}  // namespace zibble
