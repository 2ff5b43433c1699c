/*
 * Checks a record of where things were added, kept per area of a square. A caller keeps an earlier
 * count and asks none_since whether the areas its own square touches have stayed free of additions
 * since then.
 */
#include "sim/addition_areas.h"

#include <gtest/gtest.h>

#include <limits>

namespace zibble {
namespace {

constexpr double kArea = AdditionAreas::AREA;

TEST(AdditionAreasTest, AnAdditionIsSeenFromSquaresThatTouchItsArea) {
    AdditionAreas a(4.0 * kArea);  // 8 x 8 areas
    const uint64_t before = a.count();
    EXPECT_TRUE(a.none_since(before, Vec2(0, 0), 10.0));
    a.note(Vec2(100, 100));  // the area [0, 512)²
    EXPECT_EQ(a.count(), before + 1);
    struct Case {
        Vec2 c;
        double r;
        bool seen;
    };
    // The radius is half the side of the square asked about. From x = -10, r = 5 reaches -5 and
    // stays left of the area; r = 20 reaches 10 and enters it.
    const Case cases[] = {
        {Vec2(100, 100), 1.0, true},       // on it
        {Vec2(500, 20), 5.0, true},        // elsewhere in its area
        {Vec2(-10, 300), 5.0, false},      // the area to the left
        {Vec2(-10, 300), 20.0, true},      // ... whose square reaches into it
        {Vec2(1500, 1500), 100.0, false},  // far away
    };
    for (const Case& k : cases) {
        EXPECT_EQ(!a.none_since(before, k.c, k.r), k.seen) << k.c.x << "," << k.c.y << " r " << k.r;
        EXPECT_TRUE(a.none_since(a.count(), k.c, k.r));  // nothing after it
    }
}

TEST(AdditionAreasTest, WhatLiesBeyondTheSquareCountsInItsBorderAreas) {
    AdditionAreas a(2.0 * kArea);
    const uint64_t before = a.count();
    a.note(Vec2(-50000, 10));
    EXPECT_FALSE(a.none_since(before, Vec2(-2.0 * kArea + 1, 10), 1.0));
    const uint64_t mid = a.count();
    // A NaN position is counted in a border area too, on the left here, instead of being lost.
    a.note(Vec2(std::numeric_limits<float>::quiet_NaN(), 0.0f));
    EXPECT_FALSE(a.none_since(mid, Vec2(-2.0 * kArea + 1, 10), 1.0));
    EXPECT_TRUE(a.none_since(mid, Vec2(kArea, kArea), 1.0));
}

TEST(AdditionAreasTest, ANewSquareCountsEverythingBeforeAsAddedEverywhere) {
    AdditionAreas a(2.0 * kArea);
    const uint64_t before = a.count();
    // After a resize, a count from before can no longer prove that nothing was added.
    a.cover(5.0 * kArea);
    for (const Vec2 c : {Vec2(0, 0), Vec2(-4.5 * kArea, 4.5 * kArea)})
        EXPECT_FALSE(a.none_since(before, c, 1.0));
    EXPECT_TRUE(a.none_since(a.count(), Vec2(0, 0), 1.0));
    a.note(Vec2(4.5 * kArea, 4.5 * kArea));  // an area the old square did not have
    // count() - 1 is the count just before the note, so that one addition is asked about.
    EXPECT_TRUE(a.none_since(a.count() - 1, Vec2(0, 0), 1.0));
    EXPECT_FALSE(a.none_since(a.count() - 1, Vec2(4.5 * kArea, 4.5 * kArea), 1.0));
}

}  // namespace
}  // namespace zibble
