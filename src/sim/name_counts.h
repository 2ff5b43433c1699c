#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zibble {

// How many snakes bear each name, by a 64-bit hash of the name in an open-
// addressed table (two names that hash alike would count as one: at the few
// thousand names a world holds, a chance of about 2^-40). Names no snake bears
// any more keep their entry at 0, so a world whose names come and go stops
// allocating once it has seen them; the table doubles when half full.
class NameCounts {
  public:
    void add(std::string_view name) { entry(name) += 1; }
    void remove(std::string_view name) { entry(name) -= 1; }
    int count(std::string_view name) const;

  private:
    struct Slot {
        uint64_t hash = 0;  // 0: empty (a name hashing to 0 is stored as 1)
        int count = 0;
    };
    static uint64_t hash_of(std::string_view name);
    int& entry(std::string_view name);
    void grow();

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace zibble
