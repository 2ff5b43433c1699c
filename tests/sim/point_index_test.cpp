#include "sim/point_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace zibble {
namespace {

// Every point that a look near p does not list lies at least the look's
// margin from p: what a clear disc around p rests on.
TEST(PointIndexTest, WhatALookDoesNotListLiesBeyondItsMargin) {
    struct Case {
        const char* name;
        int points;
        double spread;  // half the side of the square they lie in
        double cell;
        bool lattice;  // on the cells' corners (spread unused), else at random
    };
    // A few points in small cells, many spread out (the cells grow to fit
    // the budget), one cell for everything, and points on the cells' borders.
    const Case cases[] = {
        {"small cells", 60, 600.0, 150.0, false},
        {"grown cells", 300, 20000.0, 150.0, false},
        {"one cell", 20, 50.0, 1000.0, false},
        {"on the borders", 64, 600.0, 100.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 gen(5);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        std::vector<Vec2> pts;
        for (int i = 0; i < c.points; ++i)
            pts.push_back(c.lattice ? Vec2::of(c.cell * (i % 8), c.cell * (i / 8))
                                    : Vec2::of(c.spread * u(gen), c.spread * u(gen)));
        pts.push_back(Vec2::of(std::numeric_limits<double>::quiet_NaN(), 0.0));  // left out
        PointIndex index;
        index.build(pts.data(), pts.size(), c.cell);
        int bounded = 0;
        for (int q = 0; q < 2000; ++q) {
            // Queries inside the points' square and well beyond it.
            const Vec2 p = Vec2::of(1.5 * c.spread * u(gen), 1.5 * c.spread * u(gen));
            std::vector<bool> listed(pts.size(), false);
            index.for_each_near(p, [&](std::size_t i) { listed[i] = true; });
            const double margin = index.near_margin(p);
            ASSERT_GE(margin, 0.0);
            if (std::isfinite(margin)) ++bounded;
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                if (listed[i]) continue;
                ASSERT_GE(p.distance_to(pts[i]), margin - 1e-6)
                    << "query " << p.x << "," << p.y << " point " << i;
            }
        }
        if (c.points > 20) {
            EXPECT_GT(bounded, 1000);  // most looks leave points unlisted
        }
    }
}

TEST(PointIndexTest, AnEmptyIndexHasNoMargin) {
    PointIndex index;
    const Vec2 nan = Vec2::of(std::numeric_limits<double>::quiet_NaN(), 1.0);
    index.build(&nan, 1, 100.0);
    EXPECT_EQ(index.near_margin(Vec2(0, 0)), 0.0);
    index.build(nullptr, 0, 100.0);
    EXPECT_EQ(index.near_margin(Vec2(0, 0)), 0.0);
}

}  // namespace
}  // namespace zibble
