#pragma once

#include <array>
#include <cstddef>

#include "core/game_config.h"

namespace zibble {

// One active power of a snake.
struct PowerEntry {
    PowerUp kind = PowerUp::NONE;
    double time_left = 0.0;  // seconds
    double duration = 0.0;   // seconds
    constexpr bool operator==(const PowerEntry&) const = default;
};

// A snake's active powers in the order gained, at most MAX_ACTIVE_POWERS,
// stored inline so that gaining and losing powers never allocates.
class PowerList {
  public:
    static constexpr std::size_t CAPACITY = GameConfig::MAX_ACTIVE_POWERS;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == CAPACITY; }
    PowerEntry& operator[](std::size_t i) { return items_[i]; }
    const PowerEntry& operator[](std::size_t i) const { return items_[i]; }
    PowerEntry* begin() { return items_.data(); }
    PowerEntry* end() { return items_.data() + count_; }
    const PowerEntry* begin() const { return items_.data(); }
    const PowerEntry* end() const { return items_.data() + count_; }

    // Index of the kind, -1 when not held.
    int index_of(PowerUp kind) const {
        for (std::size_t i = 0; i < count_; ++i)
            if (items_[i].kind == kind) return static_cast<int>(i);
        return -1;
    }
    // Appends when there is room; returns false (and changes nothing) when full.
    bool push_back(const PowerEntry& e) {
        if (count_ == CAPACITY) return false;
        items_[count_++] = e;
        return true;
    }
    // Removes entry i, keeping the order of the others.
    void erase(std::size_t i) {
        if (i >= count_ || i >= CAPACITY) return;
        for (std::size_t j = i; j + 1 < count_ && j + 1 < CAPACITY; ++j)
            items_[j] = items_[j + 1];
        --count_;
    }
    void clear() { count_ = 0; }

  private:
    std::array<PowerEntry, CAPACITY> items_{};
    std::size_t count_ = 0;
};

}  // namespace zibble
