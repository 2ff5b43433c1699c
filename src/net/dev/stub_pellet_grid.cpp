/*
 * Keeps pellets twice: in a map by id, and in grid cells that hold copies of id and position for
 * searches around a point. Adding and removing change both together, and removal recomputes the
 * cell from the stored position, so a pellet must keep its position while it is filed. The
 * searches visit the cells covering a square around the point, then test the real distance.
 */
#include "net/dev/stub_pellet_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zibble {

namespace {
// Cell coordinates are kept well inside 32 bits; positions beyond that (or not
// finite) land in the outermost cells instead of overflowing.
constexpr double kCellLimit = 1.0e9;
}  // namespace

int64_t StubPelletGrid::cell_of(double v) {
    // Floor keeps negative positions in their own cells: -1 falls in cell -1, 300 in cell 2.
    double c = std::floor(v / CELL);
    // Written as a negation so that NaN, which fails the comparison, lands in the lowest cell.
    if (!(c > -kCellLimit)) return static_cast<int64_t>(-kCellLimit);
    if (!(c < kCellLimit)) return static_cast<int64_t>(kCellLimit);
    return static_cast<int64_t>(c);
}

int64_t StubPelletGrid::cell_key(int64_t cx, int64_t cy) {
    // The mask stops the sign bits of a negative cy from flooding cx: (1, -1) packs to
    // 0x00000001ffffffff.
    return static_cast<int64_t>((static_cast<uint64_t>(cx) << 32) ^
                                (static_cast<uint64_t>(cy) & 0xffffffffu));
}

const StubPellet* StubPelletGrid::find(int64_t id) const {
    auto it = pellets_.find(id);
    return it == pellets_.end() ? nullptr : &it->second;
}

void StubPelletGrid::add(const StubPellet& p) {
    pellets_[p.id] = p;
    cells_[cell_key(cell_of(p.pos.x), cell_of(p.pos.y))].push_back({p.id, p.pos});
}

bool StubPelletGrid::remove(int64_t id) {
    auto it = pellets_.find(id);
    if (it == pellets_.end()) return false;
    // Worked out before the erase, which destroys the pellet.
    int64_t key = cell_key(cell_of(it->second.pos.x), cell_of(it->second.pos.y));
    pellets_.erase(it);
    auto cell = cells_.find(key);
    if (cell == cells_.end()) return true;
    auto& list = cell->second;
    auto pos = std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; });
    if (pos != list.end()) list.erase(pos);
    if (list.empty()) cells_.erase(cell);
    return true;
}

void StubPelletGrid::clear() {
    pellets_.clear();
    cells_.clear();
}

template <typename F>
void StubPelletGrid::for_cells_around(Vec2 p, double half, F&& f) const {
    // Around x = 64 with half = 128 this spans -64 to 192, which is columns -1 to 1.
    int64_t x0 = cell_of(p.x - half), x1 = cell_of(p.x + half);
    int64_t y0 = cell_of(p.y - half), y1 = cell_of(p.y + half);
    for (int64_t cx = x0; cx <= x1; ++cx) {
        for (int64_t cy = y0; cy <= y1; ++cy) {
            auto cell = cells_.find(cell_key(cx, cy));
            if (cell == cells_.end()) continue;
            for (const Entry& e : cell->second)
                f(e);
        }
    }
}

void StubPelletGrid::collect_within(Vec2 p, double reach, std::vector<int64_t>& out) const {
    out.clear();
    // Also refuses NaN, leaving the output empty.
    if (!(reach >= 0.0)) return;
    double r2 = reach * reach;
    for_cells_around(p, reach, [&](const Entry& e) {
        if (e.pos.distance_squared_to(p) <= r2) out.push_back(e.id);
    });
}

int64_t StubPelletGrid::nearest_within(Vec2 p, double d) const {
    if (!(d > 0.0)) return -1;
    int64_t best = -1;
    double best_d2 = d * d;
    for_cells_around(p, d, [&](const Entry& e) {
        double d2 = e.pos.distance_squared_to(p);
        if (d2 < best_d2) {
            best_d2 = d2;
            best = e.id;
        }
    });
    return best;
}

}  // namespace zibble
