/*
 * Checks a pool that hands out fixed-size aligned blocks cut from larger chunks, and a vector
 * whose storage changes kind as it grows. Blocks are taken, filled and given back while the chunk
 * count shows when memory is obtained and released. Each block taken is given back before its pool
 * is destroyed.
 */
#include "core/block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/huge_page_allocator.h"

namespace zibble {
namespace {

TEST(BlockPool, BlocksAreAlignedDistinctAndHoldTheirBytes) {
    BlockPool pool(100, 64);
    // 100 bytes are rounded up to the next multiple of the alignment: 2 * 64 = 128.
    EXPECT_EQ(pool.block_size(), 128u);
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 1000; ++i) {
        auto* b = static_cast<unsigned char*>(pool.take());
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b) % 64, 0u);
        // Neighbouring blocks get different fill bytes, so overlapping ones would spoil each
        // other.
        std::memset(b, i & 255, 128);
        blocks.push_back(b);
    }
    EXPECT_EQ(std::set<unsigned char*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (int i = 0; i < 1000; ++i)
        for (int k = 0; k < 128; ++k)
            ASSERT_EQ(blocks[static_cast<std::size_t>(i)][k], i & 255) << i;
    for (auto* b : blocks)
        pool.give(b);
}

TEST(BlockPool, GivenBlocksAreReusedAndEmptyChunksGoBack) {
    BlockPool pool(512, 64);
    const std::size_t per_chunk = BlockPool::kChunkBytes / 512;
    std::vector<void*> blocks;
    // One block more than three full chunks hold forces a fourth.
    for (std::size_t i = 0; i < 3 * per_chunk + 1; ++i)
        blocks.push_back(pool.take());
    EXPECT_EQ(pool.chunk_count(), 4u);

    // A block given back is the next one handed out.
    void* again = blocks[5];
    pool.give(again);
    EXPECT_EQ(pool.take(), again);

    // Emptied chunks are returned, all but the last one.
    for (void* b : blocks)
        pool.give(b);
    EXPECT_EQ(pool.chunk_count(), 1u);
    // Giving back null is accepted and changes nothing.
    pool.give(nullptr);
    std::set<void*> fresh;
    // The kept chunk must have all its blocks free again, or this would need a second one.
    for (std::size_t i = 0; i < per_chunk; ++i)
        fresh.insert(pool.take());
    EXPECT_EQ(fresh.size(), per_chunk);
    EXPECT_EQ(pool.chunk_count(), 1u);
    for (void* b : fresh)
        pool.give(b);
}

TEST(HugePageAllocator, SmallAndLargeArraysKeepTheirContents) {
    HugePageVector<int> v;
    for (int i = 0; i < 2'000'000; ++i)  // grows through both kinds of storage
        v.push_back(i);
    if (kHugePagesAdvised) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % kHugePageBytes, 0u);
    }
    for (int i = 0; i < 2'000'000; i += 9973)
        ASSERT_EQ(v[static_cast<std::size_t>(i)], i);
    v.resize(10);
    // Ten ints move back to small storage and must survive the move.
    v.shrink_to_fit();
    EXPECT_EQ(v[9], 9);
}

}  // namespace
}  // namespace zibble
