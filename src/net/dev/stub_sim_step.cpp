// One tick of the stub simulation, phase by phase.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/det_math.h"
#include "core/palette.h"
#include "net/dev/stub_sim.h"

namespace zibble {

namespace {
// Clocks that count down in steps of 1/60 s reach zero within rounding error.
constexpr double kClockEpsilon = 1.0e-9;
// Beyond this share of the arena radius a bot drops what it is doing and turns inwards.
constexpr double kBotCentreShare = 0.8;
constexpr double kBotCentreJitter = 0.5;
constexpr double kBotSight = 320.0;
constexpr double kBotChaseChance = 0.7;
constexpr double kBotWanderJitter = 0.9;
constexpr double kBotBoostMass = 30.0;
constexpr double kBotBoostChance = 0.03;
constexpr double kBotBoostSeconds = 0.6;
// Extra margin on the coarse distance check, so that it does not skip a pair that could touch.
constexpr double kHeadReachSlack = 20.0;
constexpr double kPickupDiscShare = 0.8;

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// Counts a timer down by dt, never below 0.
void count_down(double& timer, double dt) {
    timer -= dt;
    if (timer <= kClockEpsilon) timer = 0.0;
}
}  // namespace

// The order of the phases matters. Bodies are sampled after all movement, and collisions and
// punches use those samples by snake index, so no snake may be added or erased until both are
// done. Pellets are topped up last, for the arena's new size.
void StubSim::step() {
    ++tick;
    const double dt = GameConfig::TICK_DT;
    // The tick number has already advanced, so it also counts through the pause.
    if (!run_round_clock(dt)) return;  // nothing moves during the pause

    for (StubSnake& s : snakes_) {
        if (s.alive) {
            if (s.is_bot) bot_think(s, dt);
            move_snake(s, dt);
            continue;
        }
        count_down(s.respawn_wait, dt);
        s.dead_time += dt;
        // Bots come back on this delay alone, without regard to respawn_wait. One spawned here
        // first moves in the next step.
        if (s.is_bot && s.dead_time > BOT_RESPAWN_DELAY + kClockEpsilon) spawn(s);
    }
    eat_pellets();
    sample_bodies();
    if (allow_deaths) run_collisions();
    run_punches();
    run_pickups(dt);
    refill_bots();
    resize_arena(dt);
    top_up_pellets(GameConfig::MAX_AMBIENT_SPAWN_PER_TICK);
}

// ---- Rush rounds

bool StubSim::run_round_clock(double dt) {
    if (mode != Mode::RUSH) return true;
    if (round_state == RoundState::ENDED) {
        pause_countdown_ -= dt;
        // The public value is clamped at 0, while the private countdown may run slightly below it.
        pause_left = std::max(0.0, pause_countdown_);
        if (pause_countdown_ > kClockEpsilon) return false;
        start_round();
        // The step goes on in full, so the new round's first tick is the one that starts it.
        return true;
    }
    time_left = std::max(0.0, time_left - dt);
    if (time_left > kClockEpsilon) return true;
    time_left = 0.0;
    round_state = RoundState::ENDED;
    // Taken at the moment the round ends, and from live snakes only.
    final_ranking = leaderboard(FINAL_RANKING_SIZE);
    pause_countdown_ = GameConfig::ROUND_END_PAUSE;
    pause_left = pause_countdown_;
    emit(SimEvent::make_round(RoundState::ENDED, 0.0, pause_left));
    return false;
}

void StubSim::start_round() {
    round_state = RoundState::PLAYING;
    time_left = GameConfig::RUSH_DURATION;
    pause_left = 0.0;
    pause_countdown_ = 0.0;
    final_ranking.clear();
    // Live snakes are respawned as well, which takes back the mass they gathered. A mass kept from
    // a nuke is still honoured.
    for (StubSnake& s : snakes_)
        spawn(s);
    emit(SimEvent::make_round(RoundState::PLAYING, time_left, 0.0));
}

// ---- steering and movement

void StubSim::bot_think(StubSnake& s, double dt) {
    // Both timers run in steps of 1/60 s: what is left within rounding error
    // counts as run out, so a bot decides BOT_THINK_RATE times a second.
    s.think_timer -= dt;
    // Runs in every step, not just when the bot decides, so a boost can end between two decisions.
    s.boost_timer -= dt;
    if (s.boost_timer <= kClockEpsilon) s.boost_wanted = false;
    if (s.think_timer > kClockEpsilon) return;
    s.think_timer = 1.0 / GameConfig::BOT_THINK_RATE;

    Vec2 h = s.head();
    // Returning to the centre comes before food and also skips the chance to boost.
    if (h.length() > kBotCentreShare * arena_radius) {
        s.target_angle =
            wrap_angle((-h).angle() + rng_.randf_range(-kBotCentreJitter, kBotCentreJitter));
        return;
    }
    int64_t food = pellets_.nearest_within(h, kBotSight);
    // Without food in sight no random number is drawn for the chase, and the bot wanders off its
    // present heading.
    if (food >= 0 && rng_.randf() < kBotChaseChance)
        s.target_angle = (pellets_.find(food)->pos - h).angle();
    else
        s.target_angle =
            wrap_angle(s.angle + rng_.randf_range(-kBotWanderJitter, kBotWanderJitter));
    if (s.mass > kBotBoostMass && rng_.randf() < kBotBoostChance) {
        s.boost_wanted = true;
        s.boost_timer = kBotBoostSeconds;
    }
}

void StubSim::move_snake(StubSnake& s, double dt) {
    s.refresh_radius();
    // The farthest the snake may turn in this step, in radians.
    double max_turn = GameConfig::turn_rate_for_radius(s.radius) * dt * debug_turn_scale;
    // Wrapping the difference picks the shorter way round: from 3.0 to -3.0 the raw -6.0 becomes
    // about 0.28, a small turn across the seam.
    double diff = wrap_angle(s.target_angle - s.angle);
    if (std::abs(diff) <= max_turn)
        s.angle = s.target_angle;
    else
        s.angle += diff > 0.0 ? max_turn : -max_turn;
    s.angle = wrap_angle(s.angle);

    // The wish to boost stays set, but the boost itself stops once the mass has drained to the
    // minimum.
    s.boosting = s.boost_wanted && s.mass > GameConfig::BOOST_MIN_MASS;
    double speed = s.boosting ? GameConfig::BOOST_SPEED : GameConfig::BASE_SPEED;
    if (s.has_power(PowerUp::SPEED)) speed *= GameConfig::SPEED_POWER_MULT;
    speed *= debug_speed_scale;

    Vec2 from = s.head();
    double step = speed * dt;
    double sa, ca;
    dmath::sincos(s.angle, sa, ca);
    Vec2 next = Vec2::of(from.x + ca * step, from.y + sa * step);
    // The wall stops a snake; it does not kill.
    double limit = std::max(arena_radius - s.radius, 0.0);
    double dist = next.length();
    // Pulls the point straight back towards the centre: with a limit of 100, (120, 90) at distance
    // 150 becomes (80, 60). A snake steering along the wall therefore slides.
    if (dist > limit && dist > 0.0) next = Vec2::of(next.x * limit / dist, next.y * limit / dist);
    s.path.advance(next);
    double body = GameConfig::length_for_mass(s.mass);
    // The gap between the two bounds avoids trimming in every step. A body of 200 is cut once its
    // trail passes 296, down to 248.
    if (s.path.total_length > body + 2.0 * TRIM_SLACK) s.path.trim(body + TRIM_SLACK);

    if (s.boosting) {
        double drain = GameConfig::BOOST_DRAIN_PER_SEC * dt;
        s.mass -= drain;
        s.refresh_radius();
        // Only this share of the drained mass is saved up for pellets; the rest is lost.
        s.drop_bank += drain * GameConfig::BOOST_DROP_EFFICIENCY;
        s.drop_timer += dt;
        // Bank and timer outlast a single boost, so short bursts add up to one drop.
        if (s.drop_timer >= GameConfig::BOOST_DROP_INTERVAL - kClockEpsilon) {
            s.drop_timer = 0.0;
            int n = s.body_points(scratch_);
            // The last body point is the tail, so the pellet falls behind the snake and not in its
            // own way.
            Vec2 at = n > 0 ? scratch_[static_cast<std::size_t>(n - 1)] : s.head();
            add_pellet(at, s.drop_bank, Palette::skin(s.skin).a);
            s.drop_bank = 0.0;
        }
    }

    count_down(s.shield_time, dt);
    count_down(s.punch_cooldown, dt);
    // Runs backwards because end_power() erases the entry, which would shift entries not yet
    // visited.
    for (std::size_t i = s.powers.size(); i-- > 0;) {
        s.powers[i].time_left -= dt;
        if (s.powers[i].time_left <= kClockEpsilon) end_power(s, i);
    }
    s.sync_power();
}

// ---- eating, collisions, punches

void StubSim::eat_pellets() {
    // Where two snakes reach the same pellet, the one earlier in the list gets it.
    for (StubSnake& s : snakes_) {
        if (!s.alive) continue;
        double reach = s.radius + GameConfig::MAGNET_RANGE;
        if (s.has_power(PowerUp::MAGNET)) reach += GameConfig::MAGNET_POWER_RANGE;
        // Ids are gathered first because eating changes the grid. The reach is fixed by now, so
        // mass gained here widens it from the next step on.
        pellets_.collect_within(s.head(), reach, scratch_ids_);
        for (int64_t id : scratch_ids_) {
            const StubPellet* p = pellets_.find(id);
            if (p == nullptr) continue;
            s.mass += p->value;
            s.refresh_radius();
            remove_pellet(id, s.id);
        }
    }
}

void StubSim::sample_bodies() {
    samples_.resize(snakes_.size());
    // The zero count is what marks a dead snake. The sample buffers keep their storage between
    // steps and may still hold old points.
    sample_counts_.assign(snakes_.size(), 0);
    for (std::size_t i = 0; i < snakes_.size(); ++i)
        if (snakes_[i].alive) sample_counts_[i] = snakes_[i].body_points(samples_[i]);
}

void StubSim::run_collisions() {
    struct Death {
        std::size_t victim;
        int64_t killer;
        bool revenge;
    };
    // Deaths are gathered first and dealt afterwards, so two snakes can kill each other and list
    // order does not shield either of them.
    std::vector<Death> deaths;
    const double tie = 1.0 + GameConfig::HEAD_ON_TIE_RATIO;
    for (std::size_t i = 0; i < snakes_.size(); ++i) {
        const StubSnake& a = snakes_[i];
        // Both the spawn shield and the SHIELD power protect a snake from dying here.
        if (!a.alive || a.shield_time > 0.0 || a.has_power(PowerUp::SHIELD)) continue;
        Vec2 head = a.head();
        for (std::size_t j = 0; j < snakes_.size(); ++j) {
            const StubSnake& b = snakes_[j];
            // A snake under spawn shield cannot kill either, whereas one with the SHIELD power
            // still can.
            if (j == i || !b.alive || b.shield_time > 0.0) continue;
            // Cheap rejection: a body reaches no farther from its head than its length, so most
            // pairs skip the walk over the samples.
            double near =
                GameConfig::length_for_mass(b.mass) + a.radius + b.radius + kHeadReachSlack;
            if (head.distance_squared_to(b.head()) > near * near) continue;
            double hit = (a.radius + b.radius) * GameConfig::HITBOX_FACTOR;
            double hit2 = hit * hit;
            bool dies = false;
            for (int k = 0; k < sample_counts_[j]; ++k) {
                if (samples_[j][static_cast<std::size_t>(k)].distance_squared_to(head) >= hit2)
                    continue;
                // Head against head: the lighter one dies, both when within the tie ratio.
                dies = k > 0 || a.mass <= b.mass * tie;
                break;
            }
            if (!dies) continue;
            // Revenge is judged on the nemeses from before this pass's deaths.
            deaths.push_back({i, b.id, b.nemesis_id == a.id});
            // A victim dies once, by the first killer in list order.
            break;
        }
    }
    // An avenger's nemesis is cleared before any death of the pass is dealt,
    // so a nemesis that one of these deaths gives it stands, whatever the
    // order of the deaths.
    for (const Death& d : deaths)
        if (StubSnake* k = find_mut(d.killer); d.revenge && k != nullptr) k->nemesis_id = -1;
    for (const Death& d : deaths)
        kill(snakes_[d.victim], d.killer, DeathCause::BODY, d.revenge);
}

void StubSim::run_punches() {
    for (std::size_t i = 0; i < snakes_.size(); ++i) {
        StubSnake& s = snakes_[i];
        if (!s.alive || s.punch_hits_left <= 0 || s.punch_cooldown > 0.0 ||
            !s.has_power(PowerUp::PUNCH))
            continue;
        double reach = GameConfig::PUNCH_REACH * s.radius;
        Vec2 head = s.head();
        for (std::size_t j = 0; j < snakes_.size(); ++j) {
            StubSnake& o = snakes_[j];
            // Unlike in collisions, either shield makes the other snake untouchable here.
            if (j == i || !o.alive || o.shield_time > 0.0 || o.has_power(PowerUp::SHIELD)) continue;
            double lim = reach + o.radius;
            int hit = -1;
            // Starts after the head: a punch has to land on the body.
            for (int k = 1; k < sample_counts_[j]; ++k) {
                if (samples_[j][static_cast<std::size_t>(k)].distance_squared_to(head) <
                    lim * lim) {
                    hit = k;
                    break;
                }
            }
            if (hit < 0) continue;
            // The steal never takes the victim below START_MASS. If that were 10 and the minimum
            // steal 5, a victim of mass 12 would lose just 2.
            double amount = std::min(
                std::max(GameConfig::PUNCH_STEAL_MIN, o.mass * GameConfig::PUNCH_STEAL_FRACTION),
                o.mass - GameConfig::START_MASS);
            // A victim with nothing to spare costs no hit, and the search goes on to the next
            // snake.
            if (amount <= 0.0) continue;
            Vec2 at = samples_[j][static_cast<std::size_t>(hit)];
            o.mass -= amount;
            s.mass += amount * GameConfig::PUNCH_TO_PUNCHER;
            o.refresh_radius();
            s.refresh_radius();
            // What the puncher does not gain falls to the ground, so no mass is lost.
            add_pellet(at, amount * (1.0 - GameConfig::PUNCH_TO_PUNCHER), Palette::skin(o.skin).a);
            s.punch_hits_left -= 1;
            s.punch_cooldown = GameConfig::PUNCH_COOLDOWN;
            emit(SimEvent::make_punch(s.id, o.id, amount, at, s.punch_hits_left));
            if (s.punch_hits_left <= 0) {
                // The last hit ends the power early, whatever time it has left.
                int e = s.powers.index_of(PowerUp::PUNCH);
                if (e >= 0) end_power(s, static_cast<std::size_t>(e));
            }
            break;  // one punch per step
        }
    }
}

// ---- pickups, arena

void StubSim::run_pickups(double dt) {
    // At least one pickup, then in proportion to the number of snakes, dead ones included.
    auto wanted = std::max<int64_t>(
        1, std::llround(GameConfig::POWER_PICKUPS_PER_SNAKE * static_cast<double>(snakes_.size())));
    for (double& c : pickup_cooldowns_)
        c -= dt;
    std::erase_if(pickup_cooldowns_, [](double c) { return c <= kClockEpsilon; });

    // Running cooldowns count as pickups, so a taken one is replaced only after its wait.
    while (static_cast<int64_t>(pickups_.size() + pickup_cooldowns_.size()) < wanted) {
        Vec2 pos = random_in_disc(kPickupDiscShare * arena_radius);
        auto kind = static_cast<PowerUp>(
            rng_.randi_range(static_cast<int>(PowerUp::SHIELD), static_cast<int>(PowerUp::SPEED)));
        // PUNCH is outside the range drawn above and has its own chance. When enough of them
        // already lie on the floor, the kind drawn first stays.
        if (rng_.randf() < GameConfig::PUNCH_SPAWN_CHANCE) {
            auto punches = std::count_if(pickups_.begin(), pickups_.end(),
                                         [](const Pickup& p) { return p.kind == PowerUp::PUNCH; });
            if (punches < GameConfig::PUNCH_MAX_ON_FLOOR) kind = PowerUp::PUNCH;
        }
        Pickup p{next_pickup_id_++, pos, kind};
        pickups_.push_back(p);
        emit(SimEvent::make_pickup_add(p.id, p.pos, p.kind));
    }

    // The index advances only when nothing was taken, since an erase moves the next pickup into
    // this slot.
    for (std::size_t i = 0; i < pickups_.size();) {
        StubSnake* taker = nullptr;
        for (StubSnake& s : snakes_) {
            if (!s.alive) continue;
            double reach = s.radius + GameConfig::POWER_PICKUP_RADIUS;
            if (s.head().distance_squared_to(pickups_[i].pos) < reach * reach) {
                taker = &s;
                break;
            }
        }
        if (taker == nullptr) {
            ++i;
            continue;
        }
        // Copied because the erase invalidates the entry while its id and kind are still needed.
        Pickup p = pickups_[i];
        pickups_.erase(pickups_.begin() + static_cast<std::ptrdiff_t>(i));
        pickup_cooldowns_.push_back(GameConfig::POWER_RESPAWN_TIME);
        emit(SimEvent::make_pickup_take(p.id, taker->id));
        grant_power(*taker, p.kind);
    }
}

void StubSim::resize_arena(double dt) {
    double target = GameConfig::arena_radius_for(static_cast<int64_t>(snakes_.size()));
    // The factor falls from 1 when shrinking starts to RUSH_SHRINK_TO at time 0. If that were 0.5,
    // it would be 0.75 halfway.
    if (mode == Mode::RUSH && time_left < GameConfig::RUSH_SHRINK_START)
        target *= lerp(GameConfig::RUSH_SHRINK_TO, 1.0, time_left / GameConfig::RUSH_SHRINK_START);
    // Limits the change per step, so snakes joining or leaving, or a new round, move the wall
    // gradually.
    double most = GameConfig::ARENA_RESIZE_SPEED * dt;
    double gap = target - arena_radius;
    // Lands exactly on the target instead of swinging around it.
    if (std::abs(gap) <= most)
        arena_radius = target;
    else
        arena_radius += gap > 0.0 ? most : -most;
}

}  // namespace zibble
