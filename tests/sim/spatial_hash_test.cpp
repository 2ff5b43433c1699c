/*
 * Drives SpatialHash directly, without a world, and compares its public arrays with what its
 * methods report. An item is known by its slot: insert or link_uncounted hands one out and hangs
 * it in a cell's list, and remove or unlink_uncounted gives it back for reuse. Counted grids also
 * keep a value sum per cell; uncounted ones leave those arrays empty. The randomised tests use
 * fixed seeds and hold the per-cell shortcuts, the bounding box and the owner, against a plain
 * walk of the cell's list.
 */
#include "sim/spatial_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace zibble {
namespace {

// Follows nxt from the cell's head until a negative slot ends the list. The result is a copy, so a
// caller may unlink items while looping over it, as the owner test does.
std::vector<int> cell_list(const SpatialHash& g, int cell) {
    std::vector<int> out;
    for (int s = g.cells[static_cast<std::size_t>(cell)].head; s >= 0;
         s = g.items[static_cast<std::size_t>(s)].nxt)
        out.push_back(s);
    return out;
}

// A request for 5 slots is raised to 16, and the seventeenth insert doubles that. Slots come out
// in ascending order, also from the newly added half.
TEST(SpatialHashTest, CapacityStartsAtSixteenAndDoubles) {
    SpatialHash g(10.0, 100.0, 5);
    EXPECT_EQ(g.capacity, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(g.insert(Vec2(0, 0), i), i);
    EXPECT_EQ(g.insert(Vec2(0, 0), 16), 16);
    EXPECT_EQ(g.capacity, 32);
    EXPECT_EQ(g.insert(Vec2(0, 0), 17), 17);
    EXPECT_EQ(g.insert(Vec2(0, 0), 18), 18);
    EXPECT_EQ(g.used, 19);
}

TEST(SpatialHashTest, GeometryAndClamping) {
    // The side is the covered width over the cell size, rounded up: 2 * 4856.31 / 96 is about
    // 101.2 and gives 102; with cells of 128 it is about 75.9 and gives 76.
    EXPECT_EQ(SpatialHash(96.0, 4856.31).dim, 102);
    EXPECT_EQ(SpatialHash(128.0, 4856.31).dim, 76);

    // A zero extent still yields one cell, so a position far outside has a valid index.
    SpatialHash one(10.0, 0.0);
    EXPECT_EQ(one.dim, 1);
    EXPECT_EQ(one.cell_index(Vec2(-500, 700)), 0);

    SpatialHash g(10.0, 100.0);
    EXPECT_EQ(g.dim, 20);
    EXPECT_EQ(g.coord(1000.0), 19);  // beyond the square: last column
    EXPECT_EQ(g.coord(-1000.0), 0);
    g.query_range(Vec2(1000, 0), 5.0);
    EXPECT_EQ(g.qx0, 19);
    EXPECT_EQ(g.qx1, 19);
    // Columns count from -100: -15 lies 85 in, which is column 8, and 15 lies 115 in, which is
    // column 11.
    g.query_range(Vec2(0, 0), 15.0);
    EXPECT_EQ(g.qx0, 8);
    EXPECT_EQ(g.qx1, 11);
    EXPECT_EQ(g.cell_index(Vec2(-100, -100)), 0);
    // Cells are numbered row by row: y = 15 gives row 11 and x = 5 gives column 10.
    EXPECT_EQ(g.cell_index(Vec2(5, 15)), 11 * 20 + 10);
}

TEST(SpatialHashTest, CellListsBitsAndSums) {
    SpatialHash g(10.0, 100.0);
    int a = g.insert(Vec2(1, 1), 7, 2.5f);
    int b = g.insert(Vec2(2, 2), 8, 1.5f);
    int cell = g.cell_index(Vec2(1, 1));
    EXPECT_EQ(cell_list(g, cell), (std::vector<int>{b, a}));  // newest first
    EXPECT_TRUE(g.occupied(static_cast<std::size_t>(cell)));
    EXPECT_FLOAT_EQ(g.cell_value[static_cast<std::size_t>(cell)], 4.0f);
    g.remove(b);
    g.remove(b);  // twice: nothing more
    g.remove(-1);
    g.remove(10000);
    // Only the first removal of b may count; a repeated, negative or too large slot leaves the
    // total alone.
    EXPECT_EQ(g.used, 1);
    EXPECT_EQ(cell_list(g, cell), (std::vector<int>{a}));
    g.remove(a);
    EXPECT_FALSE(g.occupied(static_cast<std::size_t>(cell)));
    EXPECT_TRUE(g.cells[static_cast<std::size_t>(cell)].box.empty());
    // An exact comparison works here because 2.5, 1.5 and their sum are exact in binary floating
    // point, so taking both away leaves exactly zero.
    EXPECT_EQ(g.cell_value[static_cast<std::size_t>(cell)], 0.0f);
    EXPECT_TRUE(cell_list(g, cell).empty());
    // Freed slots come back first, last freed first.
    EXPECT_EQ(g.insert(Vec2(0, 0), 1), a);
}

TEST(SpatialHashTest, RebuildRelinksLiveSlotsAndKeepsTheFreeList) {
    SpatialHash g(10.0, 50.0);
    std::vector<int> slots;
    for (int i = 0; i < 10; ++i)
        slots.push_back(g.insert(Vec2(static_cast<float>(i * 9 - 45), 3), i, 1.0f));
    g.remove(slots[3]);
    g.remove(slots[6]);
    g.insert(Vec2(200, 200), 99, 5.0f);  // clamped into the border for now: takes slot 6
    g.rebuild_extent(400.0);
    EXPECT_EQ(g.dim, 80);
    int live = 0;
    for (int s = 0; s < g.capacity; ++s) {
        // A negative cell marks a slot that is not linked; its item data means nothing.
        if (g.cell_of[static_cast<std::size_t>(s)] < 0) continue;
        ++live;
        int cell = g.cell_index(g.items[static_cast<std::size_t>(s)].pos);
        EXPECT_EQ(g.cell_of[static_cast<std::size_t>(s)], cell);
        auto lst = cell_list(g, cell);
        EXPECT_NE(std::find(lst.begin(), lst.end(), s), lst.end());
    }
    EXPECT_EQ(live, 9);
    int total = 0;
    float sum = 0.0f;
    for (std::size_t c = 0; c < g.cells.size(); ++c) {
        total += static_cast<int>(cell_list(g, static_cast<int>(c)).size());
        sum += g.cell_value[c];
    }
    // Each live slot was found in its own cell above, so a total of 9 also shows that none is
    // linked a second time. The values are eight of 1 and one of 5.
    EXPECT_EQ(total, 9);
    EXPECT_FLOAT_EQ(sum, 13.0f);
    // Slot 6 was reused before the rebuild, so slot 3 is the next freed one to come back.
    EXPECT_EQ(g.insert(Vec2(0, 0), 5), slots[3]);
}

// A cell is passed only when every item in it lies beyond the reach (the
// very test a query makes of each item), through inserts, removals that
// shrink a box, and a rebuild; and a cell whose near items are gone is passed.
TEST(SpatialHashTest, ACellIsPassedOnlyWhenAllItsItemsAreBeyondReach) {
    SpatialHash g(128.0, 1000.0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-1100.0f, 1100.0f);
    std::uniform_real_distribution<double> reach(0.0, 150.0);
    std::vector<int> live;
    // Visits the cells in range of 3000 random queries and compares the box test with the items
    // themselves. The ASSERT inside returns from this lambda only, not from the test.
    auto check = [&] {
        int passed = 0, walked = 0;
        for (int q = 0; q < 3000; ++q) {
            const Vec2 p(pos(rng), pos(rng));
            const double r = reach(rng);
            const double r_sq = r * r;
            g.query_range(p, r);
            for (int row = g.qy0; row <= g.qy1; ++row)
                for (int col = g.qx0; col <= g.qx1; ++col) {
                    const auto cell = static_cast<std::size_t>(row * g.dim + col);
                    // Written as not greater, so that an item exactly at the reach counts as
                    // within, just as a box gap equal to the reach does not pass the cell.
                    bool any_within = false;
                    for (int s : cell_list(g, static_cast<int>(cell)))
                        any_within |= !(
                            p.distance_squared_to(g.items[static_cast<std::size_t>(s)].pos) > r_sq);
                    const bool has_items = g.cells[cell].head >= 0;
                    EXPECT_EQ(g.cells[cell].box.empty(), !has_items);
                    EXPECT_EQ(g.occupied(cell), has_items);
                    if (!has_items) continue;
                    const bool beyond = g.box_gap_sq(col, row, p) > r_sq;
                    if (beyond) {
                        ASSERT_FALSE(any_within) << "cell " << cell;
                    }
                    beyond ? ++passed : ++walked;
                }
        }
        // Both outcomes must occur, or the comparison above would have proved nothing.
        EXPECT_GT(passed, 0);
        EXPECT_GT(walked, 0);
    };
    // Dense clusters (many items per cell, boxes touching cell edges) and a
    // spread, some beyond the covered square.
    for (int i = 0; i < 600; ++i) {
        Vec2 p(pos(rng), pos(rng));
        // Even items gather within 27.5 of a multiple of 128 in x and of 0 in y. Cell edges lie at
        // 24 plus multiples of 128, so the clusters straddle them.
        if (i % 2 == 0) p = Vec2(static_cast<float>(i % 7) * 128.0f + p.x / 40.0f, p.y / 40.0f);
        live.push_back(g.insert(p, i, 1.0f));
    }
    check();
    std::shuffle(live.begin(), live.end(), rng);
    for (std::size_t i = 0; i < live.size() / 2; ++i)
        g.remove(live[i]);
    check();
    // Positions run to 1100 either way, so items clamped into the border cells now move to cells
    // that really cover them.
    g.rebuild_extent(1500.0);
    check();

    // Two items in one cell: once the far one goes, a query near it passes.
    SpatialHash h(128.0, 1000.0);
    const int near = h.insert(Vec2(-100, -100), 0, 1.0f);  // the cell spans -104..24
    const int far = h.insert(Vec2(20, 20), 1, 1.0f);
    const int col = h.coord(-100), row = h.coord(-100);
    ASSERT_EQ(h.cell_index(Vec2(20, 20)), row * h.dim + col);
    // The box reaches to 20, so the gap is 5 on each axis: 50 squared, within 100.
    EXPECT_FALSE(h.box_gap_sq(col, row, Vec2(25, 25)) > 100.0);
    h.remove(far);
    // Only the item at -100 is left and the box has shrunk to it: 125 on each axis, far beyond the
    // reach of 10.
    EXPECT_TRUE(h.box_gap_sq(col, row, Vec2(25, 25)) > 100.0);
    // The shrunk box must still hold the near item: 2 on each axis gives 8, which is not above 9.
    EXPECT_FALSE(h.box_gap_sq(col, row, Vec2(-98, -98)) > 9.0);
    h.remove(near);
    EXPECT_TRUE(h.cells[static_cast<std::size_t>(row * h.dim + col)].box.empty());
}

TEST(SpatialHashTest, AnUncountedGridLinksGrowsAndRebuildsWithoutCounts) {
    SpatialHash g(10.0, 50.0, 16, false);
    EXPECT_TRUE(g.cell_value.empty());
    EXPECT_TRUE(g.value.empty());
    std::vector<int> slots;
    for (int i = 0; i < 20; ++i)  // past the first sixteen slots
        slots.push_back(g.link_uncounted(Vec2(static_cast<float>(i * 4 - 40), -7), i));
    EXPECT_EQ(g.capacity, 32);
    g.unlink_uncounted(slots[2]);
    g.unlink_uncounted(slots[2]);  // twice: nothing more
    g.rebuild_extent(400.0);
    EXPECT_TRUE(g.cell_value.empty());
    EXPECT_EQ(g.used, 19);
    for (int i = 0; i < 20; ++i) {
        auto s = static_cast<std::size_t>(slots[static_cast<std::size_t>(i)]);
        if (i == 2) {
            EXPECT_EQ(g.cell_of[s], -1);
            continue;
        }
        int cell = g.cell_index(g.items[s].pos);
        EXPECT_EQ(g.cell_of[s], cell);
        auto lst = cell_list(g, cell);
        EXPECT_NE(std::find(lst.begin(), lst.end(), slots[static_cast<std::size_t>(i)]), lst.end());
    }
    // The unlinked slot comes back before the unused slots 20 to 31, even after the rebuild.
    EXPECT_EQ(g.link_uncounted(Vec2(0, 0), 5), slots[2]);
}

// Scans pass a cell whose items all belong to the scanning snake by its
// owner, so the owner must never name one integer while another is linked.
TEST(SpatialHashTest, ACellNamesItsOwnerOnlyWhileEveryItemSharesIt) {
    SpatialHash g(10.0, 50.0, 16, false);
    const int cell = g.cell_index(Vec2(1, 1));
    g.link_uncounted(Vec2(1, 1), 3);
    g.link_uncounted(Vec2(2, 2), 3);
    EXPECT_EQ(g.cells[static_cast<std::size_t>(cell)].owner, 3);
    const int b = g.link_uncounted(Vec2(3, 3), 4);
    EXPECT_EQ(g.cells[static_cast<std::size_t>(cell)].owner, SpatialHash::kMixedOwners);
    g.unlink_uncounted(b);  // mixed until the cell empties
    EXPECT_EQ(g.cells[static_cast<std::size_t>(cell)].owner, SpatialHash::kMixedOwners);
    // The two items left both belong to 3, yet the mark stays; emptying the cell is what lets the
    // next link name an owner again.
    for (int s : cell_list(g, cell))
        g.unlink_uncounted(s);
    // This item is not recorded in live below, so it stays linked throughout as one more owner in
    // its cell.
    g.link_uncounted(Vec2(4, 4), 5);
    EXPECT_EQ(g.cells[static_cast<std::size_t>(cell)].owner, 5);

    // Random links, unlinks and a rebuild over a few owners packed in a few cells.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-30.0f, 30.0f);
    std::uniform_int_distribution<int> owner(0, 3);
    std::vector<int> live;
    int single = 0;
    auto check = [&] {
        for (std::size_t c = 0; c < g.cells.size(); ++c) {
            // Empty and mixed cells make no claim about an owner, so there is nothing to check in
            // them.
            if (g.cells[c].head < 0 || g.cells[c].owner == SpatialHash::kMixedOwners) continue;
            ++single;
            for (int s : cell_list(g, static_cast<int>(c)))
                ASSERT_EQ(g.items[static_cast<std::size_t>(s)].data, g.cells[c].owner)
                    << "cell " << c;
        }
    };
    for (int step = 0; step < 4000; ++step) {
        // About two links to one unlink, so the cells fill up and mix as the run goes on; the
        // early checks are the likeliest to meet cells with one owner.
        if (live.empty() || rng() % 3 != 0) {
            live.push_back(g.link_uncounted(Vec2(pos(rng), pos(rng)), owner(rng)));
        } else {
            const std::size_t k = rng() % live.size();
            g.unlink_uncounted(live[k]);
            // Order in live does not matter, so the last entry fills the gap.
            live[k] = live.back();
            live.pop_back();
        }
        if (step % 97 == 0) check();
        if (step == 2000) {
            // Relinking regroups the items into other cells, so the owners are checked at once.
            g.rebuild_extent(80.0);
            check();
        }
    }
    EXPECT_GT(single, 0);
}

}  // namespace
}  // namespace zibble
