#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/game_config.h"
#include "core/snake_path.h"
#include "core/vec2.h"
#include "view/world_view.h"

namespace zibble {

// One snake of a mirrored room: what is shown, its trail, and the samples
// the server sent of it, as parallel columns in strictly rising tick order.
//
// Packed flags (32 bits): the low byte is the snapshot entry's flag byte;
// bits 8-11 the kind of the first active power, 12-15 of the second, 16-23
// the punches left.
struct NetSnake {
    std::shared_ptr<SnakeView> view = std::make_shared<SnakeView>();
    SnakePath path{GameConfig::PATH_MIN_STEP};
    bool spawned = false;  // only spawned snakes are visible
    int64_t spawn_tick = 0;
    int64_t committed = -1;    // newest sample tick laid into the trail
    int64_t extrap_tick = -1;  // sample extrapolated from last frame, -1 none
    Vec2 err;                  // position blend error
    double aerr = 0.0;         // heading blend error

    std::vector<int32_t> h_tick;
    std::vector<Vec2> h_pos;
    std::vector<float> h_angle;
    std::vector<float> h_mass;
    std::vector<uint32_t> h_flags;
    std::vector<float> h_ptime;
    std::vector<float> h_pt2;

    // Full duration of each power kind, seconds; 0 when unknown.
    std::array<double, GameConfig::POWER_KIND_COUNT> pdur{};

    int size() const { return static_cast<int>(h_tick.size()); }
    bool empty() const { return h_tick.empty(); }

    // Appends a sample unless its tick is not newer than the newest held.
    void push(int64_t tick, Vec2 pos, double angle, double mass, uint32_t flags, double ptime,
              double pt2 = 0.0);
    // Drops old samples, keeping the newest at or before `tick` and at least
    // two; only in batches (8 or more at once, or any once 48 are held).
    void trim_before(int64_t tick);
    // Drops every sample older than `tick`.
    void drop_before_tick(int64_t tick);
    // Index of the sample with this tick, -1 when not held.
    int find_tick(int64_t tick) const;
    // Index of the newest sample at or before `rt`, -1 when all are newer.
    int newest_at_or_before(double rt) const;

  private:
    void erase_front(int k);
};

}  // namespace zibble
