#include "net/server/match_stats.h"

#include <gtest/gtest.h>

namespace zibble::net {
namespace {

TEST(RoundTenth, NearestTenthHalvesUp) {
    struct Case {
        double in, out;
    };
    for (const Case& c :
         {Case{12.34, 12.3}, Case{12.36, 12.4}, Case{12.35, 12.4}, Case{0.05, 0.1}, Case{0.04, 0.0},
          Case{0.0, 0.0}, Case{9.999999, 10.0}, Case{152.25, 152.3}, Case{-0.04, 0.0}}) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(round_tenth(c.in), c.out);
    }
}

TEST(PlayerStatsTable, KeepsFirstInsertionOrder) {
    PlayerStatsTable t;
    t.get_or_add("zed").kills = 1;
    t.get_or_add("amy").kills = 2;
    t.get_or_add("zed").kills += 1;  // existing record, same place
    t.get_or_add("bob");
    EXPECT_EQ(t.ids(), (std::vector<std::string>{"zed", "amy", "bob"}));
    EXPECT_EQ(t.find("zed")->kills, 2);
    t.erase("amy");
    EXPECT_EQ(t.ids(), (std::vector<std::string>{"zed", "bob"}));
    EXPECT_EQ(t.find("amy"), nullptr);
    t.get_or_add("amy");
    EXPECT_EQ(t.ids(), (std::vector<std::string>{"zed", "bob", "amy"}));
}

// Ids are the clients' own text: a "|" inside one must not make two
// different pairs share an entry.
TEST(PairKey, IdsWithSeparatorsStayApart) {
    PairTable pairs;
    pairs[PairKey::of("x|y", "z")] += 1.0;
    pairs[PairKey::of("y|z", "x")] += 2.0;
    pairs[PairKey::of("z", "x|y")] += 4.0;  // same pair as the first, other order
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_DOUBLE_EQ(pairs[PairKey::of("x|y", "z")], 5.0);
    EXPECT_DOUBLE_EQ(pairs[PairKey::of("x", "y|z")], 2.0);
    EXPECT_EQ(pairs.begin()->first, PairKey::of("x|y", "z"));  // first met, first listed
    EXPECT_EQ(pairs.find(PairKey::of("x", "y")), nullptr);
    EXPECT_EQ(PairKey::of("b", "a").first, "a");
    EXPECT_TRUE(PairKey::of("b", "a").has("b"));
    EXPECT_FALSE(PairKey::of("b", "a").has("a|b"));
}

}  // namespace
}  // namespace zibble::net
