// The local snake: client ticks and input pacing, the motion model, learning
// the server's lag, speed and turn, and reconciliation with a decaying
// visual correction.
#include <algorithm>
#include <cmath>

#include "core/det_math.h"
#include "net/client/motion_model.h"
#include "net/client/net_world_view.h"
#include "net/protocol/client_messages.h"
#include "net/protocol/constants.h"
#include "net/protocol/quant.h"
#include "net/protocol/rates.h"

namespace zibble {

namespace {

// Added before rounding down, so that a tick computed as 41.99999 still counts as 42.
constexpr double TICK_EPS = 0.0001;
constexpr double OPEN_WALL_GAP = 24.0;   // samples this near the wall teach nothing
constexpr double PLAUSIBLE_SLACK = 1.6;  // of the fastest speed and turn
constexpr double SPEED_LEARN = 0.15;
constexpr double TURN_LEARN = 0.1;
constexpr double LAG_LEARN = 0.05;
constexpr double RTT_LEARN = 0.1;
// At this rate about 63 percent of a mass difference is gone after 0.1 seconds.
constexpr double MASS_EASE = 10.0;  // per second

}  // namespace

// Starts prediction again from the pose in the view. p_snap_next_ makes the next reconcile()
// accept the replayed pose without blending, and the negative l_prev_tick_ keeps on_local_sample()
// from measuring speed across the break.
void NetWorldView::restart_prediction(const NetSnake& ns) {
    local_mass_ = ns.view->mass;
    p_active_ = ns.view->alive;
    p_head_ = ns.view->head;
    p_angle_ = ns.view->angle;
    corr_ = Vec2{};
    corr_angle_ = 0.0;
    p_snap_next_ = true;
    l_prev_tick_ = -1;
}

// Freezes the current input as the held one and notes under its sequence number the client tick
// and time of sending. on_local_sample() derives lag and round-trip time from these notes when the
// acknowledgement comes back.
void NetWorldView::send_input_now(double t) {
    held_angle_ = input_angle_;
    held_boost_ = input_boost_;
    ++seq_;
    const std::size_t slot = static_cast<std::size_t>(seq_ % INPUT_HISTORY);
    in_seq_[slot] = seq_;
    in_ct_[slot] = ct_;
    in_time_[slot] = t;
    // Only the low 16 bits of the sequence number and tick travel. The full sequence number is
    // rebuilt on acknowledgement.
    send(Protocol::make_input(seq_ & 65535, held_angle_, held_boost_,
                              std::round(effective_delay() * 1000.0),
                              std::max<int64_t>(newest_tick_, 0) & 65535),
         true);
}

// Runs whole client ticks, reconciles, then draws a pose between ticks. p_head_ and p_angle_ hold
// whole-tick states only; the partial step and the correction go to the view and are not fed back
// into prediction.
void NetWorldView::update_local(double frame_dt, double t) {
    if (!have_input_) {
        input_angle_ = p_active_ ? p_angle_ : l_angle_;
        input_boost_ = false;
    }
    const bool speed_power = has_power(l_flags_, PowerUp::SPEED);
    p_acc_ += frame_dt;
    int steps = 0;
    while (p_acc_ >= GameConfig::TICK_DT) {
        p_acc_ -= GameConfig::TICK_DT;
        if (++steps > MAX_PRED_STEPS) {
            p_acc_ = 0.0;  // the rest of a long frame is dropped
            break;
        }
        ++ct_;
        // Between sends the prediction keeps using the held input, since that is what the server
        // was last told. With ticks_per_input_ at 3, inputs go out on ticks 3, 6 and so on, and
        // the very first one without waiting.
        if (ct_ % ticks_per_input_ == 0 || seq_ == 0) send_input_now(t);
        const std::size_t slot = static_cast<std::size_t>(ct_ % CT_HISTORY);
        // Records the input in force on this tick for replay in reconcile(). The stored tick
        // number tells a valid slot from one that has been overwritten.
        ct_tick_[slot] = ct_;
        ct_angle_[slot] = static_cast<float>(held_angle_);
        ct_boost_[slot] = held_boost_ ? 1 : 0;
        if (p_active_) {
            st_head_ = p_head_;
            st_angle_ = p_angle_;
            step_model(l_mass_, speed_power, held_angle_, held_boost_, GameConfig::TICK_DT);
            p_head_ = st_head_;
            p_angle_ = st_angle_;
        }
    }
    // Done after the tick loop, so that the replay reaches the newest client tick and finds its
    // input recorded.
    if (reconcile_pending_) reconcile();

    auto it = local_id >= 0 ? snakes_.find(static_cast<int>(local_id)) : snakes_.end();
    if (it == snakes_.end() || !it->second->spawned) return;
    NetSnake& ns = *it->second;
    ns.trim_before(newest_tick_ - 8);
    if (!p_active_) return;

    // The present pose: a partial step from the last client tick.
    const bool live = (ct_ + 1) % ticks_per_input_ == 0;
    st_head_ = p_head_;
    st_angle_ = p_angle_;
    step_model(l_mass_, speed_power, live ? input_angle_ : held_angle_,
               live ? input_boost_ : held_boost_, p_acc_);
    const Vec2 pose_head = st_head_;
    const double pose_angle = st_angle_;

    // The correction decays; the shown mass eases toward the server's.
    const double c = corr_.length();
    if (c > 0.0) {
        const double tau = CORRECTION_TAU_SMALL + (CORRECTION_TAU - CORRECTION_TAU_SMALL) *
                                                      std::clamp(c / CORRECTION_BIG, 0.0, 1.0);
        // The larger remainder wins, which limits how fast the correction may pull the head. If
        // decay would cut an offset of 10 to 7 but the limit allows only 1 in this frame, 9
        // remains.
        const double shrunk =
            std::max(c * dmath::exp(-frame_dt / tau),
                     c - CORRECTION_MAX_R * GameConfig::radius_for_mass(local_mass_) * frame_dt);
        corr_ = shrunk < 0.02 ? Vec2{} : corr_ * static_cast<float>(shrunk / c);
    }
    const double tau_a =
        CORRECTION_TAU_SMALL +
        (CORRECTION_TAU - CORRECTION_TAU_SMALL) * std::clamp(std::abs(corr_angle_) / 0.5, 0.0, 1.0);
    corr_angle_ *= dmath::exp(-frame_dt / tau_a);
    local_mass_ += (l_mass_ - local_mass_) * (1.0 - dmath::exp(-MASS_EASE * frame_dt));

    SnakeView& v = *ns.view;
    const double radius = GameConfig::radius_for_mass(local_mass_);
    // Clamped after adding the correction, which could otherwise push a valid predicted head past
    // the wall.
    const Vec2 head = clamp_head(pose_head + corr_, radius);
    ns.path.advance(head);
    v.head = head;
    v.angle = wrap_angle(pose_angle + corr_angle_);
    v.mass = local_mass_;
    v.radius = radius;
    v.alive = true;
    // Taken from the player's own input so that boosting shows without waiting for the server's
    // flag.
    v.boosting = input_boost_ && l_mass_ > GameConfig::BOOST_MIN_MASS &&
                 latest_round_ == RoundState::PLAYING;
    v.shielded = (l_flags_ & Protocol::F_SHIELD) != 0;
    apply_powers(ns, l_flags_, l_pt1_, l_pt2_);
    sample_body(ns, local_mass_, true);
}

// Moves st_head_ and st_angle_ in place. Prediction, preview and replay all go through here with
// the same learned calibration, so a miss in reconcile() doesn't come from differing rules.
void NetWorldView::step_model(double mass, bool speed_power, double target, bool boost, double dt) {
    MotionModel m;
    m.speed_calib = speed_calib_;
    m.turn_calib = turn_calib_;
    m.arena_radius = latest_arena_;
    m.playing = latest_round_ == RoundState::PLAYING;
    m.glide_rate = wall_glide_rate_;
    m.glide_share = wall_glide_;
    m.step(st_head_, st_angle_, mass, speed_power, target, boost, dt);
}

// Takes one server state of the local snake. It learns by comparing with the previous sample, so
// the l_ fields are overwritten only at the end. The pose itself is applied by reconcile() in the
// next update_local().
void NetWorldView::on_local_sample(int64_t tick, Vec2 pos, double angle, double mass,
                                   uint32_t flags, double pt1, double pt2, uint16_t ack,
                                   double at) {
    const double r = GameConfig::radius_for_mass(mass);
    const double open = latest_arena_ - GameConfig::ARENA_WALL_MARGIN - r - OPEN_WALL_GAP;
    const bool boost = (flags & Protocol::F_BOOST) != 0;
    const bool speed = has_power(flags, PowerUp::SPEED);
    if (l_prev_tick_ >= 0 && l_prev_tick_ < tick) {
        const bool prev_boost = (l_flags_ & Protocol::F_BOOST) != 0;
        const bool prev_speed = has_power(l_flags_, PowerUp::SPEED);
        const double span = (tick - l_prev_tick_) * GameConfig::TICK_DT;
        const double dist = pos.distance_to(l_prev_pos_);
        const double turned = wrap_angle(angle - l_prev_angle_);
        // Both samples must share the same boost and speed power, or no single model speed fits
        // the span. The distance and turn bounds keep out jumps that aren't movement.
        const bool teaches =
            prev_boost == boost && prev_speed == speed && latest_round_ == RoundState::PLAYING &&
            pos.length() < open && l_prev_pos_.length() < open &&
            dist <=
                GameConfig::BOOST_SPEED * GameConfig::SPEED_POWER_MULT * PLAUSIBLE_SLACK * span &&
            std::abs(turned) <= GameConfig::TURN_RATE_SMALL * PLAUSIBLE_SLACK * span;
        if (teaches) {
            // The distance is a straight line between samples, which over a longer span falls
            // short of the curved way a turning snake has gone.
            if (span < 0.2) {
                const double model = model_speed(boost, speed);
                const double measured = dist / span;
                if (model > 0.0 && measured > 1.0)
                    speed_calib_ +=
                        (std::clamp(measured / model, 0.6, 1.6) - speed_calib_) * SPEED_LEARN;
            }
            const int64_t k = tick - l_prev_tick_;
            if (k <= 6 && lag_init_) {
                const double max_turn =
                    GameConfig::turn_rate_for_radius(r) * GameConfig::TICK_DT * k;
                // Client ticks that steered this span, widened by two on each side for error in
                // the lag. From server tick 100 to 103 with a lag of 5, the range is 94 to 100.
                const auto from =
                    static_cast<int64_t>(std::floor(l_prev_tick_ + 1 - lag_ + TICK_EPS)) - 2;
                const auto to = static_cast<int64_t>(std::floor(tick - lag_ + TICK_EPS)) + 2;
                bool full_turn = max_turn > 0.0;
                for (int64_t c = from; c <= to && full_turn; ++c) {
                    // The second remainder keeps the index in range when c is negative.
                    const std::size_t slot =
                        static_cast<std::size_t>(((c % CT_HISTORY) + CT_HISTORY) % CT_HISTORY);
                    // The turn rate shows only while the snake turns at full rate, so the target
                    // must stay well beyond what the span can reach. A tick no longer in the
                    // history rules the span out.
                    full_turn =
                        ct_tick_[slot] == c &&
                        std::abs(wrap_angle(ct_angle_[slot] - l_prev_angle_)) > 2.5 * max_turn;
                }
                if (full_turn)
                    turn_calib_ +=
                        (std::clamp(std::abs(turned) / max_turn, 0.5, 1.5) - turn_calib_) *
                        TURN_LEARN;
            }
        }
    }
    l_prev_tick_ = tick;
    l_prev_pos_ = pos;
    l_prev_angle_ = angle;

    // Restores the full number from its low 16 bits. With seq_ at 65540 the low part is 4; an ack
    // of 65535 lies 5 behind it, giving 65535.
    const int64_t full = seq_ + Protocol::seq_diff(ack, seq_ % 65536);
    if (full > l_ack_ && full >= 1) {
        const std::size_t slot = static_cast<std::size_t>(full % INPUT_HISTORY);
        if (in_seq_[slot] == full) {
            double sample = static_cast<double>(tick - in_ct_[slot]);
            const int tps = Protocol::ticks_per_snapshot();
            // A single newly acknowledged input may have arrived at any tick since the last
            // sample, so the middle is assumed. With samples at 100 and 103 and three ticks per
            // snapshot, 1 is subtracted, which points to tick 102.
            if (full == l_ack_ + 1 || !lag_init_)
                sample -= 0.5 * (std::min<int64_t>(tick - std::max<int64_t>(lt_, 0), tps) - 1);
            // An estimate that is far off is replaced at once, because easing toward it at
            // LAG_LEARN would take many samples.
            if (!lag_init_ || std::abs(sample - lag_) > 4.0 * tps) {
                lag_ = sample;
                lag_init_ = true;
            } else {
                lag_ += (sample - lag_) * LAG_LEARN;
            }
            const double rtt_sample = at - in_time_[slot];
            rtt_ = rtt_ <= 0.0 ? rtt_sample : rtt_ + (rtt_sample - rtt_) * RTT_LEARN;
            diag_.on_rtt(rtt_sample);
        }
        l_ack_ = full;
    }
    lt_ = tick;
    l_pos_ = pos;
    l_angle_ = angle;
    l_mass_ = mass;
    l_flags_ = flags;
    l_pt1_ = pt1;
    l_pt2_ = pt2;
    reconcile_pending_ = true;
}

// Starts from the server's latest state, replays the recorded inputs up to the present and adopts
// the result. The difference goes into corr_, so the drawn head doesn't jump.
void NetWorldView::reconcile() {
    reconcile_pending_ = false;
    if (!p_active_ || lt_ < 0 || !(l_flags_ & Protocol::F_ALIVE)) return;
    st_head_ = l_pos_;
    st_angle_ = l_angle_;
    const bool speed_power = has_power(l_flags_, PowerUp::SPEED);
    // Before the first acknowledgement, this guess makes the replay cover 0.1 seconds.
    const double lag =
        lag_init_ ? lag_ : static_cast<double>(lt_ - ct_) + 0.1 * GameConfig::TICK_RATE;
    const double max_ticks = MAX_REPLAY_SECONDS * GameConfig::TICK_RATE;
    // Server ticks to replay. With ct_ at 200, a lag of 5.5 and lt_ at 202 this is 3.5: three
    // whole steps and one half step.
    const double n =
        std::clamp(static_cast<double>(ct_) + lag - static_cast<double>(lt_), 0.0, max_ticks);
    const auto whole = static_cast<int>(std::floor(n));
    const double frac = n - whole;
    const int steps = whole + (frac > 0.001 ? 1 : 0);
    int64_t first = ct_ - (CT_HISTORY - 1);
    if (l_ack_ >= 1) {
        const std::size_t slot = static_cast<std::size_t>(l_ack_ % INPUT_HISTORY);
        // The server had already applied the acknowledged input at this state, so inputs older
        // than it must not be replayed.
        if (in_seq_[slot] == l_ack_) first = std::max(first, in_ct_[slot]);
    }
    double replayed = 0.0;
    for (int j = 1; j <= steps; ++j) {
        // Finds the client tick whose input steers server tick lt_ + j. With the lag at 5.5 and
        // lt_ at 202, the first step uses client tick 197 and the fourth uses 200.
        const auto c = std::clamp<int64_t>(
            static_cast<int64_t>(std::floor(static_cast<double>(lt_ + j) - lag + TICK_EPS)), first,
            ct_);
        const std::size_t slot =
            static_cast<std::size_t>(((c % CT_HISTORY) + CT_HISTORY) % CT_HISTORY);
        double target = held_angle_;
        bool boost = held_boost_;
        if (ct_tick_[slot] == c) {
            target = ct_angle_[slot];
            boost = ct_boost_[slot] != 0;
        }
        const double dt = j <= whole ? GameConfig::TICK_DT : frac * GameConfig::TICK_DT;
        step_model(l_mass_, speed_power, target, boost, dt);
        replayed += dt / GameConfig::TICK_DT;
    }
    const Vec2 miss = p_head_ - st_head_;
    const double angle_miss = wrap_angle(p_angle_ - st_angle_);
    const double miss_len = miss.length();
    debug_last_correction = miss_len;
    const bool spawn_snap = p_snap_next_;
    // Beyond TELEPORT_DIST a blend would drag the head across the arena, so the pose is taken over
    // directly and the body path laid anew from it. On a spawn snap the path is left alone.
    if (spawn_snap || miss_len > TELEPORT_DIST) {
        if (!spawn_snap) {
            debug_max_correction = std::max(debug_max_correction, miss_len);
            diag_.on_teleport();
            auto it = snakes_.find(static_cast<int>(local_id));
            if (it != snakes_.end()) {
                SnakePath& path = it->second->path;
                const double len = std::min(GameConfig::length_for_mass(l_mass_),
                                            GameConfig::length_for_mass(GameConfig::START_MASS));
                path.reset(st_head_, Vec2::from_angle(st_angle_), len);
                path.min_step = GameConfig::PATH_MIN_STEP;
                const double r = GameConfig::radius_for_mass(l_mass_);
                for (Vec2& p : path.points)
                    p = clamp_head(p, r);
                path.head = clamp_head(path.head, r);
            }
        }
        p_snap_next_ = false;
        corr_ = Vec2{};
        corr_angle_ = 0.0;
    } else {
        debug_max_correction = std::max(debug_max_correction, miss_len);
        diag_.on_correction(miss_len);
        // Old minus new, so the drawn position holds at this moment: a prediction at 105 replaced
        // by 100 adds 5, which then fades.
        corr_ += miss;
        corr_angle_ = wrap_angle(corr_angle_ + angle_miss);
    }
    if (debug_log_corrections) {
        const Vec2 dir = Vec2::from_angle(st_angle_);
        const double edge = latest_arena_ - st_head_.length();
        // The sixth value is the miss along the heading, positive when the prediction had run
        // ahead of the replayed pose.
        debug_corrections.push_back(
            {static_cast<double>(lt_), NetDiag::round_to(miss_len, 0.1),
             NetDiag::round_to(lag, 0.01), static_cast<double>(seq_ - l_ack_),
             NetDiag::round_to(replayed, 0.01), NetDiag::round_to(miss.dot(dir), 0.1),
             std::round(edge), NetDiag::round_to(speed_calib_, 0.001),
             NetDiag::round_to(l_mass_, 0.1)});
    }
    p_head_ = st_head_;
    p_angle_ = st_angle_;
}

}  // namespace zibble
