#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/math2d.h"

namespace zibble::gfx {

// Triangulates a simple polygon (convex or concave, either winding) by ear
// clipping. Appends index triples into `points` to `out`; answers false, and
// appends nothing, when fewer than three points remain after dropping repeated
// ones or when the outline intersects itself so badly that no ear is left.
bool triangulate_polygon(std::span<const Vec2> points, std::vector<uint32_t>& out);

// Twice the signed area; positive for clockwise on screen (y down).
float signed_area2(std::span<const Vec2> points);

}  // namespace zibble::gfx
