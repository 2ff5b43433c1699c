/*
 * Checks SnakePath, the trail of points behind a moving head. Points are stored oldest first, and
 * head may run ahead of the newest one without being stored. reset lays a straight trail, advance
 * extends it, trim drops old points and sample walks back from the head to place evenly spaced
 * positions. total_length covers the stored points only, so code that needs the live length has to
 * add the gap to the head.
 */
#include "core/snake_path.h"

#include <gtest/gtest.h>

namespace zibble {
namespace {

// Measures the stored points afresh, to show that the running total_length has not drifted after a
// trim.
double summed_length(const SnakePath& p) {
    double s = 0.0;
    for (std::size_t i = 1; i < p.points.size(); ++i)
        s += p.points[i - 1].distance_to(p.points[i]);
    return s;
}

TEST(SnakePathTest, ResetLaysAStraightLineBehindTheHead) {
    SnakePath p;
    p.reset(Vec2(100, 50), Vec2(0, 0), 20.0);  // zero direction: along +x
    // Points lie 8 apart, and the length is rounded up to whole steps: 20 needs 3 steps, so the
    // trail is 24 long and has 4 points.
    ASSERT_EQ(p.points.size(), 4u);
    EXPECT_EQ(p.points[0], Vec2(76, 50));
    EXPECT_EQ(p.points[1], Vec2(84, 50));
    EXPECT_EQ(p.points[2], Vec2(92, 50));
    EXPECT_EQ(p.points[3], Vec2(100, 50));
    EXPECT_EQ(p.head, Vec2(100, 50));
    EXPECT_DOUBLE_EQ(p.total_length, 24.0);

    p.reset(Vec2(1, 2), Vec2(0, 3), 0.0);
    ASSERT_EQ(p.points.size(), 1u);
    EXPECT_EQ(p.points[0], Vec2(1, 2));
    EXPECT_DOUBLE_EQ(p.total_length, 0.0);

    // The direction is normalised first: its length of 2 does not stretch the steps, and two steps
    // of 8 reach y = 16.
    p.reset(Vec2(0, 0), Vec2(0, -2), 16.0);  // pointing up: points lie below
    ASSERT_EQ(p.points.size(), 3u);
    EXPECT_EQ(p.points[0], Vec2(0, 16));
}

TEST(SnakePathTest, AdvanceStoresOnlyFarEnoughPoints) {
    SnakePath p(5.0);
    p.advance(Vec2(0, 0));
    EXPECT_EQ(p.points.size(), 1u);
    EXPECT_DOUBLE_EQ(p.total_length, 0.0);
    p.advance(Vec2(3, 0));
    EXPECT_EQ(p.points.size(), 1u);
    EXPECT_EQ(p.head, Vec2(3, 0));
    // The head has moved but is closer than 5 to the last stored point, so neither the points nor
    // the length change. At exactly 5 the point is stored.
    EXPECT_DOUBLE_EQ(p.total_length, 0.0);
    p.advance(Vec2(5, 0));
    EXPECT_EQ(p.points.size(), 2u);
    EXPECT_DOUBLE_EQ(p.total_length, 5.0);

    // With a minimum distance of 0 even repeated positions are stored.
    SnakePath every(0.0);
    for (int i = 0; i < 4; ++i)
        every.advance(Vec2(0, 0));
    EXPECT_EQ(every.points.size(), 4u);
}

// Builds a trail along +x. The steps used are longer than the default minimum of 8, so each point
// is stored and the length is (n - 1) * step.
SnakePath line(int n, float step) {
    SnakePath p;
    for (int i = 0; i < n; ++i)
        p.advance(Vec2(static_cast<float>(i) * step, 0));
    return p;
}

TEST(SnakePathTest, TrimKeepsAtLeastTheRequestedLength) {
    SnakePath p = line(11, 10.0f);  // 100 long
    p.trim(55.0);
    // Dropping down to 60 is allowed; 50 would be too short.
    EXPECT_DOUBLE_EQ(p.total_length, 60.0);
    EXPECT_EQ(p.points.size(), 7u);
    EXPECT_DOUBLE_EQ(p.total_length, summed_length(p));

    SnakePath exact = line(11, 10.0f);
    exact.trim(100.0);  // live length equals max_length: nothing goes
    EXPECT_EQ(exact.points.size(), 11u);
    exact.trim(90.0);  // brings it to exactly 90: allowed
    EXPECT_EQ(exact.points.size(), 10u);

    SnakePath two = line(2, 1000.0f);
    two.trim(1.0);
    // Two points always remain, however short the requested length.
    EXPECT_EQ(two.points.size(), 2u);

    SnakePath many = line(11, 10.0f);
    many.trim(0.0);
    EXPECT_EQ(many.points.size(), 2u);
}

TEST(SnakePathTest, TrimCountsTheHeadGap) {
    SnakePath p(100.0);
    p.points = {Vec2(0, 0), Vec2(10, 0), Vec2(20, 0), Vec2(30, 0)};
    p.total_length = 30.0;
    p.head = Vec2(80, 0);  // 50 ahead of the newest point
    p.trim(40.0);          // the stored 30 alone is below 40, the live 80 is not
    // The live length is 30 + 50 = 80. Dropping two points brings it to 60, still above 40, and
    // only the minimum of two points ends the trimming.
    EXPECT_EQ(p.points.size(), 2u);
    EXPECT_DOUBLE_EQ(p.total_length, 10.0);
}

TEST(SnakePathTest, SampleWalksBackAtExactSpacing) {
    SnakePath empty;
    empty.head = Vec2(5, 5);
    std::vector<Vec2> out;
    // The head is always the first sample, even when there is no trail at all.
    EXPECT_EQ(empty.sample(10.0, 100.0, 320, out), 1);
    EXPECT_EQ(out[0], Vec2(5, 5));

    SnakePath same;
    same.advance(Vec2(1, 1));
    same.advance(Vec2(1, 1));
    EXPECT_EQ(same.sample(10.0, 100.0, 320, out), 1);

    SnakePath p = line(11, 10.0f);  // head at 100
    EXPECT_EQ(p.sample(10.0, 0.0, 320, out), 1);
    // Samples at 0, 10, 20 and 30 fit into 35; the next one at 40 would not.
    EXPECT_EQ(p.sample(10.0, 35.0, 320, out), 4);
    EXPECT_EQ(p.sample(25.0, 1000.0, 320, out), 5);  // 100, 75, 50, 25, 0: nothing beyond
    EXPECT_FLOAT_EQ(out[1].x, 75.0f);
    EXPECT_FLOAT_EQ(out[4].x, 0.0f);
    EXPECT_EQ(p.sample(3.0, 1000.0, 4, out), 4);

    std::vector<Vec2> big(10, Vec2(-1, -1));
    EXPECT_EQ(p.sample(30.0, 60.0, 320, big), 3);
    // The buffer is not shrunk, and entries past the returned count keep old data. Callers must go
    // by the count, not by the size.
    EXPECT_EQ(big.size(), 10u);
    EXPECT_EQ(big[3], Vec2(-1, -1));
}

TEST(SnakePathTest, SampleFromAnotherHeadAndStartPoint) {
    SnakePath p(0.0);
    for (int i = 0; i < 60; ++i)
        p.advance(Vec2::of(i * 5.0, std::sin(i * 0.2) * 30.0));
    std::vector<Vec2> a, b;
    const int na = p.sample(7.0, 200.0, 320, a);
    // The third argument is the index of the point to start from. 1000 is pulled back to the last
    // one, 59, and so matches the member version.
    const int nb = SnakePath::sample(p.points, p.head, 1000, 7.0, 200.0, 320, b);  // clamped
    ASSERT_EQ(na, nb);
    for (int i = 0; i < na; ++i)
        EXPECT_EQ(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]);
    EXPECT_EQ(SnakePath::sample(p.points, p.head, 59, 7.0, 3.0, 320, b), 1);
    // Even a limit of 0 yields the head.
    EXPECT_EQ(SnakePath::sample(p.points, p.head, 59, 7.0, 200.0, 0, b), 1);
    // From a head ahead of the trail, starting one point back.
    SnakePath::sample(p.points, Vec2(400, 0), 58, 7.0, 200.0, 320, b);
    EXPECT_EQ(b[0], Vec2(400, 0));
    // The spacing is measured from the head given, across the gap to the trail.
    EXPECT_NEAR(b[1].distance_to(Vec2(400, 0)), 7.0, 1e-3);
}

TEST(SnakePathTest, SampleStopsOnceTheRestCannotReachTheCullRectangle) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= 400; ++i)
        pts.push_back(Vec2::of(100000.0 + i * 5.0, 0.0));
    std::vector<Vec2> out;
    const TrailCull far{WorldRect(0, 0, 100, 100), 0.0};
    // The head is at x = 102000 and 1500 of trail gets no closer than 100500, so the walk gives up
    // after 8 samples instead of the full 1500 / 5 + 1 = 301.
    EXPECT_EQ(SnakePath::sample(pts, pts.back(), 399, 5.0, 1500.0, 320, out, far), 8);
    EXPECT_EQ(SnakePath::sample(pts, pts.back(), 399, 5.0, 1500.0, 320, out), 301);
    // A rectangle without area culls nothing; one within reach neither.
    const TrailCull none{WorldRect(0, 0, 0, 100), 0.0};
    EXPECT_EQ(SnakePath::sample(pts, pts.back(), 399, 5.0, 1500.0, 320, out, none), 301);
    // The rectangle spans x from 100400 to 100500, and the last sample lands right on its edge at
    // 100500. Merely touching is enough to keep the walk going.
    const TrailCull near{WorldRect(100400, -50, 100, 100), 0.0};  // the tail reaches it
    EXPECT_EQ(SnakePath::sample(pts, pts.back(), 399, 5.0, 1500.0, 320, out, near), 301);
}

}  // namespace
}  // namespace zibble
