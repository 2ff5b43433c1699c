#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/huge_page_arena.h"
#include "core/vec2.h"
#include "sim/grid_cell.h"

namespace zibble {

// A uniform grid over the square [-half_extent, half_extent]² storing points
// (slots) with an integer and a value each, in flat parallel arrays with a
// free list. Each cell keeps a doubly linked list of its slots (the most
// recently linked first) plus the value sum and a box of its items.
//
// Scans walk the arrays directly: rows qy0..qy1, columns qx0..qx1 of
// query_range, each cell from cells[c].head through items[slot].nxt until -1.
// What a scan reads of a slot (position, integer, next) sits together in
// `items`; the rest of the slot is in parallel arrays.
class SpatialHash {
  public:
    // counted: keep the per-cell boxes, occupancy bits and value sums and the
    // per-slot values (insert and remove); a grid that only links uncounted
    // (the segment grid) holds none of them.
    SpatialHash(double cell_size, double half_extent, int capacity = 256, bool counted = true);

    // clamp(floor((v + half_extent) * inv_cell), 0, dim - 1).
    int coord(double v) const { return grid_cell(v, half_extent, inv_cell, dim); }
    int cell_index(Vec2 p) const { return coord(p.y) * dim + coord(p.x); }
    // clamp(int((v + half_extent) / cell_size), 0, dim - 1).
    int coord_div(double v) const {
        double c = (v + half_extent) / cell_size;
        if (!(c >= 1.0)) return 0;  // also NaN
        if (c >= static_cast<double>(dim - 1)) return dim - 1;
        return static_cast<int>(c);
    }
    // Sets qx0..qx1 and qy0..qy1 to the cells covering [p - r, p + r].
    void query_range(Vec2 p, double r);

    // Stores an item and links it into the cell of p; returns its slot. Counted
    // grids only, as is remove.
    int insert(Vec2 p, int32_t data, float value = 0.0f);
    // Unlinks and frees a live slot; ignores free or out-of-range slots.
    void remove(int slot);
    // Changes the covered square and relinks every live slot.
    void rebuild_extent(double new_half_extent);
    // Grows the slot arrays; new slots are handed out in increasing order.
    void grow(int new_capacity);

    // Insert and remove without the per-cell boxes, bits and value sums, for
    // the segment grid, whose cells name owners instead. The cell is found by dividing
    // by the cell size (not multiplying by its inverse), as body samples are
    // placed: on a cell border the two can differ by one cell.
    int link_uncounted(Vec2 p, int32_t data);
    void unlink_uncounted(int slot);

    // Geometry.
    double cell_size;
    double inv_cell;
    double half_extent = 0.0;
    int dim = 1;
    // A coarse box of a counted grid cell's item positions, in 256ths of the
    // cell from its low corner, so that a query passes a cell whose items all
    // lie beyond its reach without walking it. x0 > x1 when the cell is empty.
    struct CellBox {
        uint8_t x0, y0, x1, y1;
        bool empty() const { return x0 > x1; }
        static constexpr CellBox none() { return {255, 255, 0, 0}; }
    };
    // Per cell: its first slot (-1 when empty) and beside it, so that a scan
    // or a removal reads one line for both, a counted grid's box or an
    // uncounted grid's owner: the integer every item of the cell shares, or
    // kMixedOwners once two differ (meaningless while the cell is empty; a
    // cell turns single again only when it empties). A counted grid's items
    // may change their integer in place (the pellet store's compaction), so
    // only an uncounted one names owners.
    static constexpr int32_t kMixedOwners = INT32_MIN;
    struct Cell {
        int32_t head = -1;
        union {
            int32_t owner = kMixedOwners;  // uncounted grid
            CellBox box;                   // counted grid
        };
    };
    PackedHugePageVector<Cell> cells;
    // True when every item of the cell (if any) has the integer `owner`
    // (uncounted grid only): a scan that ignores that owner's items may pass it.
    bool only_of(std::size_t cell, int32_t owner) const { return cells[cell].owner == owner; }
    // Per cell, the sum of its items' values (counted grid only).
    PackedHugePageVector<float> cell_value;
    // One bit per cell, set while it holds an item (counted grid only): small
    // enough to stay in the cache, so that empty cells cost no line of their own.
    PackedHugePageVector<uint64_t> cell_bits;
    bool occupied(std::size_t cell) const { return (cell_bits[cell >> 6] >> (cell & 63)) & 1u; }

    // The square of a distance from p that no item of the cell (col, row) is
    // nearer than: the box's nearest point is no farther than any item in each
    // coordinate, and every rounding step is monotone. The box has a step of
    // slack on each side for the rounding of its own corners. Border cells,
    // which also hold what lies beyond the square (and positions that are not
    // numbers), give 0.
    double box_gap_sq(int col, int row, Vec2 p) const {
        if (col <= 0 || row <= 0 || col >= dim - 1 || row >= dim - 1) return 0.0;
        const CellBox& s = cells[static_cast<std::size_t>(row * dim + col)].box;
        const double ox = col * cell_size - half_extent, oy = row * cell_size - half_extent;
        const double dx = gap(ox + (s.x0 - 1) * box_step_, ox + (s.x1 + 2) * box_step_, p.x);
        const double dy = gap(oy + (s.y0 - 1) * box_step_, oy + (s.y1 + 2) * box_step_, p.y);
        return dx * dx + dy * dy;
    }
    // The distance from p to the nearest side of the block of cells
    // x0..x1 by y0..y1 that an item outside the block lies beyond (as `coord`
    // places it, up to its rounding): a side on the grid's border counts not,
    // since the border cells hold everything beyond them. Infinite when every
    // side is on the border.
    double block_margin(int x0, int x1, int y0, int y1, Vec2 p) const {
        return std::min(cell_run_margin(p.x, x0, x1, -half_extent, cell_size, dim),
                        cell_run_margin(p.y, y0, y1, -half_extent, cell_size, dim));
    }
    // Per slot.
    struct Item {
        Vec2 pos;
        int32_t data = 0;
        int32_t nxt = -1;  // next slot in the cell's list (or the free list), -1 at the end
    };
    PackedHugePageVector<Item> items;
    PackedHugePageVector<float> value;      // only in a counted grid
    PackedHugePageVector<int32_t> prv;      // previous slot in the cell's list, -1 at the head
    PackedHugePageVector<int32_t> cell_of;  // the cell holding the slot, -1 when free
    // Bookkeeping.
    int capacity = 0;
    int used = 0;
    int free_head = -1;
    // Bounds of the last query_range, inclusive.
    int qx0 = 0, qx1 = 0, qy0 = 0, qy1 = 0;

  private:
    bool counted_;
    double box_step_;  // cell_size / 256
    double inv_box_step_;
    static double gap(double lo, double hi, float v) {
        const double x = v;
        if (x < lo) return lo - x;
        if (x > hi) return x - hi;
        return 0.0;
    }
    int box_coord(float v, int c) const;
    void grow_box(int cell, Vec2 p);
    void refit_box(int cell);
    void mark(int cell, bool on);
    void set_extent(double he);
    int take_free(int32_t d, Vec2 p);
    void link(int slot, int cell);
    void unlink(int slot);
};

}  // namespace zibble
