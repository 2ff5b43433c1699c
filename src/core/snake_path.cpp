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
    auto n = static_cast<int64_t>(std::ceil(std::max(length, 0.0) / kResetStep));
    for (int64_t i = n; i >= 1; --i) {
        double back = static_cast<double>(i) * kResetStep;
        points.push_back(Vec2::of(new_head.x - d.x * back, new_head.y - d.y * back));
    }
    head = new_head;
    points.push_back(new_head);
    total_length = static_cast<double>(n) * kResetStep;
}

void SnakePath::advance(Vec2 p) {
    if (points.empty()) {
        points.push_back(p);
    } else {
        double d = points.back().distance_to(p);
        if (d >= min_step) {
            points.push_back(p);
            total_length += d;
        }
    }
    head = p;
}

void SnakePath::trim(double max_length) {
    if (points.empty()) return;
    double live = total_length + points.back().distance_to(head);
    std::size_t k = 0;
    while (points.size() - k > 2 && live > max_length) {
        double seg = points[k].distance_to(points[k + 1]);
        if (live - seg < max_length) break;
        live -= seg;
        total_length -= seg;
        ++k;
    }
    if (k > 0) points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(k));
}

int SnakePath::sample(double spacing, double max_length, int max_count,
                      std::vector<Vec2>& out) const {
    // Compared in double first so that no huge quotient is converted to int.
    double limit = std::floor(max_length / spacing) + 1.0;
    int cap = max_count;
    if (limit < static_cast<double>(cap)) cap = static_cast<int>(std::max(limit, 1.0));
    cap = std::max(cap, 1);
    if (out.size() < static_cast<std::size_t>(cap)) out.resize(static_cast<std::size_t>(cap));
    out[0] = head;
    int count = 1;
    Vec2 prev = head;
    double need = spacing;
    auto i = static_cast<int64_t>(points.size()) - 1;
    while (i >= 0 && count < cap) {
        Vec2 p = points[static_cast<std::size_t>(i)];
        double seg = prev.distance_to(p);
        if (seg <= kCoincident) {
            --i;
            continue;
        }
        if (seg >= need) {
            double f = need / seg;
            prev = Vec2::of(prev.x + (p.x - prev.x) * f, prev.y + (p.y - prev.y) * f);
            out[static_cast<std::size_t>(count++)] = prev;
            need = spacing;
        } else {
            need -= seg;
            prev = p;
            --i;
        }
    }
    return count;
}

}  // namespace zibble
