#include "net/server/room_records.h"

#include <algorithm>

namespace zibble::net {

void Room::init_stats() {
    snap_tick.fill(-1);
    snap_time.fill(0.0);
    reset_stats();
}

void Room::reset_stats() {
    hist_tick.fill(0);
    hist_gap.fill(0);
    tick_max = 0.0;
    gap_max = 0.0;
}

int Room::active_peers() const {
    int n = 0;
    for (const PeerInfo* p : peers)
        n += p->idle ? 0 : 1;
    return n;
}

bool Room::is_admitted(const PeerInfo* p) const {
    return std::find(peers.begin(), peers.end(), p) != peers.end();
}

ReservedSlot* Room::find_reserved(uint32_t token) {
    for (auto& [t, slot] : reserved)
        if (t == token) return &slot;
    return nullptr;
}

void Room::erase_reserved(uint32_t token) {
    std::erase_if(reserved, [token](const auto& e) { return e.first == token; });
}

}  // namespace zibble::net
