#pragma once

// Plain value types that travel inside several messages.

#include <string>

namespace zibble::Protocol {

// A world position (world units).
struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

// One ranking entry: a leaderboard line or a final-ranking line. On the wire
// the id is a wire id.
struct RankEntry {
    int id = 0;
    std::string name;
    double mass = 0.0;
    int skin = 0;
    friend bool operator==(const RankEntry&, const RankEntry&) = default;
};

}  // namespace zibble::Protocol
