/*
 * Scans a room's admitted list, leaving out joining peers, to count the non-idle and test
 * membership by pointer.
 */
#include "net/server/room_records.h"

#include <algorithm>

namespace zibble::net {

int Room::active_peers() const {
    int n = 0;
    for (const PeerInfo* p : peers)
        n += p->idle ? 0 : 1;
    return n;
}

bool Room::is_admitted(const PeerInfo* p) const {
    return std::find(peers.begin(), peers.end(), p) != peers.end();
}

}  // namespace zibble::net
