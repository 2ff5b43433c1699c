/*
 * Lays out a snake's trail as a polyline, oldest point first, and reads evenly spaced body points
 * off it. The resetting and trimming code keeps total_length in step with the stored segments.
 * Sampling walks from the head toward older points and writes only to the output buffer, so it
 * works on any list of points, not just a path's own.
 */
#include "core/snake_path.h"

#include <algorithm>
#include <cmath>

namespace zibble {

namespace {
constexpr double kResetStep = 8.0;
constexpr double kCoincident = 0.0001;
}  // namespace

void SnakePath::reset(Vec2 new_head, Vec2 dir, double length) {
    points.clear();
    Vec2 d = dir.length_squared() > 0.0 ? dir.normalized() : Vec2(1.0f, 0.0f);
    // Rounds up to whole steps: length 20 gives n = 3, so points lie 24, 16 and 8 behind the head
    // and total_length becomes 24. A zero or negative length stores the head alone.
    auto n = static_cast<int64_t>(std::ceil(std::max(length, 0.0) / kResetStep));
    for (int64_t i = n; i >= 1; --i) {
        double back = static_cast<double>(i) * kResetStep;
        points.push_back(Vec2::of(new_head.x - d.x * back, new_head.y - d.y * back));
    }
    head = new_head;
    points.push_back(new_head);
    total_length = static_cast<double>(n) * kResetStep;
}

void SnakePath::trim(double max_length) {
    if (points.empty()) return;
    // The head may be ahead of the newest point, so that gap counts toward the live length but not
    // toward total_length.
    double live = total_length + points.back().distance_to(head);
    std::size_t k = 0;
    while (points.size() - k > 2 && live > max_length) {
        double seg = points[k].distance_to(points[k + 1]);
        // With max_length 90, live 100 and segments of 8, the first goes (92 left) and the second
        // stays, since 84 would be too short.
        if (live - seg < max_length) break;
        live -= seg;
        total_length -= seg;
        ++k;
    }
    if (k > 0) points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(k));
}

int SnakePath::sample(const std::vector<Vec2>& trail, Vec2 from, int start_index, double spacing,
                      double max_length, int max_count, std::vector<Vec2>& out,
                      const TrailCull& cull) {
    // Compared in double first so that no huge quotient is converted to int.
    double limit = std::floor(max_length / spacing) + 1.0;
    // Length 100 at spacing 30 allows 4 points, at 0, 30, 60 and 90. The cap is at least 1,
    // because `from` is written unconditionally.
    int cap = max_count;
    if (limit < static_cast<double>(cap)) cap = static_cast<int>(std::max(limit, 1.0));
    cap = std::max(cap, 1);
    if (out.size() < static_cast<std::size_t>(cap)) out.resize(static_cast<std::size_t>(cap));
    out[0] = from;
    int count = 1;
    Vec2 cur = from;
    double need = spacing;
    int i = std::min(start_index, static_cast<int>(trail.size()) - 1);
    const bool culling = cull.rect.has_area();
    const double left = cull.rect.left(), top = cull.rect.top();
    const double right = left + cull.rect.size.x, bottom = top + cull.rect.size.y;
    int next_check = TrailCull::CHECK_EVERY;
    while (i >= 0 && count < cap) {
        Vec2 p = trail[static_cast<std::size_t>(i)];
        double seg = cur.distance_to(p);
        // cur stays put here, so the skipped sliver is still measured as part of the next segment.
        if (seg <= kCoincident) {
            --i;
            continue;
        }
        // The index i does not move, as one segment can hold several points: at spacing 10, a
        // segment of 25 yields two, and the remaining 5 leaves need at 5.
        if (seg >= need) {
            double f = need / seg;
            cur = Vec2::of(cur.x + (p.x - cur.x) * f, cur.y + (p.y - cur.y) * f);
            out[static_cast<std::size_t>(count++)] = cur;
            need = spacing;
            if (culling && count >= next_check) {
                next_check += TrailCull::CHECK_EVERY;
                double dx = std::max({left - cur.x, cur.x - right, 0.0});
                double dy = std::max({top - cur.y, cur.y - bottom, 0.0});
                double outside = std::sqrt(dx * dx + dy * dy);
                double rest = max_length - static_cast<double>(count - 1) * spacing;
                double lim = std::max(rest, TrailCull::TAPER_SEGS * spacing) + cull.margin;
                if (outside > lim) break;
            }
        } else {
            need -= seg;
            cur = p;
            --i;
        }
    }
    return count;
}

}  // namespace zibble
