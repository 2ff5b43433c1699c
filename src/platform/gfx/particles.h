#pragma once

#include <memory>
#include <vector>

#include "core/color.h"
#include "core/rng.h"
#include "platform/gfx/curve.h"
#include "platform/gfx/math2d.h"
#include "platform/gfx/texture.h"

namespace zibble::gfx {

class Canvas;

// A CPU particle emitter: a fixed pool of `amount` particles.
//
// Angles are in degrees, angular velocities in degrees per second, velocities
// in units per second and damping in units per second squared (the speed
// shrinks by damping × time, never below zero). A particle's colour is
// `color` × its initial colour (its emission point's colour, else a random
// sample of `initial_ramp`) × `color_ramp` at its age. Its drawn size is the
// texture's size times its scale (a random value in the scale range times
// `scale_curve` at its age).
class ParticleEmitter {
  public:
    enum class Shape { Point, Disc, CircleEdge, Points };

    // --- settings ---
    int amount = 8;
    float lifetime = 1.0f;
    bool one_shot = false;
    // 1 emits a burst all at once; 0 spreads emission evenly over a lifetime.
    float explosiveness = 0.0f;
    // False: particles stay where they were emitted when the emitter moves.
    bool local_coords = false;

    Shape shape = Shape::Point;
    float emission_radius = 0.0f;
    std::vector<Vec2> emission_points;   // relative to the emitter
    std::vector<Color> emission_colors;  // one per point, optional

    Vec2 direction{1.0f, 0.0f};
    float spread = 45.0f;  // half-angle around `direction`
    float velocity_min = 0.0f, velocity_max = 0.0f;
    float damping_min = 0.0f, damping_max = 0.0f;
    Vec2 gravity;
    float angle_min = 0.0f, angle_max = 0.0f;
    float angular_velocity_min = 0.0f, angular_velocity_max = 0.0f;
    float scale_min = 1.0f, scale_max = 1.0f;
    Curve scale_curve;  // empty: constant 1
    Color color = Color::white();
    Gradient color_ramp;               // over life; empty: white
    Gradient initial_ramp;             // sampled at random per particle; empty: white
    std::shared_ptr<Texture> texture;  // none: a 1-unit white square
    bool additive = false;

    // --- placement, in the parent's space ---
    Vec2 position;
    float rotation = 0.0f;  // radians

    explicit ParticleEmitter(uint64_t seed = 0) : rng_(seed) {}

    // Clears every particle and starts emitting again (a one-shot emits anew).
    void restart();
    // Stops or starts emission; particles in flight live on.
    void set_emitting(bool on);
    bool emitting() const { return emitting_; }
    void update(float delta);
    // Draws with the canvas's current transforms: the parent's space.
    void draw(Canvas& canvas) const;

    int alive_count() const;

    struct Particle {
        Vec2 pos;
        Vec2 vel;
        float age = 0.0f;
        float life = 1.0f;
        float angle = 0.0f;  // degrees
        float spin = 0.0f;   // degrees per second
        float damping = 0.0f;
        float scale = 1.0f;
        Color tint = Color::white();
        bool alive = false;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    // Sets the pool size without emitting (also done by restart and update).
    void resize_pool();

  private:
    void spawn();
    Transform2D emitter_transform() const;

    zibble::Rng rng_;
    std::vector<Particle> particles_;
    bool emitting_ = false;
    float emit_clock_ = 0.0f;  // seconds of emission since the (re)start
    int emitted_ = 0;          // particles emitted since the (re)start
    size_t next_ = 0;          // pool slot to fill next
};

}  // namespace zibble::gfx
