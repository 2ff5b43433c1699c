// Timed powers, the pickups that grant them, punches and the nuke.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "sim/game_sim.h"

namespace zibble {

namespace {
constexpr double kDt = GameConfig::TICK_DT;
constexpr int kPickupCandidates = 6;
constexpr std::size_t kPickupScanMax = 16;
}  // namespace

// ---------------------------------------------------------------- powers

void GameSim::start_power(SimSnake& s, PowerUp kind) {
    const double d = GameConfig::power_duration(kind);
    const int held = s.power_index(kind);
    // A power already held is renewed to its full time, not added a second time, so a kind occurs
    // at most once in the list.
    if (held >= 0) {
        s.powers[static_cast<std::size_t>(held)].time_left = d;
        s.powers[static_cast<std::size_t>(held)].duration = d;
    } else {
        // The lower bound of 1 keeps the loop below from looking for an entry to end in an empty
        // list.
        const std::size_t limit =
            static_cast<std::size_t>(std::max(GameConfig::MAX_ACTIVE_POWERS, 1));
        // Makes room by ending the power with the least time left, the earlier entry on a tie: of
        // 4, 1.5 and 3 seconds, the 1.5 goes.
        while (s.powers.size() >= std::min(limit, PowerList::CAPACITY)) {
            std::size_t least = 0;
            for (std::size_t i = 1; i < s.powers.size(); ++i)
                if (s.powers[i].time_left < s.powers[least].time_left) least = i;
            end_power(s, s.powers[least].kind);
        }
        s.powers.push_back(PowerEntry{kind, d, d});
    }
    // Applies to a renewed punch too, which gets all its hits back and can strike at once.
    if (kind == PowerUp::PUNCH) {
        s.punch_hits_left = static_cast<int>(GameConfig::PUNCH_MAX_HITS);
        s.punch_cooldown = 0.0;
    }
    s.sync_powers();
    push(SimEvent::make_power_start(s.id, kind, d));
}

void GameSim::give_power(int64_t id, PowerUp kind) {
    SimSnake* s = get_snake(id);
    const auto k = static_cast<int>(kind);
    // The range check relies on the enum keeping the kinds that can be given between SHIELD and
    // PUNCH.
    if (!s || !s->alive || k < static_cast<int>(PowerUp::SHIELD) ||
        k > static_cast<int>(PowerUp::PUNCH))
        return;
    start_power(*s, kind);
}

void GameSim::end_power(SimSnake& s, PowerUp kind) {
    const int idx = s.power_index(kind);
    // Ending a power that is not held does nothing and sends no event, so callers need not check
    // first.
    if (idx < 0) return;
    s.powers.erase(static_cast<std::size_t>(idx));
    if (kind == PowerUp::PUNCH) {
        s.punch_hits_left = 0;
        s.punch_cooldown = 0.0;
    }
    s.sync_powers();
    push(SimEvent::make_power_end(s.id, kind));
}

void GameSim::end_all_powers(SimSnake& s) {
    // Ends one at a time so that each power gets its own end event. The loop finishes because each
    // call removes an entry.
    while (!s.powers.empty())
        end_power(s, s.powers[0].kind);
}

void GameSim::tick_powers(SimSnake& s) {
    // Runs backwards because end_power erases entry i: whatever moves into its place has already
    // been ticked, so nothing is skipped or ticked twice.
    for (std::size_t i = s.powers.size(); i-- > 0;) {
        s.powers[i].time_left -= kDt;
        if (s.powers[i].time_left <= 0.0001) end_power(s, s.powers[i].kind);
    }
    if (s.punch_cooldown > 0.0) s.punch_cooldown = std::max(0.0, s.punch_cooldown - kDt);
    // The mirror alone is enough here: the mask changes only when a power ends, and end_power has
    // then updated it.
    s.sync_power_mirror();
}

// ---------------------------------------------------------------- pickups

int64_t GameSim::add_pickup(Vec2 pos, PowerUp kind) {
    const int64_t id = next_pickup_id_++;
    pickups_.push_back(Pickup{id, pos, kind});
    // Recorded so that a clear disc found before this addition is not taken to cover the new
    // pickup.
    pickup_additions_.note(pos);
    pickup_index_dirty_ = true;
    push(SimEvent::make_pickup_add(id, pos, kind));
    return id;
}

void GameSim::take_pickup(SimSnake& s) {
    if (pickups_.empty()) return;
    const double reach = s.radius + GameConfig::POWER_PICKUP_RADIUS;
    const double reach_sq = reach * reach;
    const Vec2 head = s.head();
    // The list size stands for no pickup found, and works as the upper bound when the index search
    // looks for the lowest position.
    std::size_t first = pickups_.size();
    if (pickups_.size() <= kPickupScanMax) {
        // A few pickups: a plain scan is cheaper than the index.
        for (std::size_t i = 0; i < pickups_.size(); ++i) {
            if (head.distance_squared_to(pickups_[i].pos) <= reach_sq) {
                first = i;
                break;
            }
        }
        if (first < pickups_.size()) take_pickup_at(s, first);
        return;
    }
    // Many pickups: the index, and as eating does, a disc around the head that
    // the last look found clear (pickups never move either).
    if (reach_is_clear(s.pickup_clear, pickup_additions_, head, reach)) return;
    // A rebuild is also needed when the reach outgrows the cells, since the 2 x 2 block would no
    // longer cover it.
    if (pickup_index_dirty_ || 2.0 * reach > pickup_index_.cell_size()) {
        pickup_points_.clear();
        for (const auto& p : pickups_)
            pickup_points_.push_back(p.pos);
        // Cells a little over twice the widest reach: every pickup in reach lies
        // in the 2 x 2 block, rounding included.
        const double widest =
            std::max(reach, GameConfig::MAX_RADIUS + GameConfig::POWER_PICKUP_RADIUS);
        pickup_index_.build(pickup_points_.data(), pickup_points_.size(), 2.02 * widest + 1.0);
        pickup_index_dirty_ = false;
    }
    // The first pickup in the order of creation within reach, and the nearest
    // of those beyond it.
    double left_sq = std::numeric_limits<double>::infinity();
    pickup_index_.for_each_near(head, [&](std::size_t i) {
        const double d_sq = head.distance_squared_to(pickups_[i].pos);
        if (d_sq > reach_sq)
            left_sq = std::min(left_sq, d_sq);
        else if (i < first)
            first = i;
    });
    // One is taken a tick, and any other within reach is left for the next:
    // no disc then (the last one still holds, for what lies outside it).
    if (first < pickups_.size()) {
        take_pickup_at(s, first);
        return;
    }
    // Nothing was in reach, so the distance to the nearest pickup seen, bounded by the margin the
    // search covered, gives a disc that spares later ticks the search.
    s.pickup_clear = clear_disc(head, left_sq, pickup_index_.near_margin(head), pickup_additions_);
}

void GameSim::take_pickup_at(SimSnake& s, std::size_t first) {
    // Copied before the erase, which would leave a reference pointing at the next pickup.
    const Pickup taken = pickups_[first];
    // An erase that keeps the order matters: the lowest position is the oldest pickup, and
    // take_pickup chooses by it.
    pickups_.erase(pickups_.begin() + static_cast<std::ptrdiff_t>(first));
    pickup_index_dirty_ = true;
    push(SimEvent::make_pickup_take(taken.id, s.id));
    start_power(s, taken.kind);
    if (pickups_enabled) pickup_timers_.push_back(GameConfig::POWER_RESPAWN_TIME);
}

// Draws several random spots and keeps the one whose nearest living head or pickup is farthest
// away. Distances stay squared, as only their order counts: for scores 400, 900 and 900 the second
// spot wins, because a later one must be strictly better.
void GameSim::place_pickup() {
    const double disc = arena_radius * PICKUP_AREA_FRACTION;
    // Each candidate's nearest head and pickup, snakes in the outer loop so
    // that each snake record is read once.
    std::array<Vec2, kPickupCandidates> spot;
    std::array<double, kPickupCandidates> score;
    for (int c = 0; c < kPickupCandidates; ++c) {
        spot[static_cast<std::size_t>(c)] = random_in_disc(disc);
        // The start value also serves as the score when there is neither snake nor pickup; all
        // spots then tie and the first is taken.
        score[static_cast<std::size_t>(c)] = 1e9;
    }
    for (const auto& s : snake_list_) {
        if (!s->alive) continue;
        const Vec2 h = s->head();
        for (int c = 0; c < kPickupCandidates; ++c) {
            const auto i = static_cast<std::size_t>(c);
            score[i] = std::min(score[i], spot[i].distance_squared_to(h));
        }
    }
    Vec2 best;
    double best_score = -1.0;
    for (int c = 0; c < kPickupCandidates; ++c) {
        const auto i = static_cast<std::size_t>(c);
        for (const auto& k : pickups_)
            score[i] = std::min(score[i], spot[i].distance_squared_to(k.pos));
        if (c == 0 || score[i] > best_score) {
            best_score = score[i];
            best = spot[i];
        }
    }
    auto kind = static_cast<PowerUp>(
        rng.randi_range(static_cast<int>(PowerUp::SHIELD), static_cast<int>(PowerUp::SPEED)));
    const double roll = rng.randf();
    // A punch replaces the kind already drawn, but only below its limit on the floor. Otherwise
    // that earlier kind stands, so a lucky roll still yields a pickup.
    if (roll < GameConfig::PUNCH_SPAWN_CHANCE) {
        int64_t punches = 0;
        for (const auto& k : pickups_)
            punches += k.kind == PowerUp::PUNCH ? 1 : 0;
        if (punches < GameConfig::PUNCH_MAX_ON_FLOOR) kind = PowerUp::PUNCH;
    }
    add_pickup(best, kind);
}

void GameSim::top_up_pickups(bool immediate) {
    // Running timers count as pickups to come: with a target of 10, 6 on the floor and 3 timers, 1
    // is owed. A negative result places nothing and removes nothing.
    const int64_t owed = target_pickup_count() - static_cast<int64_t>(pickups_.size()) -
                         static_cast<int64_t>(pickup_timers_.size());
    for (int64_t i = 0; i < owed; ++i) {
        if (immediate)
            place_pickup();
        else
            pickup_timers_.push_back(GameConfig::POWER_RESPAWN_TIME);
    }
}

void GameSim::pickup_timers() {
    const int64_t target = target_pickup_count();
    for (std::size_t i = 0; i < pickup_timers_.size();) {
        pickup_timers_[i] -= kDt;
        if (pickup_timers_[i] > 0.0) {
            ++i;
            continue;
        }
        // The index is not advanced after an erase, because the next timer has moved into place i.
        // If the floor has already reached the target, the expired timer is simply dropped.
        pickup_timers_.erase(pickup_timers_.begin() + static_cast<std::ptrdiff_t>(i));
        if (static_cast<int64_t>(pickups_.size()) < target) place_pickup();
    }
    top_up_pickups(false);
}

// ---------------------------------------------------------------- punch

void GameSim::land_punches() {
    // A snake lands at most one punch a tick. Mass changes take effect at once, so snakes later in
    // the list meet the results of earlier punches.
    for (std::size_t i = 0; i < snake_list_.size(); ++i) {
        SimSnake& s = *snake_list_[i];
        if (!s.alive || !s.has_power(PowerUp::PUNCH)) continue;
        if (s.punch_cooldown > 0.0001 || s.punch_hits_left <= 0) continue;
        try_punch(s);
    }
}

bool GameSim::try_punch(SimSnake& s) {
    const double reach = GameConfig::PUNCH_REACH * s.radius;
    // The reach is measured to the victim's surface, but the grid holds body centres, so the
    // search widens by the largest radius a victim can have.
    const double search = reach + GameConfig::MAX_RADIUS;
    const Vec2 head = s.head();
    const SpatialHash& g = seg_grid;
    const int x0 = g.coord(head.x - search), x1 = g.coord(head.x + search);
    const int y0 = g.coord(head.y - search), y1 = g.coord(head.y + search);
    const int32_t self = s.slot;
    SimSnake* victim = nullptr;
    Vec2 struck;
    double best_gap = 0.0;
    for (int row = y0; row <= y1; ++row) {
        for (int col = x0; col <= x1; ++col) {
            const auto cell = static_cast<std::size_t>(row * g.dim + col);
            // Passes over cells holding only the puncher's own body without walking their lists.
            if (g.only_of(cell, self)) continue;
            for (int slot = g.cells[cell].head; slot >= 0;
                 slot = g.items[static_cast<std::size_t>(slot)].nxt) {
                const auto si = static_cast<std::size_t>(slot);
                const int32_t owner = g.items[si].data;
                if (owner == self) continue;
                const auto oi = static_cast<std::size_t>(owner);
                // Samples behind the tail stay linked for slack and lag compensation but are no
                // longer body, so they cannot be struck.
                if (seg_odo[si] < seg_tail[oi]) continue;
                const double d2 = head.distance_squared_to(g.items[si].pos);
                // Rejects by squared distance before the snake record is read and a root is taken.
                if (d2 > search * search) continue;
                SimSnake* o = snake_by_slot_[oi];
                const double gap = std::sqrt(d2) - o->radius;
                if (gap > reach || !o->alive || o->is_safe() ||
                    o->mass <= GameConfig::START_MASS + 0.0001)
                    continue;
                if (!victim || gap < best_gap) {
                    victim = o;
                    best_gap = gap;
                    struck = g.items[si].pos;
                }
            }
        }
    }
    if (!victim) return false;
    // The steal is a share of the victim's mass with a minimum, then capped so that the victim
    // keeps the start mass: if the share is 8 but only 3 lie above the start mass, 3 are taken.
    double amount =
        std::max(GameConfig::PUNCH_STEAL_MIN, victim->mass * GameConfig::PUNCH_STEAL_FRACTION);
    amount = std::min(amount, victim->mass - GameConfig::START_MASS);
    if (amount <= 0.0001) return false;

    victim->mass -= amount;
    victim->update_size();
    // Both snakes are refreshed here because later punches in the same tick read the tails from
    // the shared arrays.
    refresh_segments(*victim);
    // Clamping the share to 0..1 keeps the gain from exceeding the amount taken, so the remainder
    // dropped below cannot be negative.
    const double gain = amount * std::clamp(GameConfig::PUNCH_TO_PUNCHER, 0.0, 1.0);
    s.mass += gain;
    s.update_size();
    refresh_segments(s);

    Vec2 at = struck;
    const double away = head.distance_to(struck);
    // Moves the drop one victim radius beyond the struck point, away from the puncher: head (0,
    // 0), struck (10, 0) and radius 5 give (15, 0). At almost no distance there is no direction to
    // follow, and the struck point is used.
    if (away > 0.01) {
        const double f = victim->radius / away;
        at = Vec2::of(struck.x + (struck.x - head.x) * f, struck.y + (struck.y - head.y) * f);
    }
    queue_point_drop(at, amount - gain, PUNCH_DROP_SCATTER * victim->radius, victim->skin);

    // Counted down before the event, which reports the hits left. The power ends after it, so the
    // punch event comes ahead of the power's end.
    --s.punch_hits_left;
    s.punch_cooldown = GameConfig::PUNCH_COOLDOWN;
    ++stats.punches;
    push(SimEvent::make_punch(s.id, victim->id, amount, struck, s.punch_hits_left));
    if (s.punch_hits_left <= 0) end_power(s, PowerUp::PUNCH);
    return true;
}

// ---------------------------------------------------------------- nuke

bool GameSim::request_nuke(int64_t id) {
    SimSnake* s = get_snake(id);
    if (!s || s->is_bot || !s->nuke_ready() || round_state != RoundState::PLAYING) return false;
    // Spent as soon as the request is accepted, even if no other snake is alive.
    s->nuke_used = true;
    s->nuke_cooldown = GameConfig::NUKE_COOLDOWN_SEC;
    std::vector<int64_t> victims;
    // Ids are gathered first so that the event can name all victims before the first kill. Shields
    // are not consulted, and each id is looked up again in case an earlier kill changed that
    // snake.
    for (const auto& o : snake_list_)
        if (o.get() != s && o->alive) victims.push_back(o->id);
    ++stats.nukes;
    push(SimEvent::make_nuke(s->id, victims));
    for (int64_t v : victims) {
        SimSnake* o = get_snake(v);
        if (o && o->alive) kill(*o, s->id, DeathCause::NUKE);
    }
    return true;
}

}  // namespace zibble
