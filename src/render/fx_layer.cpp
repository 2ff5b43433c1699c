/*
 * Plays short visual effects from nodes created once in setup, so starting an effect picks an
 * existing node instead of making one. Bursts, rings, confetti, sparks and impacts are taken in
 * rotation, and a new effect may cut off the oldest of its kind; puffs are lent out through a free
 * list and must be handed back. Particle emitters are merely restarted or stopped here, while
 * update drives the timed parts: the star and glove of an impact and the shockwaves and core of a
 * nuke. For these a negative time means idle. Effect calls before setup do nothing.
 */
#include "render/fx_layer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/gfx/shader.h"
#include "render/render_assets.h"
#include "render/render_math.h"

namespace zibble {

namespace {

using gfx::Gradient;
using rmath::smoothstep;
using Shape = gfx::ParticleEmitter::Shape;

Color hexc(uint32_t rgb) {
    return Color::rgb(rgb);
}

Color white_a(float a) {
    return {1.0f, 1.0f, 1.0f, a};
}

// The curve is built on the first call and then shared by the emitters that use it.
const gfx::Curve& shrink_curve() {
    static const gfx::Curve c{{0.0f, 1.0f}, {0.6f, 0.85f}, {1.0f, 0.0f}};
    return c;
}
const gfx::Curve& grow_curve() {
    static const gfx::Curve c{{0.0f, 0.25f}, {0.35f, 0.8f}, {1.0f, 1.0f}};
    return c;
}

Gradient fade(std::initializer_list<std::pair<float, Color>> stops) {
    return Gradient(stops);
}

// Initial colours in constant steps: each particle draws a point in 0..1.
Gradient steps(std::initializer_list<std::pair<float, Color>> stops) {
    return Gradient(stops, true);
}

// How an emitter's particles start and move: angles in degrees, velocities
// in world units per second, damping in units per second squared.
struct Motion {
    // Fields a caller leaves out keep these defaults, and set_motion writes every one of them to
    // the emitter. Named initialisers have to follow the order of declaration here.
    Shape shape = Shape::Point;
    float radius = 0.0f;
    gfx::Vec2 direction{1.0f, 0.0f};
    float spread = 0.0f;
    float velocity[2] = {0.0f, 0.0f};
    float damping[2] = {0.0f, 0.0f};
    float angle[2] = {0.0f, 0.0f};
    float spin[2] = {0.0f, 0.0f};
    float scale[2] = {1.0f, 1.0f};
};

void set_motion(gfx::ParticleEmitter& e, const Motion& m) {
    e.shape = m.shape;
    e.emission_radius = m.radius;
    e.direction = m.direction;
    e.spread = m.spread;
    e.velocity_min = m.velocity[0];
    e.velocity_max = m.velocity[1];
    e.damping_min = m.damping[0];
    e.damping_max = m.damping[1];
    e.angle_min = m.angle[0];
    e.angle_max = m.angle[1];
    e.angular_velocity_min = m.spin[0];
    e.angular_velocity_max = m.spin[1];
    e.scale_min = m.scale[0];
    e.scale_max = m.scale[1];
}

// The settings every pooled emitter shares: one burst per restart, world
// particles, no gravity, idle until restarted.
void one_shot(gfx::ParticleEmitter& e, int amount, float life,
              const std::shared_ptr<gfx::Texture>& tex) {
    // Explosiveness 1 releases the whole amount at once, which makes a restart look like a burst.
    e.amount = amount;
    e.lifetime = life;
    e.one_shot = true;
    e.explosiveness = 1.0f;
    e.local_coords = false;
    e.texture = tex;
    e.set_emitting(false);
}

}  // namespace

const std::array<Color, 7> FxLayer::PARTY = {
    Color::rgb(0xff4d5e), Color::rgb(0xffd23f), Color::rgb(0x3ee0a0), Color::rgb(0x3fa9ff),
    Color::rgb(0x9b5cff), Color::rgb(0xff8a3d), Color::rgb(0xff6fb5)};

gfx::ParticlesNode* FxLayer::add_emitter(gfx::Node2D* parent, const char* name) {
    // Raising the seed per emitter gives each its own random sequence; the seeds therefore depend
    // on the order in which setup creates them. The parent owns the node.
    return parent->add_child(std::make_unique<gfx::ParticlesNode>(++seed_, name));
}

void FxLayer::setup(gfx::Node2D* parent, gfx::Node2D* floor_parent) {
    if (ready_ || !parent) return;
    // Without a floor parent, the shockwaves, core and kaboom go under the main parent.
    if (!floor_parent) floor_parent = parent;

    for (auto& b : bursts_) {
        b = add_emitter(parent, "Burst");
        auto& e = b->emitter;
        one_shot(e, 48, 0.75f, RenderAssets::ball());
        set_motion(e, {.shape = Shape::Points,
                       .spread = 180.0f,
                       .velocity = {90.0f, 300.0f},
                       .damping = {160.0f, 260.0f}});
        e.scale_curve = shrink_curve();
        // White at varying opacity: the particles' own colours come from emission_colors, and the
        // ramp just fades them.
        e.color_ramp = fade({{0.0f, white_a(1)}, {0.7f, white_a(0.9f)}, {1.0f, white_a(0)}});
        // Room for 64 points up front keeps death_pop from allocating for bodies up to that size.
        e.emission_points.reserve(64);
        e.emission_colors.reserve(64);
    }
    for (auto& r : rings_) {
        r = add_emitter(parent, "Ring");
        auto& e = r->emitter;
        one_shot(e, 1, 0.42f, RenderAssets::ring());
        e.spread = 0.0f;
        e.scale_curve = grow_curve();
        e.color_ramp = fade({{0.0f, white_a(0.95f)}, {1.0f, white_a(0)}});
    }
    for (auto& c : confetti_) {
        c = add_emitter(parent, "Confetti");
        auto& e = c->emitter;
        one_shot(e, 80, 1.7f, RenderAssets::confetti());
        set_motion(e, {.shape = Shape::Disc,
                       .radius = 30.0f,
                       .direction = {0.0f, -1.0f},
                       .spread = 80.0f,
                       .velocity = {380.0f, 820.0f},
                       .damping = {60.0f, 120.0f},
                       .angle = {-180.0f, 180.0f},
                       .spin = {-720.0f, 720.0f},
                       .scale = {0.9f, 1.6f}});
        e.gravity = {0.0f, 900.0f};
        Gradient party;
        party.set_constant(true);
        // Seven stops at sevenths give each colour an equal share. A particle that draws 0.5 lies
        // between 3/7 and 4/7 and takes PARTY[3].
        for (size_t k = 0; k < PARTY.size(); ++k)
            party.add_stop(static_cast<float>(k) / 7.0f, PARTY[k]);
        e.initial_ramp = party;
        e.color_ramp = fade({{0.0f, white_a(1)}, {0.75f, white_a(1)}, {1.0f, white_a(0)}});
    }
    for (auto& s : sparks_) {
        s = add_emitter(parent, "Sparks");
        auto& e = s->emitter;
        one_shot(e, 32, 0.9f, RenderAssets::sparkle());
        set_motion(e, {.shape = Shape::Disc,
                       .radius = 20.0f,
                       .spread = 180.0f,
                       .velocity = {220.0f, 520.0f},
                       .damping = {300.0f, 500.0f},
                       .spin = {-360.0f, 360.0f},
                       .scale = {0.5f, 1.1f}});
        e.scale_curve = shrink_curve();
        e.initial_ramp =
            steps({{0.0f, hexc(0xff4d5e)}, {0.5f, hexc(0xffffff)}, {1.0f, hexc(0xffd23f)}});
        e.color_ramp = fade({{0.0f, white_a(1)}, {1.0f, white_a(0)}});
    }
    for (auto& p : puffs_) {
        p = add_emitter(parent, "Puff");
        auto& e = p->emitter;
        e.amount = 16;
        e.lifetime = 0.45f;
        // Puffs stream for as long as they are switched on, unlike the one-shot emitters, so they
        // are started and stopped with set_emitting rather than restart.
        e.one_shot = false;
        e.explosiveness = 0.0f;
        e.local_coords = false;
        e.texture = RenderAssets::ball();
        set_motion(e, {.shape = Shape::Disc,
                       .radius = 6.0f,
                       .spread = 55.0f,
                       .velocity = {50.0f, 120.0f},
                       .damping = {60.0f, 90.0f},
                       .scale = {0.35f, 0.6f}});
        e.scale_curve = grow_curve();
        e.color_ramp = fade({{0.0f, white_a(0.95f)}, {0.35f, white_a(0.8f)}, {1.0f, white_a(0)}});
        e.set_emitting(false);
    }
    free_puffs_.assign(puffs_.begin(), puffs_.end());

    // Every impact star shares this material, so what differs between impacts has to go through
    // the node's transform and modulate.
    auto star_mat = std::make_shared<gfx::Material>(gfx::ShaderLibrary::shared().get("impact"),
                                                    gfx::BlendMode::Premultiplied);
    const auto& glove_tex = RenderAssets::sprite(PUNCH_ICON);
    for (auto& im : impacts_) {
        im.sparks = add_emitter(parent, "ImpactSparks");
        auto& e = im.sparks->emitter;
        one_shot(e, 14, 0.5f, RenderAssets::sparkle());
        set_motion(e, {.shape = Shape::Disc,
                       .radius = 8.0f,
                       .spread = 180.0f,
                       .velocity = {260.0f, 560.0f},
                       .damping = {500.0f, 800.0f}});
        e.scale_curve = shrink_curve();
        e.initial_ramp =
            steps({{0.0f, hexc(0xff8a1c)}, {0.5f, hexc(0xffffff)}, {1.0f, hexc(0xffd23f)}});
        e.color_ramp = fade({{0.0f, white_a(1)}, {1.0f, white_a(0)}});
        im.star = parent->add_child(std::make_unique<gfx::MaterialQuad>(star_mat, "ImpactStar"));
        im.star->set_visible(false);
        im.glove = parent->add_child(std::make_unique<gfx::Sprite2D>(glove_tex, "ImpactGlove"));
        im.glove->set_visible(false);
    }

    for (int j = 0; j < NUKE_RINGS; ++j) {
        // Each shockwave needs its own material because the thickness differs between the first
        // and the later ones.
        auto mat = std::make_shared<gfx::Material>(gfx::ShaderLibrary::shared().get("shockwave"),
                                                   gfx::BlendMode::Premultiplied);
        mat->set("thick", j == 0 ? 0.075f : 0.04f);
        shock_[static_cast<size_t>(j)] =
            floor_parent->add_child(std::make_unique<gfx::MaterialQuad>(mat, "Shockwave"));
        shock_[static_cast<size_t>(j)]->set_visible(false);
    }
    core_ = floor_parent->add_child(
        std::make_unique<gfx::Sprite2D>(RenderAssets::soft_circle(), "NukeCore"));
    core_->self_modulate = {1.0f, 0.97f, 0.8f, 1.0f};
    core_->set_visible(false);
    kaboom_ = add_emitter(floor_parent, "Kaboom");
    {
        auto& e = kaboom_->emitter;
        one_shot(e, 14, 1.15f, RenderAssets::sprite(KABOOM_ICON));
        // Radius, velocity and scale set here are starting values that nuke replaces according to
        // its reach; damping, angle and spin stay.
        set_motion(e, {.shape = Shape::CircleEdge,
                       .radius = 60.0f,
                       .spread = 180.0f,
                       .velocity = {300.0f, 600.0f},
                       .damping = {300.0f, 500.0f},
                       .angle = {-180.0f, 180.0f},
                       .spin = {-60.0f, 60.0f}});
        e.scale_curve = grow_curve();
        e.color_ramp =
            fade({{0.0f, white_a(1)}, {0.55f, white_a(1)}, {1.0f, Color::transparent()}});
    }
    ready_ = true;
}

void FxLayer::apply_quality(bool high) {
    // Nothing is remembered before setup, so the call has to come after it. setup itself starts
    // with the high amounts; rings and puffs keep theirs at either quality.
    if (!ready_) return;
    for (auto* b : bursts_)
        b->emitter.amount = high ? 48 : 22;
    for (auto* c : confetti_)
        c->emitter.amount = high ? 80 : 40;
    for (auto* s : sparks_)
        s->emitter.amount = high ? 32 : 16;
    for (auto& im : impacts_)
        im.sparks->emitter.amount = high ? 14 : 8;
    kaboom_->emitter.amount = high ? 14 : 9;
}

void FxLayer::death_pop(Vec2 center, std::span<const Vec2> points, std::span<const Color> colors,
                        double radius) {
    if (!ready_) return;
    gfx::ParticlesNode* b = bursts_[static_cast<size_t>(next_burst_)];
    next_burst_ = (next_burst_ + 1) % BURST_POOL;
    b->position = gfx::to_draw(center);
    auto& e = b->emitter;
    // Particles live in world space, so the emitter needs the position as well as the node, and
    // both must be set before restart.
    e.position = b->position;
    e.emission_points.clear();
    e.emission_colors.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        // Points are stored relative to the centre, where the emitter now stands. Points beyond
        // the end of colors turn white.
        e.emission_points.push_back(gfx::to_draw(points[i] - center));
        e.emission_colors.push_back(i < colors.size() ? colors[i] : Color::white());
    }
    // A radius of 48 gives scales from 0.5225 to 0.95, and a radius of 24 half of that.
    const double s = radius * 0.95 / 48.0;
    e.scale_min = static_cast<float>(0.55 * s);
    e.scale_max = static_cast<float>(s);
    // The floor of 90 equals the minimum velocity from setup, which keeps the range from turning
    // upside down. A radius of 20 gives 280.
    e.velocity_max = static_cast<float>(std::max(160.0 + 6.0 * radius, 90.0));
    e.restart();
    ring(center, 3.2 * radius, Color{1.0f, 1.0f, 1.0f, 0.9f});
}

void FxLayer::ring(Vec2 center, double radius, const Color& color) {
    if (!ready_) return;
    gfx::ParticlesNode* r = rings_[static_cast<size_t>(next_ring_)];
    next_ring_ = (next_ring_ + 1) % RING_POOL;
    r->position = gfx::to_draw(center);
    auto& e = r->emitter;
    e.position = r->position;
    // Scale 1 stands for a radius of 64, so a radius of 170 gives about 2.66. The grow curve ends
    // at 1, so the ring reaches the requested radius at the end of its life.
    e.scale_min = e.scale_max = static_cast<float>(radius * 2.0 / 128.0);
    e.color = color;
    e.restart();
}

void FxLayer::confetti(Vec2 center) {
    if (!ready_) return;
    gfx::ParticlesNode* c = confetti_[static_cast<size_t>(next_confetti_)];
    next_confetti_ = (next_confetti_ + 1) % CONFETTI_POOL;
    c->position = gfx::to_draw(center);
    c->emitter.position = c->position;
    c->emitter.restart();
}

void FxLayer::revenge(Vec2 center) {
    if (!ready_) return;
    gfx::ParticlesNode* s = sparks_[static_cast<size_t>(next_spark_)];
    next_spark_ = (next_spark_ + 1) % SPARK_POOL;
    s->position = gfx::to_draw(center);
    s->emitter.position = s->position;
    s->emitter.restart();
    // Takes two rings from the shared pool, so a revenge uses up ring slots twice as fast as a
    // death_pop.
    ring(center, 170.0, Color::rgb(0xff4d5e));
    ring(center, 110.0, Color::rgb(0xffd23f));
    confetti(center);
}

void FxLayer::punch_impact(Vec2 pos, Vec2 dir, double size) {
    if (!ready_) return;
    Impact& im = impacts_[static_cast<size_t>(next_impact_)];
    next_impact_ = (next_impact_ + 1) % IMPACT_POOL;
    // A slot reused while still running is already counted. Counting it again would keep
    // impacts_running_ above 0 after the last impact ended.
    if (im.t < 0.0) ++impacts_running_;
    im.t = 0.0;
    im.pos = pos;
    im.size = size;
    // A direction of almost no length falls back to pointing along +x. Any other is used at the
    // length it comes with, and the offsets in place_impact scale with it, so pass a unit vector.
    im.dir = dir.length_squared() <= 0.0001 ? Vec2{1.0f, 0.0f} : dir;
    im.star->rotation = static_cast<float>(rng_.randf_range(0.0, 2.0 * rmath::kPi));
    im.star->set_visible(true);
    im.glove->set_visible(true);
    auto& e = im.sparks->emitter;
    im.sparks->position = gfx::to_draw(pos);
    e.position = im.sparks->position;
    // Effects are tuned for a size of 220. At 88 the speed would be 224, so it is raised to 260,
    // the minimum velocity from setup.
    const double k = size / 220.0;
    e.scale_min = static_cast<float>(0.45 * k);
    e.scale_max = static_cast<float>(0.9 * k);
    e.velocity_max = static_cast<float>(std::max(560.0 * k, 260.0));
    e.restart();
    // Placing it now avoids a frame at the slot's previous position and size.
    place_impact(im);
}

// Computes the whole pose from the elapsed time rather than from the last frame, so uneven time
// steps do not add up to errors.
void FxLayer::place_impact(Impact& im) {
    const double t = im.t, S = im.size;
    const Vec2 P = im.pos, D = im.dir;
    const double open = std::min(t / 0.09, 1.0);
    // With S = 200 the star opens from 70 to 240 units in 0.09 s, then settles to 190 by 0.42 s.
    const double side = S * (0.35 + 0.85 * open - 0.25 * smoothstep(0.12, 0.42, t));
    im.star->position = gfx::to_draw(P - D * static_cast<float>(0.22 * S));
    im.star->scale = {static_cast<float>(side), static_cast<float>(side)};
    im.star->modulate.a = static_cast<float>(1.0 - smoothstep(0.231, 0.42, t));

    const double reach = 0.55 * S;
    const double jab = std::min(t / 0.08, 1.0);
    const double back = smoothstep(0.16, 0.42, t);
    // Distance of the glove behind the impact point. With S = 200 it starts at 148.5, jabs forward
    // to 38.5 by 0.08 s and draws back to 104.5 by 0.42 s.
    const double pull = reach * (1.0 - jab) + 0.35 * reach + 0.6 * reach * back;
    im.glove->position = gfx::to_draw(P - D * static_cast<float>(pull));
    im.glove->rotation = static_cast<float>(std::atan2(D.y, D.x));
    const auto k = static_cast<float>(S * 0.62 / 256.0 * (1.0 + 0.25 * (1.0 - jab)));
    // Rotating the glove to point left would turn it upside down; the negative y scale mirrors it
    // upright again.
    im.glove->scale = {k, D.x < 0.0f ? -k : k};
    // The glove's image is premultiplied: fading its alpha fades all of it.
    im.glove->modulate.a = static_cast<float>(1.0 - smoothstep(0.252, 0.42, t));
}

void FxLayer::nuke(Vec2 center, double reach) {
    if (!ready_) return;
    // There is one nuke at a time: a second call restarts the same nodes at the new centre.
    nuke_t_ = 0.0;
    nuke_center_ = center;
    nuke_reach_ = std::max(reach, 300.0);
    for (auto* r : shock_) {
        r->position = gfx::to_draw(center);
        r->set_visible(false);
    }
    core_->position = gfx::to_draw(center);
    core_->set_visible(true);
    // Kaboom speeds, sizes and radius scale with the reach: 700 gives k = 0.5 and speeds from 190
    // to 350.
    const double k = nuke_reach_ / 1400.0;
    kaboom_->position = gfx::to_draw(center);
    auto& e = kaboom_->emitter;
    e.position = kaboom_->position;
    e.emission_radius = static_cast<float>(120.0 * k);
    e.velocity_min = static_cast<float>(380.0 * k);
    e.velocity_max = static_cast<float>(700.0 * k);
    e.scale_min = static_cast<float>(0.9 * k);
    e.scale_max = static_cast<float>(1.5 * k);
    e.restart();
    place_nuke();
}

void FxLayer::place_nuke() {
    const double t = nuke_t_, R = nuke_reach_;
    for (int j = 0; j < NUKE_RINGS; ++j) {
        gfx::MaterialQuad* ring_node = shock_[static_cast<size_t>(j)];
        // Each ring starts 0.14 s after the one before and stays hidden until then, so even the
        // first is hidden at time 0.
        const double tj = t - 0.14 * j;
        if (tj <= 0.0 || tj >= NUKE_TIME) {
            ring_node->set_visible(false);
            continue;
        }
        const double x = tj / NUKE_TIME;
        // Cubic ease-out: fast at first, slowing towards the edge. Halfway through, e is 0.875, so
        // with R = 1000 the first ring has a radius of 880 and the second, 18 % smaller, 721.6.
        const double e = 1.0 - std::pow(1.0 - x, 3.0);
        const double radius = R * (0.04 + 0.96 * e) * (1.0 - 0.18 * j);
        ring_node->set_visible(true);
        ring_node->scale = {static_cast<float>(2.0 * radius), static_cast<float>(2.0 * radius)};
        ring_node->modulate.a = static_cast<float>(1.0 - smoothstep(0.55, 1.0, x));
    }
    const double c = std::clamp(t / 0.12, 0.0, 1.0);
    // The core swells from 25 % to 70 % of the reach in 0.12 s and has faded out by 0.7 s.
    const double cs = R * (0.25 + 0.45 * c);
    core_->scale = {static_cast<float>(cs / 32.0), static_cast<float>(cs / 32.0)};
    core_->modulate.a = static_cast<float>(0.9 * (1.0 - smoothstep(0.1, 0.7, t)));
}

void FxLayer::update(double delta) {
    if (!ready_) return;
    // The counter spares the loop over the pool when no impact is running.
    if (impacts_running_ > 0) {
        for (auto& im : impacts_) {
            if (im.t < 0.0) continue;
            im.t += delta;
            if (im.t >= IMPACT_TIME) {
                im.t = -1.0;
                --impacts_running_;
                im.star->set_visible(false);
                im.glove->set_visible(false);
            } else {
                place_impact(im);
            }
        }
    }
    if (nuke_t_ >= 0.0) {
        nuke_t_ += delta;
        // The extra 0.2 s lets the second ring, which starts 0.14 s late, finish before everything
        // is hidden.
        if (nuke_t_ >= NUKE_TIME + 0.2) {
            nuke_t_ = -1.0;
            for (auto* r : shock_)
                r->set_visible(false);
            core_->set_visible(false);
        } else {
            place_nuke();
        }
    }
}

// Shows the idle impact and nuke nodes at a tiny scale so they can be drawn ahead of their first
// real use; a call with done set hides them again. Running effects are skipped, and timers stay
// untouched, so update does not hide these nodes.
void FxLayer::warm(Vec2 at, bool done) {
    if (!ready_) return;
    const gfx::Vec2 p = gfx::to_draw(at);
    for (auto& im : impacts_) {
        if (im.t >= 0.0) continue;
        im.star->set_visible(!done);
        im.star->position = p;
        // No need to restore positions and scales afterwards, since punch_impact and nuke set both
        // when they start.
        im.star->scale = {0.5f, 0.5f};
        im.glove->set_visible(!done);
        im.glove->position = p;
        im.glove->scale = {0.002f, 0.002f};
    }
    if (nuke_t_ < 0.0) {
        for (auto* r : shock_) {
            r->set_visible(!done);
            r->position = p;
            r->scale = {0.5f, 0.5f};
        }
        core_->set_visible(!done);
        core_->position = p;
        core_->scale = {0.01f, 0.01f};
    }
}

void FxLayer::clear() {
    if (!ready_) return;
    for (auto* b : bursts_)
        b->emitter.set_emitting(false);
    for (auto* r : rings_)
        r->emitter.set_emitting(false);
    for (auto* c : confetti_)
        c->emitter.set_emitting(false);
    for (auto* s : sparks_)
        s->emitter.set_emitting(false);
    for (auto* p : puffs_)
        p->emitter.set_emitting(false);
    // Takes back every puff, including those still lent out. Holders must drop their pointers:
    // releasing one after clear would list it twice and hand it to two users.
    free_puffs_.assign(puffs_.begin(), puffs_.end());
    for (auto& im : impacts_) {
        im.sparks->emitter.set_emitting(false);
        im.t = -1.0;
        im.star->set_visible(false);
        im.glove->set_visible(false);
    }
    // Must go to 0 together with the times set to -1 above, or update would keep looping over idle
    // impacts.
    impacts_running_ = 0;
    nuke_t_ = -1.0;
    kaboom_->emitter.set_emitting(false);
    for (auto* r : shock_)
        r->set_visible(false);
    core_->set_visible(false);
}

gfx::ParticlesNode* FxLayer::puff_acquire() {
    // Callers must be ready for null when every puff is lent out; unlike the other effects, a puff
    // in use is never taken over.
    if (free_puffs_.empty()) return nullptr;
    gfx::ParticlesNode* p = free_puffs_.back();
    free_puffs_.pop_back();
    p->emitter.set_emitting(true);
    return p;
}

void FxLayer::puff_release(gfx::ParticlesNode* puff) {
    if (!puff) return;
    puff->emitter.set_emitting(false);
    // There is no check for duplicates, so each acquired puff may be released once. Null is
    // accepted, which lets callers pass on a failed acquire.
    free_puffs_.push_back(puff);
}

}  // namespace zibble
