#include "sim/point_index.h"

#include <algorithm>

namespace zibble {

void PointIndex::reserve(std::size_t n) {
    std::size_t buckets = 16;
    while (buckets < 2 * n)
        buckets *= 2;
    bucket_.reserve(buckets);
    cx_.reserve(n);
    cy_.reserve(n);
    next_.reserve(n);
}

void PointIndex::build(const Vec2* points, std::size_t n, double cell_size) {
    cell_ = std::max(cell_size, 1e-6);
    inv_ = 1.0 / cell_;
    count_ = n;
    std::size_t buckets = 16;
    while (buckets < 2 * n)
        buckets *= 2;
    mask_ = buckets - 1;
    bucket_.assign(buckets, -1);
    cx_.resize(n);
    cy_.resize(n);
    next_.resize(n);
    // From the last index down, so that every bucket lists indices ascending.
    for (std::size_t k = n; k-- > 0;) {
        cx_[k] = cell_of(points[k].x);
        cy_[k] = cell_of(points[k].y);
        const std::size_t b = hash(cx_[k], cy_[k]);
        next_[k] = bucket_[b];
        bucket_[b] = static_cast<int>(k);
    }
}

}  // namespace zibble
