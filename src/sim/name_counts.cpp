/*
 * Linear probing in a power-of-two table: a search starts at the hash's low bits and stops at its
 * hash or the first empty slot, which works because entries are never erased.
 */
#include "sim/name_counts.h"

namespace zibble {

uint64_t NameCounts::hash_of(std::string_view name) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h == 0 ? 1 : h;
}

int NameCounts::count(std::string_view name) const {
    // With no slots the mask would wrap round and index nothing.
    if (slots_.empty()) return 0;
    const uint64_t h = hash_of(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        if (slots_[i].hash == h) return slots_[i].count;
        if (slots_[i].hash == 0) return 0;
    }
}

int& NameCounts::entry(std::string_view name) {
    // Keeps empty slots so that probes end: 32 used of 64 gives 66 > 64, hence 128, even when the
    // name is already present.
    if ((used_ + 1) * 2 > slots_.size()) grow();
    const uint64_t h = hash_of(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = h & mask;
    while (slots_[i].hash != h && slots_[i].hash != 0)
        i = (i + 1) & mask;
    if (slots_[i].hash == 0) {
        slots_[i].hash = h;
        ++used_;
    }
    return slots_[i].count;
}

void NameCounts::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.hash == 0) continue;
        std::size_t i = s.hash & mask;
        // Stored hashes are distinct, so only a free slot is sought; used_ stays the same.
        while (slots_[i].hash != 0)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

}  // namespace zibble
