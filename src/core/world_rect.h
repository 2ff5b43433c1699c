#pragma once

#include "core/vec2.h"

namespace zibble {

// An axis-aligned world rectangle: top-left corner and size, in world units.
// A rectangle without area (zero or negative width or height) stands for "none".
struct WorldRect {
    Vec2 position;
    Vec2 size;

    constexpr WorldRect() = default;
    constexpr WorldRect(Vec2 p, Vec2 s) : position(p), size(s) {}
    constexpr WorldRect(float x, float y, float w, float h) : position(x, y), size(w, h) {}

    constexpr float left() const { return position.x; }
    constexpr float top() const { return position.y; }
    constexpr float right() const { return position.x + size.x; }
    constexpr float bottom() const { return position.y + size.y; }
    constexpr bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }
    constexpr bool operator==(const WorldRect&) const = default;
};

}  // namespace zibble
