#pragma once
// Internal to the ws library: the record of messages on their way out.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zibble {

// Messages handed to a connection's stream whose bytes are not all on the
// socket yet: where each one's frame ends in the stream's bytes, and its
// payload size. A flat ring: once grown to what the connection queues, a
// message costs no allocation, and when everything is written (the usual
// case) forgetting it reads none of the entries.
class StagedMessages {
  public:
    // `end` never decreases from one message to the next.
    void push(std::uint64_t end, std::size_t size) {
        if (count_ == ring_.size()) grow();
        ring_[(head_ + count_) & mask()] = Entry{end, size};
        ++count_;
        bytes_ += size;
        last_end_ = end;
    }

    // Forgets the messages that are all on the socket once `written` bytes
    // are; returns their payload bytes.
    std::size_t settle(std::uint64_t written) {
        if (count_ == 0) return 0;
        if (written >= last_end_) {
            const std::size_t all = bytes_;
            clear();
            return all;
        }
        std::size_t freed = 0;
        while (count_ > 0 && ring_[head_].end <= written) {
            freed += ring_[head_].size;
            head_ = (head_ + 1) & mask();
            --count_;
        }
        bytes_ -= freed;
        return freed;
    }

    void clear() {
        head_ = 0;
        count_ = 0;
        bytes_ = 0;
    }

    std::size_t size() const { return count_; }
    std::size_t bytes() const { return bytes_; }

  private:
    struct Entry {
        std::uint64_t end = 0;
        std::size_t size = 0;
    };

    // The ring's size is a power of two.
    std::size_t mask() const { return ring_.size() - 1; }

    // Doubles the ring, its entries in order from the start.
    void grow() {
        std::vector<Entry> next(ring_.empty() ? 8 : 2 * ring_.size());
        for (std::size_t i = 0; i < count_; ++i)
            next[i] = ring_[(head_ + i) & mask()];
        ring_ = std::move(next);
        head_ = 0;
    }

    std::vector<Entry> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
    std::uint64_t last_end_ = 0;
};

}  // namespace zibble
