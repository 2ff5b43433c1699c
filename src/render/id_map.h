#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zibble {

// A map from snake ids to small values (pointers, indices), by open
// addressing with linear probing. It allocates only when it grows, so lookups,
// inserts and removals in a warm frame cost no heap allocation.
template <typename T>
class IdMap {
  public:
    explicit IdMap(size_t capacity = 64) { rehash(capacity); }

    // The value of `id`, or T{} when absent.
    T get(int64_t id) const {
        if (id == kEmpty) return T{};
        for (size_t i = slot_of(id);; i = (i + 1) & mask_) {
            if (keys_[i] == id) return values_[i];
            if (keys_[i] == kEmpty) return T{};
        }
    }
    bool contains(int64_t id) const {
        if (id == kEmpty) return false;
        for (size_t i = slot_of(id);; i = (i + 1) & mask_) {
            if (keys_[i] == id) return true;
            if (keys_[i] == kEmpty) return false;
        }
    }
    void set(int64_t id, T value) {
        if (id == kEmpty) return;
        if ((size_ + 1) * 2 > keys_.size()) rehash(keys_.size() * 2);
        size_t i = slot_of(id);
        while (keys_[i] != kEmpty && keys_[i] != id)
            i = (i + 1) & mask_;
        if (keys_[i] == kEmpty) ++size_;
        keys_[i] = id;
        values_[i] = value;
    }
    void erase(int64_t id) {
        if (id == kEmpty) return;
        size_t i = slot_of(id);
        while (keys_[i] != id) {
            if (keys_[i] == kEmpty) return;
            i = (i + 1) & mask_;
        }
        // Backward shift: later entries of the same probe run move up.
        size_t hole = i;
        for (size_t j = (hole + 1) & mask_; keys_[j] != kEmpty; j = (j + 1) & mask_) {
            size_t home = slot_of(keys_[j]);
            bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
            if (movable) {
                keys_[hole] = keys_[j];
                values_[hole] = values_[j];
                hole = j;
            }
        }
        keys_[hole] = kEmpty;
        values_[hole] = T{};
        --size_;
    }
    void clear() {
        for (auto& k : keys_)
            k = kEmpty;
        for (auto& v : values_)
            v = T{};
        size_ = 0;
    }
    size_t size() const { return size_; }

  private:
    static constexpr int64_t kEmpty = INT64_MIN;

    size_t slot_of(int64_t id) const {
        uint64_t h = static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 32) & mask_;
    }
    void rehash(size_t capacity) {
        size_t n = 16;
        while (n < capacity)
            n *= 2;
        std::vector<int64_t> old_keys = std::move(keys_);
        std::vector<T> old_values = std::move(values_);
        keys_.assign(n, kEmpty);
        values_.assign(n, T{});
        mask_ = n - 1;
        size_ = 0;
        for (size_t i = 0; i < old_keys.size(); ++i)
            if (old_keys[i] != kEmpty) set(old_keys[i], old_values[i]);
    }

    std::vector<int64_t> keys_;
    std::vector<T> values_;
    size_t mask_ = 0;
    size_t size_ = 0;
};

}  // namespace zibble
