// Playback: the frame, the room-wide values and the placement of remote
// snakes on the render clock (interpolation, bounded extrapolation with a
// fading turn, and the blend that hides hand-off misses).
#include <algorithm>
#include <cmath>

#include "core/det_math.h"
#include "net/client/motion_model.h"
#include "net/client/net_world_view.h"
#include "net/protocol/constants.h"

namespace zibble {

namespace {

constexpr double EXTRAP_SPEED_SLACK = 1.25;  // of the model speed
constexpr double EXTRAP_TURN_SLACK = 1.05;   // of the turn rate
// Caps the work, not the distance: a longer stretch is covered in longer steps.
constexpr int EXTRAP_MAX_STEPS = 9;

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

}  // namespace

// The frame time passed in is ignored; play_frame() measures its own from now(). poll() may
// destroy the view, so the flag is tested before a member is read.
void NetWorldView::update(double /*delta*/) {
    const std::shared_ptr<bool> alive = alive_;
    poll();
    if (!*alive || !is_joined()) return;
    play_frame(now());
}

// Order matters: the clock gives the render tick, events due by then are applied, and
// update_globals() sets the arena_radius that clamps the heads placed after it. Events and round
// changes can run outside code, hence the repeated checks.
void NetWorldView::play_frame(double t) {
    const std::shared_ptr<bool> alive = alive_;
    // Zero marks the first frame, which has no earlier one to measure from.
    const double raw = last_update_ == 0.0 ? 0.0 : t - last_update_;
    const double frame_dt = std::clamp(raw, 0.0, 0.25);
    last_update_ = t;
    // After a long pause the old extrapolations say nothing about the present, so they are dropped
    // instead of being blended with the new poses.
    if (raw > 0.25 || poll_stale_) {
        clock_.stop();
        for (auto& [id, ns] : snakes_) {
            ns->extrap_tick = -1;
            ns->err = Vec2{};
            ns->aerr = 0.0;
        }
    }
    clock_.advance(t, frame_dt, newest_tick_);
    if (clock_.starving()) diag_.on_starve_frame(frame_dt, clock_.starve_began());
    const double rt = clock_.render_tick();

    apply_due_events(rt);
    if (!*alive || state_ != State::JOINED) return;
    ++frames_;
    if (frames_ % GONE_PURGE_FRAMES == 0 && !gone_pellets_.empty()) purge_gone(rt);

    update_globals(rt, frame_dt);
    if (!*alive || state_ != State::JOINED) return;
    for (auto& [id, ns] : snakes_)
        if (ns->spawned && id != local_id) update_remote(*ns, rt, frame_dt);

    update_local(frame_dt, t);
    flush_versions();
    track_stats(t, frame_dt);
}

// --- Room-wide values -------------------------------------------------------------------------

void NetWorldView::g_push(int64_t tick, double arena, RoundState round, double clock) {
    globals_.push(tick, arena, round, clock);
}

void NetWorldView::update_globals(double rt, double frame_dt) {
    const GlobalSamples& g = globals_;
    if (g.empty()) return;
    std::size_t i = 0;
    // Ends at the newest sample not after the render tick. If all samples lie ahead, index 0 stays
    // and its values are used without interpolation.
    for (std::size_t j = 0; j < g.size(); ++j)
        if (g.tick[j] <= rt) i = j;
    double arena = g.arena[i];
    double clock = g.time[i];
    if (i + 1 < g.size() && g.tick[i] <= rt) {
        const double span = static_cast<double>(g.tick[i + 1] - g.tick[i]);
        const double f = span > 0.0 ? (rt - g.tick[i]) / span : 0.0;
        arena = lerp(g.arena[i], g.arena[i + 1], f);
        // The clock has a different meaning on each side of a round change, so values are blended
        // only within one state.
        if (g.round[i] == g.round[i + 1]) clock = lerp(g.time[i], g.time[i + 1], f);
    }
    const auto state = static_cast<RoundState>(g.round[i]);
    // The one clock value is the rest of the pause when the round has ended, and the rest of the
    // round otherwise.
    if (state == RoundState::ENDED) {
        time_left = 0.0;
        pause_left = clock;
    } else {
        time_left = clock;
        pause_left = 0.0;
    }
    if (arena_vis_ < 0.0 || state != round_state) {
        arena_vis_ = arena;
    } else {
        // Lets the shown wall catch up at a limited speed. At 300 per second, a frame of 0.02
        // seconds moves it by 6 at most. The first value and a round change are taken over at
        // once.
        const double step = std::max(GameConfig::ARENA_RESIZE_SPEED * 4.0, 300.0) * frame_dt;
        arena_vis_ += std::clamp(arena - arena_vis_, -step, step);
    }
    arena_radius = arena_vis_;
    set_round_state(state);
}

// --- Remote snakes ----------------------------------------------------------------------------

void NetWorldView::update_remote(NetSnake& ns, double rt, double frame_dt) {
    if (ns.empty()) return;
    const int64_t keep_from =
        static_cast<int64_t>(std::floor(rt)) - static_cast<int64_t>(HISTORY_KEEP);
    SnakeView& v = *ns.view;
    if (!v.alive) {
        ns.trim_before(keep_from);
        return;
    }
    const int n = ns.size();
    const int i = ns.newest_at_or_before(rt);
    Vec2 pos;
    double angle = 0.0, mass = 0.0, t1 = 0.0, t2 = 0.0;
    uint32_t flags = 0;
    bool extrapolating = false;
    if (i < 0) {
        pos = ns.h_pos[0];
        angle = ns.h_angle[0];
        mass = ns.h_mass[0];
        flags = ns.h_flags[0];
        t1 = ns.h_ptime[0];
        t2 = ns.h_pt2[0];
    } else if (i == n - 1 || !(ns.h_flags[i + 1] & Protocol::F_ALIVE)) {
        mass = ns.h_mass[i];
        flags = ns.h_flags[i];
        t1 = ns.h_ptime[i];
        t2 = ns.h_pt2[i];
        if (rt > ns.h_tick[i]) {
            extrapolate(ns, i, rt, pos, angle);
            extrapolating = true;
        } else {
            pos = ns.h_pos[i];
            angle = ns.h_angle[i];
        }
    } else {
        const int b = i + 1;
        const double f = (rt - ns.h_tick[i]) / static_cast<double>(ns.h_tick[b] - ns.h_tick[i]);
        pos =
            Vec2::of(lerp(ns.h_pos[i].x, ns.h_pos[b].x, f), lerp(ns.h_pos[i].y, ns.h_pos[b].y, f));
        // Wrapping the difference first turns the short way round: from 3.1 to -3.1 radians is a
        // step of about 0.08, not a sweep of 6.2.
        angle = wrap_angle(ns.h_angle[i] + wrap_angle(ns.h_angle[b] - ns.h_angle[i]) * f);
        mass = lerp(ns.h_mass[i], ns.h_mass[b], f);
        flags = ns.h_flags[b];
        // Timers are blended only if the power bits agree; otherwise the two values could belong
        // to different powers.
        if ((ns.h_flags[i] >> PW_K1_SHIFT) == (ns.h_flags[b] >> PW_K1_SHIFT)) {
            t1 = lerp(ns.h_ptime[i], ns.h_ptime[b], f);
            t2 = lerp(ns.h_pt2[i], ns.h_pt2[b], f);
        } else {
            t1 = ns.h_ptime[b];
            t2 = ns.h_pt2[b];
        }
    }
    const double radius = GameConfig::radius_for_mass(mass);

    // Hand-off: the old extrapolation's miss against the new raw state is
    // blended away instead of shown as a jump.
    if (ns.extrap_tick >= 0 && (!extrapolating || ns.h_tick[i] != ns.extrap_tick)) {
        const int j = ns.find_tick(ns.extrap_tick);
        if (j >= 0) {
            Vec2 old_pos;
            double old_angle = 0.0;
            extrapolate(ns, j, rt, old_pos, old_angle);
            if (old_pos.distance_to(pos) < TELEPORT_DIST) {
                // Old minus new keeps the drawn head where it was: 52 against 50 adds 2, which
                // decay_error() then removes.
                ns.err += old_pos - pos;
                ns.aerr = wrap_angle(ns.aerr + wrap_angle(old_angle - angle));
            }
        }
        ns.extrap_tick = -1;
    }
    if (extrapolating) ns.extrap_tick = ns.h_tick[i];

    decay_error(ns.err, radius, frame_dt, BLEND_TAU, BLEND_MAX_R, BLEND_FLOOR);
    ns.aerr *= dmath::exp(-frame_dt / BLEND_TAU);
    if (std::abs(ns.aerr) < 0.0005) ns.aerr = 0.0;
    const bool blending = extrapolating || ns.err != Vec2{};
    const Vec2 shown = clamp_head(pos + ns.err, radius);

    // Each history tick is considered for the path once. While blending, the path follows the
    // drawn head instead, yet the ticks still count as committed, or they would later be added
    // behind the head as a kink.
    for (int j = 0; j <= i; ++j) {
        const int64_t tick = ns.h_tick[j];
        if (tick <= ns.committed || tick < ns.spawn_tick || !(ns.h_flags[j] & Protocol::F_ALIVE))
            continue;
        if (!blending) {
            ns.path.advance(ns.h_pos[j]);
            const double bl = body_len_for_mass(ns.h_mass[j]);
            // Trimming waits for two slacks of excess and then leaves one, so it needn't run each
            // frame. With a body of 100 and a slack of 10, it cuts at over 120 back to 110.
            if (ns.path.total_length > bl + 2.0 * trail_slack_) ns.path.trim(bl + trail_slack_);
        }
        ns.committed = tick;
    }
    if (blending) {
        ns.path.advance(shown);
        const double bl = body_len_for_mass(mass);
        if (ns.path.total_length > bl + 2.0 * trail_slack_) ns.path.trim(bl + trail_slack_);
    }
    ns.path.head = shown;
    v.head = shown;
    v.angle = wrap_angle(angle + ns.aerr);
    v.mass = mass;
    v.radius = radius;
    v.boosting = (flags & Protocol::F_BOOST) != 0;
    v.shielded = (flags & Protocol::F_SHIELD) != 0;
    apply_powers(ns, flags, t1, t2);
    sample_body(ns, mass, false);
    // Left until last, because trimming shifts the history that i and j index.
    ns.trim_before(keep_from);
}

// Continues sample i with the speed and turn rate measured from the sample before it, both capped.
// It changes no state, so update_remote() can also ask it where an older base would lead.
void NetWorldView::extrapolate(const NetSnake& ns, int i, double rt, Vec2& out_pos,
                               double& out_angle) const {
    // Beyond EXTRAP_MAX seconds the result stops moving, so a snake without news comes to a halt.
    const double ahead =
        std::clamp((rt - ns.h_tick[i]) * GameConfig::TICK_DT, 0.0, RenderClock::EXTRAP_MAX);
    Vec2 p = ns.h_pos[i];
    const double a0 = ns.h_angle[i];
    const double radius = GameConfig::radius_for_mass(ns.h_mass[i]);
    const uint32_t flags = ns.h_flags[i];
    const double vmax = EXTRAP_SPEED_SLACK * model_speed((flags & Protocol::F_BOOST) != 0,
                                                         has_power(flags, PowerUp::SPEED));
    double speed = std::min(GameConfig::BASE_SPEED, vmax);
    double w = 0.0;
    // The earlier sample must be alive and from the same spawn, or the distance between them would
    // not be movement. Without one the snake goes straight on at base speed or less.
    if (i > 0 && (ns.h_flags[i - 1] & Protocol::F_ALIVE) && ns.h_tick[i - 1] >= ns.spawn_tick) {
        const double span = (ns.h_tick[i] - ns.h_tick[i - 1]) * GameConfig::TICK_DT;
        speed = std::min(ns.h_pos[i - 1].distance_to(ns.h_pos[i]) / span, vmax);
        const double turn = EXTRAP_TURN_SLACK * GameConfig::turn_rate_for_radius(radius);
        w = std::clamp(wrap_angle(ns.h_angle[i] - ns.h_angle[i - 1]) / span, -turn, turn);
    }
    if (ahead <= 0.0) {
        out_pos = p;
        out_angle = a0;
        return;
    }
    const int steps = std::min(
        EXTRAP_MAX_STEPS, std::max(1, static_cast<int>(std::ceil(ahead / GameConfig::TICK_DT))));
    const double h = ahead / steps;
    // The turn fades exponentially, so however long it runs, the heading changes by less than w *
    // EXTRAP_TURN_TAU and the snake doesn't circle.
    auto heading = [&](double tau) {
        return a0 + w * EXTRAP_TURN_TAU * (1.0 - dmath::exp(-tau / EXTRAP_TURN_TAU));
    };
    const double limit = head_limit(radius);
    for (int s = 0; s < steps; ++s) {
        double sa, ca;
        // The heading at the middle of the step follows the curve more closely than the one at its
        // start.
        dmath::sincos(heading(s * h + h / 2.0), sa, ca);
        p = Vec2::of(p.x + ca * speed * h, p.y + sa * speed * h);
        const double len = p.length();
        // Limited in each step, so the path slides along the wall instead of leaving the arena and
        // being pulled back at the end.
        if (len > limit) p = p * static_cast<float>(limit / len);
    }
    out_pos = p;
    out_angle = wrap_angle(heading(ahead));
}

// --- Shared helpers ---------------------------------------------------------------------------

void NetWorldView::apply_powers(NetSnake& ns, uint32_t flags, double t1, double t2) {
    SnakeView& v = *ns.view;
    const uint32_t k1 = (flags >> PW_K1_SHIFT) & 0xF;
    const uint32_t k2 = (flags >> PW_K2_SHIFT) & 0xF;
    const std::size_t n = (k1 != 0 ? 1 : 0) + (k2 != 0 ? 1 : 0);
    v.powers.resize(n);
    std::size_t at = 0;
    auto fill = [&](uint32_t k, double t) {
        if (k == 0) return;
        const auto kind = static_cast<PowerUp>(k);
        // Prefers the duration recorded for this snake and falls back to the game's default when
        // none is known.
        const double known = k < ns.pdur.size() ? ns.pdur[k] : 0.0;
        v.powers[at++] = PowerView{kind, std::max(0.0, t),
                                   known > 0.0 ? known : GameConfig::power_duration(kind)};
    };
    fill(k1, t1);
    fill(k2, t2);
    if (v.powers.empty()) {
        v.power = PowerUp::NONE;
        v.power_time_left = 0.0;
        v.power_duration = 0.0;
    } else {
        v.power = v.powers[0].kind;
        v.power_time_left = v.powers[0].time_left;
        v.power_duration = v.powers[0].duration;
    }
    const bool punch =
        k1 == static_cast<uint32_t>(PowerUp::PUNCH) || k2 == static_cast<uint32_t>(PowerUp::PUNCH);
    // The hit bits are read only while one slot holds the punch power; otherwise the count is 0.
    v.punch_hits_left = punch ? static_cast<int>((flags >> PW_HITS_SHIFT) & 0xFF) : 0;
}

bool NetWorldView::has_power(uint32_t flags, PowerUp kind) {
    const auto k = static_cast<uint32_t>(kind);
    return ((flags >> PW_K1_SHIFT) & 0xF) == k || ((flags >> PW_K2_SHIFT) & 0xF) == k;
}

double NetWorldView::model_speed(bool boosting, bool speed_power) {
    return MotionModel::speed(boosting, speed_power);
}

// Based on arena_radius, the eased value on screen, so heads stay inside the wall as drawn. The
// floor of 10 keeps the limit positive for a large snake in a small arena.
double NetWorldView::head_limit(double radius) const {
    return std::max(arena_radius - GameConfig::ARENA_WALL_MARGIN - radius, 10.0);
}

Vec2 NetWorldView::clamp_head(Vec2 p, double radius) const {
    const double limit = head_limit(radius);
    const double len = p.length();
    if (len <= limit || len <= 0.0) return p;
    return p * static_cast<float>(limit / len);
}

}  // namespace zibble
