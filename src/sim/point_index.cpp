#include "sim/point_index.h"

#include <algorithm>
#include <limits>

#include "sim/grid_cell.h"

namespace zibble {

namespace {
// Cells at most a few times the number of points (plus a floor), so that
// building stays cheap however spread out the points are.
std::size_t cell_budget(std::size_t n) {
    return 4 * n + 64;
}
}  // namespace

void PointIndex::reserve(std::size_t n) {
    cell_of_.reserve(n);
    sorted_.reserve(n);
    start_.reserve(cell_budget(n) + 1);
}

void PointIndex::build(const Vec2* points, std::size_t n, double cell_size) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    count_ = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = points[i].x, y = points[i].y;
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
        ++count_;
    }
    cell_of_.assign(n, -1);
    sorted_.clear();
    if (count_ == 0) {
        nx_ = ny_ = 0;
        start_.assign(1, 0);
        return;
    }
    // Grow the cells until the bounding box fits the budget.
    cell_ = std::max(cell_size, 1e-6);
    const double budget = static_cast<double>(cell_budget(count_));
    for (;;) {
        const double cx = std::floor((x1 - x0) / cell_) + 1.0;
        const double cy = std::floor((y1 - y0) / cell_) + 1.0;
        if (cx * cy <= budget) {
            nx_ = static_cast<int64_t>(cx);
            ny_ = static_cast<int64_t>(cy);
            break;
        }
        cell_ *= 2.0;
    }
    inv_ = 1.0 / cell_;
    min_x_ = x0;
    min_y_ = y0;
    // Counting sort by cell, in index order, so each cell lists indices ascending.
    start_.assign(static_cast<std::size_t>(nx_ * ny_) + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = points[i].x, y = points[i].y;
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        const auto gx = std::min<int64_t>(static_cast<int64_t>((x - x0) * inv_), nx_ - 1);
        const auto gy = std::min<int64_t>(static_cast<int64_t>((y - y0) * inv_), ny_ - 1);
        cell_of_[i] = static_cast<int>(gy * nx_ + gx);
        ++start_[static_cast<std::size_t>(cell_of_[i]) + 1];
    }
    for (std::size_t c = 1; c < start_.size(); ++c)
        start_[c] += start_[c - 1];
    sorted_.resize(count_);
    std::vector<int>& fill = cell_of_;  // reused: each point's cell becomes its slot
    for (std::size_t i = 0; i < n; ++i) {
        if (fill[i] < 0) continue;
        const auto c = static_cast<std::size_t>(fill[i]);
        sorted_[static_cast<std::size_t>(start_[c])] = static_cast<int>(i);
        ++start_[c];
    }
    // The pass above moved every start to the next cell's; shift them back.
    for (std::size_t c = start_.size() - 1; c > 0; --c)
        start_[c] = start_[c - 1];
    start_[0] = 0;
}

double PointIndex::near_margin(Vec2 p) const {
    const Block b = near_block(p);
    if (b.x0 > b.x1 || b.y0 > b.y1) return 0.0;
    // A point goes to the cell floor((v - min) / cell), the last one taking
    // the rest of the box, so one outside the block lies beyond its sides.
    const double m = std::min(cell_run_margin(p.x, b.x0, b.x1, min_x_, cell_, nx_),
                              cell_run_margin(p.y, b.y0, b.y1, min_y_, cell_, ny_));
    return std::max(m, 0.0);
}

}  // namespace zibble
