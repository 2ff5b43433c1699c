#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/color.h"
#include "core/game_config.h"
#include "core/leaderboard_entry.h"
#include "core/power_list.h"
#include "core/snake_path.h"
#include "core/vec2.h"
#include "sim/sim_event.h"

namespace zibble {

// The part of a snake record that every simulation keeps and its owners read:
// identity, state, powers and the head trail. Written only by the simulation.
class SnakeRecord {
  public:
    virtual ~SnakeRecord() = default;

    // What a tick's passes read of every live snake is declared last, so
    // that it runs on into what a derived record adds for them: a tick reads
    // a record's lines, cold from memory, as few as the fields allow.
    std::string name;
    double respawn_wait = 0.0;  // seconds until a dead snake may respawn
    int64_t kills = 0;
    int64_t nemesis_id = -1;  // the snake that last killed this one, -1 for none
    int emote = -1;           // kill emote shown to this snake's victims, -1 for none
    int quip = -1;            // death quip, -1 for none
    int punch_hits_left = 0;
    int skin = 0;  // already wrapped into the skin table's range
    int64_t id = -1;
    bool is_bot = false;
    bool alive = false;
    bool boosting = false;
    double mass = 0.0;
    double angle = 0.0;        // heading, radians in [-pi, pi]
    double shield_time = 0.0;  // spawn shield left, seconds; > 0 counts as shielded
    SnakePath path;            // head trail; points oldest first
    PowerList powers;          // in the order first started; a refresh keeps the place

    Vec2 head() const { return path.head; }
    // Alive, nuke not yet fired this life, cooled down and heavy enough.
    virtual bool nuke_ready() const = 0;
    // The body sampled at segment spacing into `out` (grown when too short),
    // head first, at most MAX_SEGMENTS points; returns the count.
    virtual int body_points(std::vector<Vec2>& out) const = 0;

  protected:
    SnakeRecord() = default;
    SnakeRecord(const SnakeRecord&) = default;
    SnakeRecord& operator=(const SnakeRecord&) = default;
};

// A pellet as its owners read it.
struct PelletRecord {
    int64_t id = 0;
    Vec2 pos;            // never changes
    double value = 1.0;  // mass gained by the snake that eats it
    Color color;
};

// A power-up pickup lying on the arena floor.
struct Pickup {
    int64_t id = 0;
    Vec2 pos;
    PowerUp kind = PowerUp::NONE;
    bool operator==(const Pickup&) const = default;
};

// What the room server uses of a simulation: implemented by GameSim and by the
// reduced fallback simulation. All state is read between calls; the fields
// below are written only by the simulation. Unknown ids are ignored (false).
class Simulation {
  public:
    virtual ~Simulation() = default;
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // World state.
    Mode mode = Mode::ENDLESS;
    int64_t tick = 0;  // ticks stepped
    double arena_radius = 0.0;
    RoundState round_state = RoundState::PLAYING;
    double time_left = 0.0;   // Rush seconds left in the round; 0 in Endless
    double pause_left = 0.0;  // seconds left of the end-of-round pause
    // Ranking of the ended Rush round (dead snakes with mass 0), empty otherwise.
    std::vector<LeaderboardEntry> final_ranking;

    // Adds and spawns a snake; returns its id. Emote and quip -1 mean none chosen.
    virtual int64_t add_snake(std::string_view name, int skin, bool is_bot, int emote = -1,
                              int quip = -1) = 0;
    virtual void remove_snake(int64_t id) = 0;
    // Target heading (wrapped to [-pi, pi]) and boost wish, alive or dead.
    virtual void set_input(int64_t id, double target_angle, bool boost) = 0;
    // Lag compensation of a human, clamped to [0, LAG_COMP_MAX]; non-finite counts as 0.
    virtual void set_lag_comp(int64_t id, double seconds) = 0;
    virtual bool request_respawn(int64_t id) = 0;
    virtual bool request_nuke(int64_t id) = 0;
    // One tick of TICK_DT.
    virtual void step() = 0;
    // Hands over the queued events in order and starts an empty queue: `out`'s
    // old contents are dropped and its storage is reused for the next queue.
    virtual void drain_events(std::vector<SimEvent>& out) = 0;
    std::vector<SimEvent> drain_events() {
        std::vector<SimEvent> out;
        drain_events(out);
        return out;
    }
    // Live snakes by mass, highest first, at most `top`, into `out` (replaced).
    virtual void leaderboard(int64_t top, std::vector<LeaderboardEntry>& out) const = 0;
    std::vector<LeaderboardEntry> leaderboard(int64_t top) const {
        std::vector<LeaderboardEntry> out;
        leaderboard(top, out);
        return out;
    }
    // Snakes that are not bots, alive or dead.
    virtual int64_t human_count() const = 0;

    // Snakes in order of addition, dead ones included.
    virtual std::size_t snake_count() const = 0;
    virtual const SnakeRecord& snake_at(std::size_t index) const = 0;
    virtual const SnakeRecord* find_snake(int64_t id) const = 0;

    // Pellets in order of creation.
    virtual std::size_t pellet_count() const = 0;
    virtual bool has_pellet(int64_t id) const = 0;
    template <typename F>
    void for_each_pellet(F&& f) const {
        using Fn = std::remove_reference_t<F>;
        visit_pellets(const_cast<void*>(static_cast<const void*>(&f)),
                      [](void* ctx, const PelletRecord& p) { (*static_cast<Fn*>(ctx))(p); });
    }
    // The virtual behind for_each_pellet: calls fn(ctx, pellet) for each pellet.
    virtual void visit_pellets(void* ctx, void (*fn)(void*, const PelletRecord&)) const = 0;

    // Pickups on the floor in order of creation.
    virtual std::size_t pickup_count() const = 0;
    virtual const Pickup& pickup_at(std::size_t index) const = 0;
    virtual bool has_pickup(int64_t id) const = 0;

    // Optional capabilities. warm_start: first set-up (bot fill, arena size,
    // pellets, pickups, first round event) before the first step; a simulation
    // without it is complete once constructed. rank_of: 1 + the live snakes
    // ahead in the leaderboard order, 0 for a dead or unknown snake; without
    // it, ranks come from the position in the full leaderboard.
    virtual bool has_warm_start() const { return false; }
    virtual void warm_start() {}
    virtual bool has_rank_of() const { return false; }
    virtual int64_t rank_of(int64_t /*id*/) const { return 0; }

  protected:
    Simulation() = default;
};

}  // namespace zibble
