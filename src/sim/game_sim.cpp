/*
 * Runs the world tick by tick: step lets the bots think, moves the snakes, settles collisions and
 * deaths, feeds the survivors and then refills bots, pellets and pickups. snake_list_ owns the
 * snakes, while the id map, the cache before it and the slot-indexed arrays refer to them, so
 * add_snake and remove_snake must keep all of these in step. Events gather in events_ until the
 * caller takes them with drain_events. The ranking and pellet queries read the same stores without
 * changing the world.
 */
#include "sim/game_sim.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/palette.h"
#include "sim/bot_brain.h"

namespace zibble {

namespace {
constexpr double kDt = GameConfig::TICK_DT;
constexpr int kInitialGridSlots = 512;
// How many snakes ahead of the movement loop each stage of prefetch_move runs.
constexpr std::size_t kMovePrefetchAhead[3] = {2, 4, 6};
// Longest name a string keeps without a buffer of its own.
const std::size_t kShortName = std::string().capacity();

double grid_half_extent() {
    return GameConfig::arena_radius_for(40) + GameSim::GRID_MARGIN;
}
}  // namespace

// Both additions members read pellet_grid.half_extent, so the class must declare pellet_grid
// before them: members are initialised in declaration order, not in the order of this list.
GameSim::GameSim(Mode mode_, uint64_t seed)
    : rng(seed),
      seg_grid(GameConfig::SPATIAL_CELL, grid_half_extent(), kInitialGridSlots, false),
      pellet_grid(PELLET_CELL, grid_half_extent(), kInitialGridSlots),
      pellet_additions_(pellet_grid.half_extent),
      pickup_additions_(pellet_grid.half_extent) {
    mode = mode_;
    think_interval_ = std::max<int64_t>(
        1, static_cast<int64_t>(std::round(GameConfig::TICK_RATE / GameConfig::BOT_THINK_RATE)));
    base_radius_ = GameConfig::arena_radius_for(GameConfig::BOT_MIN_SNAKES);
    arena_radius = prev_arena_radius = cull_radius_ = base_radius_;
    // One odometer value per seg_grid slot, so its size has to follow the grid's capacity.
    seg_odo.assign(static_cast<std::size_t>(seg_grid.capacity), 0.0);
    round_state = RoundState::PLAYING;
    time_left = mode == Mode::RUSH ? GameConfig::RUSH_DURATION : 0.0;
    found_.resize(256);
    constexpr std::size_t kPickupRoom = 64;
    pickups_.reserve(kPickupRoom);
    pickup_points_.reserve(kPickupRoom);
    pickup_timers_.reserve(kPickupRoom);
    pickup_index_.reserve(kPickupRoom);
    name_pool_.reserve(64);
    // A few long-name buffers up front: the pool only fills as drained records
    // come back, so the first long names after start would allocate.
    constexpr std::size_t kPooledNames = 16;
    for (std::size_t i = 0; i < kPooledNames; ++i) {
        name_pool_.emplace_back();
        name_pool_.back().reserve(32);
    }
    bot_name_.reserve(32);
    constexpr std::size_t kDeathRoom = 64;
    death_victims_.reserve(kDeathRoom);
    death_killers_.reserve(kDeathRoom);
    death_causes_.reserve(kDeathRoom);
    death_revenge_.reserve(kDeathRoom);
    head_pairs_.reserve(kDeathRoom);
    constexpr std::size_t kDropRoom = 16;
    drop_ring_.resize(kDropRoom);
    for (auto& job : drop_ring_)
        job.body.reserve(DropJob::BODY_RESERVE);
}

GameSim::~GameSim() = default;

// ---------------------------------------------------------------- registry

int32_t GameSim::take_slot() {
    // The slot freed last is reused first. It comes back as release_slot left it, and its rows in
    // the history arrays are not cleared here.
    if (!free_slots_.empty()) {
        const int32_t slot = free_slots_.back();
        free_slots_.pop_back();
        return slot;
    }
    const auto slot = static_cast<int32_t>(snake_by_slot_.size());
    // All slot-indexed arrays grow together, so one slot is a valid index into each; the two
    // history arrays hold HIST_LEN values per slot.
    const std::size_t n = snake_by_slot_.size() + 1;
    snake_by_slot_.resize(n, nullptr);
    seg_tail.resize(n, 0.0);
    seg_hit.resize(n, 0.0f);
    seg_harmless.resize(n, 0);
    head_of_slot_.resize(n);
    hist_odo.resize(n * HIST_LEN, 0.0);
    hist_tail.resize(n * HIST_LEN, 0.0);
    return slot;
}

void GameSim::release_slot(int32_t slot) {
    const auto i = static_cast<std::size_t>(slot);
    snake_by_slot_[i] = nullptr;
    seg_tail[i] = 0.0;
    seg_hit[i] = 0.0f;
    seg_harmless[i] = 1;
    free_slots_.push_back(slot);
}

SimSnake* GameSim::get_snake(int64_t id) {
    // The cache is only a shortcut: a miss falls through to the map, which decides whether the id
    // exists. A removed id must therefore leave both.
    if (SimSnake* s = snake_cache_.get(id)) return s;
    auto it = snake_by_id_.find(id);
    return it == snake_by_id_.end() ? nullptr : it->second;
}

const SimSnake* GameSim::get_snake(int64_t id) const {
    if (const SimSnake* s = snake_cache_.get(id)) return s;
    auto it = snake_by_id_.find(id);
    return it == snake_by_id_.end() ? nullptr : it->second;
}

int64_t GameSim::count_bots() const {
    return static_cast<int64_t>(snake_list_.size()) - human_count_;
}

// Sizes a new snake's buffers for a snake of the start size and a little
// more. They grow (doubling) as the snake does and keep their size through
// the snake's later lives, so a warmed-up world allocates only when a snake
// grows longer than it ever was; a new room does not hold the room for the
// longest body the rules allow for every snake (14 KB a snake).
void GameSim::reserve_snake_storage(SimSnake& s) {
    s.path.points.reserve(64);
    s.body.reserve(64);
    // Live samples plus the removed prefix kept until it is compacted.
    s.cs_slots.reserve(64);
    s.cs_odo.reserve(64);
}

int64_t GameSim::add_snake(std::string_view name, int skin, bool is_bot, int emote, int quip) {
    const int64_t id = next_snake_id_++;
    auto owned = std::make_unique<SimSnake>(id, name, Palette::wrap_skin(skin), is_bot);
    SimSnake& s = *owned;
    reserve_snake_storage(s);
    // Bots, and humans who pass a negative value, get a random one. Each such draw advances the
    // world's generator and so shifts what later draws return.
    s.emote = (emote >= 0 && !is_bot) ? emote : static_cast<int>(rng.randi_range(0, EMOTE_ID_MAX));
    s.quip = (quip >= 0 && !is_bot) ? quip : static_cast<int>(rng.randi_range(0, EMOTE_ID_MAX));
    // The brain is built before the snake has a slot or a place in snake_list_, so a count over
    // that list made in its constructor leaves this snake out.
    if (is_bot) s.brain = std::make_unique<BotBrain>(*this, s);
    s.slot = take_slot();
    snake_by_slot_[static_cast<std::size_t>(s.slot)] = &s;
    snake_by_id_[id] = &s;
    snake_cache_.put(id, &s);
    // Moving the unique_ptr leaves the snake where it is, so s and the raw pointers stored above
    // stay valid.
    snake_list_.push_back(std::move(owned));
    name_uses_.add(s.name);
    if (!is_bot) ++human_count_;
    // Spawning comes last, when the snake can already be found by id, by slot and in the list.
    spawn(s);
    return id;
}

void GameSim::remove_snake(int64_t id) {
    SimSnake* s = get_snake(id);
    if (!s) return;
    // A live snake dies first, with -1 as its killer, while its id and slot are still registered.
    if (s->alive) kill(*s, -1, DeathCause::BODY);
    clear_nemesis_refs(id);
    // Read now because the erase below destroys the snake; the maximum is recomputed only
    // afterwards, over the snakes that remain.
    const bool had_lag = s->lag_ticks > 0;
    if (!s->is_bot) --human_count_;
    snake_by_id_.erase(id);
    snake_cache_.forget(id);
    name_uses_.remove(s->name);
    release_slot(s->slot);
    auto it = std::find_if(snake_list_.begin(), snake_list_.end(),
                           [s](const std::unique_ptr<SimSnake>& p) { return p.get() == s; });
    snake_list_.erase(it);
    if (had_lag) recompute_max_lag();
    push(SimEvent::make_snake_remove(id));
}

bool GameSim::name_taken(std::string_view name, int64_t exclude_id) const {
    const int uses = name_uses_.count(name);
    if (uses <= 0) return false;
    // Two or more uses mean that some other snake bears the name, whoever is excluded. A single
    // use counts as free only if it is the excluded snake's own.
    if (uses > 1) return true;
    const SimSnake* excluded = get_snake(exclude_id);
    return !(excluded && excluded->name == name);
}

void GameSim::set_input(int64_t id, double target_angle, bool boost) {
    if (SimSnake* s = get_snake(id)) steer(*s, target_angle, boost);
}

void GameSim::steer(SimSnake& s, double target_angle, bool boost) {
    s.target_angle = wrap_angle(target_angle);
    s.want_boost = boost;
}

// ---------------------------------------------------------------- tick

void GameSim::warm_start() {
    if (started_) return;
    started_ = true;
    // Bots come first because the arena radius follows from the number of snakes, and the pellet
    // target in turn from the radius.
    update_bot_fill();
    base_radius_ = GameConfig::arena_radius_for(static_cast<int64_t>(snake_list_.size()));
    arena_radius = prev_arena_radius = cull_radius_ = base_radius_;
    // The huge allowance stands in for the per-tick cap that step applies, so the arena can fill
    // at once.
    if (ambient_pellets) top_up_pellets(int64_t{1} << 30);
    if (pickups_enabled) top_up_pickups(true);
    announce();
}

void GameSim::step() {
    if (!started_) warm_start();
    tick += 1;
    for (std::size_t i = 0; i < snake_list_.size(); ++i) {
        if (const SimSnake* ahead = snake_ahead(i)) __builtin_prefetch(&ahead->nuke_cooldown);
        SimSnake& s = *snake_list_[i];
        // Runs down for dead snakes too, and stops at 0.
        s.nuke_cooldown = std::max(0.0, s.nuke_cooldown - kDt);
    }
    // When the round clock returns true, the tick ends here, without thinking, movement or
    // spawning.
    if (round_clock()) {
        refresh_all();
        return;
    }
    // Read once, so that every later stage of this tick agrees on whether play is on.
    const bool played = round_state == RoundState::PLAYING;
    update_arena(kDt);
    // All bots decide before any snake moves, so they see the same head positions whatever their
    // place in the list.
    if (played) think_pass();
    for (std::size_t i = 0; i < snake_list_.size(); ++i) {
        // What the next snakes' moves read and trim is asked of memory ahead.
        for (int stage = 2; stage >= 0; --stage)
            if (const SimSnake* ahead = snake_ahead(i, kMovePrefetchAhead[stage]))
                prefetch_move(*ahead, stage);
        SimSnake& s = *snake_list_[i];
        if (!s.alive) continue;
        // The state before the move has to be saved first, as move overwrites it. Outside play the
        // snakes stand still, yet their segments are still refreshed.
        s.prev_head = s.head();
        s.prev_angle = s.angle;
        s.prev_mass = s.mass;
        if (played)
            move(s);
        else
            s.boosting = false;
        refresh_segments(s);
    }
    grow_seg_grid_if_needed();
    if (played) {
        // Collisions wait until every live snake has moved, so they are judged on final positions
        // and not on list order.
        detect_collisions();
        process_deaths();
        land_punches();
        release_drops();
        for (std::size_t i = 0; i < snake_list_.size(); ++i) {
            if (const SimSnake* ahead = snake_ahead(i)) {
                __builtin_prefetch(&ahead->alive);
                __builtin_prefetch(&ahead->pellet_clear);
            }
            // Checked after the deaths were processed, so a snake that died in this tick does not
            // eat.
            if (snake_list_[i]->alive) feed(*snake_list_[i]);
        }
    }
    respawn_timers(played);
    update_bot_fill();
    if (played) {
        if (ambient_pellets) top_up_pellets(GameConfig::MAX_AMBIENT_SPAWN_PER_TICK);
        if (pickups_enabled) pickup_timers();
    }
    // TICK_RATE ticks make one second, so this runs once a second.
    if (tick % GameConfig::TICK_RATE == 0) cull();
}

void GameSim::think_pass() {
    bot_view.open();
    focus_.clear();
    // Gathers the humans' heads, dead ones included. If the list stays empty, because think_budget
    // is off or no human is present, no think is skipped.
    if (think_budget)
        for (auto& s : snake_list_)
            if (!s->is_bot) focus_.push_back(s->head());
    const double focus_sq = BOT_FOCUS_RADIUS * BOT_FOCUS_RADIUS;
    for (std::size_t i = 0; i < snake_list_.size(); ++i) {
        // A brain is asked for once its snake, asked for earlier, is near.
        if (const SimSnake* ahead = snake_ahead(i)) {
            __builtin_prefetch(&ahead->alive);
            __builtin_prefetch(&ahead->brain);
        }
        if (const SimSnake* near = snake_ahead(i, PASS_AHEAD / 2); near && near->brain) {
            __builtin_prefetch(&near->brain->phase);
            __builtin_prefetch(&near->brain->pending_at);
        }
        SimSnake& s = *snake_list_[i];
        if (!s.alive || !s.brain) continue;
        BotBrain& brain = *s.brain;
        const int64_t slot = tick + brain.phase;
        if (slot % think_interval_ == 0) {
            bool skip = false;
            // Bots far from every human skip each odd turn. With an interval of 6 and phase 2,
            // tick 4 gives slot 6, turn 1, which is skipped; tick 10 gives slot 12, turn 2, which
            // thinks. They thus think every 12 ticks instead of 6.
            if (!focus_.empty() && (slot / think_interval_) % 2 != 0) {
                skip = true;
                for (Vec2 f : focus_)
                    if (s.head().distance_squared_to(f) < focus_sq) skip = false;
            }
            if (!skip) brain.think(*this, s);
        }
        // Stands outside the interval test, so a waiting decision is looked at every tick, and one
        // made just above can be applied in the same tick.
        if (brain.pending_at >= 0) brain.apply(*this, s);
    }
    bot_view.close();
}

void GameSim::drain_events(std::vector<SimEvent>& out) {
    // The caller is done with the events it drained before: names too long to
    // live inside their string go back to the pool for the next spawn records.
    for (auto& e : out)
        if (e.name.capacity() > kShortName && name_pool_.size() < name_pool_.capacity())
            name_pool_.push_back(std::move(e.name));
    out.clear();
    // The swap hands the caller's emptied buffer to events_, so the two vectors trade their
    // storage back and forth.
    out.swap(events_);
}

int64_t GameSim::next_think_phase(int64_t interval) {
    if (interval < 1) interval = 1;
    int64_t r = phase_cursor_ % interval;
    // The step spreads phases over the interval: from a cursor of 0, interval 6 yields 0, 5, 4, 3,
    // 2, 1. A multiple of 5 needs another step, since 5 would hit only some phases; interval 10
    // yields 0, 7, 4, 1, 8 and so on.
    phase_cursor_ += (interval % 5 == 0) ? 7 : 5;
    return r;
}

// ---------------------------------------------------------------- queries

double GameSim::speed_of(const SimSnake& s, bool boosting) const {
    double v = boosting ? GameConfig::BOOST_SPEED : GameConfig::BASE_SPEED;
    if (s.has_power(PowerUp::SPEED)) v *= GameConfig::SPEED_POWER_MULT;
    return v;
}

int64_t GameSim::target_pellet_count() const {
    double n = GameConfig::PELLET_DENSITY * std::numbers::pi * arena_radius * arena_radius;
    // The clamp keeps the value within what int64_t can hold before the cast.
    return static_cast<int64_t>(std::clamp(n, 0.0, 1e15));
}

int64_t GameSim::target_pickup_count() const {
    double n = GameConfig::POWER_PICKUPS_PER_SNAKE * static_cast<double>(snake_list_.size());
    return std::max<int64_t>(1, static_cast<int64_t>(std::round(n)));
}

void GameSim::fill_ranking(std::vector<LeaderboardEntry>& out, bool include_dead,
                           std::size_t top) const {
    out.clear();
    // This buffer is a member reused by every ranking, so two rankings must not run at the same
    // time.
    rank_scratch_.clear();
    for (const auto& s : snake_list_)
        if (include_dead || s->alive) rank_scratch_.push_back(s.get());
    // Dead snakes rank with mass 0 whatever mass they still hold. Equal masses fall back to the
    // lower id, so the order is fully determined.
    auto mass_of = [](const SimSnake* s) { return s->alive ? s->mass : 0.0; };
    std::sort(rank_scratch_.begin(), rank_scratch_.end(),
              [&](const SimSnake* a, const SimSnake* b) {
                  double ma = mass_of(a), mb = mass_of(b);
                  if (ma != mb) return ma > mb;
                  return a->id < b->id;
              });
    std::size_t n = std::min(top, rank_scratch_.size());
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const SimSnake* s = rank_scratch_[i];
        out.push_back(LeaderboardEntry{s->id, s->name, mass_of(s), s->skin});
    }
}

void GameSim::leaderboard(int64_t top, std::vector<LeaderboardEntry>& out) const {
    // A top of 0 or less gives an empty list.
    fill_ranking(out, false, top > 0 ? static_cast<std::size_t>(top) : 0);
}

int64_t GameSim::rank_of(int64_t id) const {
    const SimSnake* s = get_snake(id);
    if (!s || !s->alive) return 0;
    int64_t rank = 1;
    for (const auto& o : snake_list_) {
        if (o.get() == s || !o->alive) continue;
        // Counts the live snakes that fill_ranking would place ahead, without sorting. If ids 1, 2
        // and 3 have masses 50, 80 and 50, their ranks are 2, 1 and 3.
        if (o->mass > s->mass || (o->mass == s->mass && o->id < s->id)) ++rank;
    }
    return rank;
}

const SimPellet* GameSim::find_pellet(int64_t id) const {
    // The binary search relies on pellet_store_ staying in ascending id order. An entry with a
    // negative slot keeps its place in that order but counts as absent.
    auto it = std::lower_bound(pellet_store_.begin(), pellet_store_.end(), id,
                               [](const SimPellet& p, int64_t v) { return p.id < v; });
    if (it == pellet_store_.end() || it->id != id || it->slot < 0) return nullptr;
    return &*it;
}

const SimPellet* GameSim::pellet_at_slot(int slot) const {
    if (slot < 0 || slot >= pellet_grid.capacity) return nullptr;
    const auto i = static_cast<std::size_t>(slot);
    // A negative cell marks a slot without a pellet; otherwise the grid item's data is the
    // pellet's index in pellet_store_.
    if (pellet_grid.cell_of[i] < 0) return nullptr;
    return &pellet_store_[static_cast<std::size_t>(pellet_grid.items[i].data)];
}

void GameSim::visit_pellets(void* ctx, void (*fn)(void*, const PelletRecord&)) const {
    for (const auto& p : pellet_store_)
        if (p.slot >= 0) fn(ctx, p);
}

bool GameSim::has_pickup(int64_t id) const {
    for (const auto& p : pickups_)
        if (p.id == id) return true;
    return false;
}

// ---------------------------------------------------------------- light events

void GameSim::set_light_events(bool on) {
    light_events_ = on;
    // The dense arrays are rebuilt from nothing on each call. Position k describes the same pellet
    // in all five, and that pellet's dense field holds k, so a change to one array must be made in
    // all. Switching off leaves them empty and the field at -1.
    dense_pos.clear();
    dense_value.clear();
    dense_color.clear();
    dense_id.clear();
    dense_slot_.clear();
    if (on) {
        // Room for twice the target count, and at least 4096, lets the arrays grow for a while
        // without reallocating.
        const auto room =
            static_cast<std::size_t>(std::max<int64_t>(4096, 2 * target_pellet_count()));
        dense_pos.reserve(room);
        dense_value.reserve(room);
        dense_color.reserve(room);
        dense_id.reserve(room);
        dense_slot_.reserve(room);
    }
    for (auto& p : pellet_store_) {
        if (p.slot < 0) continue;
        p.dense = -1;
        if (!on) continue;
        p.dense = static_cast<int>(dense_pos.size());
        dense_pos.push_back(p.pos);
        dense_value.push_back(static_cast<float>(p.value));
        dense_color.push_back(p.color);
        dense_id.push_back(p.id);
        dense_slot_.push_back(p.slot);
    }
    if (on) ++pellet_version;
}

}  // namespace zibble
