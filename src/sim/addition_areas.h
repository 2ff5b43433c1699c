#pragma once

#include <cstdint>
#include <vector>

#include "core/vec2.h"
#include "sim/grid_cell.h"

namespace zibble {

// Where a world's things of one kind (its pellets, its pickups) were added,
// coarsely: the square [-half_extent, half_extent]² in areas of AREA units a
// side, each with the count of additions at its latest one. It answers
// whether anything added after a given count may lie near a point, reading a
// few words instead of the cells of the kind's own grid.
class AdditionAreas {
  public:
    static constexpr double AREA = 512.0;

    explicit AdditionAreas(double half_extent) { cover(half_extent); }

    // Covers a new square. What was added before counts as added everywhere.
    void cover(double half_extent);
    void note(Vec2 pos) { latest_[index(coord(pos.x), coord(pos.y))] = ++count_; }
    // Additions so far.
    uint64_t count() const { return count_; }
    // True when nothing added after the first `since` additions lies in
    // the square of half-side r around c (the areas that square touches).
    bool none_since(uint64_t since, Vec2 c, double r) const {
        const int x0 = coord(c.x - r), x1 = coord(c.x + r);
        const int y0 = coord(c.y - r), y1 = coord(c.y + r);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (latest_[index(x, y)] > since) return false;
        return true;
    }

  private:
    int coord(double v) const { return grid_cell(v, half_extent_, inv_area_, dim_); }
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(dim_) +
               static_cast<std::size_t>(x);
    }

    double half_extent_ = 0.0;
    double inv_area_ = 1.0 / AREA;
    int dim_ = 1;
    uint64_t count_ = 0;
    std::vector<uint64_t> latest_;  // per area, the count at its latest addition
};

}  // namespace zibble
