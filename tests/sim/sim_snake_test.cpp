#include "sim/sim_snake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/det_math.h"

namespace zibble {
namespace {

TEST(SimSnakeTest, FreshSnakeSizes) {
    SimSnake s(1, "A", 0, false);
    EXPECT_NEAR(s.radius, 12.90, 0.005);
    EXPECT_NEAR(s.spacing, 7.74, 0.005);
    EXPECT_NEAR(s.body_len, 197.87, 0.005);
    EXPECT_DOUBLE_EQ(s.path.min_step, 8.0);
    s.mass = 3000;
    s.update_size();
    EXPECT_DOUBLE_EQ(s.radius, 38.0);
    EXPECT_NEAR(s.spacing, 22.8, 1e-9);
    EXPECT_NEAR(s.body_len, 7273.2, 1e-6);
    EXPECT_DOUBLE_EQ(s.path.min_step, 13.68);
    EXPECT_NEAR(SimSnake::body_len_for_mass(3000), 7273.2, 1e-6);
    // An unchanged mass leaves the cache alone.
    s.path.min_step = 99.0;
    s.update_size();
    EXPECT_DOUBLE_EQ(s.path.min_step, 99.0);
}

TEST(SimSnakeTest, ProtectionAndNukeReadiness) {
    SimSnake s(1, "A", 0, false);
    s.shield_time = 1.0;
    EXPECT_FALSE(s.can_kill());
    EXPECT_FALSE(s.can_die());
    EXPECT_TRUE(s.is_safe());
    s.shield_time = 0.0;
    s.powers.push_back({PowerUp::SHIELD, 5, 12});
    s.sync_powers();
    EXPECT_EQ(s.power_mask, 2);
    EXPECT_EQ(s.power, PowerUp::SHIELD);
    EXPECT_TRUE(s.can_kill());
    EXPECT_FALSE(s.can_die());
    EXPECT_TRUE(s.is_safe());

    s.alive = true;
    s.mass = 4999.9;
    EXPECT_FALSE(s.nuke_ready());
    s.mass = 5000;
    EXPECT_TRUE(s.nuke_ready());
    s.nuke_used = true;
    EXPECT_FALSE(s.nuke_ready());
    s.nuke_used = false;
    s.nuke_cooldown = 1.0;
    EXPECT_FALSE(s.nuke_ready());
}

TEST(SimSnakeTest, TrailStartSkipsAHeadStoredAsTheNewestPoint) {
    SnakePath p(0.0);
    for (int i = 0; i < 60; ++i)
        p.advance(Vec2::of(i * 5.0, std::sin(i * 0.2) * 30.0));
    EXPECT_EQ(SimSnake::trail_start_index(p), 58);  // the head is the last point
    p.head = Vec2(999, 0);
    EXPECT_EQ(SimSnake::trail_start_index(p), 59);
}

// The kept heading is sincos of the angle as it stands, bit for bit: keyed by
// the angle's bits, so 0 and -0 (whose sines differ in sign) are told apart.
TEST(SimSnakeTest, HeadingFollowsTheAngleBitForBit) {
    SimSnake s(1, "A", 0, false);
    const double inf = std::numeric_limits<double>::infinity();
    const double angles[] = {0.0,   -0.0, 0.0,          1.0, 1.0, -3.0, 3.141592653589793,
                             1e300, inf,  std::nan(""), 0.0, 2.5, -2.5, 2.5};
    for (const double a : angles) {
        s.angle = a;
        for (int ask = 0; ask < 2; ++ask) {  // the second answer is the kept one
            double want_s = 0.0, want_c = 0.0, got_s = 0.0, got_c = 0.0;
            dmath::sincos(a, want_s, want_c);
            s.heading(got_s, got_c);
            EXPECT_EQ(std::memcmp(&got_s, &want_s, sizeof got_s), 0) << a;
            EXPECT_EQ(std::memcmp(&got_c, &want_c, sizeof got_c), 0) << a;
        }
    }
}

}  // namespace
}  // namespace zibble
