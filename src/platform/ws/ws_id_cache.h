#pragma once
// Internal to the ws library: a quick look-up of connections by their id.

#include <array>
#include <cstddef>

namespace zibble {

// A direct-mapped cache in front of a table of connections by id (the
// table stays the owner and the authority). Ids are handed out in
// sequence, so the open ones rarely share a slot: most look-ups are one
// compare instead of a hash table's walk. Whoever erases an id from the
// table forgets it here too; a slot shared by two ids holds the one put
// last, and the other is looked up in the table.
template <class T>
class IdCache {
  public:
    void put(int id, T* item) { slots_[slot_of(id)] = Slot{id, item}; }

    void forget(int id) {
        Slot& s = slots_[slot_of(id)];
        if (s.id == id) s = Slot{};
    }

    // Null when `id` is not cached (the table may still have it).
    T* get(int id) const {
        const Slot& s = slots_[slot_of(id)];
        return s.id == id ? s.item : nullptr;
    }

    void clear() { slots_.fill(Slot{}); }

  private:
    static constexpr std::size_t SLOTS = 1024;  // a power of two
    struct Slot {
        int id = 0;
        T* item = nullptr;  // null in an empty slot, whatever `id` asks
    };
    static std::size_t slot_of(int id) { return static_cast<unsigned>(id) & (SLOTS - 1); }

    std::array<Slot, SLOTS> slots_{};
};

}  // namespace zibble
