/*
 * Brings the public fields and snake records up to date with the simulation at a fraction a
 * between ticks. sync copies the match state, then fills each snake's record: sync_other blends
 * the last two ticks, sync_local predicts ahead of the last one, and sync_powers serves both. Body
 * points are sampled from the simulated path around the head position computed here, so head, mass
 * and radius come first. The simulation is only read, so a sync can be repeated within a tick.
 */
#include <algorithm>
#include <cmath>

#include "core/det_math.h"
#include "view/local_world_view.h"

namespace zibble {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

Vec2 lerp(Vec2 a, Vec2 b, double t) {
    return Vec2::of(a.x + (static_cast<double>(b.x) - a.x) * t,
                    a.y + (static_cast<double>(b.y) - a.y) * t);
}

// From `from` toward `to` by the fraction t, the shorter way round.
double lerp_angle(double from, double to, double t) {
    // Going from 3.0 to -3.0 at t = 0.5 gives about 3.14, not 0. The result is not wrapped again
    // and may pass pi; sync_local wraps its final angle itself.
    return from + wrap_angle(to - from) * t;
}

}  // namespace

// Creates the record on first use and grows the table to fit the id. Growing moves the shared
// pointers, not the records, so references to a SnakeView stay valid.
SnakeView& LocalWorldView::record_for(int64_t id) {
    const auto k = static_cast<std::size_t>(std::max<int64_t>(id, 0));
    if (k >= records_.size()) records_.resize(k + 1);
    if (!records_[k]) {
        records_[k] = std::make_shared<SnakeView>();
        records_[k]->id = id;
        sorted_dirty_ = true;
    }
    return *records_[k];
}

// For other snakes a = 0 means the previous tick and a = 1 the latest; for the local snake 0 is
// the latest tick and 1 a full tick beyond it. After close there is no simulation and the fields
// keep their last values.
void LocalWorldView::sync(double a) {
    if (!sim_) return;
    const GameSim& w = *sim_;
    alpha = a;
    round_state = w.round_state;
    time_left = w.time_left;
    pause_left = w.pause_left;
    arena_radius = lerp(w.prev_arena_radius, w.arena_radius, a);

    if (round_state == RoundState::ENDED) {
        // Compared first, so the ranking is copied when it changes and not on every frame of the
        // pause.
        if (final_ranking != w.final_ranking) final_ranking = w.final_ranking;
    } else if (!final_ranking.empty()) {
        final_ranking.clear();
    }

    const bool playing = round_state == RoundState::PLAYING;
    const bool culling = cull_rect_.has_area();

    for (const auto& sp : w.snake_list()) {
        const SimSnake& s = *sp;
        SnakeView& r = record_for(s.id);
        if (r.name != s.name) r.name = s.name;
        r.skin = s.skin;
        r.is_bot = s.is_bot;
        r.alive = s.alive;
        r.kills = s.kills;
        r.emote = s.emote;
        r.quip = s.quip;
        r.boosting = s.boosting;
        r.shielded = s.shield_time > 0.0;
        sync_powers(r, s, a);
        // A dead snake is shown as the simulation left it, without blending and with no body
        // points.
        if (!s.alive) {
            r.mass = s.mass;
            r.radius = s.radius;
            r.angle = s.angle;
            r.head = s.head();
            r.body_count = 0;
        } else if (s.id == local_id) {
            // Outside a running round nothing is predicted, so the local snake rests at its last
            // simulated position.
            sync_local(r, s, playing ? a : 0.0);
        } else {
            sync_other(r, s, a, culling);
        }
    }

    if (const SimSnake* me = w.get_snake(local_id)) {
        local_nemesis_id = me->nemesis_id;
        respawn_wait = me->alive ? 0.0 : me->respawn_wait;
        nuke_ready = me->nuke_ready() && playing && !bench_;
    }

    // Rebuilt on every sync: the living snakes whose nemesis is the local one.
    hunters.clear();
    for (const auto& sp : w.snake_list())
        if (sp->alive && sp->id != local_id && local_id >= 0 && sp->nemesis_id == local_id)
            hunters.push_back(sp->id);

    pellet_count = static_cast<int>(w.dense_pos.size());
    pellets_version = w.pellet_version;

    // The arrays are rebuilt only after a pickup was added or taken. The version rises with each
    // rebuild, so a reader can tell when its copy is stale.
    if (pickups_dirty_) {
        pickups_dirty_ = false;
        const auto& pk = w.pickups();
        pickup_pos.resize(pk.size());
        pickup_kind.resize(pk.size());
        for (std::size_t i = 0; i < pk.size(); ++i) {
            pickup_pos[i] = pk[i].pos;
            pickup_kind[i] = static_cast<int32_t>(pk[i].kind);
        }
        pickup_count = static_cast<int>(pk.size());
        ++pickups_version;
    }
}

void LocalWorldView::sync_other(SnakeView& r, const SimSnake& s, double a, bool culling) {
    // Mass is blended first, and radius and body length are derived from it, so the three always
    // match.
    const double m = lerp(s.prev_mass, s.mass, a);
    r.mass = m;
    r.radius = GameConfig::radius_for_mass(m);
    r.angle = lerp_angle(s.prev_angle, s.angle, a);
    const Vec2 h = lerp(s.prev_head, s.head(), a);
    r.head = h;
    const double len = SimSnake::body_len_for_mass(m);
    if (culling) {
        // Nothing of a body within len + radius of its head reaches the rectangle.
        const double dx = std::max({static_cast<double>(cull_rect_.left()) - h.x,
                                    static_cast<double>(h.x) - cull_rect_.right(), 0.0});
        const double dy = std::max({static_cast<double>(cull_rect_.top()) - h.y,
                                    static_cast<double>(h.y) - cull_rect_.bottom(), 0.0});
        const double reach = len + r.radius;
        // Squares are compared to avoid a root. A head 300 left of and 400 above the rectangle is
        // 500 away; with a length of 450 and a radius of 30 its reach is 480, so the body is
        // skipped. Mass, radius, angle and head are already set by then.
        if (dx * dx + dy * dy > reach * reach) {
            r.body_count = 0;
            return;
        }
    }
    r.body_count =
        SnakePath::sample(s.path.points, h, SimSnake::trail_start_index(s.path),
                          GameConfig::segment_spacing(r.radius), len, GameConfig::MAX_SEGMENTS,
                          r.body, {cull_rect_, r.radius * CULL_DRAW_RADII});
}

void LocalWorldView::sync_local(SnakeView& r, const SimSnake& s, double a) {
    constexpr double dt = GameConfig::TICK_DT;
    // The simulation's movement rule for the fraction a of the coming tick.
    const double diff = wrap_angle(s.target_angle - s.angle);
    const double max_turn = GameConfig::turn_rate_for_radius(s.radius) * dt;
    // The turn is limited for a whole tick and then scaled. With a limit of 0.1, a difference of
    // 0.5 and a = 0.5, the snake turns by 0.05.
    double angle = s.angle + std::clamp(diff, -max_turn, max_turn) * a;

    // Wanting to boost is not enough: a snake too light for it must be predicted at normal speed,
    // or its head would jump back at the next tick.
    const bool boosting = s.want_boost && s.mass > GameConfig::BOOST_MIN_MASS;
    const Vec2 dir = Vec2::from_angle(angle);
    const double step = sim_->speed_of(s, boosting) * dt * a;
    const Vec2 head = s.head();
    Vec2 p = Vec2::of(head.x + dir.x * step, head.y + dir.y * step);

    // The head stays a margin and its own radius inside the wall; the floor of 10 keeps the limit
    // positive in a tiny arena.
    const double lim =
        std::max(sim_->arena_radius - GameConfig::ARENA_WALL_MARGIN - s.radius, 10.0);
    const double dist = p.length();
    if (dist > lim) {
        const Vec2 n = Vec2::of(p.x / dist, p.y / dist);
        p = Vec2::of(n.x * lim, n.y * lim);
        if (dir.dot(n) > 0.0) {
            // Heading outward: glide along the wall.
            Vec2 tangent(-n.y, n.x);
            const double along = dir.dot(tangent);
            // The tangent is flipped to the side the snake already leans to. Heading straight at
            // the wall, the sign of the wanted turn decides.
            if (along < 0.0 || (along == 0.0 && diff < 0.0)) tangent = -tangent;
            // The exponential is the share of the turn made in a full tick, scaled by a like the
            // movement.
            const double glide = (1.0 - dmath::exp(-GameSim::WALL_GLIDE_RATE * dt)) * a;
            angle = lerp_angle(angle, tangent.angle(), glide);
        }
    }

    r.mass = s.mass;
    r.radius = s.radius;
    r.angle = wrap_angle(angle);
    r.head = p;
    // Never dropped whole: the camera follows it.
    const int newest = static_cast<int>(s.path.points.size()) - 1;
    r.body_count =
        SnakePath::sample(s.path.points, p, newest, s.spacing, s.body_len, GameConfig::MAX_SEGMENTS,
                          r.body, {cull_rect_, s.radius * CULL_DRAW_RADII});
}

void LocalWorldView::sync_powers(SnakeView& r, const SimSnake& s, double a) {
    r.powers.resize(s.powers.size());
    for (std::size_t i = 0; i < s.powers.size(); ++i) {
        const PowerEntry& src = s.powers[i];
        PowerView& dst = r.powers[i];
        dst.kind = src.kind;
        // Counts down between ticks from the latest simulated value and stops at zero until the
        // simulation ends the power.
        dst.time_left = std::max(0.0, src.time_left - a * GameConfig::TICK_DT);
        dst.duration = src.duration;
    }
    if (r.powers.empty()) {
        r.power = PowerUp::NONE;
        r.power_time_left = 0.0;
        r.power_duration = 0.0;
    } else {
        // The single-power fields mirror the first entry, so both forms agree.
        r.power = r.powers[0].kind;
        r.power_time_left = r.powers[0].time_left;
        r.power_duration = r.powers[0].duration;
    }
    r.punch_hits_left = s.punch_hits_left;
}

}  // namespace zibble
