// The stub simulation's world: construction, the owner's operations, spawning,
// deaths, powers, bot fill and pellets. The phases of a step are in
// stub_sim_step.cpp.
#include "net/dev/stub_sim.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "core/det_math.h"
#include "core/palette.h"

namespace zibble {

namespace {
// Random points tried for each spawn; the one farthest from the live heads wins.
constexpr int kSpawnCandidates = 12;
// Share of the arena radius within which snakes spawn, which keeps them off the wall.
constexpr double kSpawnDiscShare = 0.75;
// In radians to either side of the direction to the centre, about 34 degrees.
constexpr double kSpawnHeadingJitter = 0.6;
constexpr double kDeathScatter = 8.0;
// A power kind with no duration in the table lasts this long.
constexpr double kFallbackPowerSeconds = 10.0;

// Relies on the enum values from SHIELD to PUNCH being contiguous. It also guards the index into
// the duration table in grant_power().
bool is_grantable(PowerUp kind) {
    auto k = static_cast<int>(kind);
    return k >= static_cast<int>(PowerUp::SHIELD) && k <= static_cast<int>(PowerUp::PUNCH);
}
}  // namespace

// Any mode other than RUSH becomes ENDLESS.
StubSim::StubSim(Mode m, uint64_t seed) : rng_(seed) {
    mode = m == Mode::RUSH ? Mode::RUSH : Mode::ENDLESS;
    arena_radius = GameConfig::ARENA_BASE_RADIUS;
    round_state = RoundState::PLAYING;
    if (mode == Mode::RUSH) time_left = GameConfig::RUSH_DURATION;
    // Bots come first, placed within the base radius: the arena is then sized by the number of
    // snakes, and the pellet count follows from the arena's area.
    refill_bots();
    arena_radius = GameConfig::arena_radius_for(static_cast<int64_t>(snakes_.size()));
    top_up_pellets(BUILD_PELLET_CAP);
}

// ---- lookups

std::ptrdiff_t StubSim::index_of(int64_t id) const {
    // Ids rise in insertion order, so the list is sorted by id.
    auto it = std::lower_bound(snakes_.begin(), snakes_.end(), id,
                               [](const StubSnake& s, int64_t v) { return s.id < v; });
    // The search stops at the first id not below the wanted one, which may belong to another
    // snake.
    if (it == snakes_.end() || it->id != id) return -1;
    return it - snakes_.begin();
}

const StubSnake* StubSim::find_stub_snake(int64_t id) const {
    std::ptrdiff_t i = index_of(id);
    return i < 0 ? nullptr : &snakes_[static_cast<std::size_t>(i)];
}

// The pointer goes stale as soon as a snake is added or erased, so it must not be held across
// refill_bots().
StubSnake* StubSim::find_mut(int64_t id) {
    std::ptrdiff_t i = index_of(id);
    return i < 0 ? nullptr : &snakes_[static_cast<std::size_t>(i)];
}

bool StubSim::has_pickup(int64_t id) const {
    return std::any_of(pickups_.begin(), pickups_.end(),
                       [id](const Pickup& p) { return p.id == id; });
}

void StubSim::visit_pellets(void* ctx, void (*fn)(void*, const PelletRecord&)) const {
    for (const auto& entry : pellets_.pellets())
        fn(ctx, entry.second);
}

int64_t StubSim::human_count() const {
    return std::count_if(snakes_.begin(), snakes_.end(),
                         [](const StubSnake& s) { return !s.is_bot; });
}

void StubSim::leaderboard(int64_t top, std::vector<LeaderboardEntry>& out) const {
    out.clear();
    if (top <= 0) return;
    std::vector<const StubSnake*> live;
    live.reserve(snakes_.size());
    for (const StubSnake& s : snakes_)
        if (s.alive) live.push_back(&s);
    // Stable: equal masses keep insertion order, which is the lower id first.
    std::stable_sort(live.begin(), live.end(),
                     [](const StubSnake* a, const StubSnake* b) { return a->mass > b->mass; });
    // The early return for top <= 0 keeps a negative value from becoming a huge unsigned count
    // here.
    std::size_t n = std::min(live.size(), static_cast<std::size_t>(top));
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({live[i]->id, live[i]->name, live[i]->mass, live[i]->skin});
}

void StubSim::drain_events(std::vector<SimEvent>& out) {
    // The swap hands over the queued events without copying them; whatever the caller's vector
    // held before is then dropped, and its storage serves as the next queue.
    events_.swap(out);
    events_.clear();
}

// ---- the owner's operations

int64_t StubSim::add_snake(std::string_view name, int skin, bool is_bot, int emote, int quip) {
    StubSnake s;
    s.id = next_snake_id_++;
    s.name.assign(name);
    s.skin = skin;
    s.is_bot = is_bot;
    s.emote = emote;
    s.quip = quip;
    // Kept apart because the snake is moved into the list next, and refill_bots() may shift its
    // place there.
    int64_t id = s.id;
    snakes_.push_back(std::move(s));
    // Spawned in place, after the insertion, so that the spawn search already sees it among the
    // snakes.
    spawn(snakes_.back());
    // Bots must not trigger a refill: refill_bots() adds them through this very method and would
    // call itself again.
    if (!is_bot) refill_bots();
    return id;
}

void StubSim::erase_snake_at(std::size_t index) {
    int64_t id = snakes_[index].id;
    snakes_.erase(snakes_.begin() + static_cast<std::ptrdiff_t>(index));
    for (StubSnake& s : snakes_)
        if (s.nemesis_id == id) s.nemesis_id = -1;
    emit(SimEvent::make_snake_remove(id));
}

void StubSim::remove_snake(int64_t id) {
    std::ptrdiff_t i = index_of(id);
    if (i < 0) return;
    // Read before the erase. Removing a bot leaves its gap to the refill in the next running step.
    bool human = !snakes_[static_cast<std::size_t>(i)].is_bot;
    erase_snake_at(static_cast<std::size_t>(i));
    if (human) refill_bots();
}

void StubSim::set_input(int64_t id, double target_angle, bool boost) {
    StubSnake* s = find_mut(id);
    if (s == nullptr) return;
    s->target_angle = wrap_angle(target_angle);
    s->boost_wanted = boost;
}

void StubSim::set_lag_comp(int64_t id, double seconds) {
    StubSnake* s = find_mut(id);
    if (s == nullptr || s->is_bot) return;
    // Clamping alone would let NaN through, so non-finite values become 0 first.
    s->lag_comp = std::isfinite(seconds) ? std::clamp(seconds, 0.0, GameConfig::LAG_COMP_MAX) : 0.0;
}

// Refused while the snake lives, while its wait runs and during the pause after a round;
// start_round() spawns everyone then.
bool StubSim::request_respawn(int64_t id) {
    StubSnake* s = find_mut(id);
    if (s == nullptr || s->alive || s->respawn_wait > 0.0) return false;
    if (round_state == RoundState::ENDED) return false;
    spawn(*s);
    return true;
}

bool StubSim::request_nuke(int64_t id) {
    StubSnake* s = find_mut(id);
    if (s == nullptr || !s->nuke_ready() || round_state != RoundState::PLAYING) return false;
    s->nuke_used = true;
    int64_t nuker = s->id;
    std::vector<int64_t> victims;
    for (StubSnake& o : snakes_) {
        if (!o.alive || o.id == nuker) continue;
        // Stored for the victim's next spawn(), which uses it once. With a keep share of 0.5, say,
        // a victim of mass 100 would return with 50, though never with less than START_MASS.
        o.respawn_mass = std::max(GameConfig::START_MASS, GameConfig::NUKE_RESPAWN_KEEP * o.mass);
        // Neither kind of shield is checked here. The list keeps its size during kill(), so the
        // loop and the references stay valid.
        kill(o, nuker, DeathCause::NUKE, false);
        victims.push_back(o.id);
    }
    emit(SimEvent::make_nuke(nuker, std::move(victims)));
    return true;
}

void StubSim::give_power(int64_t id, PowerUp kind) {
    StubSnake* s = find_mut(id);
    if (s == nullptr || !s->alive || !is_grantable(kind)) return;
    grant_power(*s, kind);
}

void StubSim::place_snake(int64_t id, Vec2 head, double angle, double mass) {
    StubSnake* s = find_mut(id);
    if (s == nullptr) return;
    if (!std::isfinite(head.x) || !std::isfinite(head.y) || !std::isfinite(angle) ||
        !std::isfinite(mass) || mass <= 0.0)
        return;
    // spawn() picks its own mass, heading and trail, so it has to run before they are set below.
    if (!s->alive) spawn(*s);
    s->mass = mass;
    s->refresh_radius();
    s->angle = wrap_angle(angle);
    s->target_angle = s->angle;
    s->path.reset(head, Vec2::from_angle(s->angle), GameConfig::length_for_mass(mass));
}

// ---- spawning and deaths

Vec2 StubSim::random_in_disc(double radius) {
    // The angle is drawn before the distance; swapping the two draws would give different worlds
    // for the same seed.
    double a = rng_.randf() * 2.0 * std::numbers::pi;
    // The square root spreads points evenly over the area, where a plain factor would crowd them
    // at the centre. A draw of 0.25 gives half the radius, and that inner disc holds a quarter of
    // the area.
    double d = std::sqrt(rng_.randf()) * std::max(radius, 0.0);
    double sa, ca;
    dmath::sincos(a, sa, ca);
    return Vec2::of(ca * d, sa * d);
}

Vec2 StubSim::spawn_point(const StubSnake& /*s*/) {
    // The spawning snake is already alive here, with its previous head (the
    // centre for a new snake), so it keeps away from where it was.
    double radius = kSpawnDiscShare * arena_radius;
    Vec2 best;
    // Below any squared distance, so the first candidate is taken even when it lies right on a
    // head.
    double best_d2 = -1.0;
    for (int i = 0; i < kSpawnCandidates; ++i) {
        Vec2 c = random_in_disc(radius);
        // Squared distance from this candidate to the closest live head; the largest such value
        // wins.
        double nearest = std::numeric_limits<double>::infinity();
        for (const StubSnake& o : snakes_)
            if (o.alive) nearest = std::min(nearest, o.head().distance_squared_to(c));
        if (nearest > best_d2) {
            best_d2 = nearest;
            best = c;
        }
    }
    return best;
}

// Used for new snakes, respawns and round starts alike, so whatever must not carry over from an
// earlier life is reset here. The mass has to be set before the radius and the trail length that
// derive from it.
void StubSim::spawn(StubSnake& s) {
    s.alive = true;
    s.mass = s.respawn_mass > 0.0 ? s.respawn_mass : GameConfig::START_MASS;
    s.respawn_mass = 0.0;
    s.nuke_used = false;
    s.powers.clear();
    s.punch_hits_left = 0;
    s.sync_power();
    s.refresh_radius();
    s.shield_time = GameConfig::SPAWN_SHIELD_TIME;
    s.respawn_wait = 0.0;
    s.dead_time = 0.0;
    s.boosting = false;

    Vec2 p = spawn_point(s);
    // The negated position points from the spawn point to the centre, so a fresh snake heads
    // inwards.
    double to_centre = (-p).angle();
    s.angle = wrap_angle(to_centre + rng_.randf_range(-kSpawnHeadingJitter, kSpawnHeadingJitter));
    // Without this the snake would at once turn towards a target from its earlier life.
    s.target_angle = s.angle;
    s.path.reset(p, Vec2::from_angle(s.angle), GameConfig::length_for_mass(s.mass));
    emit(SimEvent::make_snake_spawn(s.id, s.name, s.skin, s.is_bot, p, s.angle, s.mass, s.emote,
                                    s.quip));
}

// Adds and removes no snakes, so callers may hold references and indexes across it. A nuke stops
// after the death event: no pellets, no kill credit, no nemesis.
void StubSim::kill(StubSnake& v, int64_t killer, DeathCause cause, bool revenge) {
    Vec2 head = v.head();
    double mass = v.mass;
    int n = 0;
    // The body is sampled into the shared scratch buffer while the snake is still intact; the
    // pellets below are laid along these points.
    if (cause != DeathCause::NUKE) n = v.body_points(scratch_);

    v.alive = false;
    v.boosting = false;
    v.dead_time = 0.0;
    v.powers.clear();
    v.punch_hits_left = 0;
    v.sync_power();
    v.respawn_wait = mode == Mode::RUSH ? GameConfig::RESPAWN_DELAY_RUSH : 0.0;

    auto die = [&](DeathCause c) {
        SimEvent e = SimEvent::make_snake_die(v.id, killer, c, head, mass, -1, -1);
        // The owner takes the killer's emote and quip from its snake record.
        e.has_killer_emote = false;
        emit(std::move(e));
    };
    if (cause == DeathCause::NUKE) {
        die(DeathCause::NUKE);
        return;
    }

    // Null for -1 or a killer that is gone. The killer may itself have died earlier in the same
    // pass and still gets its credit.
    StubSnake* k = find_mut(killer);
    double total = mass * GameConfig::DEATH_DROP_EFFICIENCY;
    if (k != nullptr && revenge) {
        // The caller has cleared k's nemesis already.
        total += mass * GameConfig::REVENGE_BONUS;
        emit(SimEvent::make_revenge(k->id, v.id));
    }

    double want = std::ceil(total / GameConfig::DEATH_PELLET_MAX_VALUE);
    // One pellet per body point at most, and at least one even for a body without points.
    int64_t limit = std::max(n, 1);
    int64_t count = 1;
    // The limit is compared as a double before the cast, so a huge count cannot overflow. If the
    // largest pellet were 10, a total of 25 would want 3 pellets; with only 2 body points it
    // becomes 2 pellets of 12.5.
    if (want > 1.0) count = want >= static_cast<double>(limit) ? limit : static_cast<int64_t>(want);
    Color color = Palette::skin(v.skin).a;
    double value = total / static_cast<double>(count);
    for (int64_t i = 0; i < count; ++i) {
        // Picks points spread evenly from the front: with 10 points and 3 pellets, indexes 0, 3
        // and 6.
        Vec2 at = n > 0 ? scratch_[static_cast<std::size_t>(i * n / count)] : head;
        double dx = rng_.randf_range(-kDeathScatter, kDeathScatter);
        double dy = rng_.randf_range(-kDeathScatter, kDeathScatter);
        add_pellet(Vec2::of(at.x + dx, at.y + dy), value, color);
    }

    // Cause BODY also for head-on deaths: this simulation does not tell them apart.
    die(DeathCause::BODY);
    if (k != nullptr) {
        k->kills += 1;
        // Replaces any earlier nemesis, so revenge concerns the latest killer only.
        v.nemesis_id = k->id;
        emit(SimEvent::make_nemesis(v.id, k->id));
    }
}

// ---- powers

void StubSim::end_power(StubSnake& s, std::size_t entry) {
    if (entry >= s.powers.size()) return;
    // Read before the erase removes the entry.
    PowerUp kind = s.powers[entry].kind;
    s.powers.erase(entry);
    if (kind == PowerUp::PUNCH) s.punch_hits_left = 0;
    emit(SimEvent::make_power_end(s.id, kind));
    s.sync_power();
}

void StubSim::grant_power(StubSnake& s, PowerUp kind) {
    double dur = is_grantable(kind)
                     ? GameConfig::POWER_DURATION.seconds[static_cast<std::size_t>(kind)]
                     : kFallbackPowerSeconds;
    // A new kind on a full list pushes out the power with the least time left, the earlier entry
    // on ties. A kind already held needs no room.
    if (!s.has_power(kind) && s.powers.full()) {
        std::size_t least = 0;
        for (std::size_t i = 1; i < s.powers.size(); ++i)
            if (s.powers[i].time_left < s.powers[least].time_left) least = i;
        end_power(s, least);
    }
    int idx = s.powers.index_of(kind);
    if (idx < 0) {
        s.powers.push_back({kind, dur, dur});
    } else {
        // Taking a held power again restarts its clock; the times do not add up.
        s.powers[static_cast<std::size_t>(idx)].time_left = dur;
        s.powers[static_cast<std::size_t>(idx)].duration = dur;
    }
    if (kind == PowerUp::PUNCH) s.punch_hits_left = static_cast<int>(GameConfig::PUNCH_MAX_HITS);
    s.sync_power();
    emit(SimEvent::make_power_start(s.id, kind, dur));
}

// ---- bot fill

void StubSim::refill_bots() {
    // Switching bots off stops the filling but leaves the present ones in the arena.
    if (!bots_enabled) return;
    auto wanted = static_cast<std::size_t>(
        std::max<int64_t>(GameConfig::target_snake_count(human_count()), 0));
    // The target counts humans too: with 10 wanted and 3 humans there are 7 bots. Dead snakes hold
    // their place.
    while (snakes_.size() < wanted) {
        auto name = BOT_NAMES[static_cast<std::size_t>(
            rng_.randi_range(0, static_cast<int64_t>(BOT_NAMES.size()) - 1))];
        auto skin = static_cast<int>(rng_.randi_range(0, Palette::skin_count() - 1));
        add_snake(name, skin, true);
    }
    while (snakes_.size() > wanted) {
        // Finds the bot with the lowest id, so the longest-standing one leaves first.
        auto bot = std::find_if(snakes_.begin(), snakes_.end(),
                                [](const StubSnake& s) { return s.is_bot; });
        if (bot == snakes_.end()) break;  // humans are never removed
        erase_snake_at(static_cast<std::size_t>(bot - snakes_.begin()));
    }
}

// ---- pellets

void StubSim::add_pellet(Vec2 pos, double value, Color color) {
    StubPellet p;
    p.id = next_pellet_id_++;
    p.pos = pos;
    p.value = value;
    p.color = color;
    pellets_.add(p);
    emit(SimEvent::make_pellet_add(p.id, pos, value, color));
}

void StubSim::remove_pellet(int64_t id, int64_t eater) {
    // The event depends on a real removal, so a pellet is never reported eaten twice.
    if (pellets_.remove(id)) emit(SimEvent::make_pellet_eat(id, eater));
}

void StubSim::top_up_pellets(int64_t cap) {
    // The wanted number is density times the area of the disc, so doubling the radius asks for
    // four times as many pellets.
    double area = GameConfig::PELLET_DENSITY * std::numbers::pi * arena_radius * arena_radius;
    double want = std::floor(area);
    if (!(want > 0.0)) return;
    const auto& values = GameConfig::PELLET_VALUES;
    const auto& weights = GameConfig::PELLET_WEIGHTS;
    int64_t added = 0;
    // The cap bounds what one call adds; a larger shortfall is made up over later steps.
    while (static_cast<double>(pellets_.size()) < want && added < cap) {
        double r = rng_.randf();
        double value = values[0];
        // The weights act as cumulative bounds. With weights of 0.7 and 0.2 for the first two, a
        // draw of 0.8 picks the second value and 0.95 the third.
        if (r > weights[0] + weights[1])
            value = values[2];
        else if (r > weights[0])
            value = values[1];
        Color color = Palette::GOLDEN;
        if (value < 5.0)
            color = Palette::PELLET_COLORS[static_cast<std::size_t>(
                rng_.randi_range(0, static_cast<int64_t>(Palette::PELLET_COLORS.size()) - 1))];
        // Keeps 30 units clear of the wall; in an arena smaller than that, random_in_disc() puts
        // the pellets at the centre.
        add_pellet(random_in_disc(arena_radius - 30.0), value, color);
        ++added;
    }
}

}  // namespace zibble
