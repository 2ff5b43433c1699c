#include "net/server/id_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace zibble::net {
namespace {

std::vector<int64_t> contents(const IdSet& s) {
    std::vector<int64_t> out;
    s.for_each([&](int64_t id) { out.push_back(id); });
    std::sort(out.begin(), out.end());
    return out;
}

// Inserts and erases against an ordered set, through growth and through
// runs of ids that share home slots (erasing from the middle of a run is
// where an open-addressing set loses ids).
TEST(IdSet, AgreesWithAnOrderedSetThroughGrowthAndErasure) {
    struct Case {
        const char* name;
        int64_t range;  // ids drawn from [0, range)
        int ops;
    };
    const Case cases[] = {
        {"few ids, many collisions", 24, 4000},
        {"pellet-like churn", 3000, 60000},
        {"sparse large ids", int64_t{1} << 40, 20000},
    };
    for (const Case& c : cases) {
        std::mt19937_64 rng(7);
        std::uniform_int_distribution<int64_t> pick(0, c.range - 1);
        IdSet set;
        std::set<int64_t> ref;
        for (int i = 0; i < c.ops; ++i) {
            const int64_t id = pick(rng);
            if (rng() % 3 == 0) {
                ASSERT_EQ(set.erase(id), ref.erase(id) == 1) << c.name << " op " << i;
            } else {
                ASSERT_EQ(set.insert(id), ref.insert(id).second) << c.name << " op " << i;
            }
            ASSERT_EQ(set.size(), ref.size()) << c.name;
            const int64_t probe = pick(rng);
            ASSERT_EQ(set.contains(probe), ref.count(probe) == 1) << c.name << " op " << i;
        }
        EXPECT_EQ(contents(set), std::vector<int64_t>(ref.begin(), ref.end())) << c.name;
    }
}

TEST(IdSet, ClearKeepsNothingAndTheSetStaysUsable) {
    IdSet set;
    EXPECT_FALSE(set.contains(5));
    EXPECT_FALSE(set.erase(5));
    for (int64_t id = -3; id < 100; ++id)
        EXPECT_TRUE(set.insert(id));
    EXPECT_FALSE(set.insert(42));
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.contains(42));
    EXPECT_TRUE(set.insert(42));
    EXPECT_EQ(contents(set), std::vector<int64_t>{42});
}

}  // namespace
}  // namespace zibble::net
