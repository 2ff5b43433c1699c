#include "sim/spatial_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zibble {
namespace {

std::vector<int> cell_list(const SpatialHash& g, int cell) {
    std::vector<int> out;
    for (int s = g.cell_head[static_cast<std::size_t>(cell)]; s >= 0;
         s = g.items[static_cast<std::size_t>(s)].nxt)
        out.push_back(s);
    return out;
}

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
    EXPECT_EQ(SpatialHash(96.0, 4856.31).dim, 102);
    EXPECT_EQ(SpatialHash(128.0, 4856.31).dim, 76);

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
    g.query_range(Vec2(0, 0), 15.0);
    EXPECT_EQ(g.qx0, 8);
    EXPECT_EQ(g.qx1, 11);
    EXPECT_EQ(g.cell_index(Vec2(-100, -100)), 0);
    EXPECT_EQ(g.cell_index(Vec2(5, 15)), 11 * 20 + 10);
}

TEST(SpatialHashTest, CellListsCountsAndSums) {
    SpatialHash g(10.0, 100.0);
    int a = g.insert(Vec2(1, 1), 7, 2.5f);
    int b = g.insert(Vec2(2, 2), 8, 1.5f);
    int cell = g.cell_index(Vec2(1, 1));
    EXPECT_EQ(cell_list(g, cell), (std::vector<int>{b, a}));  // newest first
    EXPECT_EQ(g.cell_count[static_cast<std::size_t>(cell)], 2);
    EXPECT_FLOAT_EQ(g.cell_value[static_cast<std::size_t>(cell)], 4.0f);
    g.remove(b);
    g.remove(b);  // twice: nothing more
    g.remove(-1);
    g.remove(10000);
    EXPECT_EQ(g.used, 1);
    EXPECT_EQ(cell_list(g, cell), (std::vector<int>{a}));
    g.remove(a);
    EXPECT_EQ(g.cell_count[static_cast<std::size_t>(cell)], 0);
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
    for (std::size_t c = 0; c < g.cell_count.size(); ++c) {
        total += g.cell_count[c];
        sum += g.cell_value[c];
    }
    EXPECT_EQ(total, 9);
    EXPECT_FLOAT_EQ(sum, 13.0f);
    EXPECT_EQ(g.insert(Vec2(0, 0), 5), slots[3]);
}

TEST(SpatialHashTest, AnUncountedGridLinksGrowsAndRebuildsWithoutCounts) {
    SpatialHash g(10.0, 50.0, 16, false);
    EXPECT_TRUE(g.cell_count.empty());
    EXPECT_TRUE(g.value.empty());
    std::vector<int> slots;
    for (int i = 0; i < 20; ++i)  // past the first sixteen slots
        slots.push_back(g.link_uncounted(Vec2(static_cast<float>(i * 4 - 40), -7), i));
    EXPECT_EQ(g.capacity, 32);
    g.unlink_uncounted(slots[2]);
    g.unlink_uncounted(slots[2]);  // twice: nothing more
    g.rebuild_extent(400.0);
    EXPECT_TRUE(g.cell_count.empty());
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
    EXPECT_EQ(g.link_uncounted(Vec2(0, 0), 5), slots[2]);
}

}  // namespace
}  // namespace zibble
