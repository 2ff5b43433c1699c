#pragma once

#include "platform/gfx/math2d.h"

namespace zibble::gfx {

// A 2D camera over the world: the point `position + offset` shows at the
// centre of the viewport and one world unit covers `zoom` pixels. It never
// rotates, so world and screen share their axes (x right, y down).
struct Camera2D {
    Vec2 position;
    Vec2 offset;
    float zoom = 1.0f;

    Vec2 center() const { return position + offset; }
    // World units to viewport pixels.
    Transform2D world_to_screen(Vec2 viewport) const;
    Vec2 screen_to_world(Vec2 screen, Vec2 viewport) const;
    Vec2 world_to_screen_point(Vec2 world, Vec2 viewport) const;
    // The world rectangle the viewport shows.
    Rect2 visible_rect(Vec2 viewport) const;
};

}  // namespace zibble::gfx
