#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace zibble {

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(MADV_HUGEPAGE)
inline constexpr bool kHugePagesAdvised = true;
// Asks the kernel to back [p, p + bytes) with huge pages (a hint: where it
// cannot, the pages stay small). p and bytes are multiples of a huge page.
inline void advise_huge_pages(void* p, std::size_t bytes) {
    madvise(p, bytes, MADV_HUGEPAGE);
}
#else
inline constexpr bool kHugePagesAdvised = false;
inline void advise_huge_pages(void*, std::size_t) {}
#endif

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// `bytes` of storage aligned to `align` (a power of two), advised as huge
// pages; where huge pages can be asked for, both are multiples of one.
inline void* new_huge_page_storage(std::size_t bytes, std::size_t align = kHugePageBytes) {
    void* p = ::operator new (bytes, std::align_val_t{align});
    advise_huge_pages(p, bytes);
    return p;
}
inline void delete_huge_page_storage(void* p, std::size_t align = kHugePageBytes) noexcept {
    ::operator delete (p, std::align_val_t{align});
}

// An allocator for arrays that can grow to megabytes (a large world's grids):
// an array of at least a huge page is placed on huge-page boundaries and the
// kernel is asked to back it with huge pages, so that walking it costs few
// address-translation misses. Smaller arrays come from the usual heap, so a
// small world pays nothing for it. Where huge pages cannot be asked for, it is
// the usual allocator.
template <typename T>
struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (!kHugePagesAdvised || bytes < kHugePageBytes) return std::allocator<T>{}.allocate(n);
        const std::size_t whole = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
        return static_cast<T*>(new_huge_page_storage(whole));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (!kHugePagesAdvised || n * sizeof(T) < kHugePageBytes) {
            std::allocator<T>{}.deallocate(p, n);
            return;
        }
        delete_huge_page_storage(p);
    }
    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

template <typename T>
using HugePageVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace zibble
