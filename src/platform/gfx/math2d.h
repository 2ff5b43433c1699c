/*
 * Small value types for vectors, rectangles and affine transforms, plus a few scalar helpers, used
 * for drawing in a space where y points down. Because of that, positive angles turn clockwise on
 * screen. Transforms store the images of the two unit axes and an origin, and they compose right
 * to left. Degenerate input gets a defined result instead of a division by zero in normalising,
 * inverting and smoothstep.
 */
#pragma once

#include <algorithm>
#include <cmath>

#include "core/vec2.h"

namespace zibble::gfx {

// 2D vector, x to the right and y downward (screen and world alike).
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Compares the floats exactly, with no tolerance.
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float length_squared() const { return x * x + y * y; }
    // A zero vector stays zero, so callers needn't test the length first.
    Vec2 normalized() const {
        float l = length();
        return l > 0.0f ? Vec2{x / l, y / l} : Vec2{};
    }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Positive when o lies clockwise from this vector on screen: (1, 0) cross (0, 1) is 1.
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    // Perpendicular turned a quarter clockwise on screen (y down).
    constexpr Vec2 perp() const { return {-y, x}; }
    // In radians from the x axis, between -pi and pi; (0, 1), straight down, gives a quarter turn.
    float angle() const { return std::atan2(y, x); }
    static Vec2 from_angle(float a) { return {std::cos(a), std::sin(a)}; }
};

inline constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}
// t isn't clamped, so values outside 0 to 1 continue along the line: from 0 to 10 at 1.5 gives 15.
inline Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}

// The one crossing between the simulation's vectors (zibble::Vec2) and the
// drawing's: both are world units with x to the right and y downward.
constexpr Vec2 to_draw(zibble::Vec2 v) {
    return {v.x, v.y};
}
constexpr zibble::Vec2 to_sim(Vec2 v) {
    return {v.x, v.y};
}

// Axis-aligned rectangle: top-left corner and size.
struct Rect2 {
    Vec2 pos;
    Vec2 size;

    constexpr Rect2() = default;
    constexpr Rect2(Vec2 p, Vec2 s) : pos(p), size(s) {}
    constexpr Rect2(float x, float y, float w, float h) : pos(x, y), size(w, h) {}

    constexpr float left() const { return pos.x; }
    constexpr float top() const { return pos.y; }
    constexpr float right() const { return pos.x + size.x; }
    constexpr float bottom() const { return pos.y + size.y; }
    constexpr Vec2 end() const { return pos + size; }
    constexpr Vec2 center() const { return pos + size * 0.5f; }
    constexpr bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }
    // The left and top edges belong to the rectangle, the right and bottom ones don't, so a point
    // on the border of two adjoining rectangles falls in just one.
    constexpr bool contains(Vec2 p) const {
        return p.x >= pos.x && p.y >= pos.y && p.x < pos.x + size.x && p.y < pos.y + size.y;
    }
    // Rectangles that only touch don't intersect: spans 0 to 10 and 10 to 20 fail the strict test.
    constexpr bool intersects(const Rect2& o) const {
        return pos.x < o.right() && o.pos.x < right() && pos.y < o.bottom() && o.pos.y < bottom();
    }
    // Shrunk by the given amounts on each side (negative grows).
    constexpr Rect2 shrunk(float l, float t, float r, float b) const {
        return {pos.x + l, pos.y + t, size.x - l - r, size.y - t - b};
    }
    // Moves every side outward, so the width and height each gain twice the amount. A large
    // negative value can make the size negative, which has_area() reports as false.
    constexpr Rect2 grown(float by) const { return shrunk(-by, -by, -by, -by); }
    constexpr bool operator==(const Rect2&) const = default;
};

// 2D affine transform: p' = x_axis * p.x + y_axis * p.y + origin.
struct Transform2D {
    Vec2 x_axis{1.0f, 0.0f};
    Vec2 y_axis{0.0f, 1.0f};
    Vec2 origin{0.0f, 0.0f};

    constexpr Transform2D() = default;
    constexpr Transform2D(Vec2 x, Vec2 y, Vec2 o) : x_axis(x), y_axis(y), origin(o) {}

    static constexpr Transform2D translation(Vec2 t) { return {{1, 0}, {0, 1}, t}; }
    static constexpr Transform2D scaling(Vec2 s) { return {{s.x, 0}, {0, s.y}, {}}; }
    // A quarter turn takes (1, 0) to (0, 1), from right to down.
    static Transform2D rotation(float a) {
        float c = std::cos(a), s = std::sin(a);
        return {{c, s}, {-s, c}, {}};
    }
    // Scale, then rotate, then translate (the usual node transform).
    static Transform2D make(Vec2 pos, float rot, Vec2 scale) {
        float c = std::cos(rot), s = std::sin(rot);
        return {{c * scale.x, s * scale.x}, {-s * scale.y, c * scale.y}, pos};
    }

    constexpr Vec2 xform(Vec2 p) const { return x_axis * p.x + y_axis * p.y + origin; }
    // Leaves the origin out, as suits directions and offsets, which translation must not move.
    constexpr Vec2 basis_xform(Vec2 v) const { return x_axis * v.x + y_axis * v.y; }
    // The right operand applies first: (a * b).xform(p) equals a.xform(b.xform(p)), up to
    // rounding. Swapping the operands generally changes the result.
    constexpr Transform2D operator*(const Transform2D& o) const {
        return {basis_xform(o.x_axis), basis_xform(o.y_axis), xform(o.origin)};
    }
    // The signed area of the transformed unit square; negative means the transform mirrors, zero
    // that it flattens the plane and can't be undone.
    constexpr float determinant() const { return x_axis.x * y_axis.y - x_axis.y * y_axis.x; }
    Transform2D inverse() const {
        float d = determinant();
        // A flattened transform answers identity, so callers who need to tell the difference check
        // the determinant themselves.
        if (d == 0.0f) return {};
        float id = 1.0f / d;
        Vec2 xi{y_axis.y * id, -x_axis.y * id};
        Vec2 yi{-y_axis.x * id, x_axis.x * id};
        Transform2D r{xi, yi, {}};
        // The inverted axes have to be in place first, since the new origin is the old one taken
        // back through them: scale 2 with origin (10, 0) inverts to scale 0.5 with origin (-5, 0).
        r.origin = -r.basis_xform(origin);
        return r;
    }
    // Mean linear scale: how many output units one input unit covers.
    float scale_factor() const { return std::sqrt(std::fabs(determinant())); }
    bool operator==(const Transform2D&) const = default;
};

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTau = 2.0f * kPi;

// The upper bound is applied last, so hi wins if the bounds are crossed.
inline float clampf(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}
inline float lerpf(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float smoothstep(float a, float b, float x) {
    // Equal edges make a hard step and avoid dividing by zero. Edges in falling order work too and
    // give a falling curve: from 1 to 0 at x 0.25, u is 0.75 and the result about 0.84.
    if (a == b) return x < a ? 0.0f : 1.0f;
    float u = clampf((x - a) / (b - a), 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

}  // namespace zibble::gfx
