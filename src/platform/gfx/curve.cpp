/*
 * Keeps control points sorted and interpolates between them, to a number for Curve and a colour
 * for Gradient. Points may be added in any order. Adding one to a Curve recomputes its tangents,
 * smooth or not, so switching smoothness later needs no extra work. Sampling walks the points from
 * the start; an empty curve yields 1 and an empty gradient white.
 */
#include "platform/gfx/curve.h"

#include <algorithm>
#include <cmath>

namespace zibble::gfx {

Curve::Curve(std::initializer_list<std::pair<float, float>> points, bool smooth) : smooth_(smooth) {
    for (auto& p : points)
        add_point(p.first, p.second);
}

void Curve::add_point(float t, float value) {
    // upper_bound places a point after those with the same t, so equal ones keep the order they
    // were added in.
    auto it = std::upper_bound(points_.begin(), points_.end(), t,
                               [](float v, const auto& p) { return v < p.first; });
    points_.insert(it, {t, value});
    update_tangents();
}

// Fritsch-Carlson tangents: a monotone cubic through the points.
void Curve::update_tangents() {
    const size_t n = points_.size();
    tangents_.assign(n, 0.0f);
    if (n < 2) return;
    std::vector<float> slope(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        float dx = points_[i + 1].first - points_[i].first;
        slope[i] = dx > 0 ? (points_[i + 1].second - points_[i].second) / dx : 0.0f;
    }
    tangents_[0] = slope[0];
    tangents_[n - 1] = slope[n - 2];
    for (size_t i = 1; i + 1 < n; ++i) {
        // A change of direction or a flat neighbour makes the curve level at this point, so it
        // can't swing past it.
        if (slope[i - 1] * slope[i] <= 0.0f)
            tangents_[i] = 0.0f;
        else
            tangents_[i] = (slope[i - 1] + slope[i]) * 0.5f;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        if (slope[i] == 0.0f) {
            tangents_[i] = tangents_[i + 1] = 0.0f;
            continue;
        }
        float a = tangents_[i] / slope[i], b = tangents_[i + 1] / slope[i];
        float h = a * a + b * b;
        // Slopes 1 and 9 give a middle tangent of 5; on the first segment a = 1, b = 5 and h = 26,
        // so both shrink by 3 / sqrt(26) to about 0.59 and 2.94.
        if (h > 9.0f) {
            float k = 3.0f / std::sqrt(h);
            tangents_[i] = k * a * slope[i];
            tangents_[i + 1] = k * b * slope[i];
        }
    }
}

float Curve::sample(float t) const {
    if (points_.empty()) return 1.0f;
    if (t <= points_.front().first) return points_.front().second;
    if (t >= points_.back().first) return points_.back().second;
    size_t i = 0;
    while (i + 1 < points_.size() && points_[i + 1].first < t)
        ++i;
    const auto& [x0, y0] = points_[i];
    const auto& [x1, y1] = points_[i + 1];
    float dx = x1 - x0;
    if (dx <= 0.0f) return y1;
    float u = (t - x0) / dx;
    if (!smooth_) return y0 + (y1 - y0) * u;
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u;
    float h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    // Tangents are per unit of t while u runs 0 to 1 across the segment, hence the factor dx.
    return h00 * y0 + h10 * dx * tangents_[i] + h01 * y1 + h11 * dx * tangents_[i + 1];
}

Gradient::Gradient(std::initializer_list<std::pair<float, Color>> stops, bool constant)
    : constant_(constant) {
    for (auto& s : stops)
        add_stop(s.first, s.second);
}

void Gradient::add_stop(float offset, const Color& c) {
    auto it = std::upper_bound(stops_.begin(), stops_.end(), offset,
                               [](float v, const auto& s) { return v < s.first; });
    stops_.insert(it, {offset, c});
}

Color Gradient::sample(float t) const {
    if (stops_.empty()) return Color::white();
    if (t <= stops_.front().first) return stops_.front().second;
    if (t >= stops_.back().first) return stops_.back().second;
    size_t i = 0;
    // Ends on the last stop at or before t, so where two stops inside the range share an offset,
    // the later one's colour starts there.
    while (i + 1 < stops_.size() && stops_[i + 1].first <= t)
        ++i;
    if (constant_ || i + 1 >= stops_.size()) return stops_[i].second;
    float d = stops_[i + 1].first - stops_[i].first;
    float u = d > 0 ? (t - stops_[i].first) / d : 1.0f;
    return lerp(stops_[i].second, stops_[i + 1].second, u);
}

}  // namespace zibble::gfx
