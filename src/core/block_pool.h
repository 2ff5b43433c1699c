#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace zibble {

// Fixed-size blocks cut from chunks of one huge page each (where huge pages
// can be asked for; else of 64 KiB), for records that every tick visits one
// after another (a world's snakes): they sit together in few pages instead of
// being scattered through the heap. A chunk whose
// blocks are all given back is returned to the system, except the last one.
// Safe to share between threads.
class BlockPool {
  public:
    static const std::size_t kChunkBytes;

    // Blocks of `size` bytes, rounded up to a multiple of `align` (a power
    // of two, at most a chunk's alignment).
    BlockPool(std::size_t size, std::size_t align);
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool();

    void* take();
    // A block from take() of this pool; null is ignored.
    void give(void* block) noexcept;

    std::size_t block_size() const { return size_; }
    std::size_t chunk_count() const;

  private:
    struct Chunk {
        char* base = nullptr;
        void* free = nullptr;   // given-back blocks, each holding the next one's address
        std::size_t fresh = 0;  // offset of the never-used rest
        std::size_t live = 0;
    };
    std::size_t size_;
    mutable std::mutex mutex_;
    std::vector<Chunk> chunks_;
};

// A base that makes `new T` take T's blocks from one pool of the process
// (other sizes, a derived class's, come from the heap).
template <typename T>
class PoolAllocated {
  public:
    static void* operator new(std::size_t size) {
        return size == sizeof(T) ? pool().take()
                                 : ::operator new (size, std::align_val_t{alignof(T)});
    }
    static void* operator new(std::size_t size, std::align_val_t) { return operator new(size); }
    static void operator delete(void* p, std::size_t size) noexcept {
        if (size == sizeof(T))
            pool().give(p);
        else
            ::operator delete (p, std::align_val_t{alignof(T)});
    }
    static void operator delete(void* p, std::size_t size, std::align_val_t) noexcept {
        operator delete(p, size);
    }

  private:
    static BlockPool& pool() {
        // Never destroyed: a block may be given back during static destruction.
        static BlockPool* const shared = new BlockPool(sizeof(T), alignof(T));
        return *shared;
    }
};

}  // namespace zibble
