#include "net/client/motion_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/game_config.h"

namespace zibble {
namespace {

constexpr double DT = GameConfig::TICK_DT;

TEST(MotionModel, MovesAtTheSimulationsSpeedsAndTurnRate) {
    struct Case {
        const char* name;
        double mass;
        bool speed_power;
        bool boost;
        bool playing;
        double want_step;
    };
    const Case cases[] = {
        {"base", 10.0, false, false, true, GameConfig::BASE_SPEED * DT},
        {"boost", 100.0, false, true, true, GameConfig::BOOST_SPEED * DT},
        {"boost wish too light", GameConfig::BOOST_MIN_MASS, false, true, true,
         GameConfig::BASE_SPEED * DT},
        {"speed power", 10.0, true, false, true,
         GameConfig::BASE_SPEED * GameConfig::SPEED_POWER_MULT * DT},
        {"round not playing", 10.0, false, true, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionModel m;
        m.playing = c.playing;
        Vec2 head;
        double angle = 0.0;
        m.step(head, angle, c.mass, c.speed_power, 0.0, c.boost, DT);
        EXPECT_NEAR(head.x, c.want_step, 1e-4);
        EXPECT_NEAR(head.y, 0.0, 1e-6);
    }
    // The turn toward a target behind is limited to the rate for the radius.
    MotionModel m;
    Vec2 head;
    double angle = 0.0;
    m.step(head, angle, 10.0, false, 3.0, false, DT);
    const double rate = GameConfig::turn_rate_for_radius(GameConfig::radius_for_mass(10.0));
    EXPECT_NEAR(angle, rate * DT, 1e-9);
    m.turn_calib = 0.5;
    angle = 0.0;
    m.step(head, angle, 10.0, false, 3.0, false, DT);
    EXPECT_NEAR(angle, 0.5 * rate * DT, 1e-9);
}

TEST(MotionModel, HeadingOutwardAtTheWallTheHeadingGlidesTowardTheTangent) {
    struct Case {
        double rate;
        double dt;
        double share;
    };
    const Case cases[] = {
        {20.8, DT, 1.0 - std::exp(-20.8 / 60.0)},  // about 0.293 of the way per tick
        {0.0, DT, 0.5},                            // the fixed share without a rate
        {0.0, DT / 2.0, 0.25},                     // ... a part of it for a part of a tick
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        MotionModel m;
        m.arena_radius = 1000.0;
        m.glide_rate = c.rate;
        const double mass = 0.0;
        const double lim = 1000.0 - GameConfig::ARENA_WALL_MARGIN - GameConfig::MIN_RADIUS;
        Vec2 head(static_cast<float>(lim), 0.0f);
        double angle = 0.3;  // outward, leaning toward +y
        m.step(head, angle, mass, false, angle, false, c.dt);
        EXPECT_NEAR(head.length(), lim, 1e-3);  // held on the limit circle
        // The tangent on the side it leans to, at the new head.
        const double tangent = std::atan2(head.x, -head.y);
        const double before = 0.3;
        EXPECT_NEAR(wrap_angle(angle - before), wrap_angle(tangent - before) * c.share, 1e-4);
    }
}

TEST(MotionModel, ErrorsDecayExponentiallyButNeverSlowerThanTheRadiusCap) {
    struct Case {
        double size;
        double radius;
        double tau;
        double max_r;
        double want;
    };
    const double dt = 1.0 / 60.0;
    const Case cases[] = {
        {300.0, 11.0, 0.07, 27.0, 300.0 - 27.0 * 11.0 * dt},    // the cap: 297 units a second
        {10.0, 11.0, 0.07, 27.0, 10.0 * std::exp(-dt / 0.07)},  // the exponential alone
        {100.0, 11.0, 0.12, 60.0, 89.0},                        // 11 units a frame
        {10.0, 11.0, 0.2925, 60.0, 10.0 * std::exp(-dt / 0.2925)},
        {0.04, 11.0, 0.07, 27.0, 0.0},  // below the floor it vanishes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Vec2 err(static_cast<float>(c.size), 0.0f);
        decay_error(err, c.radius, dt, c.tau, c.max_r, 0.05);
        EXPECT_NEAR(err.x, c.want, 1e-3);
    }
    EXPECT_NEAR(correction_tau(10.0, 40.0, 0.35, 0.12), 0.2925, 1e-12);
    EXPECT_NEAR(correction_tau(100.0, 40.0, 0.35, 0.12), 0.12, 1e-12);
}

}  // namespace
}  // namespace zibble
