#pragma once

#include <cstddef>
#include <vector>

#include "core/huge_page_allocator.h"

namespace zibble {

// Runs of whole pages from chunks of one huge page each, advised as huge
// pages, for arrays from kSmallest bytes to just under a huge page: a small
// world's grids share huge pages at about their own sizes instead of each
// sitting in small pages of the heap, or each taking a huge page of its own.
// First fit, so that runs stay packed into the oldest chunks; a chunk whose
// runs are all given back is returned to the system, except the last one.
// Safe to share between threads.
namespace huge_page_arena {
inline constexpr std::size_t kPage = 4096;
inline constexpr std::size_t kSmallest = std::size_t{64} << 10;

// bytes at most a huge page.
void* take(std::size_t bytes);
// A run of take(bytes), with the same bytes; null is ignored.
void give(void* p, std::size_t bytes) noexcept;
std::size_t chunk_count();
}  // namespace huge_page_arena

// HugePageAllocator with the middle-sized arrays (from 64 KiB to a huge page)
// in the arena's shared huge pages: for arrays whose capacity is mostly in
// use (a grid's cells and slots). An array whose capacity runs far ahead of
// its size is better left to HugePageAllocator: in a huge page its untouched
// reserve is resident, where on the heap it costs nothing.
template <typename T>
struct PackedHugePageAllocator {
    using value_type = T;

    PackedHugePageAllocator() = default;
    template <typename U>
    PackedHugePageAllocator(const PackedHugePageAllocator<U>&) noexcept {}

    static bool in_arena(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        return kHugePagesAdvised && bytes >= huge_page_arena::kSmallest && bytes < kHugePageBytes;
    }
    T* allocate(std::size_t n) {
        if (in_arena(n)) return static_cast<T*>(huge_page_arena::take(n * sizeof(T)));
        return HugePageAllocator<T>{}.allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (in_arena(n))
            huge_page_arena::give(p, n * sizeof(T));
        else
            HugePageAllocator<T>{}.deallocate(p, n);
    }
    template <typename U>
    bool operator==(const PackedHugePageAllocator<U>&) const noexcept {
        return true;
    }
};

template <typename T>
using PackedHugePageVector = std::vector<T, PackedHugePageAllocator<T>>;

}  // namespace zibble
