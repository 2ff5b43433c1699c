#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/vec2.h"

namespace zibble {

// A throwaway uniform grid over a set of points, hashed into buckets, for
// "which points lie near here" questions over sets that change rarely or are
// rebuilt once per tick. Each bucket lists its point indices in increasing
// order. Scratch storage is kept between builds.
class PointIndex {
  public:
    // Indexes points[0..n) with square cells of the given size.
    void build(const Vec2* points, std::size_t n, double cell_size);
    // Makes room for n points, so that builds up to that size do not allocate.
    void reserve(std::size_t n);

    // Calls f(index) for every point within cell_size / 2 of p (and some farther
    // ones): the 2 x 2 block of cells around the quadrant of p's cell. No order.
    template <typename F>
    void for_each_near(Vec2 p, F&& f) const {
        if (count_ == 0) return;
        const double sx = p.x * inv_, sy = p.y * inv_;
        const int64_t cx = cell_of(p.x), cy = cell_of(p.y);
        const int64_t x0 = sx - std::floor(sx) < 0.5 ? cx - 1 : cx;
        const int64_t y0 = sy - std::floor(sy) < 0.5 ? cy - 1 : cy;
        for (int64_t y = y0; y <= y0 + 1; ++y) {
            for (int64_t x = x0; x <= x0 + 1; ++x) {
                for (int i = bucket_[hash(x, y)]; i >= 0; i = next_[static_cast<std::size_t>(i)]) {
                    const auto ui = static_cast<std::size_t>(i);
                    if (cx_[ui] == x && cy_[ui] == y) f(ui);
                }
            }
        }
    }

    std::size_t size() const { return count_; }
    double cell_size() const { return cell_; }
    int64_t cell_x(std::size_t i) const { return cx_[i]; }
    int64_t cell_y(std::size_t i) const { return cy_[i]; }

  private:
    int64_t cell_of(double v) const {
        const double c = std::floor(v * inv_);
        if (!(c > -1e12)) return -1000000000000;  // also NaN
        if (c > 1e12) return 1000000000000;
        return static_cast<int64_t>(c);
    }
    std::size_t hash(int64_t x, int64_t y) const {
        auto h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^
                 static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL;
        return static_cast<std::size_t>(h ^ (h >> 29)) & mask_;
    }

    double cell_ = 1.0;
    double inv_ = 1.0;
    std::size_t count_ = 0;
    std::size_t mask_ = 0;
    std::vector<int64_t> cx_, cy_;
    std::vector<int> next_;
    std::vector<int> bucket_;
};

}  // namespace zibble
