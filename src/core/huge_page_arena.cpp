#include "core/huge_page_arena.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zibble::huge_page_arena {

namespace {
constexpr std::size_t kChunk = kHugePageBytes;
constexpr std::size_t kPages = kChunk / kPage;

struct Chunk {
    char* base = nullptr;
    std::array<uint64_t, kPages / 64> used{};  // a bit per page
    std::size_t live = 0;                      // runs handed out

    bool page_used(std::size_t i) const { return (used[i >> 6] >> (i & 63)) & 1u; }
    void set_pages(std::size_t first, std::size_t count, bool on) {
        for (std::size_t i = first; i < first + count; ++i) {
            const uint64_t bit = uint64_t{1} << (i & 63);
            if (on)
                used[i >> 6] |= bit;
            else
                used[i >> 6] &= ~bit;
        }
    }
    // The first run of `count` free pages, or kPages.
    std::size_t find_run(std::size_t count) const {
        std::size_t run = 0;
        for (std::size_t i = 0; i < kPages; ++i) {
            run = page_used(i) ? 0 : run + 1;
            if (run == count) return i + 1 - count;
        }
        return kPages;
    }
};

struct Arena {
    std::mutex mutex;
    std::vector<Chunk> chunks;
};

Arena& arena() {
    // Never destroyed: an array may be given back during static destruction.
    static Arena* const shared = new Arena;
    return *shared;
}

std::size_t pages_of(std::size_t bytes) {
    return (std::max(bytes, std::size_t{1}) + kPage - 1) / kPage;
}
}  // namespace

void* take(std::size_t bytes) {
    const std::size_t count = pages_of(bytes);
    if (count > kPages) throw std::bad_alloc();  // not an arena size
    Arena& a = arena();
    std::lock_guard lock(a.mutex);
    // The first chunk with room: runs stay packed into the oldest chunks.
    for (Chunk& c : a.chunks) {
        const std::size_t first = c.find_run(count);
        if (first == kPages) continue;
        c.set_pages(first, count, true);
        ++c.live;
        return c.base + first * kPage;
    }
    a.chunks.reserve(a.chunks.size() + 1);  // so that a failure leaves nothing behind
    Chunk c;
    c.base = static_cast<char*>(new_huge_page_storage(kChunk));
    c.set_pages(0, count, true);
    c.live = 1;
    a.chunks.push_back(c);
    return c.base;
}

void give(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    auto* base = reinterpret_cast<char*>(at - at % kChunk);
    Arena& a = arena();
    std::lock_guard lock(a.mutex);
    const auto it = std::find_if(a.chunks.begin(), a.chunks.end(),
                                 [&](const Chunk& c) { return c.base == base; });
    if (it == a.chunks.end()) return;  // not the arena's
    it->set_pages((at % kChunk) / kPage, pages_of(bytes), false);
    if (--it->live == 0 && a.chunks.size() > 1) {
        delete_huge_page_storage(it->base);
        a.chunks.erase(it);
    }
}

std::size_t chunk_count() {
    Arena& a = arena();
    std::lock_guard lock(a.mutex);
    return a.chunks.size();
}

}  // namespace zibble::huge_page_arena
