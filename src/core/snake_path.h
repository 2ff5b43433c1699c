#pragma once

#include <vector>

#include "core/vec2.h"
#include "core/world_rect.h"

namespace zibble {

// A body sampled for a visible rectangle: the walk stops once the rest of
// the body (counted as at least TAPER_SEGS spacings long) cannot reach `rect`
// grown by `margin`; tested every CHECK_EVERY points. A rectangle without
// area culls nothing.
struct TrailCull {
    static constexpr int CHECK_EVERY = 8;
    static constexpr int TAPER_SEGS = 26;
    WorldRect rect;
    double margin = 0.0;
};

// A snake's head trail: the positions the head has passed, oldest first, plus
// the current head, which may lie a little ahead of the newest stored point.
// The body is read off the trail by resampling it from the head backwards.
//
// Invariant: total_length is the sum of the distances between consecutive
// points. Code that writes the fields directly must keep it.
class SnakePath {
  public:
    explicit SnakePath(double min_step = 0.0) : min_step(min_step) {}

    // Rebuilds the trail as a straight line behind `head`, pointing along `dir`
    // ((1, 0) when zero), at least `length` long, points 8 units apart.
    void reset(Vec2 head, Vec2 dir, double length);
    // Moves the head; stores it when it is at least min_step from the last point.
    // In line: every snake moves every tick, and its caller has work of its own
    // to do while the distance's root is under way.
    void advance(Vec2 p) {
        if (points.empty()) {
            points.push_back(p);
        } else {
            const double d = points.back().distance_to(p);
            if (d >= min_step) {
                points.push_back(p);
                total_length += d;
            }
        }
        head = p;
    }
    // Drops the oldest points while the trail measured from the head stays at
    // least max_length long; at least two points always remain.
    void trim(double max_length);
    // Writes points `spacing` apart along the trail from the head backwards into
    // `out` (grown when too short, never shrunk), at most max_length / spacing + 1
    // and max_count of them; returns how many were written.
    int sample(double spacing, double max_length, int max_count, std::vector<Vec2>& out) const {
        return sample(points, head, static_cast<int>(points.size()) - 1, spacing, max_length,
                      max_count, out);
    }
    // The same walk over `trail` from `from` backwards, beginning at the point
    // `start_index` (the newest one at most), with an optional cull test.
    static int sample(const std::vector<Vec2>& trail, Vec2 from, int start_index, double spacing,
                      double max_length, int max_count, std::vector<Vec2>& out,
                      const TrailCull& cull = {});

    std::vector<Vec2> points;
    Vec2 head;
    double total_length = 0.0;
    double min_step = 0.0;
};

}  // namespace zibble
