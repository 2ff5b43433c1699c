/*
 * Steps ParticleEmitter by hand with fixed time steps and checks its pool, then samples Curve and
 * Gradient, all without a GL context. An emitter is set up through its public fields, started by
 * restart and moved on by update. Where exact values are expected, the tests set minimum and
 * maximum alike, or the spread to zero, so that chance plays no part.
 */
#include "platform/gfx/particles.h"

#include <gtest/gtest.h>

#include "platform/gfx/curve.h"

namespace zibble::gfx {
namespace {

// A burst that is set up but not started: callers may still change fields, and nothing is emitted
// until they call restart.
ParticleEmitter burst() {
    ParticleEmitter e(42);
    e.amount = 48;
    e.lifetime = 0.75f;
    e.one_shot = true;
    e.explosiveness = 1.0f;
    e.spread = 180.0f;
    e.velocity_min = 90;
    e.velocity_max = 300;
    e.damping_min = 160;
    e.damping_max = 260;
    return e;
}

TEST(Particles, OneShotBurstEmitsOnceAndDies) {
    ParticleEmitter e = burst();
    EXPECT_EQ(e.alive_count(), 0);  // not emitting until restarted
    e.update(0.1f);
    EXPECT_EQ(e.alive_count(), 0);
    e.restart();
    EXPECT_EQ(e.alive_count(), 48);  // all at once
    e.update(0.5f);
    EXPECT_EQ(e.alive_count(), 48);
    // The ages are now 0.5 + 0.3 = 0.8, past the lifetime of 0.75. All particles were born
    // together, so they all die in this step.
    e.update(0.3f);
    EXPECT_EQ(e.alive_count(), 0);
    e.update(1.0f);
    EXPECT_EQ(e.alive_count(), 0);  // no second burst
    // A restart while running cuts the old particles short.
    e.restart();
    e.update(0.5f);
    e.restart();
    for (const auto& p : e.particles())
        EXPECT_EQ(p.age, 0.0f);
}

TEST(Particles, WorldParticlesStayWhenTheEmitterMoves) {
    ParticleEmitter e = burst();
    // With no speed of their own, particles could only shift by following the emitter. The damping
    // left over from burst must not push a resting particle either.
    e.velocity_min = e.velocity_max = 0;
    e.position = {100, 50};
    e.restart();
    e.position = {900, 900};
    e.update(0.1f);
    for (const auto& p : e.particles())
        EXPECT_EQ(p.pos, Vec2(100, 50));
}

TEST(Particles, DampingGravityAndSpin) {
    ParticleEmitter e(7);
    e.amount = 1;
    e.one_shot = true;
    e.explosiveness = 1;
    e.lifetime = 10;
    e.spread = 0;
    e.direction = {1, 0};
    e.velocity_min = e.velocity_max = 100;
    e.damping_min = e.damping_max = 50;
    e.angular_velocity_min = e.angular_velocity_max = 90;
    e.restart();
    e.update(1.0f);
    const auto& p = e.particles()[0];
    EXPECT_NEAR(p.vel.x, 50, 1e-3);  // 100 - 50 per second
    EXPECT_NEAR(p.angle, 90, 1e-3);
    // Two more seconds of damping would take 50 - 100 = -50, so the speed has to stop at zero and
    // not turn round.
    e.update(2.0f);
    EXPECT_NEAR(e.particles()[0].vel.x, 0, 1e-3);  // never below zero
    // Gravity pulls down (+y) in world units per second squared.
    ParticleEmitter g(7);
    g.amount = 1;
    g.one_shot = true;
    g.explosiveness = 1;
    g.lifetime = 10;
    g.gravity = {0, 900};
    g.restart();
    g.update(0.5f);
    EXPECT_NEAR(g.particles()[0].vel.y, 450, 1e-3);
}

TEST(Particles, ContinuousEmissionIsEvenAndStopsSoftly) {
    ParticleEmitter e(3);
    e.amount = 16;
    e.lifetime = 0.45f;
    e.restart();
    EXPECT_EQ(e.alive_count(), 0);
    // Nine steps of 0.025 make 0.225, half of 0.45, so 8 of the 16 are due. The margin of one
    // allows for a birth falling just before or after the last step.
    for (int i = 0; i < 9; ++i)
        e.update(0.025f);  // half a lifetime: half the pool
    EXPECT_NEAR(e.alive_count(), 8, 1);
    // One more second is over two lifetimes, so births and deaths balance and the pool stays full.
    for (int i = 0; i < 40; ++i)
        e.update(0.025f);
    EXPECT_NEAR(e.alive_count(), 16, 1);
    e.set_emitting(false);  // particles in flight finish
    EXPECT_GT(e.alive_count(), 10);
    // Twenty steps make 0.5, longer than the lifetime, so even the last particle born is gone.
    for (int i = 0; i < 20; ++i)
        e.update(0.025f);
    EXPECT_EQ(e.alive_count(), 0);
    // A huge frame neither spins nor overfills the pool.
    e.set_emitting(true);
    // At 16 births per 0.45 seconds this step is worth over 35,000 births, yet the pool must hold
    // at most 16.
    e.update(1000.0f);
    EXPECT_LE(e.alive_count(), 16);
}

TEST(Particles, EmissionPointsGiveTheirColours) {
    ParticleEmitter e(9);
    e.amount = 30;
    e.one_shot = true;
    e.explosiveness = 1;
    e.shape = ParticleEmitter::Shape::Points;
    e.emission_points = {{10, 0}, {-10, 0}};
    // Colours belong to points by index. No update follows the restart, so the particles still sit
    // on their points and the sign of x tells which colour is due.
    e.emission_colors = {Color(1, 0, 0), Color(0, 0, 1)};
    e.restart();
    for (const auto& p : e.particles()) {
        if (p.pos.x > 0)
            EXPECT_EQ(p.tint, Color(1, 0, 0));
        else
            EXPECT_EQ(p.tint, Color(0, 0, 1));
    }
}

TEST(Curves, SmoothCurveAndGradients) {
    Curve shrink{{0, 1}, {0.6f, 0.85f}, {1, 0}};
    EXPECT_FLOAT_EQ(shrink.sample(0), 1);
    EXPECT_FLOAT_EQ(shrink.sample(0.6f), 0.85f);
    EXPECT_FLOAT_EQ(shrink.sample(1), 0);
    for (float t = 0; t < 1; t += 0.05f) {  // monotone: never above the start
        EXPECT_LE(shrink.sample(t), 1.0f + 1e-5f);
        EXPECT_GE(shrink.sample(t), -1e-5f);
    }
    Gradient fade{{0, Color(1, 1, 1, 1)}, {0.7f, Color(1, 1, 1, 0.9f)}, {1, Color(1, 1, 1, 0)}};
    // 0.35 is halfway from 0 to 0.7, so alpha is (1 + 0.9) / 2 = 0.95; 0.85 is halfway from 0.7 to
    // 1 and gives 0.45.
    EXPECT_NEAR(fade.sample(0.35f).a, 0.95f, 1e-5);
    EXPECT_NEAR(fade.sample(0.85f).a, 0.45f, 1e-5);
    // Constant steps: each colour from its offset on (party colours).
    Gradient steps({{0, Color(1, 0, 0)}, {0.5f, Color(0, 1, 0)}, {1, Color(0, 0, 1)}}, true);
    EXPECT_EQ(steps.sample(0.49f), Color(1, 0, 0));
    EXPECT_EQ(steps.sample(0.5f), Color(0, 1, 0));
    EXPECT_EQ(steps.sample(0.99f), Color(0, 1, 0));
    // In constant mode the last colour shows only at its own offset, the very end.
    EXPECT_EQ(steps.sample(1.0f), Color(0, 0, 1));
}

}  // namespace
}  // namespace zibble::gfx
