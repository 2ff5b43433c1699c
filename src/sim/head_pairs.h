#pragma once

#include <utility>
#include <vector>

#include "core/vec2.h"
#include "sim/point_index.h"

namespace zibble {

// Finds every pair of circles (i, j), i < j, whose centres lie closer than the
// sum of their radii, in lexicographic order: exactly the overlapping pairs a
// double loop over i < j would meet, in the same order, at a cost that grows
// linearly with the number of circles. Scratch storage is kept between calls.
class HeadPairFinder {
  public:
    void find(const std::vector<Vec2>& centres, const std::vector<double>& radii,
              std::vector<std::pair<int, int>>& out);

  private:
    PointIndex index_;
};

}  // namespace zibble
