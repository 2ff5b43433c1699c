#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/vec2.h"

namespace zibble {

// A throwaway uniform grid over a set of points that changes rarely, for
// "which points lie near here" questions. The grid covers the points' bounding
// box; each cell lists its point indices in increasing order. Points that are
// not finite are left out (nothing is near them). Scratch storage is kept
// between builds.
class PointIndex {
  public:
    // Indexes points[0..n) with square cells of at least the given size (more
    // when the bounding box would need too many cells).
    void build(const Vec2* points, std::size_t n, double cell_size);
    // Makes room for n points, so that builds up to that size do not allocate.
    void reserve(std::size_t n);

    // Calls f(index) for every point within cell_size() / 2 of p (and some
    // farther ones): the 2 x 2 block of cells around the quadrant of p's cell.
    // Within a cell, indices come in increasing order; across cells, no order.
    template <typename F>
    void for_each_near(Vec2 p, F&& f) const {
        const Block b = near_block(p);
        for (int64_t y = b.y0; y <= b.y1; ++y) {
            for (int64_t x = b.x0; x <= b.x1; ++x) {
                const auto c = static_cast<std::size_t>(y * nx_ + x);
                for (int k = start_[c]; k < start_[c + 1]; ++k)
                    f(static_cast<std::size_t>(sorted_[static_cast<std::size_t>(k)]));
            }
        }
    }
    // How far from p every point that for_each_near(p) does not list lies at
    // least, up to the rounding of a point's placement in its cell: the
    // distance to the nearest side of the block that has cells beyond it
    // (none lies beyond the points' bounding box). Infinite when no side
    // has; zero when the block holds no cell.
    double near_margin(Vec2 p) const;

    std::size_t size() const { return count_; }
    double cell_size() const { return cell_; }

  private:
    // The cells for_each_near visits, inclusive (empty when x0 > x1 or y0 > y1).
    struct Block {
        int64_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    };
    Block near_block(Vec2 p) const {
        Block b;
        if (count_ == 0) return b;
        double fx = (p.x - min_x_) * inv_, fy = (p.y - min_y_) * inv_;
        if (!(std::isfinite(fx) && std::isfinite(fy))) return b;
        // Far outside the grid touches no cell either way.
        fx = std::clamp(fx, -2.0, static_cast<double>(nx_) + 2.0);
        fy = std::clamp(fy, -2.0, static_cast<double>(ny_) + 2.0);
        const int64_t x0 = block_start(fx), y0 = block_start(fy);
        b.x0 = std::max<int64_t>(x0, 0);
        b.x1 = std::min<int64_t>(x0 + 1, nx_ - 1);
        b.y0 = std::max<int64_t>(y0, 0);
        b.y1 = std::min<int64_t>(y0 + 1, ny_ - 1);
        return b;
    }
    // First cell of the 2 x 2 block: floor(f) - 1 in the lower half of a cell,
    // else floor(f).
    static int64_t block_start(double f) {
        auto c = static_cast<int64_t>(f);
        if (static_cast<double>(c) > f) --c;  // truncation to floor
        return f - static_cast<double>(c) < 0.5 ? c - 1 : c;
    }

    double cell_ = 1.0;
    double inv_ = 1.0;
    double min_x_ = 0.0, min_y_ = 0.0;
    int64_t nx_ = 0, ny_ = 0;
    std::size_t count_ = 0;     // indexed (finite) points
    std::vector<int> cell_of_;  // per point, -1 when left out
    std::vector<int> start_;    // per cell, first entry in sorted_; one more at the end
    std::vector<int> sorted_;   // point indices grouped by cell, increasing within a cell
};

}  // namespace zibble
