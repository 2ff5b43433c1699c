#pragma once

#include <array>
#include <cmath>
#include <limits>

#include "core/vec2.h"

namespace zibble {

// The seven obstacle feelers: directions relative to the heading, in index order.
inline constexpr int FEELER_COUNT = 7;
inline constexpr std::array<double, FEELER_COUNT> FEELER_OFFSETS = {0.0,  -0.4,  0.4, -0.85,
                                                                    0.85, -1.35, 1.35};

// Score of a feeler with clearance `clear` (0, 1/3, 2/3 or 1) toward a goal
// `goal_offset` radians off the heading: clear ways first, then near the goal,
// then near straight ahead. With clear = 1 this is the feeler's bound, the best
// it could reach.
inline double feeler_score(double offset, double goal_offset, double clear) {
    return 3.0 * clear - std::abs(wrap_angle(offset - goal_offset)) * 0.35 - std::abs(offset) * 0.1;
}

// Feeler indices ordered by bound, highest first; equal bounds keep index order.
void order_feelers(double goal_offset, std::array<int, FEELER_COUNT>& order,
                   std::array<double, FEELER_COUNT>& bound);

// Outcome of a feeler search.
struct FeelerWalk {
    std::array<int, FEELER_COUNT> order{};  // walk order; the first `walked` were tested
    std::array<double, FEELER_COUNT> bound{};
    int walked = 0;
    double best_offset = 0.0;
    double best_clear = 0.0;
    double left_sum = 0.0;   // clearances of walked feelers with a negative offset
    double right_sum = 0.0;  // and with a positive one

    // The heading to steer: a hard 2.4 rad turn toward the clearer side when no
    // feeler gets past its first probe, else a quarter more than the best feeler.
    double steer(double heading) const {
        if (best_clear < 0.34) return heading + (right_sum > left_sum ? 2.4 : -2.4);
        return heading + 1.25 * best_offset;
    }
};

// Walks the feelers best bound first and stops as soon as the best score so far
// is at least the next feeler's bound. A feeler pointing where the goal probe
// pointed (within 0.01 rad of `probe_offset`) reuses `goal_clear`; any other
// asks `clearance(offset)`.
template <typename Clearance>
FeelerWalk walk_feelers(double goal_offset, double probe_offset, double goal_clear,
                        Clearance&& clearance) {
    FeelerWalk w;
    order_feelers(goal_offset, w.order, w.bound);
    double best_score = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < FEELER_COUNT; ++i) {
        const int k = w.order[static_cast<std::size_t>(i)];
        if (i > 0 && best_score >= w.bound[static_cast<std::size_t>(k)]) break;
        const double o = FEELER_OFFSETS[static_cast<std::size_t>(k)];
        const double c = std::abs(o - probe_offset) < 0.01 ? goal_clear : clearance(o);
        if (o < 0.0)
            w.left_sum += c;
        else if (o > 0.0)
            w.right_sum += c;
        const double score = feeler_score(o, goal_offset, c);
        if (score > best_score) {
            best_score = score;
            w.best_offset = o;
            w.best_clear = c;
        }
        w.walked = i + 1;
    }
    return w;
}

}  // namespace zibble
