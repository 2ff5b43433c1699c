/*
 * Cuts a polygon into triangles by repeatedly removing a convex corner that contains no other
 * vertex. The work happens on a shrinking list of indices, so the output refers to the caller's
 * points even after repeated ones are skipped. The winding is folded into a sign, which lets the
 * same tests serve both directions.
 */
#include "platform/gfx/triangulate.h"

#include <cmath>

namespace zibble::gfx {

// Sums the cross products of neighbouring corners, wrapping from last to first; a unit square
// gives 2 or -2.
float signed_area2(std::span<const Vec2> p) {
    float a = 0.0f;
    for (size_t i = 0, n = p.size(); i < n; ++i)
        a += p[i].cross(p[(i + 1) % n]);
    return a;
}

namespace {

// Strictly inside triangle abc (of the polygon's winding sign).
bool inside(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float sign) {
    // A point on an edge gives 0 and counts as outside, so it does not block an ear.
    float d1 = (b - a).cross(p - a) * sign;
    float d2 = (c - b).cross(p - b) * sign;
    float d3 = (a - c).cross(p - c) * sign;
    return d1 > 0.0f && d2 > 0.0f && d3 > 0.0f;
}

}  // namespace

bool triangulate_polygon(std::span<const Vec2> points, std::vector<uint32_t>& out) {
    std::vector<uint32_t> idx;
    idx.reserve(points.size());
    for (uint32_t i = 0; i < points.size(); ++i) {
        if (!idx.empty() && (points[i] - points[idx.back()]).length_squared() < 1e-12f) continue;
        idx.push_back(i);
    }
    // Drops closing points that repeat the first one; the squared limit 1e-12 is a distance of
    // 1e-6.
    while (idx.size() > 1 && (points[idx.front()] - points[idx.back()]).length_squared() < 1e-12f)
        idx.pop_back();
    if (idx.size() < 3) return false;

    float area = 0.0f;
    for (size_t i = 0; i < idx.size(); ++i)
        area += points[idx[i]].cross(points[idx[(i + 1) % idx.size()]]);
    if (area == 0.0f) return false;
    const float sign = area > 0.0f ? 1.0f : -1.0f;

    const size_t start = out.size();
    // Bounds the search when no ear is left: five points allow 33 rounds.
    size_t guard = idx.size() * idx.size() + 8;
    size_t i = 0;
    while (idx.size() > 3 && guard-- > 0) {
        const size_t n = idx.size();
        const size_t ip = (i + n - 1) % n, in = (i + 1) % n;
        Vec2 a = points[idx[ip]], b = points[idx[i]], c = points[idx[in]];
        float turn = (b - a).cross(c - b) * sign;
        bool ear = false;
        if (turn > 0.0f) {
            ear = true;
            for (size_t k = 0; k < n && ear; ++k) {
                if (k == ip || k == i || k == in) continue;
                Vec2 p = points[idx[k]];
                // Another vertex at the same position as a corner must not block the ear.
                if (p == a || p == b || p == c) continue;
                if (inside(p, a, b, c, sign)) ear = false;
            }
        } else if (turn == 0.0f) {
            // A straight-through (or back-tracking) vertex adds no area: drop it.
            idx.erase(idx.begin() + static_cast<long>(i));
            if (i >= idx.size()) i = 0;
            continue;
        }
        if (ear) {
            out.insert(out.end(), {idx[ip], idx[i], idx[in]});
            idx.erase(idx.begin() + static_cast<long>(i));
            // After a removal i already names the following vertex, so it only needs wrapping at
            // the end.
            if (i >= idx.size()) i = 0;
        } else {
            i = (i + 1) % n;
        }
    }
    if (idx.size() == 3) {
        out.insert(out.end(), {idx[0], idx[1], idx[2]});
        return true;
    }
    // Removes this polygon's triangles but keeps what the caller had in `out` before.
    out.resize(start);
    return false;
}

}  // namespace zibble::gfx
