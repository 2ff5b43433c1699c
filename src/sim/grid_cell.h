#pragma once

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

}  // namespace zibble
