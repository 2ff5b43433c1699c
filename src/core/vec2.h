#pragma once

#include <cmath>

#include "core/det_math.h"

namespace zibble {

// A 2D point or vector in world units: x to the right, y downward.
// Components are 32-bit; lengths and dot products are computed in double.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    // Narrowing constructor from doubles, for results of double arithmetic.
    static constexpr Vec2 of(double x_, double y_) {
        return Vec2(static_cast<float>(x_), static_cast<float>(y_));
    }
    static Vec2 from_angle(double a) {
        double s, c;
        dmath::sincos(a, s, c);
        return of(c, s);
    }

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;

    double length_squared() const {
        return static_cast<double>(x) * x + static_cast<double>(y) * y;
    }
    double length() const { return std::sqrt(length_squared()); }
    double dot(Vec2 o) const { return static_cast<double>(x) * o.x + static_cast<double>(y) * o.y; }
    double distance_squared_to(Vec2 o) const {
        double dx = static_cast<double>(o.x) - x;
        double dy = static_cast<double>(o.y) - y;
        return dx * dx + dy * dy;
    }
    double distance_to(Vec2 o) const { return std::sqrt(distance_squared_to(o)); }
    double angle() const { return dmath::atan2(static_cast<double>(y), static_cast<double>(x)); }
    // Unit vector in the same direction; the zero vector stays zero.
    Vec2 normalized() const {
        double l = length();
        if (l <= 0.0) return {};
        return of(x / l, y / l);
    }
};

// Wraps an angle in radians to [-pi, pi].
inline double wrap_angle(double a) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kTau = 2.0 * kPi;
    if (a >= -kPi && a <= kPi) return a;
    if (!std::isfinite(a)) return 0.0;
    double r = std::fmod(a + kPi, kTau);
    if (r < 0.0) r += kTau;
    return r - kPi;
}

}  // namespace zibble
