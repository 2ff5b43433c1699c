/*
 * Hands out and takes back the small ids that stand for snakes on the wire. wire_ and sim_ mirror
 * each other, so assign and release must change both. free_ is a queue with the longest-freed id
 * in front, which holds as long as release is called with ticks that do not go back.
 */
#include "net/server/wire_ids.h"

namespace zibble::net {

int WireIds::assign(int64_t sim_id, int64_t tick) {
    if (sim_id < 0) return -1;
    auto it = wire_.find(sim_id);
    if (it != wire_.end()) return it->second;
    int id = -1;
    const bool reuse_ready = !free_.empty() && free_.front().second <= tick;
    // A waiting id is taken early only once next_ has passed MAX. Otherwise an id freed at tick
    // 100 is ready at 100 + 1800 = 1900.
    if (!free_.empty() && (reuse_ready || next_ > MAX)) {
        id = free_.front().first;
        free_.pop_front();
    } else if (next_ <= MAX) {
        id = next_++;
    } else {
        // Every id is held by a snake the simulation still has.
        if (!ran_out_) {
            ran_out_ = true;
            notice_due_ = true;
        }
        return -1;
    }
    cached_.put(sim_id, &wire_.emplace(sim_id, id).first->second);
    sim_[id] = sim_id;
    return id;
}

int WireIds::lookup(int64_t sim_id) const {
    if (sim_id < 0) return -1;
    if (const int* id = cached_.get(sim_id)) return *id;
    auto it = wire_.find(sim_id);
    return it == wire_.end() ? -1 : it->second;
}

int64_t WireIds::sim_id(int wire_id) const {
    auto it = sim_.find(wire_id);
    return it == sim_.end() ? -1 : it->second;
}

void WireIds::release(int64_t sim_id, int64_t tick) {
    auto it = wire_.find(sim_id);
    if (it == wire_.end()) return;
    const int id = it->second;
    // Must come before the erase: the cache holds a pointer into the entry that goes away.
    cached_.forget(sim_id);
    wire_.erase(it);
    sim_.erase(id);
    free_.emplace_back(id, tick + REUSE_TICKS);
}

bool WireIds::take_exhausted_notice() {
    const bool due = notice_due_;
    notice_due_ = false;
    return due;
}

void WireIds::skip_to(int next, std::deque<std::pair<int, int64_t>> freed) {
    next_ = next;
    free_ = std::move(freed);
}

}  // namespace zibble::net
