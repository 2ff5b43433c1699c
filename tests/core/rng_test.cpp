/*
 * Checks that Rng repeats its draws for a given seed, that these draws match pinned numbers, and
 * that the range functions keep to their bounds. Seed 0 is the exception and asks for a random
 * seed.
 */
#include "core/rng.h"

#include <gtest/gtest.h>

#include <set>

namespace zibble {
namespace {

TEST(Rng, SameSeedReplaysAndSeedZeroIsRandomised) {
    Rng a(12345), b(12345);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.next_u32(), b.next_u32());
    Rng c(0), d(0);
    // seed() reports the seed actually chosen, not the 0 passed in.
    EXPECT_NE(c.seed(), 0u);
    EXPECT_NE(c.seed(), d.seed());
}

TEST(Rng, KnownSequenceIsStableAcrossBuilds) {
    // Seeded matches must replay on every platform and standard library: pin the draws.
    Rng r(42);
    EXPECT_EQ(r.next_u32(), 3270867926u);
    EXPECT_EQ(r.next_u32(), 1795671209u);
    EXPECT_EQ(r.next_u32(), 1924641435u);
    // A fresh generator, since r has already used up its first draws.
    Rng q(42);
    // One randf takes two draws: the top 27 bits of 3270867926 followed by the top 26 bits of
    // 1795671209, divided by 2^53.
    EXPECT_DOUBLE_EQ(q.randf(), 0.76155828251009638);
    EXPECT_EQ(q.randi_range(0, 1000), 959);
}

TEST(Rng, MappingsStayInTheirRanges) {
    Rng r(7);
    std::set<int64_t> seen;
    for (int i = 0; i < 20000; ++i) {
        double f = r.randf();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
        double g = r.randf_range(-3.0, 5.0);
        ASSERT_GE(g, -3.0);
        ASSERT_LT(g, 5.0);
        int64_t k = r.randi_range(-2, 3);
        ASSERT_GE(k, -2);
        ASSERT_LE(k, 3);
        seen.insert(k);
    }
    // The integer range includes both ends, so all six values from -2 to 3 must turn up.
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(r.randi_range(4, 4), 4);
    // Reversed bounds give back the first one.
    EXPECT_EQ(r.randi_range(9, 2), 9);
    // This range has 2^64 values, a count that wraps to 0 in 64 bits. The call only has to return.
    int64_t big = r.randi_range(INT64_MIN, INT64_MAX);
    (void)big;
}

}  // namespace
}  // namespace zibble
