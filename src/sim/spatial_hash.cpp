/*
 * Keeps points in square grid cells so that neighbours can be found without looking at all of
 * them. Items live in numbered slots that come off a free list, sit in one cell's doubly linked
 * list while live, and go back when removed. One pair of calls also keeps a value sum, an
 * occupancy bit and a coarse item box per cell; the uncounted pair keeps an owner instead, and a
 * grid must stay with the pair it was built for. Slot numbers survive growth and a change of
 * extent, so callers may hold them.
 */
#include "sim/spatial_hash.h"

#include <algorithm>

namespace zibble {

SpatialHash::SpatialHash(double cell_size_, double half_extent_, int capacity_, bool counted)
    : cell_size(cell_size_),
      inv_cell(1.0 / cell_size_),
      counted_(counted),
      box_step_(cell_size_ / 256.0),
      inv_box_step_(256.0 / cell_size_) {
    set_extent(half_extent_);
    // At least 16 slots, because growth doubles the capacity and zero would stay zero.
    grow(std::max(capacity_, 16));
}

void SpatialHash::set_extent(double he) {
    half_extent = he;
    const double side = std::ceil(2.0 * half_extent * inv_cell);
    // A half extent of 1000 with cells of 60 gives ceil(33.3) = 34 cells a side; a side below 1 or
    // NaN gives one cell.
    dim = side >= 1.0 ? static_cast<int>(side) : 1;
    auto n = static_cast<std::size_t>(dim) * static_cast<std::size_t>(dim);
    Cell empty;
    if (counted_) empty.box = CellBox::none();
    cells.assign(n, empty);
    if (!counted_) return;
    cell_value.assign(n, 0.0f);
    cell_bits.assign((n + 63) / 64, 0);
}

void SpatialHash::mark(int cell, bool on) {
    const auto c = static_cast<std::size_t>(cell);
    const uint64_t bit = uint64_t{1} << (c & 63);
    if (on)
        cell_bits[c >> 6] |= bit;
    else
        cell_bits[c >> 6] &= ~bit;
}

// The 256th of cell c's side holding v, clamped to the cell (an item of an
// inner cell lies within rounding of it; the slack of the test covers that).
int SpatialHash::box_coord(float v, int c) const {
    // With cells of 64 a step is 0.25, so 10 past the low corner gives 40. The negated test below
    // sends NaN to 0 too.
    const double q = (static_cast<double>(v) - (c * cell_size - half_extent)) * inv_box_step_;
    if (!(q > 0.0)) return 0;
    if (q >= 255.0) return 255;
    return static_cast<int>(q);
}

void SpatialHash::grow_box(int cell, Vec2 p) {
    CellBox& s = cells[static_cast<std::size_t>(cell)].box;
    const auto bx = static_cast<uint8_t>(box_coord(p.x, cell % dim));
    const auto by = static_cast<uint8_t>(box_coord(p.y, cell / dim));
    s.x0 = std::min(s.x0, bx);
    s.y0 = std::min(s.y0, by);
    s.x1 = std::max(s.x1, bx);
    s.y1 = std::max(s.y1, by);
}

// Starts from the empty box, whose reversed bounds (255 and 0) let the first item set both ends.
void SpatialHash::refit_box(int cell) {
    cells[static_cast<std::size_t>(cell)].box = CellBox::none();
    for (int i = cells[static_cast<std::size_t>(cell)].head; i >= 0;
         i = items[static_cast<std::size_t>(i)].nxt)
        grow_box(cell, items[static_cast<std::size_t>(i)].pos);
}

void SpatialHash::grow(int new_capacity) {
    if (new_capacity <= capacity) return;
    auto n = static_cast<std::size_t>(new_capacity);
    items.resize(n);
    if (counted_) value.resize(n, 0.0f);
    prv.resize(n, -1);
    cell_of.resize(n, -1);
    // Runs downwards so that the lowest new slot ends up at free_head: growing 16 to 32 hands out
    // 16 first.
    for (int s = new_capacity - 1; s >= capacity; --s) {
        cell_of[static_cast<std::size_t>(s)] = -1;
        prv[static_cast<std::size_t>(s)] = -1;
        items[static_cast<std::size_t>(s)].nxt = free_head;
        free_head = s;
    }
    capacity = new_capacity;
}

void SpatialHash::query_range(Vec2 p, double r) {
    qx0 = coord(p.x - r);
    qx1 = coord(p.x + r);
    qy0 = coord(p.y - r);
    qy1 = coord(p.y + r);
}

int SpatialHash::take_free(int32_t d, Vec2 p) {
    if (free_head < 0) grow(capacity * 2);
    int s = free_head;
    auto i = static_cast<std::size_t>(s);
    free_head = items[i].nxt;
    items[i].pos = p;
    items[i].data = d;
    return s;
}

void SpatialHash::link(int slot, int cell) {
    auto i = static_cast<std::size_t>(slot);
    auto c = static_cast<std::size_t>(cell);
    int old = cells[c].head;
    // The owner is set afresh on an empty cell, hence old must be read before the head changes.
    if (!counted_) {
        if (old < 0)
            cells[c].owner = items[i].data;
        else if (cells[c].owner != items[i].data)
            cells[c].owner = kMixedOwners;
    }
    items[i].nxt = old;
    prv[i] = -1;
    if (old >= 0) prv[static_cast<std::size_t>(old)] = slot;
    cells[c].head = slot;
    cell_of[i] = cell;
}

// Leaves the position and value of the slot in place; remove reads them after this call.
void SpatialHash::unlink(int slot) {
    auto i = static_cast<std::size_t>(slot);
    auto c = static_cast<std::size_t>(cell_of[i]);
    int p = prv[i], n = items[i].nxt;
    if (p >= 0)
        items[static_cast<std::size_t>(p)].nxt = n;
    else
        cells[c].head = n;
    if (n >= 0) prv[static_cast<std::size_t>(n)] = p;
    cell_of[i] = -1;
    prv[i] = -1;
    items[i].nxt = free_head;
    free_head = slot;
}

int SpatialHash::insert(Vec2 p, int32_t d, float v) {
    int s = take_free(d, p);
    value[static_cast<std::size_t>(s)] = v;
    int cell = cell_index(p);
    link(s, cell);
    cell_value[static_cast<std::size_t>(cell)] += v;
    grow_box(cell, p);
    mark(cell, true);
    ++used;
    return s;
}

void SpatialHash::remove(int slot) {
    if (slot < 0 || slot >= capacity) return;
    auto i = static_cast<std::size_t>(slot);
    int cell = cell_of[i];
    if (cell < 0) return;
    auto c = static_cast<std::size_t>(cell);
    unlink(slot);
    CellBox& s = cells[c].box;
    if (cells[c].head < 0) {
        cell_value[c] = 0.0f;  // no rounding drift left behind
        s = CellBox::none();
        mark(cell, false);
    } else {
        cell_value[c] -= value[i];
        // Only an item on the box's edge can make it shrink.
        const Vec2 p = items[i].pos;
        const int bx = box_coord(p.x, cell % dim), by = box_coord(p.y, cell / dim);
        if (bx == s.x0 || bx == s.x1 || by == s.y0 || by == s.y1) refit_box(cell);
    }
    --used;
}

int SpatialHash::link_uncounted(Vec2 p, int32_t d) {
    int s = take_free(d, p);
    link(s, coord_div(p.y) * dim + coord_div(p.x));
    ++used;
    return s;
}

void SpatialHash::unlink_uncounted(int slot) {
    if (slot < 0 || slot >= capacity || cell_of[static_cast<std::size_t>(slot)] < 0) return;
    unlink(slot);
    --used;
}

void SpatialHash::rebuild_extent(double new_half_extent) {
    set_extent(new_half_extent);
    for (int s = 0; s < capacity; ++s) {
        auto i = static_cast<std::size_t>(s);
        // cell_of still holds the old cell, which here only tells live slots from free ones; free
        // slots keep their chain.
        if (cell_of[i] < 0) continue;
        int cell = cell_index(items[i].pos);
        link(s, cell);
        if (!counted_) continue;
        cell_value[static_cast<std::size_t>(cell)] += value[i];
        grow_box(cell, items[i].pos);
        mark(cell, true);
    }
}

}  // namespace zibble
