#include "core/id_cache.h"

#include <gtest/gtest.h>

namespace zibble {
namespace {

TEST(IdCache, GivesOnlyWhatWasPutUnderThatIdAndNotForgotten) {
    int a = 0;
    int b = 0;
    int c = 0;
    IdCache<int> cache;
    cache.put(1, &a);
    cache.put(1025, &b);  // shares the slot of 1: the later one stays
    cache.put(2, &c);
    struct Case {
        int id;
        int* item;
    };
    for (const Case& k : {Case{1, nullptr}, Case{1025, &b}, Case{2, &c}, Case{3, nullptr},
                          Case{0, nullptr}, Case{-1, nullptr}, Case{2 + 1024, nullptr}})
        EXPECT_EQ(cache.get(k.id), k.item) << k.id;
    cache.forget(1);  // not the one in the slot: it stays
    EXPECT_EQ(cache.get(1025), &b);
    cache.forget(1025);
    EXPECT_EQ(cache.get(1025), nullptr);
    cache.clear();
    EXPECT_EQ(cache.get(2), nullptr);
    // An empty slot asked for id 0 has nothing either.
    EXPECT_EQ(IdCache<int>().get(0), nullptr);

    // Wide ids, and a smaller cache: ids that differ only above its slots share one.
    IdCache<int, int64_t, 256> wide;
    const int64_t big = (int64_t{1} << 40) + 7;
    wide.put(big, &a);
    wide.put(7, &b);
    EXPECT_EQ(wide.get(7), &b);
    EXPECT_EQ(wide.get(big), nullptr);
    wide.put(big + 256, &c);
    EXPECT_EQ(wide.get(big + 256), &c);
    EXPECT_EQ(wide.get(7), nullptr);
}

}  // namespace
}  // namespace zibble
