#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>

#include "core/id_cache.h"

namespace zibble::net {

// A room's wire ids: the small numbers (1..MAX) that name snakes on the wire
// in place of the simulation's ids. A freed id waits REUSE_TICKS before it is
// given again, so that no client can mistake a new snake for one it still
// shows; once every id was given, the oldest freed one is taken at once.
class WireIds {
  public:
    static constexpr int MAX = 32000;
    static constexpr int REUSE_TICKS = 30 * 60;

    WireIds() = default;
    // The cache points into the table, so a copy would point into another's.
    WireIds(const WireIds&) = delete;
    WireIds& operator=(const WireIds&) = delete;
    WireIds(WireIds&&) = default;
    WireIds& operator=(WireIds&&) = default;

    // The snake's wire id, given now if it has none; -1 when every id is in use
    // (or for a negative simulation id).
    int assign(int64_t sim_id, int64_t tick);
    // The snake's wire id, or -1.
    int lookup(int64_t sim_id) const;
    // The simulation id behind a wire id, or -1.
    int64_t sim_id(int wire_id) const;
    // Frees the snake's id; it may return REUSE_TICKS after `tick`.
    void release(int64_t sim_id, int64_t tick);
    // True once, at the first assign that found no id.
    bool take_exhausted_notice();

    // Freed ids with the first tick each may return, oldest first.
    const std::deque<std::pair<int, int64_t>>& freed() const { return free_; }
    // Starts as if ids 1..next-1 had all been given (tests and drills).
    void skip_to(int next, std::deque<std::pair<int, int64_t>> freed = {});

  private:
    std::unordered_map<int64_t, int> wire_;     // snake id to wire id
    IdCache<const int, int64_t, 256> cached_;   // of wire_, for the look-ups of every snapshot
    std::unordered_map<int, int64_t> sim_;      // wire id to snake id
    std::deque<std::pair<int, int64_t>> free_;  // freed id, first tick it may return
    int next_ = 1;
    bool ran_out_ = false;
    bool notice_due_ = false;
};

}  // namespace zibble::net
