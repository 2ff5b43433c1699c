#include "sim/head_pairs.h"

#include <algorithm>

namespace zibble {

void HeadPairFinder::find(const std::vector<Vec2>& centres, const std::vector<double>& radii,
                          std::vector<std::pair<int, int>>& out) {
    out.clear();
    const std::size_t n = centres.size();
    if (n < 2) return;
    double max_r = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        max_r = std::max(max_r, radii[i]);
    // Overlapping centres lie less than 2 max_r apart: half a cell.
    index_.build(centres.data(), n, std::max(4.0 * max_r, 1.0));
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t first = out.size();
        index_.for_each_near(centres[i], [&](std::size_t j) {
            if (j <= i) return;
            const double sum = radii[i] + radii[j];
            if (centres[i].distance_squared_to(centres[j]) < sum * sum)
                out.emplace_back(static_cast<int>(i), static_cast<int>(j));
        });
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    }
}

}  // namespace zibble
