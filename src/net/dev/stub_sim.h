#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/game_config.h"
#include "core/rng.h"
#include "core/vec2.h"
#include "net/dev/stub_pellet.h"
#include "net/dev/stub_pellet_grid.h"
#include "net/dev/stub_snake.h"
#include "sim/sim_interface.h"

namespace zibble {

// The reduced simulation the room server falls back to: a complete, smaller
// game with its own rules. Snakes steer, boost, eat, collide, punch and nuke,
// take power-ups, bots fill the arena, Rush rounds run and shrink the arena.
// Every rule reads the GameConfig tunables at the moment it applies.
//
// The world is complete once constructed (bots, arena, pellets, with their
// events queued), so it offers neither warm_start nor rank_of.
class StubSim final : public Simulation {
  public:
    static constexpr std::array<std::string_view, 24> BOT_NAMES = {
        "Zibbles", "Noodle",  "Sprinkles", "Bubbles", "Ziggy",   "Pickle", "Jellybean", "Squiggle",
        "Doodle",  "Muffin",  "Pebble",    "Tofu",    "Biscuit", "Zippy",  "Mochi",     "Peanut",
        "Gumdrop", "Waffles", "Pippin",    "Sunny",   "Taco",    "Comet",  "Button",    "Nugget"};
    static constexpr double CELL = StubPelletGrid::CELL;
    // Trail kept beyond the body length; trimmed once it exceeds twice this.
    static constexpr double TRIM_SLACK = 48.0;
    // New pellets allowed while the world is built (the arena fills at once).
    static constexpr int64_t BUILD_PELLET_CAP = 100000;
    // A dead bot comes back by itself after this many seconds.
    static constexpr double BOT_RESPAWN_DELAY = 1.5;
    // Round results list at most this many snakes.
    static constexpr int64_t FINAL_RANKING_SIZE = 12;

    // Seed 0 seeds the generator from the operating system.
    explicit StubSim(Mode mode = Mode::ENDLESS, uint64_t seed = 0);

    // Factors on every snake's speed and turn rate; collisions kill; bots are
    // filled in. Nothing in the program changes them.
    double debug_speed_scale = 1.0;
    double debug_turn_scale = 1.0;
    bool allow_deaths = true;
    bool bots_enabled = true;

    // Simulation
    int64_t add_snake(std::string_view name, int skin, bool is_bot, int emote = -1,
                      int quip = -1) override;
    void remove_snake(int64_t id) override;
    void set_input(int64_t id, double target_angle, bool boost) override;
    void set_lag_comp(int64_t id, double seconds) override;
    bool request_respawn(int64_t id) override;
    bool request_nuke(int64_t id) override;
    void step() override;
    using Simulation::drain_events;
    void drain_events(std::vector<SimEvent>& out) override;
    using Simulation::leaderboard;
    void leaderboard(int64_t top, std::vector<LeaderboardEntry>& out) const override;
    int64_t human_count() const override;

    std::size_t snake_count() const override { return snakes_.size(); }
    const SnakeRecord& snake_at(std::size_t index) const override { return snakes_[index]; }
    const SnakeRecord* find_snake(int64_t id) const override { return find_stub_snake(id); }
    std::size_t pellet_count() const override { return pellets_.size(); }
    bool has_pellet(int64_t id) const override { return pellets_.find(id) != nullptr; }
    void visit_pellets(void* ctx, void (*fn)(void*, const PelletRecord&)) const override;
    std::size_t pickup_count() const override { return pickups_.size(); }
    const Pickup& pickup_at(std::size_t index) const override { return pickups_[index]; }
    bool has_pickup(int64_t id) const override;

    // The stub's own view of its world.
    const std::vector<StubSnake>& stub_snakes() const { return snakes_; }
    const StubSnake* find_stub_snake(int64_t id) const;
    const StubPelletGrid& pellet_grid() const { return pellets_; }
    const std::vector<Pickup>& pickups() const { return pickups_; }

    // Grants a power-up to a live snake.
    void give_power(int64_t id, PowerUp kind);
    // Respawns the snake when dead, then sets its mass, heading and a straight
    // trail of its body length behind `head`. Non-finite values are refused.
    void place_snake(int64_t id, Vec2 head, double angle, double mass);

  private:
    StubSnake* find_mut(int64_t id);
    std::ptrdiff_t index_of(int64_t id) const;
    void emit(SimEvent e) { events_.push_back(std::move(e)); }

    // Snakes
    void spawn(StubSnake& s);
    Vec2 spawn_point(const StubSnake& s);
    Vec2 random_in_disc(double radius);
    // Kills v with killer k (-1 none). `revenge`: k kills the snake that last
    // killed it, decided by the caller before the deaths of the pass; the
    // caller also clears k's nemesis then.
    void kill(StubSnake& v, int64_t killer, DeathCause cause, bool revenge);
    void refill_bots();
    void erase_snake_at(std::size_t index);

    // Powers
    void grant_power(StubSnake& s, PowerUp kind);
    void end_power(StubSnake& s, std::size_t entry);

    // The phases of a step, in the order they run.
    bool run_round_clock(double dt);  // false while the round has ended
    void start_round();
    void bot_think(StubSnake& s, double dt);
    void move_snake(StubSnake& s, double dt);
    void eat_pellets();
    void sample_bodies();
    void run_collisions();
    void run_punches();
    void run_pickups(double dt);
    void resize_arena(double dt);
    void top_up_pellets(int64_t cap);

    // Pellets
    void add_pellet(Vec2 pos, double value, Color color);
    void remove_pellet(int64_t id, int64_t eater);

    Rng rng_;
    std::vector<StubSnake> snakes_;  // in order of addition; ids rise
    StubPelletGrid pellets_;
    std::vector<Pickup> pickups_;  // in order of creation
    std::vector<SimEvent> events_;
    int64_t next_snake_id_ = 1;
    int64_t next_pellet_id_ = 1;
    int64_t next_pickup_id_ = 1;
    std::vector<double> pickup_cooldowns_;
    double pause_countdown_ = 0.0;
    std::vector<Vec2> scratch_;
    std::vector<int64_t> scratch_ids_;
    // Body samples of the current step, by snake index; empty for dead snakes.
    std::vector<std::vector<Vec2>> samples_;
    std::vector<int> sample_counts_;
};

}  // namespace zibble
