#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/vec2.h"
#include "net/dev/stub_pellet.h"

namespace zibble {

// The stub's pellets by id (ids rise, so the map runs in order of creation),
// filed in a hash grid of square cells so that eating and the bots' search
// only look at the cells around a point.
class StubPelletGrid {
  public:
    static constexpr double CELL = 128.0;

    std::size_t size() const { return pellets_.size(); }
    const std::map<int64_t, StubPellet>& pellets() const { return pellets_; }
    const StubPellet* find(int64_t id) const;

    void add(const StubPellet& p);
    // Removes the pellet from the map and from its cell; false for an unknown id.
    bool remove(int64_t id);
    void clear();

    // Ids of the pellets whose distance to `p` is at most `reach`, cell by cell.
    void collect_within(Vec2 p, double reach, std::vector<int64_t>& out) const;
    // The pellet nearest to `p` closer than `d` (the first found on ties), or -1.
    int64_t nearest_within(Vec2 p, double d) const;

    // The cell a point falls into, packed into one key.
    static int64_t cell_key(int64_t cx, int64_t cy);
    static int64_t cell_of(double v);

  private:
    struct Entry {
        int64_t id;
        Vec2 pos;
    };
    template <typename F>
    void for_cells_around(Vec2 p, double half, F&& f) const;

    std::map<int64_t, StubPellet> pellets_;
    std::unordered_map<int64_t, std::vector<Entry>> cells_;
};

}  // namespace zibble
