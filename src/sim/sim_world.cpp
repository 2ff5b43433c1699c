// Pellets and eating, ambient top-up, spawning with the search for a clear
// spot, respawns, bot fill, the arena radius, culling and Rush rounds.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/det_math.h"
#include "core/palette.h"
#include "sim/bot_brain.h"
#include "sim/game_sim.h"

namespace zibble {

namespace {
constexpr double kDt = GameConfig::TICK_DT;
constexpr double kPi = std::numbers::pi;
constexpr int64_t kUnlimited = int64_t{1} << 30;
}  // namespace

// ---------------------------------------------------------------- geometry

Vec2 GameSim::random_in_disc(double r) {
    const double a = 2.0 * kPi * rng.randf();
    // The square root spreads points evenly over the area: a quarter of the draws fall below 0.25
    // and land within r / 2, which is a quarter of the disc.
    const double d = r * std::sqrt(rng.randf());
    double sa, ca;
    dmath::sincos(a, sa, ca);
    return Vec2::of(d * ca, d * sa);
}

// The limit is at least 1, so a point that reaches the division is longer than 1. With a radius of
// 500 and a margin of 40, (600, 800) has length 1000 and becomes (276, 368).
Vec2 GameSim::clamp_into_arena(Vec2 p, double margin) const {
    const double lim = std::max(arena_radius - margin, 1.0);
    const double d = p.length();
    if (d <= lim) return p;
    return Vec2::of(p.x / d * lim, p.y / d * lim);
}

// ---------------------------------------------------------------- pellets

int64_t GameSim::add_pellet(Vec2 pos, double value, Color color) {
    // A full store closes its holes (keeping the order) before it would grow.
    if (pellet_store_.size() == pellet_store_.capacity()) compact_pellets(true);
    const int64_t id = next_pellet_id_++;
    SimPellet p;
    p.id = id;
    p.pos = pos;
    p.value = value;
    p.color = color;
    // The grid item carries the index that the push_back below will give the record, not its id,
    // so the store must not change size in between.
    p.slot = pellet_grid.insert(pos, static_cast<int32_t>(pellet_store_.size()),
                                static_cast<float>(value));
    ++pellet_version;
    // eat consults these notes before it skips a scan; without this one a snake could pass over
    // the new pellet.
    pellet_additions_.note(pos);
    // With light_events_ set, live pellets are mirrored in parallel dense arrays instead of being
    // sent as events. p.dense leads from record to entry, and dense_slot_ leads back through the
    // grid item to the record.
    if (light_events_) {
        p.dense = static_cast<int>(dense_pos.size());
        dense_pos.push_back(pos);
        dense_value.push_back(static_cast<float>(value));
        dense_color.push_back(color);
        dense_id.push_back(id);
        dense_slot_.push_back(p.slot);
    } else {
        push(SimEvent::make_pellet_add(id, pos, value, color));
    }
    pellet_store_.push_back(p);
    ++pellet_live_;
    return id;
}

// Leaves a hole instead of erasing the record, so indices held by a caller's loop stay valid until
// compact_pellets runs. The index must name a live record; a negative eater means that nobody ate
// the pellet.
void GameSim::remove_pellet_at(std::size_t store_index, int64_t eater) {
    SimPellet& p = pellet_store_[store_index];
    pellet_grid.remove(p.slot);
    ++pellet_version;
    if (light_events_) {
        if (eater >= 0) {
            if (static_cast<std::size_t>(eaten_count) >= eaten_pos.size()) {
                const auto n = static_cast<std::size_t>(std::max(32, 2 * eaten_count));
                eaten_pos.resize(n);
                eaten_color.resize(n);
                eaten_value.resize(n);
                eaten_eater.resize(n);
            }
            const auto e = static_cast<std::size_t>(eaten_count++);
            eaten_pos[e] = p.pos;
            eaten_color[e] = p.color;
            eaten_value[e] = static_cast<float>(p.value);
            eaten_eater[e] = eater;
        }
        // Swap-remove from the dense arrays.
        const auto d = static_cast<std::size_t>(p.dense);
        const std::size_t last = dense_pos.size() - 1;
        if (d != last) {
            dense_pos[d] = dense_pos[last];
            dense_value[d] = dense_value[last];
            dense_color[d] = dense_color[last];
            dense_id[d] = dense_id[last];
            dense_slot_[d] = dense_slot_[last];
            // dense_slot_[d] now names the moved pellet's grid slot, whose item gives its store
            // index. With five entries, removing entry 1 moves entry 4 there, and that pellet's
            // record must learn its new place.
            const int32_t moved = pellet_grid.items[static_cast<std::size_t>(dense_slot_[d])].data;
            pellet_store_[static_cast<std::size_t>(moved)].dense = static_cast<int>(d);
        }
        dense_pos.pop_back();
        dense_value.pop_back();
        dense_color.pop_back();
        dense_id.pop_back();
        dense_slot_.pop_back();
    } else {
        push(SimEvent::make_pellet_eat(p.id, eater));
    }
    p.slot = -1;
    p.dense = -1;
    --pellet_live_;
    ++pellet_holes_;
}

// Unless forced, waits for more than 256 holes that also fill more than half the store: of 1000
// records, 500 holes are left alone and 501 are closed. Store indices taken earlier may be stale
// afterwards.
void GameSim::compact_pellets(bool force) {
    if (pellet_holes_ == 0) return;
    if (!force && (pellet_holes_ <= 256 || pellet_holes_ * 2 <= pellet_store_.size())) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < pellet_store_.size(); ++r) {
        if (pellet_store_[r].slot < 0) continue;
        if (w != r) pellet_store_[w] = pellet_store_[r];
        // The grid item must follow its record. Dense entries need no change, since they reach the
        // record through the grid slot.
        pellet_grid.items[static_cast<std::size_t>(pellet_store_[w].slot)].data =
            static_cast<int32_t>(w);
        ++w;
    }
    pellet_store_.resize(w);
    pellet_holes_ = 0;
}

void GameSim::grow_pellet_grid_if_needed() {
    if (arena_radius + GRID_MARGIN > pellet_grid.half_extent) {
        // The extra quarter keeps a slowly growing arena from rebuilding the grid each tick: a
        // need of 1000 gives 1250, which lasts until the need exceeds that.
        pellet_grid.rebuild_extent(1.25 * (arena_radius + GRID_MARGIN));
        pellet_additions_.cover(pellet_grid.half_extent);
        pickup_additions_.cover(pellet_grid.half_extent);
    }
}

void GameSim::top_up_pellets(int64_t max_new) {
    const int64_t target = target_pellet_count();
    const int64_t need = target - static_cast<int64_t>(pellet_live_);
    if (need <= 0) return;
    grow_pellet_grid_if_needed();
    // Room for the holes that removals leave until the store is compacted, and
    // for drops beyond the target, so that a warmed-up world does not allocate:
    // half the target again (a full store closes its holes before it grows).
    // While the arena grows the target rises a little every tick: the store
    // grows by half at least, not by that little (a copy of the whole store
    // each tick, and a heap left full of the old copies).
    const auto live = static_cast<std::size_t>(std::min<int64_t>(target, 1 << 22));
    // A target of 2000 gives 2000 + 1000 + 256 = 3256 records. The clamp on live bounds this
    // reservation, not the number of pellets added.
    const std::size_t room = live + live / 2 + 256;
    const std::size_t cap = pellet_store_.capacity();
    if (cap < room) pellet_store_.reserve(std::max(room, cap + cap / 2));
    const int64_t n = std::min(need, max_new);
    const double r = std::max(arena_radius - 40.0, 50.0);
    const auto& weights = GameConfig::PELLET_WEIGHTS;
    const auto& values = GameConfig::PELLET_VALUES;
    for (int64_t i = 0; i < n; ++i) {
        const Vec2 pos = random_in_disc(r);
        // Adds up weights until the sum passes the roll. With weights 0.7, 0.2 and 0.1, say, a
        // roll of 0.75 stops at 0.9 and picks index 1. If rounding leaves the total short, idx
        // keeps the last entry.
        const double roll = rng.randf();
        std::size_t idx = weights.size() - 1;
        double sum = 0.0;
        for (std::size_t k = 0; k < weights.size(); ++k) {
            sum += weights[k];
            if (sum > roll) {
                idx = k;
                break;
            }
        }
        const double value = values[idx];
        Color color = Palette::GOLDEN;
        if (value < 5.0)
            color = Palette::PELLET_COLORS[static_cast<std::size_t>(
                rng.randi_range(0, Palette::PELLET_COLORS.size() - 1))];
        add_pellet(pos, value, color);
    }
}

void GameSim::fill_pellets() {
    if (ambient_pellets) top_up_pellets(kUnlimited);
}

void GameSim::feed(SimSnake& s) {
    eat(s);
    take_pickup(s);
    if (s.shield_time > 0.0) s.shield_time = std::max(0.0, s.shield_time - kDt);
    if (!s.powers.empty()) tick_powers(s);
}

// Scans first and removes afterwards, because removal unlinks items from the very lists being
// walked. Mass is added once at the end, so size and segments are refreshed once however many
// pellets were eaten.
void GameSim::eat(SimSnake& s) {
    double reach = s.radius + GameConfig::MAGNET_RANGE;
    if (s.has_power(PowerUp::MAGNET)) reach += GameConfig::MAGNET_POWER_RANGE;
    const Vec2 head = s.head();
    if (reach_is_clear(s.pellet_clear, pellet_additions_, head, reach)) return;
    const SpatialHash& g = pellet_grid;
    const int x0 = g.coord(head.x - reach), x1 = g.coord(head.x + reach);
    const int y0 = g.coord(head.y - reach), y1 = g.coord(head.y + reach);
    const double reach_sq = reach * reach;
    // What the scan passes: the nearest pellet left beyond reach.
    double left_sq = std::numeric_limits<double>::infinity();
    std::size_t found = 0;
    for (int row = y0; row <= y1; ++row) {
        for (int col = x0; col <= x1; ++col) {
            const auto cell = static_cast<std::size_t>(row * g.dim + col);
            if (!g.occupied(cell)) continue;
            // Cells with no item within reach are passed unwalked.
            const double gap_sq = g.box_gap_sq(col, row, head);
            if (gap_sq > reach_sq) {
                // gap_sq is no larger than the squared distance of an item in the cell, so the
                // recorded disc can come out too small but not too large.
                left_sq = std::min(left_sq, gap_sq);
                continue;
            }
            for (int slot = g.cells[cell].head; slot >= 0;) {
                const SpatialHash::Item& it = g.items[static_cast<std::size_t>(slot)];
                slot = it.nxt;
                const double d_sq = head.distance_squared_to(it.pos);
                if (d_sq > reach_sq) {
                    left_sq = std::min(left_sq, d_sq);
                    continue;
                }
                if (found == found_.size()) found_.resize(found_.size() * 2);
                // The pellet's record is asked of memory while the scan goes on.
                __builtin_prefetch(&pellet_store_[static_cast<std::size_t>(it.data)]);
                found_[found++] = it.data;
            }
        }
    }
    // Beyond it, what lies outside the cells looked at.
    const double edge = g.block_margin(x0, x1, y0, y1, head);
    // Recorded before the removals yet true after them: the pellets within reach are all in found_
    // and about to go.
    s.pellet_clear = clear_disc(head, left_sq, edge, pellet_additions_);
    if (found == 0) return;
    double gained = 0.0;
    for (std::size_t i = 0; i < found; ++i) {
        const auto idx = static_cast<std::size_t>(found_[i]);
        gained += pellet_store_[idx].value;
        remove_pellet_at(idx, s.id);
    }
    // Has to wait until the indices in found_ are used up, as it moves records.
    compact_pellets();
    s.mass += gained;
    s.update_size();
    refresh_segments(s);
}

// ---------------------------------------------------------------- spawning

// The squared distance from p to the nearest body sample within r (r² when
// none is nearer). A minimum does not depend on the order of the scan, so
// cells that lie wholly farther than the nearest sample so far are skipped.
double GameSim::nearest_sample_sq(Vec2 p, double r) const {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kEdge = 1e-3;  // samples are put in cells by a division
    const SpatialHash& g = seg_grid;
    // Starting at r² caps the result: for r = 100, a sample 30 away gives 900 and none in range
    // gives 10000.
    double nearest_sq = r * r;
    const int x0 = g.coord(p.x - r), x1 = g.coord(p.x + r);
    const int y0 = g.coord(p.y - r), y1 = g.coord(p.y + r);
    // Gives a lower bound on the distance from v to cell c along one axis. With cells of 50 and a
    // half extent of 1000, cell 3 spans -850 to -800, so v = -790 gives just under 10.
    auto gap = [&](int c, double v) {
        // Border cells also hold what lies beyond the covered square.
        const double lo = c == 0 ? -kInf : c * g.cell_size - g.half_extent - kEdge;
        const double hi = c == g.dim - 1 ? kInf : (c + 1) * g.cell_size - g.half_extent + kEdge;
        return std::max({lo - v, 0.0, v - hi});
    };
    for (int row = y0; row <= y1; ++row) {
        const double dy = gap(row, p.y);
        if (dy * dy >= nearest_sq) continue;
        for (int col = x0; col <= x1; ++col) {
            const double dx = gap(col, p.x);
            if (dx * dx + dy * dy >= nearest_sq) continue;
            for (int slot = g.cells[static_cast<std::size_t>(row * g.dim + col)].head; slot >= 0;
                 slot = g.items[static_cast<std::size_t>(slot)].nxt)
                nearest_sq = std::min(
                    nearest_sq, p.distance_squared_to(g.items[static_cast<std::size_t>(slot)].pos));
        }
    }
    return nearest_sq;
}

// Ranks random candidates by their nearest living head, which is cheap, and scans the body samples
// only around the best SPAWN_GRID_CHECKS of them.
Vec2 GameSim::find_spawn_point() {
    candidates_.clear();
    candidate_clear_.clear();
    const double disc = arena_radius * SPAWN_AREA_FRACTION;
    for (int i = 0; i < SPAWN_CANDIDATES; ++i)
        candidates_.push_back(random_in_disc(disc));
    // Nearest head of every candidate, snakes in the outer loop so that each
    // snake record is read once.
    candidate_clear_.assign(candidates_.size(), std::numeric_limits<double>::infinity());
    for (const auto& o : snake_list_) {
        if (!o->alive) continue;
        const Vec2 h = o->head();
        for (std::size_t i = 0; i < candidates_.size(); ++i)
            candidate_clear_[i] =
                std::min(candidate_clear_[i], candidates_[i].distance_squared_to(h));
    }
    // With no snake alive the distance is infinite and the cap applies. A penalty of 100, say,
    // turns a head 60 away into -40, so scores can be negative.
    for (double& c : candidate_clear_)
        c = std::min(SPAWN_CLEAR_RADIUS, std::sqrt(c) - SPAWN_HEAD_PENALTY);
    int best = -1;
    double best_clear = -std::numeric_limits<double>::infinity();
    for (int check = 0; check < SPAWN_GRID_CHECKS; ++check) {
        int pick = -1;
        for (int i = 0; i < SPAWN_CANDIDATES; ++i) {
            const double c = candidate_clear_[static_cast<std::size_t>(i)];
            if (std::isnan(c)) continue;  // checked
            if (pick < 0 || c > candidate_clear_[static_cast<std::size_t>(pick)]) pick = i;
        }
        if (pick < 0) break;
        const double m = candidate_clear_[static_cast<std::size_t>(pick)];
        candidate_clear_[static_cast<std::size_t>(pick)] = std::numeric_limits<double>::quiet_NaN();
        double full = m;
        // The scan needs a positive radius. A candidate at or below 0 keeps its head score and can
        // still win when the others are worse.
        if (m > 0.0) {
            const Vec2 p = candidates_[static_cast<std::size_t>(pick)];
            full = std::min(m, std::sqrt(nearest_sample_sq(p, m)));
        }
        if (full > best_clear) {
            best_clear = full;
            best = pick;
        }
    }
    return candidates_[static_cast<std::size_t>(std::max(best, 0))];
}

// Does not look at respawn_wait or the round state; callers decide whether the snake may come
// back. The event is pushed last because it carries the final position, angle and mass.
void GameSim::spawn(SimSnake& s) {
    const Vec2 p = find_spawn_point();
    double heading = rng.randf_range(-kPi, kPi);
    // Away from the centre the snake faces inwards, give or take 0.9 radians. At (300, 0) that is
    // around pi, so the heading can pass pi before wrap_angle.
    if (p.length() > 100.0) heading = (-p).angle() + rng.randf_range(-0.9, 0.9);
    s.alive = true;
    s.pending_death = false;
    s.mass = GameConfig::START_MASS;
    s.update_size();
    s.angle = s.target_angle = wrap_angle(heading);
    s.want_boost = false;
    s.boosting = false;
    s.boost_accum = 0.0;
    s.boost_timer = 0.0;
    s.shield_time = GameConfig::SPAWN_SHIELD_TIME;
    s.respawn_wait = 0.0;
    s.powers.clear();
    s.punch_hits_left = 0;
    s.punch_cooldown = 0.0;
    s.sync_powers();
    s.nuke_used = false;
    // body_len must already be worked out from START_MASS; a larger respawn_mass is applied only
    // after the path is laid.
    s.path.reset(p, Vec2::from_angle(s.angle), s.body_len + TRIM_SLACK);
    if (s.respawn_mass > s.mass) {
        s.mass = s.respawn_mass;
        s.update_size();
    }
    s.respawn_mass = 0.0;
    s.spawn_tick = tick;
    if (s.brain) s.brain->on_spawn(*this, s);
    after_teleport(s);
    std::string storage;
    if (!name_pool_.empty()) {
        storage = std::move(name_pool_.back());
        name_pool_.pop_back();
    }
    push(SimEvent::make_snake_spawn(s.id, s.name, s.skin, s.is_bot, s.head(), s.angle, s.mass,
                                    s.emote, s.quip, std::move(storage)));
}

// Returns false and changes nothing for an unknown id, a living snake, a wait still running or a
// round that is not being played.
bool GameSim::request_respawn(int64_t id) {
    SimSnake* s = get_snake(id);
    if (!s || s->alive || s->respawn_wait > 0.0 || round_state != RoundState::PLAYING) return false;
    spawn(*s);
    return true;
}

void GameSim::respawn_timers(bool played) {
    for (std::size_t i = 0; i < snake_list_.size(); ++i) {
        SimSnake& s = *snake_list_[i];
        if (s.alive) continue;
        if (s.respawn_wait > 0.0) s.respawn_wait = std::max(0.0, s.respawn_wait - kDt);
        // A bot whose wait ran out just above respawns in the same pass; played holds back the
        // respawn but not the countdown.
        if (played && s.is_bot && auto_respawn_bots && s.respawn_wait <= 0.0) respawn_bot(s);
    }
}

void GameSim::respawn_bot(SimSnake& s) {
    clear_nemesis_refs(s.id);
    s.kills = 0;
    BotBrain::pick_name(*this, s.id, s.name, bot_name_);
    name_uses_.remove(s.name);
    s.name.assign(bot_name_);
    name_uses_.add(s.name);
    s.skin = static_cast<int>(rng.randi_range(0, Palette::skin_count() - 1));
    s.emote = static_cast<int>(rng.randi_range(0, EMOTE_ID_MAX));
    s.quip = static_cast<int>(rng.randi_range(0, EMOTE_ID_MAX));
    if (s.brain)
        s.brain->renew(*this, s);
    else
        s.brain = std::make_unique<BotBrain>(*this, s);
    spawn(s);
}

void GameSim::update_bot_fill() {
    if (!auto_bots) return;
    // Humans count towards the target: with 20 wanted and 3 humans, the loops settle at 17 bots.
    // An override of 0 or more wins over the computed count.
    const int64_t target = bot_target_override >= 0 ? bot_target_override
                                                    : GameConfig::target_snake_count(human_count_);
    while (static_cast<int64_t>(snake_list_.size()) < target) {
        BotBrain::pick_name(*this, -1, {}, bot_name_);
        const int skin = static_cast<int>(rng.randi_range(0, Palette::skin_count() - 1));
        add_snake(bot_name_, skin, true);
    }
    while (static_cast<int64_t>(snake_list_.size()) > target) {
        // Dead bots go before living ones, then lighter before heavier: of a living bot of mass 50
        // and dead ones of 80 and 30, the dead 30 goes first.
        const SimSnake* victim = nullptr;
        for (const auto& s : snake_list_) {
            if (!s->is_bot) continue;
            if (!victim) {
                victim = s.get();
                continue;
            }
            if (s->alive != victim->alive) {
                if (!s->alive) victim = s.get();  // a dead bot goes first
                continue;
            }
            if (s->mass < victim->mass) victim = s.get();
        }
        // Only snakes that are not bots are left; without the break the loop would never end.
        if (!victim) break;
        remove_snake(victim->id);
    }
}

// ---------------------------------------------------------------- arena and rounds

void GameSim::update_arena(double dt) {
    prev_arena_radius = arena_radius;
    const double goal = GameConfig::arena_radius_for(static_cast<int64_t>(snake_list_.size()));
    const double max_step = GameConfig::ARENA_RESIZE_SPEED * dt;
    // The base leaves out the Rush factor, so a shrink is not fed back into it. With a goal of
    // 1000, a base of 990 and a step of 2 it becomes 992.
    base_radius_ += std::clamp(goal - base_radius_, -max_step, max_step);
    double f = 1.0;
    if (mode == Mode::RUSH) {
        if (round_state == RoundState::ENDED) {
            f = GameConfig::RUSH_SHRINK_TO;
        } else if (round_state == RoundState::PLAYING &&
                   time_left < GameConfig::RUSH_SHRINK_START) {
            // Falls linearly from 1 to RUSH_SHRINK_TO, meeting the ENDED factor without a jump. If
            // that were 0.5, half the shrink time left would give 1 - 0.5 * 0.5 = 0.75.
            f = 1.0 + (GameConfig::RUSH_SHRINK_TO - 1.0) *
                          (1.0 - time_left / GameConfig::RUSH_SHRINK_START);
        }
    }
    arena_radius = base_radius_ * f;
}

void GameSim::snap_arena() {
    base_radius_ = GameConfig::arena_radius_for(static_cast<int64_t>(snake_list_.size()));
    update_arena(0.0);
    prev_arena_radius = cull_radius_ = arena_radius;
}

void GameSim::cull() {
    // cull_radius_ is not lowered here, so small shrinks add up: from 1000, a radius of 999.5
    // waits and 998.9 culls.
    if (arena_radius >= cull_radius_ - 1.0) {
        cull_radius_ = std::max(cull_radius_, arena_radius);
        return;
    }
    cull_radius_ = arena_radius;
    const double lim = arena_radius + 8.0;
    const double lim_sq = lim * lim;
    for (std::size_t i = 0; i < pellet_store_.size(); ++i) {
        const SimPellet& p = pellet_store_[i];
        if (p.slot >= 0 && p.pos.length_squared() > lim_sq) remove_pellet_at(i, -1);
    }
    compact_pellets();
    // i stands still after an erase, which moves the next pickup into its place.
    for (std::size_t i = 0; i < pickups_.size();) {
        if (pickups_[i].pos.length_squared() > lim_sq) {
            push(SimEvent::make_pickup_take(pickups_[i].id, -1));
            pickups_.erase(pickups_.begin() + static_cast<std::ptrdiff_t>(i));
            pickup_index_dirty_ = true;
        } else {
            ++i;
        }
    }
}

void GameSim::announce() {
    const double shown = round_state == RoundState::ENDED ? pause_left : time_left;
    // Rounded up, 59.98 counts as 60; round_clock announces again in Rush when this number
    // changes.
    last_announced_ = static_cast<int64_t>(std::ceil(shown));
    push(SimEvent::make_round(round_state, time_left, pause_left));
}

bool GameSim::round_clock() {
    if (mode != Mode::RUSH) {
        if (tick % GameConfig::TICK_RATE == 0) announce();
        return false;
    }
    if (round_state == RoundState::PLAYING) {
        time_left = std::max(0.0, time_left - kDt);
        // The tolerance absorbs the remainder that repeated subtraction of kDt can leave.
        if (time_left <= 0.0001)
            end_round();
        else if (static_cast<int64_t>(std::ceil(time_left)) != last_announced_)
            announce();
        return false;
    }
    if (round_state == RoundState::ENDED) {
        pause_left = std::max(0.0, pause_left - kDt);
        if (pause_left <= 0.0001) {
            reset_round();
            return true;
        }
        if (static_cast<int64_t>(std::ceil(pause_left)) != last_announced_) announce();
    }
    return false;
}

void GameSim::end_round() {
    time_left = 0.0;
    round_state = RoundState::ENDED;
    pause_left = GameConfig::ROUND_END_PAUSE;
    // Taken while kills and masses are still those of the round, before reset_round wipes them.
    fill_ranking(final_ranking, true, snake_list_.size());
    for (auto& s : snake_list_)
        s->boosting = false;
    announce();
}

void GameSim::reset_round() {
    for (std::size_t i = 0; i < pellet_store_.size(); ++i)
        if (pellet_store_[i].slot >= 0) remove_pellet_at(i, -1);
    compact_pellets();
    for (const auto& p : pickups_)
        push(SimEvent::make_pickup_take(p.id, -1));
    pickups_.clear();
    pickup_index_dirty_ = true;
    pickup_timers_.clear();
    discard_drops();

    // All snakes are taken out before the first spawns, so that find_spawn_point weighs a newcomer
    // only against those already placed in the new round.
    for (auto& p : snake_list_) {
        SimSnake& s = *p;
        if (s.alive) {
            clear_samples(s);
            end_all_powers(s);
            s.alive = false;
            s.boosting = false;
        }
        s.kills = 0;
        s.respawn_mass = 0.0;
        if (s.nemesis_id != -1) {
            s.nemesis_id = -1;
            push(SimEvent::make_nemesis(s.id, -1));
        }
    }

    base_radius_ = GameConfig::arena_radius_for(static_cast<int64_t>(snake_list_.size()));
    time_left = GameConfig::RUSH_DURATION;
    pause_left = 0.0;
    // Must come before update_arena, which would otherwise still apply the ENDED factor; spawns
    // and pellets below then draw positions from the restored radius.
    round_state = RoundState::PLAYING;
    update_arena(0.0);
    prev_arena_radius = cull_radius_ = arena_radius;

    for (std::size_t i = 0; i < snake_list_.size(); ++i)
        spawn(*snake_list_[i]);

    final_ranking.clear();
    if (ambient_pellets) top_up_pellets(kUnlimited);
    if (pickups_enabled) top_up_pickups(true);
    announce();
}

}  // namespace zibble
