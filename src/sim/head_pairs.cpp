#include "sim/head_pairs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zibble {

void HeadPairFinder::find(const std::vector<Vec2>& centres, const std::vector<double>& radii,
                          std::vector<std::pair<int, int>>& out) {
    out.clear();
    const std::size_t n = centres.size();
    if (n < 2) return;
    double max_r = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        max_r = std::max(max_r, radii[i]);
    // Centres that are not finite never overlap: they sort last and the sweep
    // test (a difference that is not a number) never lets them pair.
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = centres[i].x;
        order_[i] = Key{std::isfinite(x) ? x : std::numeric_limits<double>::infinity(),
                        static_cast<int>(i)};
    }
    std::sort(order_.begin(), order_.end(), [](const Key& a, const Key& b) {
        return a.x < b.x || (a.x == b.x && a.index < b.index);
    });
    // Overlapping centres lie less than r_i + r_j <= 2 max_r apart in x.
    const double reach = 2.0 * max_r;
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b < n && order_[b].x - order_[a].x < reach; ++b) {
            const int i = std::min(order_[a].index, order_[b].index);
            const int j = std::max(order_[a].index, order_[b].index);
            const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
            const double sum = radii[ui] + radii[uj];
            if (centres[ui].distance_squared_to(centres[uj]) < sum * sum) out.emplace_back(i, j);
        }
    }
    std::sort(out.begin(), out.end());
}

}  // namespace zibble
