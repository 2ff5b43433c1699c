/*
 * Checks the search for overlapping head circles against a plain comparison of all pairs. The
 * first two tests build random centres and radii, collect the wanted pairs with a double loop and
 * compare the two lists, order included; the last one states its pairs by hand for centres in one
 * column. A pair is two indices with the smaller first, listed by first and then second index, and
 * it counts when the distance is strictly less than the sum of the radii. Finder and result list
 * are reused from set to set, so leftovers of an earlier search would show.
 */
#include "sim/head_pairs.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/rng.h"

namespace zibble {
namespace {

TEST(HeadPairFinderTest, MatchesTheDoubleLoop) {
    Rng rng(77);
    HeadPairFinder finder;
    std::vector<std::pair<int, int>> got;
    for (int round = 0; round < 50; ++round) {
        // The range includes 0 and 1, sets in which no pair can exist.
        const int n = static_cast<int>(rng.randi_range(0, 300));
        const double spread = rng.randf_range(50.0, 3000.0);
        std::vector<Vec2> c;
        std::vector<double> r;
        for (int i = 0; i < n; ++i) {
            // Some centres share an x, some stand on the same spot.
            double x = rng.randf_range(-spread, spread);
            // Both copies fall together on multiples of 77, so centre 77 stands exactly on centre
            // 76.
            if (i > 0 && i % 7 == 0) x = c[static_cast<std::size_t>(i - 1)].x;
            double y = rng.randf_range(-spread, spread);
            if (i > 0 && i % 11 == 0) y = c[static_cast<std::size_t>(i - 1)].y;
            c.push_back(Vec2::of(x, y));
            r.push_back(rng.randf_range(5.0, 40.0));
        }
        std::vector<std::pair<int, int>> want;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
                double s = r[ui] + r[uj];
                // Squares are compared to save the root; the sign is strict, so circles that just
                // touch are no pair.
                if (c[ui].distance_squared_to(c[uj]) < s * s) want.emplace_back(i, j);
            }
        finder.find(c, r, got);
        EXPECT_EQ(got, want) << "round " << round;
    }
}

// Large sets take the radix sort: negative and positive x, both zeros, shared
// x and centres that are not finite.
TEST(HeadPairFinderTest, LargeSetsMatchTheDoubleLoop) {
    Rng rng(91);
    HeadPairFinder finder;
    std::vector<std::pair<int, int>> got;
    for (int n : {256, 1000, 2500}) {
        std::vector<Vec2> c;
        std::vector<double> r;
        for (int i = 0; i < n; ++i) {
            double x = rng.randf_range(-4000.0, 4000.0);
            // Multiples of 13 get a zero, even ones +0 and odd ones -0. The two compare equal but
            // differ in bits, which a sort on bits has to handle.
            if (i % 13 == 0) x = (i % 2 == 0) ? 0.0 : -0.0;
            if (i % 17 == 0 && i > 0) x = c[static_cast<std::size_t>(i - 1)].x;
            // The values that are not finite are written last so that no earlier rule replaces
            // them. With n = 256, index 85 is a multiple of 17 and still ends as NaN.
            if (i == n / 2) x = std::numeric_limits<double>::infinity();
            if (i == n / 3) x = std::numeric_limits<double>::quiet_NaN();
            c.push_back(Vec2::of(x, rng.randf_range(-300.0, 300.0)));
            r.push_back(rng.randf_range(5.0, 40.0));
        }
        std::vector<std::pair<int, int>> want;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
                const double s = r[ui] + r[uj];
                if (c[ui].distance_squared_to(c[uj]) < s * s) want.emplace_back(i, j);
            }
        finder.find(c, r, got);
        // Two empty lists would agree as well, so the set must really hold pairs.
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(got, want) << n << " centres";
    }
}

// Centres in one column, one above the other: pairs just touching (as far
// apart as their radii sum), just overlapping, as far apart as the largest
// reach, and rows that are not finite.
TEST(HeadPairFinderTest, ColumnsPairOnlyWhatOverlaps) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> y;
        std::vector<double> r;
        std::vector<std::pair<int, int>> want;
    };
    // Touching: the gap of 30 equals 10 + 20, so no pair; at 29.99 it is one. At the largest
    // reach, 80 is not below 40 + 40, while centres 0 and 2 are 1 apart with a reach of 45. Two
    // equal infinities differ by NaN, which fails the comparison.
    const Case cases[] = {
        {"touching", {0.0, 30.0, 60.0}, {10.0, 20.0, 10.0}, {}},
        {"overlapping by a hair", {0.0, 29.99, 59.98}, {10.0, 20.0, 10.0}, {{0, 1}, {1, 2}}},
        {"at the largest reach", {0.0, 80.0, 1.0}, {40.0, 40.0, 5.0}, {{0, 2}}},
        {"not finite", {inf, inf, -inf, nan, 0.0}, {40.0, 40.0, 40.0, 40.0, 40.0}, {}},
    };
    HeadPairFinder finder;
    std::vector<std::pair<int, int>> got;
    for (const Case& c : cases) {
        std::vector<Vec2> centres;
        for (double y : c.y)
            centres.push_back(Vec2::of(5.0, y));
        finder.find(centres, c.r, got);
        EXPECT_EQ(got, c.want) << c.what;
    }
}

}  // namespace
}  // namespace zibble
