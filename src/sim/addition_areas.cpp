#include "sim/addition_areas.h"

#include <cmath>

namespace zibble {

void AdditionAreas::cover(double half_extent) {
    half_extent_ = half_extent;
    const double side = std::ceil(2.0 * half_extent * inv_area_);
    dim_ = side >= 1.0 ? static_cast<int>(side) : 1;
    // The areas change: what was added before may now lie in any of them.
    ++count_;
    latest_.assign(static_cast<std::size_t>(dim_) * static_cast<std::size_t>(dim_), count_);
}

}  // namespace zibble
