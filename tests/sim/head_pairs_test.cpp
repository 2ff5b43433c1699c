#include "sim/head_pairs.h"

#include <gtest/gtest.h>

#include "core/rng.h"

namespace zibble {
namespace {

TEST(HeadPairFinderTest, MatchesTheDoubleLoop) {
    Rng rng(77);
    HeadPairFinder finder;
    std::vector<std::pair<int, int>> got;
    for (int round = 0; round < 50; ++round) {
        const int n = static_cast<int>(rng.randi_range(0, 300));
        const double spread = rng.randf_range(50.0, 3000.0);
        std::vector<Vec2> c;
        std::vector<double> r;
        for (int i = 0; i < n; ++i) {
            // Some centres share an x, some stand on the same spot.
            double x = rng.randf_range(-spread, spread);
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
                if (c[ui].distance_squared_to(c[uj]) < s * s) want.emplace_back(i, j);
            }
        finder.find(c, r, got);
        EXPECT_EQ(got, want) << "round " << round;
    }
}

}  // namespace
}  // namespace zibble
