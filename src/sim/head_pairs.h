#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/vec2.h"

namespace zibble {

// Finds every pair of circles (i, j), i < j, whose centres lie closer than the
// sum of their radii, in lexicographic order: exactly the overlapping pairs a
// double loop over i < j would meet, in the same order. Sorts the centres by x
// and sweeps, so the cost grows with n log n plus the pairs that lie close in
// x. Scratch storage is kept between calls.
class HeadPairFinder {
  public:
    void find(const std::vector<Vec2>& centres, const std::vector<double>& radii,
              std::vector<std::pair<int, int>>& out);

  private:
    // The centre's x as bits that sort as the value does (non-finite as
    // +infinity) above its index: one integer comparison per step of the sort.
    std::vector<uint64_t> order_;
    std::vector<uint64_t> spare_;  // the other buffer of the radix sort
    struct Point {
        double x, y;
    };
    std::vector<Point> sorted_;  // the centres in the order of order_ (x as sorted)
    void sort_by_x();
};

}  // namespace zibble
