/*
 * Checks the polygon triangulator by area. Each outline is split into an index list, whose summed
 * triangle area must match half the absolute value signed_area2 gives for the outline. Outlines
 * that enclose no area must be refused.
 */
#include "platform/gfx/triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zibble::gfx {
namespace {

// Adds absolute areas, so the winding of a triangle doesn't matter and overlapping triangles can't
// cancel out. An outline covered twice in part sums too high, and a gap sums too low.
float area_of(const std::vector<Vec2>& p, const std::vector<uint32_t>& idx) {
    float a = 0;
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
        a += std::fabs((p[idx[i + 1]] - p[idx[i]]).cross(p[idx[i + 2]] - p[idx[i]])) * 0.5f;
    return a;
}

TEST(Triangulate, ConcaveShapesCoverTheirAreaInBothWindings) {
    struct Case {
        const char* name;
        std::vector<Vec2> pts;
    };
    std::vector<Case> cases = {
        {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
        {"U", {{0, 0}, {1, 0}, {1, 3}, {3, 3}, {3, 0}, {4, 0}, {4, 4}, {0, 4}}},
        {"arrow", {{-0.44f, 0}, {-0.18f, -0.3f}, {0.42f, -0.3f}, {0.42f, 0.3f}, {-0.18f, 0.3f}}},
        {"star", {}},
        {"collinear", {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}},
    };
    // Fills the empty star entry: ten points, 36 degrees apart, even ones at radius 1 and odd ones
    // at 0.4. Point 5 lies at 180 degrees, about (-0.4, 0).
    for (int i = 0; i < 10; ++i) {
        float r = i % 2 ? 0.4f : 1.0f;
        float a = i * 3.14159265f / 5;
        cases[3].pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    for (auto& c : cases) {
        for (bool rev : {false, true}) {
            auto pts = c.pts;
            if (rev) std::reverse(pts.begin(), pts.end());
            std::vector<uint32_t> idx;
            ASSERT_TRUE(triangulate_polygon(pts, idx)) << c.name;
            EXPECT_EQ(idx.size() % 3, 0u);
            EXPECT_NEAR(area_of(pts, idx), std::fabs(signed_area2(pts)) * 0.5f, 1e-4f) << c.name;
        }
    }
}

TEST(Triangulate, DegenerateInputIsRefused) {
    std::vector<uint32_t> idx;
    EXPECT_FALSE(triangulate_polygon(std::vector<Vec2>{{0, 0}, {1, 1}}, idx));
    EXPECT_FALSE(triangulate_polygon(std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}}, idx));
    EXPECT_FALSE(triangulate_polygon(std::vector<Vec2>{{0, 0}, {0, 0}, {0, 0}, {0, 0}}, idx));
    // A refusal must leave no indices behind; all three calls shared this vector.
    EXPECT_TRUE(idx.empty());
    // Repeated points are skipped, not fatal.
    EXPECT_TRUE(
        triangulate_polygon(std::vector<Vec2>{{0, 0}, {0, 0}, {2, 0}, {2, 2}, {0, 2}}, idx));
}

}  // namespace
}  // namespace zibble::gfx
