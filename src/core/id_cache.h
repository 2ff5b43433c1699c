#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zibble {

// A direct-mapped cache in front of a table of items by id (the table stays
// the owner and the authority). Ids are handed out in sequence, so the live
// ones rarely share a slot: most look-ups are one compare instead of a walk
// through a hash table's or a tree's nodes. Whoever erases an id from the
// table forgets it here too; a slot shared by two ids holds the one put
// last, and the other is looked up in the table.
template <class T, class Id = int, std::size_t Slots = 1024>
class IdCache {
    static_assert((Slots & (Slots - 1)) == 0, "a power of two");

  public:
    void put(Id id, T* item) { slots_[slot_of(id)] = Slot{id, item}; }

    void forget(Id id) {
        Slot& s = slots_[slot_of(id)];
        if (s.id == id) s = Slot{};
    }

    // Null when `id` is not cached (the table may still have it).
    T* get(Id id) const {
        const Slot& s = slots_[slot_of(id)];
        return s.id == id ? s.item : nullptr;
    }

    void clear() { slots_.fill(Slot{}); }

  private:
    struct Slot {
        Id id = 0;
        T* item = nullptr;  // null in an empty slot, whatever `id` asks
    };
    static std::size_t slot_of(Id id) { return static_cast<std::size_t>(id) & (Slots - 1); }

    std::array<Slot, Slots> slots_{};
};

}  // namespace zibble
