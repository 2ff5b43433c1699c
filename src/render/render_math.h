#pragma once

#include <algorithm>
#include <cmath>

#include "core/color.h"
#include "core/vec2.h"
#include "platform/gfx/math2d.h"

namespace zibble {

// Curves shared by the world renderer's layers.
namespace rmath {

constexpr double kPi = 3.14159265358979323846;

inline double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// The cubic step 3u² − 2u³ with u = clamp((x − a) / (b − a), 0, 1).
inline double smoothstep(double a, double b, double x) {
    if (a == b) return x < a ? 0.0 : 1.0;
    double u = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

// The ease-out-back curve at x = u − 1 (u the progress 0..1), never below
// `floor`, so that something popping in is never drawn at size 0: 0.05 of its
// size at first, about 1.1 at 58 % of the time, 1 at the end.
inline double ease_out_back(double u, double floor) {
    double x = u - 1.0;
    return std::max(1.0 + 2.70158 * x * x * x + 1.70158 * x * x, floor);
}

// The fraction by which a value moves toward its target in `delta` seconds
// when it closes in at `rate` per second, whatever the frame rate.
inline double approach(double rate, double delta) {
    return 1.0 - std::exp(-rate * delta);
}

}  // namespace rmath

}  // namespace zibble
