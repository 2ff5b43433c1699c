#pragma once

#include <cstdint>
#include <string>

namespace zibble {

// One line of a leaderboard or a final ranking, best first.
struct LeaderboardEntry {
    int64_t id = -1;
    std::string name;
    double mass = 0.0;
    int skin = 0;
    bool operator==(const LeaderboardEntry&) const = default;
};

}  // namespace zibble
