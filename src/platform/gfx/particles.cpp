/*
 * Simulates a pool of particles on the CPU and draws the live ones as textured quads. `update`
 * first ages and moves what is in flight, then turns the emission clock into a number of particles
 * due and calls `spawn` for the shortfall. `spawn` fills slots in ring order, replacing a particle
 * that is still alive if the ring has come round to it. `local_coords` decides where the emitter's
 * transform enters: at spawn for world particles, at draw for local ones.
 */
#include "platform/gfx/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/canvas.h"

namespace zibble::gfx {

namespace {
constexpr float kDeg = kPi / 180.0f;
}

void ParticleEmitter::resize_pool() {
    size_t n = static_cast<size_t>(std::max(amount, 0));
    if (particles_.size() != n) {
        particles_.resize(n);
        // After shrinking, the ring index could point past the end; particles in the slots that
        // remain keep flying.
        if (next_ >= n) next_ = 0;
    }
}

void ParticleEmitter::restart() {
    resize_pool();
    for (auto& p : particles_)
        p.alive = false;
    emitting_ = true;
    emit_clock_ = 0.0f;
    emitted_ = 0;
    next_ = 0;
    // A burst appears at once, in the same frame as the restart.
    if (one_shot && explosiveness >= 1.0f)
        for (int i = 0; i < amount; ++i)
            spawn();
    // The whole burst is already out, so `update` must not emit it again.
    if (one_shot && explosiveness >= 1.0f) emitting_ = false;
}

void ParticleEmitter::set_emitting(bool on) {
    // Only the change from off to on resets the count; passing true to a running emitter leaves
    // its timing alone.
    if (on && !emitting_) {
        emit_clock_ = 0.0f;
        emitted_ = 0;
    }
    emitting_ = on;
}

int ParticleEmitter::alive_count() const {
    int n = 0;
    for (const auto& p : particles_)
        n += p.alive ? 1 : 0;
    return n;
}

Transform2D ParticleEmitter::emitter_transform() const {
    return Transform2D::make(position, rotation, {1.0f, 1.0f});
}

void ParticleEmitter::spawn() {
    if (particles_.empty()) return;
    Particle& p = particles_[next_];
    next_ = (next_ + 1) % particles_.size();
    auto rand = [&](float lo, float hi) { return static_cast<float>(rng_.randf_range(lo, hi)); };

    Vec2 offset;
    Color initial = Color::white();
    switch (shape) {
        case Shape::Point:
            break;
        case Shape::Disc: {
            float a = rand(0.0f, kTau);
            // The square root spreads points evenly by area: a draw of 0.25 gives half the radius,
            // and the disc within half the radius holds a quarter of the area.
            offset = Vec2::from_angle(a) * (emission_radius * std::sqrt(rand(0.0f, 1.0f)));
            break;
        }
        case Shape::CircleEdge:
            offset = Vec2::from_angle(rand(0.0f, kTau)) * emission_radius;
            break;
        case Shape::Points:
            if (!emission_points.empty()) {
                size_t k = static_cast<size_t>(
                    rng_.randi_range(0, static_cast<int64_t>(emission_points.size()) - 1));
                offset = emission_points[k];
                // Points beyond the end of the colour list stay white.
                if (k < emission_colors.size()) initial = emission_colors[k];
            }
            break;
    }
    if (!initial_ramp.empty()) initial = initial * initial_ramp.sample(rand(0.0f, 1.0f));

    float dir_angle = direction.length_squared() > 0 ? direction.angle() : 0.0f;
    float a = dir_angle + rand(-spread, spread) * kDeg;
    // Raising the upper bound to the lower one keeps the range valid: a minimum of 5 with a
    // maximum of 0 gives 5.
    float speed = rand(velocity_min, std::max(velocity_min, velocity_max));
    Vec2 vel = Vec2::from_angle(a) * speed;
    if (!local_coords) {
        Transform2D t = emitter_transform();
        p.pos = t.xform(offset);
        p.vel = t.basis_xform(vel);
    } else {
        p.pos = offset;
        p.vel = vel;
    }
    p.age = 0.0f;
    // The floor keeps `age / life` in `draw` from dividing by zero.
    p.life = std::max(lifetime, 1e-3f);
    p.angle = rand(angle_min, std::max(angle_min, angle_max));
    p.spin = rand(angular_velocity_min, std::max(angular_velocity_min, angular_velocity_max));
    p.damping = rand(damping_min, std::max(damping_min, damping_max));
    p.scale = rand(scale_min, std::max(scale_min, scale_max));
    p.tint = initial;
    p.alive = true;
    ++emitted_;
}

void ParticleEmitter::update(float delta) {
    resize_pool();
    if (delta < 0.0f) delta = 0.0f;
    for (auto& p : particles_) {
        if (!p.alive) continue;
        p.age += delta;
        if (p.age >= p.life) {
            p.alive = false;
            continue;
        }
        // Velocity changes before position, so gravity already counts in this step's move.
        p.vel += gravity * delta;
        if (p.damping > 0.0f) {
            float s = p.vel.length();
            // With speed 10, damping 4 and a delta of 0.5 the new speed is 8, so the velocity is
            // scaled by 0.8 and keeps its direction.
            float ns = std::max(s - p.damping * delta, 0.0f);
            p.vel = s > 0.0f ? p.vel * (ns / s) : Vec2{};
        }
        p.pos += p.vel * delta;
        p.angle += p.spin * delta;
    }
    if (!emitting_ || amount <= 0) return;
    // Emission spread over a window: a lifetime for continuous emitters, the
    // non-explosive part of it for one-shots.
    float window = std::max(lifetime * (1.0f - std::clamp(explosiveness, 0.0f, 1.0f)), 1e-4f);
    emit_clock_ += delta;
    // With lifetime 2, explosiveness 0.5 and amount 8 the window is 1 second, so 4 particles are
    // due once the clock reads 0.5.
    int due = static_cast<int>(std::floor(emit_clock_ / window * amount));
    if (one_shot) due = std::min(due, amount);
    // Never more than a pool's worth per frame, so a long frame cannot spin.
    int spawn_now = std::min(due - emitted_, amount);
    for (int i = 0; i < spawn_now; ++i)
        spawn();
    // Assigning `due` drops whatever the per-frame cap cut off instead of carrying it into the
    // next frame.
    emitted_ = due;
    if (one_shot && emitted_ >= amount) emitting_ = false;
    if (!one_shot && emit_clock_ > window * 1000.0f) {
        // Keep the clock small on long-running emitters.
        emit_clock_ = std::fmod(emit_clock_, window);
        // The count must be recomputed from the shortened clock; left at its old value it would
        // exceed `due` and emission would stall.
        emitted_ = static_cast<int>(std::floor(emit_clock_ / window * amount));
    }
}

void ParticleEmitter::draw(Canvas& canvas) const {
    const Transform2D saved = canvas.model();
    if (local_coords) canvas.set_model(saved * emitter_transform());
    std::shared_ptr<Texture> white;
    const Texture* tex = texture.get();
    if (!tex) {
        white = Texture::white();
        tex = white.get();
    }
    // Without a texture the size is fixed at 1 by 1, so a particle's scale is then directly its
    // size in units.
    const Vec2 tsize = texture ? texture->size() : Vec2{1.0f, 1.0f};
    const bool was_additive = canvas.additive();
    canvas.set_additive(additive);
    for (const auto& p : particles_) {
        if (!p.alive) continue;
        float t = p.age / p.life;
        float s = p.scale * (scale_curve.empty() ? 1.0f : scale_curve.sample(t));
        Color c = color * p.tint;
        if (!color_ramp.empty()) c = c * color_ramp.sample(t);
        if (c.a <= 0.0f || s <= 0.0f) continue;
        canvas.draw_texture_quad(*tex, tex->premultiplied(),
                                 Transform2D::make(p.pos, p.angle * kDeg, tsize * s), c);
    }
    // Blend mode and model go back to what the caller had, as later drawing shares the canvas.
    canvas.set_additive(was_additive);
    if (local_coords) canvas.set_model(saved);
}

}  // namespace zibble::gfx
