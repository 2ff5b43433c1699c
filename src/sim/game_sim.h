#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/color.h"
#include "core/game_config.h"
#include "core/huge_page_allocator.h"
#include "core/huge_page_arena.h"
#include "core/id_cache.h"
#include "core/rng.h"
#include "core/vec2.h"
#include "sim/addition_areas.h"
#include "sim/bot_view.h"
#include "sim/head_pairs.h"
#include "sim/name_counts.h"
#include "sim/point_index.h"
#include "sim/sim_interface.h"
#include "sim/sim_snake.h"
#include "sim/spatial_hash.h"

namespace zibble {

// The authoritative simulation of one arena: snakes, pellets and power-up
// pickups in a circular world around the origin, advanced by step() in fixed
// ticks of TICK_DT. Everything that happens is queued as SimEvent records that
// the owner drains after each step and after each direct action.
//
// Calling order: construct, optionally set_light_events(true), add snakes,
// warm_start() (or let the first step do it), then step() once per tick,
// draining the events after each. Inputs given between steps take effect in
// the next step; request_respawn and request_nuke act at once.
//
// Every per-snake loop runs in the order of addition (snake_list()), every
// pellet and pickup loop in the order of creation; all randomness comes from
// `rng` in a fixed order, so the same nonzero seed, mode and calls replay the
// same events. Unknown ids are ignored (false, 0 or null). Single-threaded.
//
// Public fields other than the switches are written only by the world.
class GameSim final : public Simulation {
  public:
    // Constants of the world.
    static constexpr double PELLET_CELL = 128.0;
    static constexpr int DROP_RELEASE_PER_TICK = 32;
    static constexpr int SPAWN_GRID_CHECKS = 4;
    static constexpr double BOT_FOCUS_RADIUS = 1800.0;
    static constexpr double TRIM_SLACK = 48.0;
    static constexpr int SPAWN_CANDIDATES = 16;
    static constexpr double SPAWN_AREA_FRACTION = 0.8;
    static constexpr double SPAWN_CLEAR_RADIUS = 520.0;
    static constexpr double SPAWN_HEAD_PENALTY = 160.0;
    static constexpr double DROP_SCATTER = 0.7;
    static constexpr double PICKUP_AREA_FRACTION = 0.78;
    static constexpr double GRID_MARGIN = 700.0;
    static constexpr int EMOTE_ID_MAX = 255;
    static constexpr double WALL_GLIDE_RATE = 20.8;
    static constexpr int PM_SHIELD = 2, PM_MAGNET = 4, PM_SPEED = 8, PM_PUNCH = 16;
    static constexpr int PUNCH_DROP_PELLETS = 4;
    static constexpr double PUNCH_DROP_SCATTER = 0.6;
    static constexpr int HIST_LEN = 32;

    struct Stats {
        int64_t deaths = 0;
        int64_t kills = 0;
        int64_t head_on = 0;
        int64_t revenges = 0;
        int64_t bot_deaths = 0;
        int64_t bot_life_ticks = 0;
        int64_t punches = 0;
        int64_t nukes = 0;
    };

    // A seed of 0 randomises the generator.
    explicit GameSim(Mode mode = Mode::ENDLESS, uint64_t seed = 0);
    ~GameSim() override;

    // --- Simulation interface ---
    int64_t add_snake(std::string_view name, int skin, bool is_bot, int emote = -1,
                      int quip = -1) override;
    void remove_snake(int64_t id) override;
    void set_input(int64_t id, double target_angle, bool boost) override;
    // set_input for a snake at hand, without the look-up by id.
    void steer(SimSnake& s, double target_angle, bool boost);
    void set_lag_comp(int64_t id, double seconds) override;
    bool request_respawn(int64_t id) override;
    bool request_nuke(int64_t id) override;
    void step() override;
    using Simulation::drain_events;
    void drain_events(std::vector<SimEvent>& out) override;
    using Simulation::leaderboard;
    void leaderboard(int64_t top, std::vector<LeaderboardEntry>& out) const override;
    int64_t human_count() const override { return human_count_; }
    std::size_t snake_count() const override { return snake_list_.size(); }
    const SnakeRecord& snake_at(std::size_t index) const override { return *snake_list_[index]; }
    const SnakeRecord* find_snake(int64_t id) const override { return get_snake(id); }
    std::size_t pellet_count() const override { return pellet_live_; }
    bool has_pellet(int64_t id) const override { return find_pellet(id) != nullptr; }
    void visit_pellets(void* ctx, void (*fn)(void*, const PelletRecord&)) const override;
    std::size_t pickup_count() const override { return pickups_.size(); }
    const Pickup& pickup_at(std::size_t index) const override { return pickups_[index]; }
    bool has_pickup(int64_t id) const override;
    bool has_warm_start() const override { return true; }
    void warm_start() override;
    bool has_rank_of() const override { return true; }
    int64_t rank_of(int64_t id) const override;

    // --- Queries ---
    SimSnake* get_snake(int64_t id);
    const SimSnake* get_snake(int64_t id) const;
    // The snake whose per-snake storage is at `slot` (what the segment grid
    // holds); null for a free slot.
    const SimSnake* snake_in_slot(int32_t slot) const {
        return slot >= 0 && static_cast<std::size_t>(slot) < snake_by_slot_.size()
                   ? snake_by_slot_[static_cast<std::size_t>(slot)]
                   : nullptr;
    }
    // Every snake in order of addition, dead ones included.
    const std::vector<std::unique_ptr<SimSnake>>& snake_list() const { return snake_list_; }
    const SimPellet* find_pellet(int64_t id) const;
    // The pellet held by a pellet-grid slot, null for a free slot.
    const SimPellet* pellet_at_slot(int slot) const;
    // Pickups on the floor in order of creation.
    const std::vector<Pickup>& pickups() const { return pickups_; }
    double speed_of(const SimSnake& s, bool boosting) const;
    int64_t target_pellet_count() const;
    int64_t target_pickup_count() const;
    // Ticks between two thinks of a brain; fixed when the world is made.
    int64_t think_interval() const { return think_interval_; }
    // Phase for a new brain: the cursor modulo the interval; the cursor then
    // advances by 5, or by 7 when the interval is a multiple of 5.
    int64_t next_think_phase(int64_t interval);
    bool light_events() const { return light_events_; }
    // Whether a snake other than `exclude_id` bears `name`.
    bool name_taken(std::string_view name, int64_t exclude_id) const;
    int max_lag_ticks() const { return max_lag_; }

    // --- Light-events mode, for a consumer in the same process ---
    // On: pellets live in the dense arrays (swap-removed, so their order is
    // arbitrary) instead of pellet_add / pellet_eat records, and eaten pellets
    // are appended to the eaten buffer. The dense vectors are only ever changed
    // in place, so a consumer may keep references to them.
    void set_light_events(bool on);

    // A world ticked in turn with many others (a room server's) finds its
    // state gone from the cache at each tick: its passes then ask memory
    // ahead whatever its size. No outcome depends on it.
    void set_ticks_cold(bool on) { ticks_cold_ = on; }

    // --- Set-up for the benchmark match and tests ---
    void snap_arena();
    void fill_pellets();
    void place_snake_arc(int64_t id, double ring_radius, double ring_angle, bool ccw, double mass);
    // Adds a pellet; returns its id.
    int64_t add_pellet(Vec2 pos, double value, Color color);
    // Starts a power of any kind but NONE on a live snake.
    void give_power(int64_t id, PowerUp kind);
    // Puts a pickup on the floor (queues pickup_add); returns its id.
    int64_t add_pickup(Vec2 pos, PowerUp kind);
    // Lays a snake (spawned first when dead) on a straight line behind `head`
    // with the given heading and mass; no event is queued.
    void place_snake(int64_t id, Vec2 head, double angle, double mass);
    // Kills a live snake at once. revenge: 1 or 0 when decided, -1 to decide
    // from the killer's current nemesis.
    void kill(SimSnake& s, int64_t killer_id, DeathCause cause, int revenge = -1);
    void update_bot_fill();

    // --- State (Simulation holds mode, tick, arena_radius, round_state,
    // time_left, pause_left and final_ranking) ---
    double prev_arena_radius = 0.0;
    Rng rng;
    // Switches.
    bool auto_bots = true;
    int64_t bot_target_override = -1;  // >= 0: the snake count bot fill aims at
    bool auto_respawn_bots = true;
    bool ambient_pellets = true;
    bool pickups_enabled = true;
    bool think_budget = false;
    // What the thinks of one think pass read of the snakes (filled by the brains).
    BotPassView bot_view;
    // Segment grid of body samples (data: owner slot) and pellet grid (data: the
    // pellet's index in the pellet store, value: pellet value).
    SpatialHash seg_grid;
    SpatialHash pellet_grid;
    PackedHugePageVector<double> seg_odo;  // per segment-grid slot: odometer at laying
    // Per-snake storage is indexed by the snake's slot, not its id: ids are
    // never used twice, but the slot of a removed snake is given to the next
    // one, so a long-lived room's joins and respawns do not grow it.
    std::vector<double> seg_tail;            // per slot: tail odometer (odo - body_len)
    std::vector<float> seg_hit;              // per slot: hit radius (0 while free)
    std::vector<uint8_t> seg_harmless;       // per slot: 1 while it cannot kill
    PackedHugePageVector<double> hist_odo;   // per slot x HIST_LEN: head odometer by tick
    PackedHugePageVector<double> hist_tail;  // per slot x HIST_LEN: tail odometer by tick
    // Dense pellet arrays of the light-events mode.
    std::vector<Vec2> dense_pos;
    std::vector<float> dense_value;
    std::vector<Color> dense_color;
    std::vector<int64_t> dense_id;
    int64_t pellet_version = 0;  // +1 at every pellet addition and removal
    // Eaten buffer of the light-events mode: entries 0..eaten_count-1 are new;
    // the consumer reads them and sets eaten_count to 0.
    std::vector<Vec2> eaten_pos;
    std::vector<Color> eaten_color;
    std::vector<float> eaten_value;
    std::vector<int64_t> eaten_eater;
    int eaten_count = 0;
    double pending_drop_mass = 0.0;  // queued in drop jobs, not yet released
    Stats stats;

  private:
    struct DropJob {
        // Starts with room for a short body; keeps what a longer one grew it to.
        static constexpr std::size_t BODY_RESERVE = 64;
        std::vector<Vec2> body;
        int bc = 1;
        int span = 1;
        int n = 0;
        int done = 0;
        double value = 0.0;
        double scatter = 0.0;
        int skin = 0;
        bool revenge = false;
    };

    // Registry and events.
    void push(SimEvent e) { events_.push_back(std::move(e)); }
    // A free slot of per-snake storage (grown when none is free) and its release.
    int32_t take_slot();
    void release_slot(int32_t slot);
    void reserve_snake_storage(SimSnake& s);
    int64_t count_bots() const;

    // Tick parts (game_sim.cpp).
    void think_pass();

    // Movement and body samples (sim_movement.cpp).
    void move(SimSnake& s);
    void drop_boost_pellet(SimSnake& s);
    Vec2 tail_position(const SimSnake& s) const;
    void lay_samples(SimSnake& s, Vec2 p0, double o0, Vec2 p1, double o1);
    void insert_sample(SimSnake& s, Vec2 p);
    void trim_samples(SimSnake& s, double cut);
    void trim_after_move(SimSnake& s);
    void prefetch_move(const SimSnake& s, int stage) const;
    // The end of the snake-list indices a pass asks memory ahead for: none in
    // a small world ticked warm, which stays in the cache, where the hints
    // only cost.
    std::size_t prefetch_end() const {
        return ticks_cold_ || snake_list_.size() >= 256 ? snake_list_.size() : 0;
    }
    // How many snakes ahead a pass over the list asks for the fields it reads
    // (the snakes are scattered objects).
    static constexpr std::size_t PASS_AHEAD = 8;
    // The snake `ahead` places after index i, for a pass's hints: null past
    // prefetch_end.
    const SimSnake* snake_ahead(std::size_t i, std::size_t ahead = PASS_AHEAD) const {
        return i + ahead < prefetch_end() ? snake_list_[i + ahead].get() : nullptr;
    }
    void clear_samples(SimSnake& s);
    void relay_samples(SimSnake& s);
    void after_teleport(SimSnake& s);
    void refresh_segments(SimSnake& s);
    void refresh_all();
    void grow_seg_grid_if_needed();
    void recompute_max_lag();
    std::size_t hist_index(const SimSnake& owner, int k) const;

    // Collisions, deaths and drops (sim_collisions.cpp).
    void detect_collisions();
    void process_deaths();
    void find_body_hits();
    void queue_body_drop(const SimSnake& s, double total, int span, double scatter, bool revenge);
    void queue_point_drop(Vec2 p, double total, double scatter, int skin);
    DropJob& new_drop_job();
    void release_drops();
    double discard_drops();
    void clear_nemesis_refs(int64_t id);

    // Pellets, spawning, bot fill, arena and rounds (sim_world.cpp).
    void remove_pellet_at(std::size_t store_index, int64_t eater);
    void compact_pellets(bool force = false);
    void feed(SimSnake& s);
    void eat(SimSnake& s);
    // Most snakes find nothing to eat in most ticks, and a scan reads cold cells.
    // A scan also leaves the snake a disc clear of pellets around its head: its
    // reach, widened to the nearest pellet it passed and to the edge of the cells
    // it looked at. Pellets are never moved, so while the reach stays within the
    // disc and no pellet was added near it since, a scan would find nothing.
    // Pickups are looked for the same way when there are many. A disc keeps
    // room for the rounding of distances and cell borders, in world units, and
    // is at most kMaxClear wide: a wider one would ask after more areas of
    // additions than it saves.
    static constexpr double kClearSlack = 1e-2;
    static constexpr double kMaxClear = 0.5 * AdditionAreas::AREA;
    static bool reach_is_clear(ClearDisc& c, const AdditionAreas& additions, Vec2 head,
                               double reach) {
        // Within the disc: the head nearer its centre than the room the reach
        // leaves, compared squared (the disc's slack covers the rounding).
        const double room = c.radius - reach;
        if (!(room > 0.0 && head.distance_squared_to(c.center) < room * room)) return false;
        // A unit more than the disc, for the rounding of its square's sides.
        if (!additions.none_since(c.added, c.center, c.radius + 1.0)) return false;
        c.added = additions.count();
        return true;
    }
    // The disc a look leaves at `head`: clear to the nearest of what it passed
    // (at squared distance left_sq) and to the edge of where it looked.
    static ClearDisc clear_disc(Vec2 head, double left_sq, double edge,
                                const AdditionAreas& additions) {
        return {head, std::min({std::sqrt(left_sq), edge, kMaxClear}) - kClearSlack,
                additions.count()};
    }
    void top_up_pellets(int64_t max_new);
    void grow_pellet_grid_if_needed();
    Vec2 random_in_disc(double r);
    Vec2 clamp_into_arena(Vec2 p, double margin) const;
    Vec2 find_spawn_point();
    double nearest_sample_sq(Vec2 p, double r) const;
    void spawn(SimSnake& s);
    void respawn_timers(bool played);
    void respawn_bot(SimSnake& s);
    bool round_clock();
    void announce();
    void end_round();
    void reset_round();
    void update_arena(double dt);
    void cull();
    void fill_ranking(std::vector<LeaderboardEntry>& out, bool include_dead, std::size_t top) const;

    // Powers, pickups, punch and nuke (sim_powers.cpp).
    void start_power(SimSnake& s, PowerUp kind);
    void end_power(SimSnake& s, PowerUp kind);
    void end_all_powers(SimSnake& s);
    void tick_powers(SimSnake& s);
    void take_pickup(SimSnake& s);
    void take_pickup_at(SimSnake& s, std::size_t index);
    void land_punches();
    bool try_punch(SimSnake& s);
    void pickup_timers();
    void top_up_pickups(bool immediate);
    void place_pickup();

    // Snakes.
    std::vector<std::unique_ptr<SimSnake>> snake_list_;
    std::unordered_map<int64_t, SimSnake*> snake_by_id_;
    IdCache<SimSnake, int64_t, 256>
        snake_cache_;  // of snake_by_id_: inputs and kills look snakes up by id
    std::vector<SimSnake*> snake_by_slot_;
    std::vector<int32_t> free_slots_;
    int64_t human_count_ = 0;
    // Pellets in order of creation; removed ones stay as holes (slot -1) until
    // the store is compacted. Not packed with the grids: it grows well ahead
    // of the count, and a huge page would hold that reserve resident.
    HugePageVector<SimPellet> pellet_store_;
    std::vector<int32_t> dense_slot_;  // dense index -> pellet-grid slot
    std::size_t pellet_live_ = 0;
    std::size_t pellet_holes_ = 0;
    AdditionAreas pellet_additions_;  // over the pellet grid's square
    AdditionAreas pickup_additions_;  // the same square, for pickups
    std::vector<Pickup> pickups_;
    std::vector<double> pickup_timers_;
    PointIndex pickup_index_;  // over pickups_, rebuilt after a change
    bool pickup_index_dirty_ = true;
    std::vector<Vec2> pickup_points_;

    std::vector<SimEvent> events_;
    std::vector<std::string> name_pool_;  // spare name buffers for spawn records
    std::string bot_name_;                // scratch for bot names being picked
    // How many snakes bear each name: a bot's name pick asks it instead of
    // comparing against every snake.
    NameCounts name_uses_;
    int64_t next_snake_id_ = 1;
    int64_t next_pellet_id_ = 1;
    int64_t next_pickup_id_ = 1;
    bool started_ = false;
    bool light_events_ = false;
    bool ticks_cold_ = false;
    double base_radius_ = 0.0;
    double cull_radius_ = 0.0;
    int64_t last_announced_ = -1;
    int64_t think_interval_ = 12;
    int64_t phase_cursor_ = 0;
    int max_lag_ = 0;

    std::vector<DropJob> drop_ring_;  // circular queue; jobs keep their storage
    std::size_t drop_start_ = 0;
    std::size_t drop_size_ = 0;

    // Scratch, reused every tick.
    std::vector<SimSnake*> alive_;
    std::vector<Vec2> alive_head_;
    std::vector<double> alive_hit_;
    std::vector<std::pair<int, int>> head_pairs_;
    HeadPairFinder pair_finder_;
    std::vector<Vec2> head_of_slot_;
    double max_seg_hit_ = 0.0;          // largest hit radius of this tick's live snakes
    std::vector<int64_t> body_killer_;  // per alive_ entry: whose body it touched
    std::vector<int32_t> found_;
    std::vector<Vec2> focus_;
    std::vector<Vec2> candidates_;
    std::vector<double> candidate_clear_;
    std::vector<SimSnake*> death_victims_;
    std::vector<int64_t> death_killers_;
    std::vector<DeathCause> death_causes_;
    std::vector<int> death_revenge_;
    mutable std::vector<const SimSnake*> rank_scratch_;
};

}  // namespace zibble
