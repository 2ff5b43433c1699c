#pragma once

// A set of ids held in one array (open addressing, linear probing): no
// allocation per id, one cache line per look-up most of the time. For the
// encoder's records of what clients were told, which change with every
// pellet eaten or dropped. Iteration order is the array's: callers that
// need an order sort what they collect.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace zibble::net {

class IdSet {
  public:
    bool contains(int64_t id) const {
        if (slots_.empty() || id == EMPTY) return false;
        for (std::size_t i = home(id);; i = (i + 1) & mask_) {
            if (slots_[i] == id) return true;
            if (slots_[i] == EMPTY) return false;
        }
    }

    // True when the id was not in the set yet.
    bool insert(int64_t id) {
        if (id == EMPTY) return false;
        if ((size_ + 1) * 4 > slots_.size() * 3) grow();
        std::size_t i = home(id);
        for (; slots_[i] != EMPTY; i = (i + 1) & mask_)
            if (slots_[i] == id) return false;
        slots_[i] = id;
        ++size_;
        return true;
    }

    // True when the id was in the set.
    bool erase(int64_t id) {
        if (slots_.empty() || id == EMPTY) return false;
        std::size_t i = home(id);
        for (; slots_[i] != id; i = (i + 1) & mask_)
            if (slots_[i] == EMPTY) return false;
        // Later ids of the same run move back into the gap, so that every id
        // stays reachable from its home slot without markers.
        std::size_t gap = i;
        for (std::size_t j = (i + 1) & mask_; slots_[j] != EMPTY; j = (j + 1) & mask_) {
            const std::size_t h = home(slots_[j]);
            // Movable unless its home lies cyclically in (gap, j].
            const bool stays = gap <= j ? (gap < h && h <= j) : (gap < h || h <= j);
            if (stays) continue;
            slots_[gap] = slots_[j];
            gap = j;
        }
        slots_[gap] = EMPTY;
        --size_;
        return true;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Empties the set and keeps its room.
    void clear() {
        if (size_ == 0) return;
        std::fill(slots_.begin(), slots_.end(), EMPTY);
        size_ = 0;
    }

    template <class F>
    void for_each(F&& fn) const {
        for (int64_t id : slots_)
            if (id != EMPTY) fn(id);
    }

  private:
    // The one value that cannot be held: no id is this negative.
    static constexpr int64_t EMPTY = std::numeric_limits<int64_t>::min();

    std::size_t home(int64_t id) const {
        // Fibonacci hashing: consecutive ids spread over the whole array.
        return static_cast<std::size_t>((static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull) >>
                                        shift_) &
               mask_;
    }

    void grow() {
        std::vector<int64_t> old = std::move(slots_);
        const std::size_t capacity = old.empty() ? 16 : old.size() * 2;
        slots_.assign(capacity, EMPTY);
        mask_ = capacity - 1;
        shift_ = 64;
        for (std::size_t c = capacity; c > 1; c >>= 1)
            --shift_;
        size_ = 0;
        for (int64_t id : old)
            if (id != EMPTY) insert(id);
    }

    std::vector<int64_t> slots_;
    std::size_t mask_ = 0;
    int shift_ = 64;
    std::size_t size_ = 0;
};

}  // namespace zibble::net
