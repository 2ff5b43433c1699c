#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zibble {

// The cell holding v in a row of `dim` cells of side 1 / inv_cell from
// -half_extent: clamp(floor((v + half_extent) * inv_cell), 0, dim - 1), and 0
// for a value that is not a number. Clamped first, then truncated: for what
// is left, truncation is floor, without a call into the maths library.
inline int grid_cell(double v, double half_extent, double inv_cell, int dim) {
    const double c = (v + half_extent) * inv_cell;
    if (!(c > 0.0)) return 0;  // also NaN
    if (c >= static_cast<double>(dim - 1)) return dim - 1;
    return static_cast<int>(c);
}

// The distance from v to the nearer end of cells lo..hi of a row of `dim`
// cells of side `cell` from `origin` that a value outside them lies beyond:
// an end at the row's own end counts not (the end cells hold everything
// beyond them, or nothing lies there). Infinite when neither counts.
inline double cell_run_margin(double v, int64_t lo, int64_t hi, double origin, double cell,
                              int64_t dim) {
    double m = std::numeric_limits<double>::infinity();
    if (lo > 0) m = std::min(m, v - (origin + static_cast<double>(lo) * cell));
    if (hi < dim - 1) m = std::min(m, origin + static_cast<double>(hi + 1) * cell - v);
    return m;
}

}  // namespace zibble
