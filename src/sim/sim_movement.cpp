// Movement, boost, the arena wall, body samples in the segment grid, the body
// history ring for lag compensation, and the benchmark's arc placement.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/det_math.h"
#include "core/palette.h"
#include "sim/game_sim.h"

namespace zibble {

namespace {
constexpr double kDt = GameConfig::TICK_DT;
constexpr double kPi = std::numbers::pi;
}  // namespace

void GameSim::move(SimSnake& s) {
    // Turn.
    double diff = wrap_angle(s.target_angle - s.angle);
    // Wrapping the difference first makes the snake turn the short way round: from -3.1 to 3.1 the
    // raw difference is 6.2, the wrapped one about -0.08. The clamp then limits that to one tick
    // of turning.
    const double max_turn = s.turn_rate * kDt;
    s.angle = wrap_angle(s.angle + std::clamp(diff, -max_turn, max_turn));

    // Boost: only strictly above the boost floor, and never below it.
    s.boosting = s.want_boost && s.mass > GameConfig::BOOST_MIN_MASS;
    if (s.boosting) {
        // The drain is cut to what lies above the floor, so the last boosting tick lands on the
        // floor instead of under it. Drained mass waits in boost_accum until a pellet carries it
        // off.
        double drain =
            std::min(GameConfig::BOOST_DRAIN_PER_SEC * kDt, s.mass - GameConfig::BOOST_MIN_MASS);
        s.mass -= drain;
        s.boost_accum += drain;
        s.boost_timer += kDt;
        // The small tolerance lets a timer summed from many ticks count as full despite rounding.
        // Subtracting the interval, not zeroing the timer, carries any excess into the next one.
        if (s.boost_timer >= GameConfig::BOOST_DROP_INTERVAL - 0.0001) {
            s.boost_timer -= GameConfig::BOOST_DROP_INTERVAL;
            drop_boost_pellet(s);
        }
    } else {
        // When boosting stops, mass drained since the last drop is released at once rather than
        // held until the next boost.
        if (s.boost_accum > 0.0) drop_boost_pellet(s);
        s.boost_timer = 0.0;
    }

    // Step forward.
    const double speed = speed_of(s, s.boosting);
    const Vec2 old_head = s.head();
    double hx, hy;
    // The sine comes first in heading's parameters, so y is passed before x.
    s.heading(hy, hx);
    double nx = old_head.x + hx * speed * kDt;
    double ny = old_head.y + hy * speed * kDt;

    // Wall: clamp onto the circle and glide along it when heading outward.
    const double lim = std::max(arena_radius - GameConfig::ARENA_WALL_MARGIN - s.radius, 10.0);
    const double dist = std::sqrt(nx * nx + ny * ny);
    if (dist > lim) {
        const double ux = nx / dist, uy = ny / dist;
        nx = ux * lim;
        ny = uy * lim;
        if (hx * ux + hy * uy > 0.0) {
            double tx = -uy, ty = ux;  // the normal turned by +90 degrees
            const double along = hx * tx + hy * ty;
            const double diff_after = wrap_angle(s.target_angle - s.angle);
            // Picks the tangent that needs the smaller turn. At (lim, 0) with heading (0.8, -0.6)
            // the first tangent is (0, 1) and along is -0.6, so it flips to (0, -1). Head-on,
            // along is 0 and the side the player steers to decides.
            if (along < 0.0 || (along == 0.0 && diff_after < 0.0)) {
                tx = -tx;
                ty = -ty;
            }
            // Closes a fixed fraction of the remaining angle each tick, on top of the normal turn
            // above. It can be computed once because the tick length is constant.
            static const double frac = 1.0 - dmath::exp(-WALL_GLIDE_RATE * kDt);
            const double to_tangent = wrap_angle(dmath::atan2(ty, tx) - s.angle);
            s.angle = wrap_angle(s.angle + to_tangent * frac);
        }
    }
    const Vec2 new_head = Vec2::of(nx, ny);

    // Trail, odometer and body samples.
    s.path.advance(new_head);
    const double o0 = s.odo;
    // Adds the distance really covered after the wall clamp, not speed times time, so sample
    // odometers agree with the trail.
    s.odo += old_head.distance_to(new_head);
    // Boosting may have changed the mass, and both trims below depend on the body length computed
    // here.
    s.update_size();
    if (s.next_sample_odo <= s.odo) lay_samples(s, old_head, o0, new_head, s.odo);
    trim_after_move(s);
    // Waits for two slacks of excess and cuts back to one, so the trail is not trimmed on every
    // tick.
    if (s.path.total_length > s.body_len + 2.0 * TRIM_SLACK) s.path.trim(s.body_len + TRIM_SLACK);
}

void GameSim::drop_boost_pellet(SimSnake& s) {
    const double amount = s.boost_accum;
    s.boost_accum = 0.0;
    if (amount <= 0.0) return;
    const Vec2 at = tail_position(s) + random_in_disc(0.35 * s.radius);
    add_pellet(clamp_into_arena(at, 12.0), amount * GameConfig::BOOST_DROP_EFFICIENCY,
               Palette::skin(s.skin).a);
}

Vec2 GameSim::tail_position(const SimSnake& s) const {
    // Samples older than the tail can still be linked, kept for slack or lag compensation, so the
    // search skips them and takes the oldest one that is still body. With none, the head stands
    // in.
    const double tail = s.odo - s.body_len;
    for (std::size_t i = s.cs_start; i < s.cs_slots.size(); ++i)
        if (s.cs_odo[i] >= tail) return seg_grid.items[static_cast<std::size_t>(s.cs_slots[i])].pos;
    return s.head();
}

void GameSim::insert_sample(SimSnake& s, Vec2 p) {
    const int slot = seg_grid.link_uncounted(p, s.slot);
    // seg_odo runs parallel to the grid's slots and has to grow with the grid's capacity before
    // the new slot is written.
    if (seg_odo.size() < static_cast<std::size_t>(seg_grid.capacity))
        seg_odo.resize(static_cast<std::size_t>(seg_grid.capacity), 0.0);
    seg_odo[static_cast<std::size_t>(slot)] = s.next_sample_odo;
    // With no live sample before it, the new one is also the oldest.
    if (s.cs_start == s.cs_slots.size()) s.oldest_sample_odo = s.next_sample_odo;
    s.cs_slots.push_back(slot);
    s.cs_odo.push_back(s.next_sample_odo);
}

// Lays a sample at each multiple of the spacing passed between two odometer readings,
// interpolating its position. From 100 to 110 with the next due at 102 and spacing 4, samples fall
// at t = 0.2, 0.6 and 1.0, and the next is due at 114. The spacing must be positive or the loop
// would not end.
void GameSim::lay_samples(SimSnake& s, Vec2 p0, double o0, Vec2 p1, double o1) {
    const double span = o1 - o0;
    // A nearly zero step would make the division below meaningless. A sample due in it stays due,
    // and the clamp on t puts it at the start of the next real step.
    if (span <= 0.000001 || s.next_sample_odo > o1) return;
    const double dx = static_cast<double>(p1.x) - p0.x, dy = static_cast<double>(p1.y) - p0.y;
    while (s.next_sample_odo <= o1) {
        const double t = std::clamp((s.next_sample_odo - o0) / span, 0.0, 1.0);
        insert_sample(s, Vec2::of(p0.x + dx * t, p0.y + dy * t));
        s.next_sample_odo += s.spacing;
    }
}

// A hint only, given for the snakes some places ahead of the movement loop,
// each a stage deeper as it comes nearer: the snake itself (stage 2), the
// ends of its lists and the grid cell of its head (stage 1), the grid slot of
// its oldest sample, which its move trims (stage 0).
void GameSim::prefetch_move(const SimSnake& s, int stage) const {
    if (stage == 2) {
        const auto* bytes = reinterpret_cast<const char*>(&s);
        for (std::size_t at = 0; at < sizeof(SimSnake); at += 64)
            __builtin_prefetch(bytes + at);
        return;
    }
    // The later stages index the first and last live sample, so there must be one.
    if (!s.alive || s.cs_start >= s.cs_slots.size()) return;
    if (stage == 1) {
        __builtin_prefetch(&s.cs_slots[s.cs_start]);
        __builtin_prefetch(&s.cs_odo[s.cs_start]);
        __builtin_prefetch(&s.cs_slots.back());
        if (!s.path.points.empty()) {
            __builtin_prefetch(&s.path.points.front());
            __builtin_prefetch(&s.path.points.back());
        }
        __builtin_prefetch(
            &seg_grid.cells[static_cast<std::size_t>(seg_grid.cell_index(s.head()))].head);
        return;
    }
    const auto slot = static_cast<std::size_t>(s.cs_slots[s.cs_start]);
    __builtin_prefetch(&seg_grid.items[slot]);
    __builtin_prefetch(&seg_grid.cell_of[slot]);
    __builtin_prefetch(&seg_grid.prv[slot]);
    __builtin_prefetch(&seg_grid.prv[static_cast<std::size_t>(s.cs_slots.back())]);
}

// Unlinks samples from the oldest on until one reaches the cut. If none remains, oldest_sample_odo
// keeps its old value, so check cs_start against the size before reading it.
void GameSim::trim_samples(SimSnake& s, double cut) {
    std::size_t i = s.cs_start;
    while (i < s.cs_slots.size()) {
        const double odo = s.cs_odo[i];
        if (odo >= cut) {
            s.oldest_sample_odo = odo;
            break;
        }
        seg_grid.unlink_uncounted(s.cs_slots[i]);
        ++i;
    }
    s.cs_start = i;
    // Dead entries are erased only once they exceed 64 and half the array, which keeps the cost of
    // shifting low: 70 dead of 130 are erased, 70 of 200 stay. Both arrays must be cut alike.
    if (s.cs_start > 64 && s.cs_start * 2 > s.cs_slots.size()) {
        const auto cut_off = static_cast<std::ptrdiff_t>(s.cs_start);
        s.cs_slots.erase(s.cs_slots.begin(), s.cs_slots.begin() + cut_off);
        s.cs_odo.erase(s.cs_odo.begin(), s.cs_odo.begin() + cut_off);
        s.cs_start = 0;
    }
}

std::size_t GameSim::hist_index(const SimSnake& owner, int k) const {
    // Limits the look back to the start of valid history: at tick 1000 with hist_from 998, k = 5
    // reads tick 998, not an entry from before a teleport.
    const int64_t kk = std::min<int64_t>(k, tick - owner.hist_from);
    const int64_t t = tick - kk;
    return static_cast<std::size_t>(owner.slot) * HIST_LEN + static_cast<std::size_t>(t % HIST_LEN);
}

void GameSim::trim_after_move(SimSnake& s) {
    if (s.cs_start >= s.cs_slots.size()) return;
    const double oldest = s.oldest_sample_odo;
    const double tail = s.odo - s.body_len;
    if (oldest >= tail - TRIM_SLACK) return;
    if (max_lag_ == 0) {
        trim_samples(s, tail - TRIM_SLACK);
        return;
    }
    // Keep every sample that was body during the last max_lag_ ticks.
    const int64_t k = std::min<int64_t>(max_lag_, tick - s.hist_from);
    const std::size_t base = static_cast<std::size_t>(s.slot) * HIST_LEN;
    double bound = tail;
    // A quick test against the tail k ticks ago. The full minimum below includes this value, so if
    // the oldest sample passes here, the scan could trim nothing.
    if (k > 0)
        bound = std::min(bound, hist_tail[base + static_cast<std::size_t>((tick - k) % HIST_LEN)]);
    if (oldest >= bound - TRIM_SLACK) return;
    double cut = tail;
    // The tail can move backwards when the snake grows, so the oldest tick need not have the
    // lowest tail. For tails 500, 480 and 510 the cut must be 480.
    for (int64_t j = 1; j <= k; ++j)
        cut = std::min(cut, hist_tail[base + static_cast<std::size_t>((tick - j) % HIST_LEN)]);
    trim_samples(s, cut - TRIM_SLACK);
}

void GameSim::clear_samples(SimSnake& s) {
    // Entries before cs_start were already unlinked by trimming and their slots may belong to
    // other samples by now.
    for (std::size_t i = s.cs_start; i < s.cs_slots.size(); ++i)
        seg_grid.unlink_uncounted(s.cs_slots[i]);
    s.cs_slots.clear();
    s.cs_odo.clear();
    s.cs_start = 0;
}

// Rebuilds the samples from the trail, counting the odometer from 0 at its oldest point. The last
// leg runs from the newest point to the head and adds nothing if they coincide.
void GameSim::relay_samples(SimSnake& s) {
    clear_samples(s);
    const auto& pts = s.path.points;
    if (pts.empty()) {
        s.odo = 0.0;
        s.next_sample_odo = 0.0;
        return;
    }
    s.next_sample_odo = 0.0;
    double o = 0.0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const double o1 = o + pts[i - 1].distance_to(pts[i]);
        lay_samples(s, pts[i - 1], o, pts[i], o1);
        o = o1;
    }
    const double o1 = o + pts.back().distance_to(s.head());
    lay_samples(s, pts.back(), o, s.head(), o1);
    s.odo = o1;
    trim_samples(s, s.odo - s.body_len - TRIM_SLACK);
}

// A snake put somewhere new starts its interpolation there, with fresh samples.
void GameSim::after_teleport(SimSnake& s) {
    s.prev_head = s.head();
    s.prev_angle = s.angle;
    s.prev_mass = s.mass;
    // History from the former place must not be used, so it starts again here, before
    // refresh_segments writes this tick's entry. That call needs the odometer set by
    // relay_samples.
    s.hist_from = tick;
    relay_samples(s);
    refresh_segments(s);
}

// Copies what passes over the grid need into arrays indexed by snake slot. Call it after a change
// of mass, odometer or shield, or they go on using the old tail and hit radius.
void GameSim::refresh_segments(SimSnake& s) {
    const auto id = static_cast<std::size_t>(s.slot);
    const double tail = s.odo - s.body_len;
    seg_hit[id] = static_cast<float>(s.radius * GameConfig::HITBOX_FACTOR);
    seg_tail[id] = tail;
    seg_harmless[id] = s.can_kill() ? 0 : 1;
    if (max_lag_ > 0) {
        const std::size_t h = id * HIST_LEN + static_cast<std::size_t>(tick % HIST_LEN);
        hist_odo[h] = s.odo;
        hist_tail[h] = tail;
    }
}

void GameSim::grow_seg_grid_if_needed() {
    // The extra quarter leaves room for growth, so a slowly widening arena does not rebuild the
    // grid each time: a need of 1000 gives 1250.
    if (arena_radius + GRID_MARGIN > seg_grid.half_extent)
        seg_grid.rebuild_extent(1.25 * (arena_radius + GRID_MARGIN));
}

void GameSim::refresh_all() {
    grow_seg_grid_if_needed();
    for (auto& s : snake_list_)
        if (s->alive) refresh_segments(*s);
}

void GameSim::recompute_max_lag() {
    int m = 0;
    for (const auto& s : snake_list_)
        m = std::max(m, s->lag_ticks);
    // While no snake had lag the rings were not written, so history may only count from this tick
    // on.
    const bool came_on = max_lag_ == 0 && m > 0;
    max_lag_ = m;
    if (!came_on) return;
    for (auto& s : snake_list_) {
        if (!s->alive) continue;
        s->hist_from = std::max(s->hist_from, tick);
        refresh_segments(*s);
    }
}

void GameSim::set_lag_comp(int64_t id, double seconds) {
    SimSnake* s = get_snake(id);
    if (!s || s->is_bot) return;
    // NaN would pass through the clamp, so it is replaced first.
    if (!std::isfinite(seconds)) seconds = 0.0;
    seconds = std::clamp(seconds, 0.0, GameConfig::LAG_COMP_MAX);
    s->lag_comp = seconds;
    s->lag_ticks = static_cast<int>(
        std::min<double>(std::round(seconds * GameConfig::TICK_RATE), HIST_LEN - 2));
    recompute_max_lag();
}

void GameSim::place_snake_arc(int64_t id, double ring_radius, double ring_angle, bool ccw,
                              double m) {
    SimSnake* sp = get_snake(id);
    if (!sp) return;
    SimSnake& s = *sp;
    if (!s.alive) spawn(s);
    s.mass = m;
    s.update_size();
    const double sign = ccw ? 1.0 : -1.0;
    const double step = SimSnake::SIM_PATH_STEP;
    const double r = std::max(ring_radius, 1.0);
    const auto n = static_cast<int64_t>(std::ceil((s.body_len + TRIM_SLACK) / step));
    auto& pts = s.path.points;
    pts.clear();
    for (int64_t i = 0; i <= n; ++i) {
        // Points run from the far end of the tail to the head: i = n gives ring_angle itself, and
        // smaller i lie behind it against the direction of travel.
        const double a = ring_angle - sign * static_cast<double>(n - i) * step / r;
        double sa, ca;
        dmath::sincos(a, sa, ca);
        pts.push_back(Vec2::of(r * ca, r * sa));
    }
    // The points were written directly, so the path's head and total length must be set here as
    // well.
    s.path.head = pts.back();
    double total = 0.0;
    for (std::size_t i = 1; i < pts.size(); ++i)
        total += pts[i - 1].distance_to(pts[i]);
    s.path.total_length = total;
    // The heading is the tangent: at ring angle 0, counter-clockwise, the head is at (r, 0) and
    // faces +90 degrees.
    s.angle = s.target_angle = wrap_angle(ring_angle + sign * kPi / 2.0);
    after_teleport(s);
}

void GameSim::place_snake(int64_t id, Vec2 head, double angle, double m) {
    SimSnake* sp = get_snake(id);
    if (!sp) return;
    SimSnake& s = *sp;
    if (!s.alive) spawn(s);
    s.mass = m;
    // Must precede the path reset, which uses the body length of the new mass.
    s.update_size();
    s.angle = s.target_angle = wrap_angle(angle);
    s.path.reset(head, Vec2::from_angle(s.angle), s.body_len + TRIM_SLACK);
    after_teleport(s);
}

}  // namespace zibble
