#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zibble::net {

// A slot kept for a player whose connection dropped, under its reconnect token.
struct ReservedSlot {
    int64_t snake_id = -1;
    std::string name;
    double expires = 0.0;   // server time
    std::string player_id;  // empty unless the player was verified
};

// A room's kept slots by reconnect token, oldest first.
class ReservedSlots {
  public:
    using Entry = std::pair<uint32_t, ReservedSlot>;

    ReservedSlot* find(uint32_t token);
    // Keeps `slot` under `token`, in place of an older one under the same token.
    void keep(uint32_t token, ReservedSlot slot);
    void erase(uint32_t token);
    // Takes out the slots expired at `now`, oldest first.
    std::vector<Entry> take_expired(double now);

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    const std::vector<Entry>& entries() const { return slots_; }

  private:
    std::vector<Entry> slots_;
};

}  // namespace zibble::net
