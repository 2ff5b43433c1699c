/*
 * Keeps slots in a flat list searched from the front, one entry per token; a replaced slot stays
 * at its old position.
 */
#include "net/server/reserved_slots.h"

#include <algorithm>

namespace zibble::net {

ReservedSlot* ReservedSlots::find(uint32_t token) {
    for (auto& [t, slot] : slots_)
        if (t == token) return &slot;
    return nullptr;
}

void ReservedSlots::keep(uint32_t token, ReservedSlot slot) {
    if (ReservedSlot* old = find(token)) {
        *old = std::move(slot);
    } else {
        slots_.emplace_back(token, std::move(slot));
    }
}

void ReservedSlots::erase(uint32_t token) {
    std::erase_if(slots_, [token](const Entry& e) { return e.first == token; });
}

std::vector<ReservedSlots::Entry> ReservedSlots::take_expired(double now) {
    std::vector<Entry> out;
    // Expired entries, including one due exactly now, are copied out first, since erasing here
    // would invalidate the loop's iterators.
    for (const Entry& e : slots_)
        if (now >= e.second.expires) out.push_back(e);
    for (const Entry& e : out)
        erase(e.first);
    return out;
}

}  // namespace zibble::net
