#include "core/huge_page_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zibble {
namespace {

namespace arena = huge_page_arena;

TEST(HugePageArena, RunsArePageAlignedApartAndHoldTheirBytes) {
    struct Run {
        unsigned char* p;
        std::size_t bytes;
    };
    std::vector<Run> runs;
    // Sizes that are not whole pages, from the smallest to almost a chunk.
    for (std::size_t bytes : {65'536u, 70'001u, 300'000u, 1'000'000u, 2'000'000u, 65'537u}) {
        auto* p = static_cast<unsigned char*>(arena::take(bytes));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % arena::kPage, 0u) << bytes;
        std::memset(p, static_cast<int>(bytes & 255), bytes);
        runs.push_back({p, bytes});
    }
    for (const Run& r : runs)
        for (std::size_t k = 0; k < r.bytes; k += 997)
            ASSERT_EQ(r.p[k], r.bytes & 255) << r.bytes << " at " << k;
    for (const Run& r : runs)
        arena::give(r.p, r.bytes);
    arena::give(nullptr, 70'000);
}

TEST(HugePageArena, FreedPagesAreReusedAndEmptyChunksGoBack) {
    const std::size_t before = arena::chunk_count();
    const std::size_t quarter = kHugePageBytes / 4;
    std::vector<void*> runs;
    for (int i = 0; i < 9; ++i)  // two chunks and a quarter
        runs.push_back(arena::take(quarter));
    EXPECT_GE(arena::chunk_count(), 3u);

    // The first fit: a freed run is the next one handed out, and two freed
    // neighbours make room for a run of both.
    arena::give(runs[1], quarter);
    EXPECT_EQ(arena::take(quarter), runs[1]);
    arena::give(runs[1], quarter);
    arena::give(runs[2], quarter);
    EXPECT_EQ(arena::take(2 * quarter), runs[1]);
    arena::give(runs[1], 2 * quarter);
    runs.erase(runs.begin() + 1, runs.begin() + 3);

    // Emptied chunks go back to the system, all but the last.
    for (void* p : runs)
        arena::give(p, quarter);
    EXPECT_LE(arena::chunk_count(), std::max<std::size_t>(before, 1));
}

TEST(PackedHugePageAllocator, ArraysKeepTheirContentsThroughEveryKindOfStorage) {
    PackedHugePageVector<int> v;
    for (int i = 0; i < 2'000'000; ++i)  // the heap, the arena's runs, whole huge pages
        v.push_back(i);
    for (int i = 0; i < 2'000'000; i += 9973)
        ASSERT_EQ(v[static_cast<std::size_t>(i)], i);
    v.resize(40'000);
    v.shrink_to_fit();  // back to a run of the arena
    if (kHugePagesAdvised) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % huge_page_arena::kPage, 0u);
    }
    EXPECT_EQ(v[39'999], 39'999);
}

}  // namespace
}  // namespace zibble
