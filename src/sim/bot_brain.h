#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/block_pool.h"
#include "sim/bot_tiers.h"
#include "sim/bot_view.h"

namespace zibble {

class GameSim;
class SimSnake;

// Steering brain of one life of a bot (and of the benchmark's own snake).
//
// It steers only as a player's input does (GameSim::steer, set_input's body),
// after its tier's reaction delay. The world drives it:
//   - constructed when the world adds a bot, before placing it;
//   - renew() when a dead bot respawns as a new bot: the brain becomes what a
//     newly constructed one would be (new tier, personality and phase) but
//     keeps its scratch storage, so a respawn allocates nothing;
//   - on_spawn() every time its snake is placed, after position and heading;
//   - think() on the think ticks of a played round, for a live snake;
//   - apply() in every played tick in which pending_at >= 0, right after the
//     think of that tick; it hands a due decision to GameSim::steer.
// All randomness comes from the world's generator in a fixed order, so seeded
// worlds replay their bots exactly. A think allocates nothing once its scratch
// has grown. On a line's boundary, so that what every tick reads of it (the
// schedule's offset and the pending decision's tick) is one line; in a pool
// with the other brains, so that the think pass stays in few pages.
class alignas(64) BotBrain : public PoolAllocated<BotBrain> {
  public:
    // Seconds a dead bot waits before it respawns (drawn by the world).
    static constexpr double RESPAWN_MIN = 1.5;
    static constexpr double RESPAWN_MAX = 3.0;
    // Seconds without hunting at the start of a life.
    static constexpr double START_HUNT_COOLDOWN_MIN = 2.0;
    static constexpr double START_HUNT_COOLDOWN_MAX = 6.0;

    // Constants of the decisions (units, seconds, radians).
    static constexpr double HUNT_COOLDOWN_MIN = 4.0;  // pause after a hunt ends
    static constexpr double HUNT_COOLDOWN_MAX = 8.0;
    static constexpr double HUNT_DURATION = 2.5;
    static constexpr double HUNT_MIN_MASS = 28.0;
    static constexpr double HUNT_HUMAN_MIN_MASS = 25.0;  // lighter humans are left alone
    static constexpr double HUNT_HUMAN_FACTOR = 0.85;
    static constexpr double WOBBLE_FREQ = 6.9;
    static constexpr double SATED_GREED = 0.35;
    static constexpr double SATED_RANGE = 0.55;
    static constexpr double PICKUP_SCORE = 14.0;
    static constexpr double FOOD_SCAN_FORWARD = 0.3;
    static constexpr double FOOD_SCAN_HALF = 0.75;
    static constexpr double WALL_KEEP = 30.0;
    static constexpr std::array<double, 3> PROBE_FRACTIONS = {0.34, 0.67, 1.0};
    static constexpr double PUNCH_SEEK = 240.0;
    static constexpr double PUNCH_AIM = 0.5;
    static constexpr double PUNCH_LEAD = 240.0;
    static constexpr double PUNCH_PROBE_SCALE = 0.5;

    // What the last think went for, for tests and diagnostics.
    enum class Goal : uint8_t { NONE, DODGE, FLEE, PUNCH, HUNT, FOOD, WANDER };

    BotBrain(GameSim& world, SimSnake& snake);
    BotBrain(const BotBrain&) = delete;
    BotBrain& operator=(const BotBrain&) = delete;

    void renew(GameSim& world, SimSnake& snake);
    void on_spawn(GameSim& world, SimSnake& snake);
    void think(GameSim& world, SimSnake& snake);
    void apply(GameSim& world, SimSnake& snake);

    // Names a new bot (exclude_id -1) or a respawning one (its id, its old name
    // as `avoid`): a name from NAMES that no other snake bears and that is not
    // `avoid`; after 16 misses a drawn name with the smallest free number from 2.
    // The name is written into `out`, reusing its buffer; `avoid` must not view `out`.
    static void pick_name(GameSim& world, int64_t exclude_id, std::string_view avoid,
                          std::string& out);
    static std::string pick_name(GameSim& world, int64_t exclude_id, std::string_view avoid = {});

    // Fixed for the brain's life, but for pending_at: the due tick of the
    // pending decision (-1: none), beside the offset every tick reads with it.
    Tier tier = Tier::NORMAL;
    int64_t phase = 0;  // offset in the think schedule
    int64_t pending_at = -1;
    double greed = 1.0;
    double ambition = 0.0;
    double wobble_phase = 0.0;
    // Random walk heading.
    double wander_angle = 0.0;
    // Pending decision: heading (wrapped) and boost wish, due at pending_at.
    double pending_heading = 0.0;
    bool pending_boost = false;
    // Hunt state.
    int64_t prey_id = -1;
    int64_t hunt_end = 0;
    int64_t hunt_cooldown_end = 0;
    // Outcome of the last think.
    Goal last_goal = Goal::NONE;
    bool last_feeler_search = false;

  private:
    // The swept circle of another head over a short time ahead.
    struct Capsule {
        double ax = 0.0, ay = 0.0;    // start: that head
        double abx = 0.0, aby = 0.0;  // to the end point
        double inv_len2 = 0.0;        // 1 / max(|ab|^2, 0.0001)
        double r2 = 0.0;              // squared radius
        double minx = 0.0, miny = 0.0, maxx = 0.0, maxy = 0.0;
        int64_t owner = -1;
        double dist = 0.0;  // from the bot's head to that head
        double span = 0.0;  // |ab|
    };

    // The bot's own state for the think in progress.
    struct Self {
        double hx = 0.0, hy = 0.0;  // head
        double heading = 0.0;
        double dx = 1.0, dy = 0.0;  // unit heading
        double radius = 0.0;
        double mass = 0.0;
        double hit = 0.0;
        double safety = 0.0;
        // Half side of the segment-grid square a probe scans.
        double probe_reach = 0.0;
        int64_t id = -1;
        int32_t slot = -1;  // of its per-snake storage: what the segment grid names
        int64_t tick = 0;
    };

    void reset(GameSim& world, SimSnake& snake);
    void scan_heads(const GameSim& world, const SimSnake& snake, BotPassView& pass,
                    double reach_max);
    void add_capsule(double ax, double ay, double abx, double aby, double radius, int64_t owner,
                     double dist, double span);
    bool punch_target(const GameSim& world, const SimSnake& snake, double& aim_x,
                      double& aim_y) const;
    const SimSnake* hunt_target(GameSim& world, const BotPassView& pass);
    bool best_food(const GameSim& world, double range, double appetite);
    void cull_capsules(double reach);
    double clearance(const GameSim& world, double dir, double length) const;
    // The same along a known unit direction (ux, uy).
    double clearance_along(const GameSim& world, double ux, double uy, double length) const;
    bool blocked(const GameSim& world, double px, double py) const;
    void schedule(const GameSim& world, double heading, bool boost);

    Self self_;
    // Capsule store, kept between thinks: capsule_count_ entries are valid and
    // the first live_count_ entries of live_ index those that survive culling.
    std::vector<Capsule> capsules_;
    std::size_t capsule_count_ = 0;
    std::vector<int> live_;
    std::size_t live_count_ = 0;
    // Entries of the pass view near the head, in list order.
    std::vector<int> near_;
    // Head scan results.
    bool has_dodge_ = false;
    double dodge_heading_ = 0.0;
    bool has_flee_ = false;
    double flee_x_ = 0.0, flee_y_ = 0.0;  // the threat's head
    // Food choice result.
    double food_x_ = 0.0, food_y_ = 0.0;
    double food_value_ = 0.0;
};

}  // namespace zibble
