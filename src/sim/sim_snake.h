#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/block_pool.h"
#include "core/det_math.h"
#include "core/game_config.h"
#include "core/snake_path.h"
#include "core/vec2.h"
#include "sim/sim_interface.h"

namespace zibble {

class BotBrain;

// One pellet of a simulation world.
struct SimPellet : PelletRecord {
    int slot = -1;   // slot in the world's pellet grid
    int dense = -1;  // index in the dense pellet arrays in the light-events mode, else -1
};

// A disc around where a snake last looked for pellets to eat (or pickups to
// take), with none inside: every one the world held at its `added`-th
// addition of that kind lies at least `radius` from `center`. A negative
// radius holds nothing.
struct ClearDisc {
    Vec2 center;
    double radius = -1.0;
    uint64_t added = 0;
};

// One snake's authoritative state inside a GameSim. The world creates and owns
// it and writes nearly every field; everything else reads it.
// Kept on a line's boundary, so that its hot fields span as few lines as
// they fill (see SnakeRecord), and in a pool with the other snakes, so that
// a pass over them stays in few pages.
class alignas(64) SimSnake final : public SnakeRecord, public PoolAllocated<SimSnake> {
  public:
    static constexpr double SIM_PATH_STEP = 8.0;
    static constexpr double SIM_PATH_STEP_MAX = 14.0;
    static constexpr double SIM_PATH_STEP_PER_SPACING = 0.6;

    SimSnake(int64_t id, std::string_view name, int skin, bool is_bot);
    ~SimSnake() override;
    SimSnake(const SimSnake&) = delete;
    SimSnake& operator=(const SimSnake&) = delete;

    // Inherited from SnakeRecord: id, name, skin, is_bot, alive, mass, angle,
    // boosting, shield_time, respawn_wait, kills, nemesis_id, emote, quip,
    // powers, punch_hits_left, path.
    // Read by the passes of every tick, next to the inherited ones they read.
    double radius = 0.0;
    int32_t slot = -1;           // index of its per-snake storage in the world (see GameSim)
    bool pending_death = false;  // marked by this tick's collision pass
    bool want_boost = false;
    PowerUp power = PowerUp::NONE;
    int lag_ticks = 0;
    // Mirror of powers[0] (NONE, 0, 0 when empty) and the mask of held kinds.
    int power_mask = 0;
    double nuke_cooldown = 0.0;
    double target_angle = 0.0;
    ClearDisc pellet_clear;  // see GameSim::eat
    ClearDisc pickup_clear;  // see GameSim::take_pickup (many pickups only)
    // Size cache, see update_size.
    double length = 0.0;
    double spacing = 8.0;
    double body_len = 0.0;
    double turn_rate = 0.0;
    double sized_mass = -1.0;
    // Odometer and body samples in the world's segment grid, oldest first:
    // each sample's grid slot and, beside it, its odometer at laying (the same
    // value as the world's seg_odo of that slot; trimming reads it here, in the
    // snake's own array, instead of one scattered line per sample).
    double odo = 0.0;
    double next_sample_odo = 0.0;
    std::vector<int32_t> cs_slots;
    std::vector<double> cs_odo;
    std::size_t cs_start = 0;
    double oldest_sample_odo = 0.0;  // odometer of cs_slots[cs_start] while there is one
    // State at the start of the last tick, for interpolation.
    Vec2 prev_head;
    double prev_angle = 0.0;
    double prev_mass = 0.0;
    double boost_accum = 0.0;
    double boost_timer = 0.0;
    std::unique_ptr<BotBrain> brain;  // bots; the benchmark also gives one to its own snake

  private:
    mutable uint64_t heading_key_ = 0;  // the bits of the angle heading_* belong to
    mutable bool heading_known_ = false;
    mutable double heading_sin_ = 0.0;
    mutable double heading_cos_ = 1.0;

  public:
    // Read while a power runs, at a death or a spawn.
    double power_time = 0.0;
    double power_duration = 0.0;
    double punch_cooldown = 0.0;
    bool nuke_used = false;
    double respawn_mass = 0.0;  // mass of the next spawn when above the start mass
    double lag_comp = 0.0;      // seconds (humans on a room server)
    int64_t hist_from = 0;      // first tick of valid body history
    int64_t spawn_tick = 0;
    int64_t death_tick = 0;
    // Body sampled at death, head first; body_count valid entries (0 after a nuke).
    std::vector<Vec2> body;
    int body_count = 0;

    int body_points(std::vector<Vec2>& out) const override;
    bool nuke_ready() const override;

    static int power_bit(PowerUp kind) { return 1 << static_cast<int>(kind); }
    bool has_power(PowerUp kind) const { return (power_mask & power_bit(kind)) != 0; }
    int power_index(PowerUp kind) const { return powers.index_of(kind); }
    void sync_powers();
    void sync_power_mirror();
    // Spawn shield or SHIELD: cannot be punched, not hunted.
    bool is_safe() const { return shield_time > 0.0 || has_power(PowerUp::SHIELD); }
    // No spawn shield and no SHIELD: may die by collision.
    bool can_die() const { return shield_time <= 0.0 && !has_power(PowerUp::SHIELD); }
    // No spawn shield: head and body can kill.
    bool can_kill() const { return shield_time <= 0.0; }
    // The unit heading of `angle`, as dmath::sincos gives it. Kept for the
    // angle it was last asked for: the move, the snake's own think and other
    // bots' looks at it mostly ask for the same angle.
    void heading(double& sin_a, double& cos_a) const {
        uint64_t key = 0;  // memcpy: the web build's C++ library has no std::bit_cast
        std::memcpy(&key, &angle, sizeof key);
        if (!heading_known_ || key != heading_key_) {
            dmath::sincos(angle, heading_sin_, heading_cos_);
            heading_key_ = key;
            heading_known_ = true;
        }
        sin_a = heading_sin_;
        cos_a = heading_cos_;
    }
    // Recomputes radius, turn rate, length, spacing, body length and the
    // trail's least step when the mass changed since the last call.
    void update_size();

    static double body_len_for_mass(double m);
    static int trail_start_index(const SnakePath& path);
};

}  // namespace zibble
