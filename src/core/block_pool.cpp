#include "core/block_pool.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/huge_page_allocator.h"

namespace zibble {

namespace {
constexpr std::size_t kChunk = kHugePagesAdvised ? kHugePageBytes : std::size_t{64} << 10;

// A chunk aligned to its size, so that a block's chunk is its address rounded down.
char* new_chunk() {
    return static_cast<char*>(new_huge_page_storage(kChunk, kChunk));
}
void delete_chunk(char* p) noexcept {
    delete_huge_page_storage(p, kChunk);
}
}  // namespace

const std::size_t BlockPool::kChunkBytes = kChunk;

BlockPool::BlockPool(std::size_t size, std::size_t align)
    : size_((std::max(size, sizeof(void*)) + align - 1) / align * align) {}

BlockPool::~BlockPool() {
    for (const Chunk& c : chunks_)
        delete_chunk(c.base);
}

std::size_t BlockPool::chunk_count() const {
    std::lock_guard lock(mutex_);
    return chunks_.size();
}

void* BlockPool::take() {
    std::lock_guard lock(mutex_);
    // The first chunk with room: blocks stay packed into the oldest chunks.
    for (Chunk& c : chunks_) {
        if (c.free) {
            void* b = c.free;
            c.free = *static_cast<void**>(b);
            ++c.live;
            return b;
        }
        if (kChunk - c.fresh >= size_) {
            void* b = c.base + c.fresh;
            c.fresh += size_;
            ++c.live;
            return b;
        }
    }
    chunks_.reserve(chunks_.size() + 1);  // so that a failure leaves nothing behind
    Chunk c;
    c.base = new_chunk();
    c.fresh = size_;
    c.live = 1;
    chunks_.push_back(c);
    return c.base;
}

void BlockPool::give(void* block) noexcept {
    if (!block) return;
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    auto* base = reinterpret_cast<char*>(at - at % kChunk);
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(chunks_.begin(), chunks_.end(),
                                 [&](const Chunk& c) { return c.base == base; });
    if (it == chunks_.end()) return;  // not this pool's
    *static_cast<void**>(block) = it->free;
    it->free = block;
    if (--it->live == 0 && chunks_.size() > 1) {
        delete_chunk(it->base);
        chunks_.erase(it);
    }
}

}  // namespace zibble
