/*
 * Turns the world around one bot into a heading and a boost wish. A think copies the snake into
 * self_, scans nearby heads for threats and moving obstacles, settles on one goal in the order
 * dodge, flee, punch, hunt, food, wander, and probes the way there before scheduling the result;
 * apply() later hands it to the snake. The steps share scratch members, so self_ must be filled
 * first, the head scan must precede culling, and culling must precede the probes. Random draws
 * happen only on the branches reached, so moving, adding or removing one shifts the generator for
 * what follows in a seeded world.
 */
#include "sim/bot_brain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/det_math.h"
#include "core/game_config.h"
#include "core/vec2.h"
#include "sim/bot_feelers.h"
#include "sim/bot_names.h"
#include "sim/game_sim.h"

namespace zibble {
namespace {

constexpr double kPi = std::numbers::pi;

// A squared distance above limit^2 * kBeyondSquare (as computed) has a square
// root surely at or above the limit, whatever the roundings: such a point fails
// an exact `sqrt(d2) < limit` test, which the reject skips.
constexpr double kBeyondSquare = 1.0 + 1e-9;

// Rounds to the nearest tick instead of truncating: at 30 ticks per second, 2.55 s is 76.5 ticks
// and becomes 77.
int64_t ticks_of(double seconds) {
    return static_cast<int64_t>(std::round(seconds * GameConfig::TICK_RATE));
}

// The brain's own estimate of a snake's speed.
double estimated_speed(const GameSim& world, const SimSnake& s) {
    return world.speed_of(s, s.boosting);
}

double length_of(double x, double y) {
    return std::sqrt(x * x + y * y);
}

template <typename T>
T of_tier(const std::array<T, 3>& row, Tier t) {
    return BotTiers::of(row, t);
}

// Walks the grid cells covering the square of half side `r` around (x, y),
// row by row, each cell's list from its head, and hands `visit` every slot
// and its item. Stops, returning true, as soon as `visit` returns true. Cells
// that hold only `skip_owner`'s samples are passed: `visit` ignores those.
template <typename Visit>
bool scan_square(const SpatialHash& grid, double x, double y, double r, int32_t skip_owner,
                 Visit&& visit) {
    // Whole cells are walked, so items outside the square also reach `visit`, which has to test
    // the distance itself.
    const int x0 = grid.coord(x - r), x1 = grid.coord(x + r);
    const int y0 = grid.coord(y - r), y1 = grid.coord(y + r);
    for (int cy = y0; cy <= y1; ++cy) {
        for (int cx = x0; cx <= x1; ++cx) {
            const auto cell = static_cast<std::size_t>(cy) * static_cast<std::size_t>(grid.dim) +
                              static_cast<std::size_t>(cx);
            if (grid.only_of(cell, skip_owner)) continue;
            for (int32_t slot = grid.cells[cell].head; slot >= 0;) {
                const auto si = static_cast<std::size_t>(slot);
                const SpatialHash::Item& it = grid.items[si];
                slot = it.nxt;
                if (visit(si, it)) return true;
            }
        }
    }
    return false;
}

}  // namespace

BotBrain::BotBrain(GameSim& world, SimSnake& snake) {
    reset(world, snake);
}

void BotBrain::renew(GameSim& world, SimSnake& snake) {
    reset(world, snake);
}

// Draws from the generator in a fixed order: tier, then phase, then personality, which depends on
// the tier. Only the scratch counts are zeroed, so the vectors keep their storage.
void BotBrain::reset(GameSim& world, SimSnake& snake) {
    // Tier: the one furthest below its share among the other bots' brains.
    std::array<int, 3> counts{};
    for (const auto& other : world.snake_list()) {
        // This snake is left out because during a renewal its brain still holds the old tier, and
        // a bot whose brain is not set yet has no tier to count.
        if (other.get() == &snake || !other->is_bot || !other->brain) continue;
        counts[static_cast<std::size_t>(other->brain->tier)] += 1;
    }
    tier = choose_tier(counts, world.rng);
    phase = world.next_think_phase(think_interval_for(GameConfig::BOT_THINK_RATE));
    const BotPersonality p = draw_personality(world.rng, tier);
    greed = p.greed;
    ambition = p.ambition;
    wobble_phase = p.wobble_phase;
    wander_angle = snake.angle;
    pending_heading = 0.0;
    pending_boost = false;
    pending_at = -1;
    prey_id = -1;
    hunt_end = 0;
    hunt_cooldown_end = 0;
    last_goal = Goal::NONE;
    last_feeler_search = false;
    capsule_count_ = 0;
    live_count_ = 0;
}

void BotBrain::on_spawn(GameSim& world, SimSnake& snake) {
    // The constructor ran before the snake was placed, so the heading it copied may be stale and
    // is taken again here.
    wander_angle = snake.angle;
    pending_at = -1;
    // With no prey, hunt_end is not read before a new hunt sets it, so it needs no reset here.
    prey_id = -1;
    const double pause = world.rng.randf_range(START_HUNT_COOLDOWN_MIN, START_HUNT_COOLDOWN_MAX);
    hunt_cooldown_end = world.tick + ticks_of(pause);
}

void BotBrain::apply(GameSim& world, SimSnake& snake) {
    if (pending_at < 0 || world.tick < pending_at) return;
    // Cleared before steering, so one decision is delivered once and the next think starts a fresh
    // delay.
    pending_at = -1;
    world.steer(snake, pending_heading, pending_boost);
}

void BotBrain::schedule(const GameSim& world, double heading, bool boost) {
    pending_heading = wrap_angle(heading);
    pending_boost = boost;
    // A decision still waiting keeps its due tick: with a think interval shorter
    // than the reaction delay, moving it on every think would starve the input.
    const int64_t due = world.tick + react_ticks(tier);
    // The newest heading wins but the oldest due tick stays. With a think every 3 ticks and a
    // delay of 5, a decision at tick 100 is due at 105; the think at 103 replaces its heading, and
    // that one is delivered at 105, not 108.
    pending_at = pending_at >= 0 ? std::min(pending_at, due) : due;
}

void BotBrain::pick_name(GameSim& world, int64_t exclude_id, std::string_view avoid,
                         std::string& out) {
    pick_bot_name(
        world.rng, avoid, [&](std::string_view name) { return world.name_taken(name, exclude_id); },
        out);
}

std::string BotBrain::pick_name(GameSim& world, int64_t exclude_id, std::string_view avoid) {
    std::string out;
    pick_name(world, exclude_id, avoid, out);
    return out;
}

// ---------------------------------------------------------------- think

void BotBrain::think(GameSim& world, SimSnake& snake) {
    // The helpers below read the bot's state from self_, so all of it must be current before the
    // first of them runs.
    Self& me = self_;
    const Vec2 head = snake.head();
    me.hx = head.x;
    me.hy = head.y;
    me.heading = snake.angle;
    // The sine comes first in heading(), hence dy before dx.
    snake.heading(me.dy, me.dx);
    me.radius = snake.radius;
    me.mass = snake.mass;
    me.hit = snake.radius * GameConfig::HITBOX_FACTOR;
    me.safety = of_tier(BotTiers::SAFETY, tier);
    me.id = snake.id;
    me.slot = snake.slot;
    me.tick = world.tick;
    const double speed_mult = snake.has_power(PowerUp::SPEED) ? GameConfig::SPEED_POWER_MULT : 1.0;
    // Whether to boost is not known until a goal is chosen, so the head scan gets the probe length
    // at boost speed. The real reach is worked out further down from the speed actually expected.
    const double reach_max =
        me.radius * of_tier(BotTiers::FEELER_BASE, tier) +
        GameConfig::BOOST_SPEED * speed_mult * of_tier(BotTiers::FEELER_TIME, tier);

    double goal = me.heading;
    bool boost = false;
    bool cruising = true;
    bool punching = false;
    Goal chosen = Goal::NONE;

    BotPassView& pass = world.bot_view;
    pass.prepare(world);
    // No sample can block a probe farther than hit + its owner's hit radius +
    // safety, so the square need only reach the largest hit radius there is
    // (with a unit to spare for rounding), not the largest the rules allow.
    const double max_hit = GameConfig::MAX_RADIUS * GameConfig::HITBOX_FACTOR;
    me.probe_reach = me.hit + std::min(max_hit, pass.max_seg_hit() + 1.0) + me.safety;
    scan_heads(world, snake, pass, reach_max);

    double aim_x = 0.0, aim_y = 0.0;
    if (has_dodge_) {
        goal = dodge_heading_;
        cruising = false;
        // Dropping the prey here draws no cooldown, unlike the end of a hunt in hunt_target, so a
        // new hunt may begin as soon as the threat has gone.
        prey_id = -1;
        chosen = Goal::DODGE;
    } else if (has_flee_) {
        // Points from the threat's head through our own, which is straight away from it.
        goal = dmath::atan2(me.hy - flee_y_, me.hx - flee_x_);
        const double flee_range = of_tier(BotTiers::FLEE_RANGE, tier);
        const double d = length_of(flee_x_ - me.hx, flee_y_ - me.hy);
        boost = tier == Tier::HARD && me.mass > GameConfig::BOOST_MIN_MASS + 10.0 &&
                d < 0.6 * flee_range;
        cruising = false;
        prey_id = -1;
        chosen = Goal::FLEE;
    } else if (snake.has_power(PowerUp::PUNCH) && punch_target(world, snake, aim_x, aim_y)) {
        goal = dmath::atan2(aim_y - me.hy, aim_x - me.hx);
        punching = true;
        cruising = false;
        prey_id = -1;
        chosen = Goal::PUNCH;
    } else if (const SimSnake* prey = hunt_target(world, pass)) {
        const Vec2 ph = prey->head();
        const double d = length_of(ph.x - me.hx, ph.y - me.hy);
        // Estimated seconds to reach the prey at boost speed, kept within 0.2 to 0.9 so that a
        // near prey is still led and a far one is not led absurdly. The aim point adds both
        // diameters, to cut across in front of its head instead of running into it.
        const double lead = std::clamp(d / GameConfig::BOOST_SPEED, 0.2, 0.9);
        const double ahead =
            world.speed_of(*prey, prey->boosting) * lead + 2.0 * prey->radius + 2.0 * me.radius;
        double sa, ca;
        prey->heading(sa, ca);
        const double ax = ph.x + ca * ahead;
        const double ay = ph.y + sa * ahead;
        goal = dmath::atan2(ay - me.hy, ax - me.hx);
        const double boost_range = tier == Tier::HARD ? 420.0 : 260.0;
        boost = d < boost_range && me.mass > GameConfig::BOOST_MIN_MASS + 8.0;
        cruising = false;
        chosen = Goal::HUNT;
    } else {
        // Past its ambition the bot looks less far, wants food less and no longer boosts for it.
        const bool sated = me.mass > ambition;
        const double range = of_tier(BotTiers::SEEK_RANGE, tier) * (sated ? SATED_RANGE : 1.0);
        const double appetite = sated ? SATED_GREED : 1.0;
        if (best_food(world, range, appetite)) {
            goal = dmath::atan2(food_y_ - me.hy, food_x_ - me.hx);
            const double d = length_of(food_x_ - me.hx, food_y_ - me.hy);
            // The draw stands last so that it is made only when the other conditions hold. Moving
            // it forward would use up a random number on more thinks and change seeded replays.
            boost = !sated && food_value_ >= of_tier(BotTiers::FOOD_BOOST_VALUE, tier) &&
                    d > 120.0 && d < 440.0 && me.mass > GameConfig::BOOST_MIN_MASS + 12.0 &&
                    world.rng.randf() < 0.6;
            chosen = Goal::FOOD;
        } else {
            double w = wander_angle + world.rng.randf_range(-0.55, 0.55);
            const double dist = length_of(me.hx, me.hy);
            const double arena = world.arena_radius;
            if (arena > 0.0 && dist > 0.55 * arena) {
                // The pull towards the centre grows from 0 at 55% of the arena radius to its cap
                // of 0.8 at 87%. At 75% it is (0.75 - 0.55) * 2.5 = 0.5, which closes half the
                // angle to the centre.
                const double pull = std::clamp((dist / arena - 0.55) * 2.5, 0.0, 0.8);
                const double to_centre = dmath::atan2(-me.hy, -me.hx);
                w += wrap_angle(to_centre - w) * pull;
            }
            wander_angle = wrap_angle(w);
            goal = wander_angle;
            chosen = Goal::WANDER;
        }
    }
    // While another goal steers, the walk follows the real heading, so wandering resumes from
    // where the snake points and not from an old direction.
    if (chosen != Goal::WANDER) wander_angle = me.heading;

    // The wobble is for food and wandering only; dodging, fleeing, punching and hunting keep their
    // exact aim.
    if (cruising)
        goal += dmath::sin(static_cast<double>(me.tick) * GameConfig::TICK_DT * WOBBLE_FREQ +
                           wobble_phase) *
                of_tier(BotTiers::WOBBLE, tier);

    // Check the way and feel around what blocks it.
    const double speed = world.speed_of(snake, snake.boosting || boost);
    double reach = me.radius * of_tier(BotTiers::FEELER_BASE, tier) +
                   speed * of_tier(BotTiers::FEELER_TIME, tier);
    // A punch run passes close beside a body, and full-length probes would turn it away more
    // often.
    if (punching) reach *= PUNCH_PROBE_SCALE;
    // Must come after the goal is settled, since the capsule of the current prey is left out, and
    // before the first clearance call, which reads the culled list.
    cull_capsules(reach);
    const double goal_offset = wrap_angle(goal - me.heading);
    // A goal far to the side or behind is probed at no more than 1.35 rad from the heading. If the
    // way is clear, the full goal heading is still the one steered.
    const double probe_offset = std::clamp(goal_offset, -1.35, 1.35);
    const double goal_clear = clearance(world, me.heading + probe_offset, reach);
    // Straight ahead the unit heading is known: (dx, dy) are sincos(heading).
    // heading + 0.0 differs from heading only for -0.0, whose probes land on
    // the same points up to the sign of a zero, which no test below can see.
    const double ahead_clear = std::abs(probe_offset) < 0.01
                                   ? goal_clear
                                   : clearance_along(world, me.dx, me.dy, 0.67 * reach);
    double final_heading = goal;
    last_feeler_search = false;
    // Both probes must be clear: the snake moves along its present heading while it turns, so an
    // open goal direction alone is not enough.
    if (goal_clear < 1.0 || ahead_clear < 1.0) {
        const FeelerWalk walk =
            walk_feelers(goal_offset, probe_offset, goal_clear, [&](double offset) {
                return offset == 0.0 ? clearance_along(world, me.dx, me.dy, reach)
                                     : clearance(world, me.heading + offset, reach);
            });
        final_heading = walk.steer(me.heading);
        // Food and wandering give up the boost on any obstruction; the other goals keep it if the
        // search found a fully clear direction.
        if (cruising || walk.best_clear < 1.0) boost = false;
        // The prey is given up once the way is obstructed, but last_goal still records HUNT. The
        // probes just made had already ignored its capsule.
        prey_id = -1;
        last_feeler_search = true;
    }
    last_goal = chosen;
    schedule(world, final_heading, boost);
}

// ---------------------------------------------------------------- head scan

void BotBrain::add_capsule(double ax, double ay, double abx, double aby, double radius,
                           int64_t owner, double dist, double span) {
    // The store grows in steps of 8 and never shrinks. Entries from capsule_count_ on are left
    // over from earlier thinks.
    if (capsule_count_ == capsules_.size()) capsules_.resize(capsules_.size() + 8);
    Capsule& c = capsules_[capsule_count_++];
    c.ax = ax;
    c.ay = ay;
    c.abx = abx;
    c.aby = aby;
    // The floor avoids a division by zero for a head with no span. The projection in blocked()
    // then gives 0 and the capsule acts as a plain circle.
    c.inv_len2 = 1.0 / std::max(abx * abx + aby * aby, 0.0001);
    c.r2 = radius * radius;
    // The bounding box, widened by the radius, lets blocked() discard most points without
    // projecting them.
    c.minx = std::min(ax, ax + abx) - radius;
    c.maxx = std::max(ax, ax + abx) + radius;
    c.miny = std::min(ay, ay + aby) - radius;
    c.maxy = std::max(ay, ay + aby) + radius;
    c.owner = owner;
    c.dist = dist;
    c.span = span;
}

void BotBrain::scan_heads(const GameSim& world, const SimSnake& snake, BotPassView& pass,
                          double reach_max) {
    const std::vector<BotPassView::Entry>& view = pass.entries();
    const Self& me = self_;
    const double own_speed = estimated_speed(world, snake);
    const double vx = me.dx * own_speed, vy = me.dy * own_speed;
    const double look = of_tier(BotTiers::HEADON_LOOK, tier);
    const double lead = of_tier(BotTiers::HEAD_LEAD, tier);
    // Counts a somewhat lighter head as one that could win. With a tie ratio of 0.1 this is 0.9 *
    // 0.9 = 0.81, so a snake at 81% of our mass is already dodged.
    const double safe_ratio = (1.0 - GameConfig::HEAD_ON_TIE_RATIO) * 0.9;
    const double hitbox = GameConfig::HITBOX_FACTOR;
    capsule_count_ = 0;
    has_flee_ = false;
    has_dodge_ = false;
    double best_tca = std::numeric_limits<double>::infinity();
    double threat_rx = 0.0, threat_ry = 0.0;
    double flee_limit = of_tier(BotTiers::FLEE_RANGE, tier);
    flee_limit *= flee_limit;

    // No snake farther than this takes part in any test below.
    const double span_max = pass.max_speed() * lead;
    // The largest of the three ranges used below: capsules, head-on dodges and fleeing. A new test
    // that reaches further has to be added here, or its snakes never arrive in near_.
    const double bound =
        std::max({reach_max + span_max + 120.0,
                  (own_speed + pass.max_speed()) * look + 2.0 * (me.radius + pass.max_radius()),
                  std::sqrt(flee_limit)});
    pass.near(me.hx, me.hy, bound, near_);
    for (const int i : near_) {
        const BotPassView::Entry& o = view[static_cast<std::size_t>(i)];
        if (o.snake == &snake) continue;
        const double rx = o.x - me.hx, ry = o.y - me.hy;
        const double d2 = rx * rx + ry * ry;
        const double ospeed = o.speed;
        const bool shielded = o.shielded;
        const bool winner = o.mass >= me.mass * safe_ratio || shielded;
        double span = ospeed * lead;
        // A head that would lose to us blocks only half as much of the way ahead of it.
        if (!winner) span *= 0.5;
        const double keep = reach_max + span + 120.0;
        const double near = (own_speed + ospeed) * look + 2.0 * (me.radius + o.radius);
        // Far snakes touch none of the tests below: skip their direction.
        if (d2 > keep * keep && d2 > near * near && d2 >= flee_limit) continue;
        double odx, ody;
        pass.direction(i, odx, ody);

        if (d2 <= keep * keep)
            add_capsule(o.x, o.y, odx * span, ody * span, me.hit + o.radius * hitbox + me.safety,
                        o.id, std::sqrt(d2), span);
        // Such a snake still leaves a capsule to steer around, but is no reason to dodge or flee.
        if (!o.can_kill) continue;

        if (winner) {
            if (d2 <= near * near) {
                const double dvx = odx * ospeed - vx, dvy = ody * ospeed - vy;
                const double dv2 = dvx * dvx + dvy * dvy;
                // With almost no relative motion the time of closest approach is meaningless and
                // the division below would blow up.
                if (dv2 >= 1.0) {
                    // Time at which the two heads are closest if both keep their course. A head
                    // 100 units ahead closing at 200 per second gives 100 * 200 / 200^2 = 0.5 s,
                    // with a miss distance of 0. A negative time means they are already drawing
                    // apart.
                    const double tca = -(rx * dvx + ry * dvy) / dv2;
                    if (tca >= 0.0 && tca <= look) {
                        const double miss = length_of(rx + dvx * tca, ry + dvy * tca);
                        if (miss < (me.radius + o.radius) * hitbox + me.safety + 12.0 &&
                            tca < best_tca) {
                            best_tca = tca;
                            threat_rx = rx;
                            threat_ry = ry;
                            has_dodge_ = true;
                        }
                    }
                }
            }
        }

        if ((o.mass > me.mass * 1.08 || shielded) && d2 >= 1.0 && d2 < flee_limit) {
            const double d = std::sqrt(d2);
            // The cosine between its heading and the direction to us: it must point within about
            // 70 degrees of our head to count as a threat.
            if (odx * (-rx / d) + ody * (-ry / d) > 0.35) {
                has_flee_ = true;
                flee_x_ = o.x;
                flee_y_ = o.y;
                // Narrowing the limit to this distance leaves the nearest threat as the final one,
                // and lets the early skip above drop more snakes.
                flee_limit = d2;
            }
        }
    }

    if (has_dodge_) {
        // Positive when the threat lies on the side of growing angles; the dodge then turns the
        // other way. Heading (1, 0) with a threat at (50, 10) gives cross = 10 and a turn of -1.25
        // rad. A threat dead ahead gets a fixed side, so the result stays repeatable.
        double cross = me.dx * threat_ry - me.dy * threat_rx;
        if (std::abs(cross) < 0.001) cross = 1.0;
        dodge_heading_ = me.heading - (cross > 0.0 ? 1.0 : -1.0) * 1.25;
    }
}

// ---------------------------------------------------------------- punch

bool BotBrain::punch_target(const GameSim& world, const SimSnake& snake, double& aim_x,
                            double& aim_y) const {
    const Self& me = self_;
    const SpatialHash& grid = world.seg_grid;
    // Owners index both arrays, so the shorter one sets the bound.
    const std::size_t ids = std::min({world.seg_tail.size(), world.seg_harmless.size()});
    double best_d2 = PUNCH_SEEK * PUNCH_SEEK;
    int best_slot = -1;
    scan_square(grid, me.hx, me.hy, PUNCH_SEEK, me.slot,
                [&](std::size_t si, const SpatialHash::Item& it) {
                    const auto owner = static_cast<std::size_t>(it.data);
                    // A sample counts only if its odometer has not fallen behind its owner's tail;
                    // older ones may still sit in the grid but are no longer body.
                    if (it.data != me.slot && it.data >= 0 && owner < ids &&
                        world.seg_harmless[owner] == 0 && si < world.seg_odo.size() &&
                        world.seg_odo[si] >= world.seg_tail[owner]) {
                        const double ddx = it.pos.x - me.hx, ddy = it.pos.y - me.hy;
                        const double d2 = ddx * ddx + ddy * ddy;
                        if (d2 < best_d2) {
                            best_d2 = d2;
                            best_slot = static_cast<int>(si);
                        }
                    }
                    return false;
                });
    if (best_slot < 0) return false;
    const SpatialHash::Item& it = grid.items[static_cast<std::size_t>(best_slot)];
    // Only the owner of the nearest sample is considered. If it is unsuitable there is no punch
    // this think, even with another body in range.
    const SimSnake* victim = world.snake_in_slot(it.data);
    if (!victim || !victim->alive || victim->is_safe() ||
        victim->mass <= GameConfig::START_MASS + 1.0 ||
        (!victim->is_bot && victim->mass < HUNT_HUMAN_MIN_MASS))
        return false;
    double sx = me.hx - it.pos.x, sy = me.hy - it.pos.y;
    const double sl = length_of(sx, sy);
    // With the head on top of the sample there is no direction between them, so one at right
    // angles to the heading stands in.
    if (sl < 0.001) {
        dmath::sincos(me.heading + kPi / 2.0, sy, sx);
    } else {
        sx /= sl;
        sy /= sl;
    }
    // The direction along the flank, flipped if needed to agree with our heading. For a sample at
    // (0, 0), our head at (0, 100) and heading (1, 0), the side is (0, 1) and the flank turns from
    // (-1, 0) to (1, 0), so the aim is 240 ahead and `out` to the side.
    double alx = -sy, aly = sx;
    if (alx * me.dx + aly * me.dy < 0.0) {
        alx = -alx;
        aly = -aly;
    }
    const double out = victim->radius + GameConfig::PUNCH_REACH * snake.radius * PUNCH_AIM;
    aim_x = it.pos.x + sx * out + alx * PUNCH_LEAD;
    aim_y = it.pos.y + sy * out + aly * PUNCH_LEAD;
    return true;
}

// ---------------------------------------------------------------- hunt

const SimSnake* BotBrain::hunt_target(GameSim& world, const BotPassView& pass) {
    const Self& me = self_;
    const double range = of_tier(BotTiers::HUNT_RANGE, tier);
    // A running hunt is either continued or ended here; no new prey is sought in the same think.
    if (prey_id >= 0) {
        const SimSnake* prey = world.get_snake(prey_id);
        if (me.tick < hunt_end && prey && prey->alive && !prey->is_safe()) {
            const Vec2 ph = prey->head();
            // The prey may get half as far again as the range at which it was picked, so a hunt
            // does not flicker at the edge.
            const double keep = 1.5 * range;
            const double ddx = ph.x - me.hx, ddy = ph.y - me.hy;
            if (ddx * ddx + ddy * ddy < keep * keep) return prey;
        }
        prey_id = -1;
        const double pause = world.rng.randf_range(HUNT_COOLDOWN_MIN, HUNT_COOLDOWN_MAX);
        hunt_cooldown_end = me.tick + ticks_of(pause);
        return nullptr;
    }
    if (me.tick < hunt_cooldown_end || me.mass < HUNT_MIN_MASS) return nullptr;

    const BotPassView::Entry* best = nullptr;
    double best_d2 = range * range;
    const std::vector<BotPassView::Entry>& view = pass.entries();
    // Overwrites the list scan_heads used, which is finished with it by now.
    pass.near(me.hx, me.hy, range, near_);
    for (const int i : near_) {
        const BotPassView::Entry& o = view[static_cast<std::size_t>(i)];
        const double ddx = o.x - me.hx, ddy = o.y - me.hy;
        const double d2 = ddx * ddx + ddy * ddy;
        // Heads closer than one unit are passed, which also keeps the division by d below sound.
        if (d2 < 1.0 || d2 >= best_d2) continue;
        if (o.id == me.id || o.is_safe || o.mass * 1.3 > me.mass) continue;
        if (!o.is_bot && o.mass < HUNT_HUMAN_MIN_MASS) continue;
        const double d = std::sqrt(d2);
        // Only prey within about 78 degrees of the heading is taken up, so the bot does not turn
        // round to start a hunt.
        if (me.dx * (ddx / d) + me.dy * (ddy / d) < 0.2) continue;
        best = &o;
        best_d2 = d2;
    }
    if (!best) return nullptr;
    double chance = of_tier(BotTiers::HUNT_CHANCE, tier);
    if (!best->is_bot) chance *= HUNT_HUMAN_FACTOR;
    // Drawn only when there is a candidate. A refusal sets no cooldown, so the next think may draw
    // again and the think rate affects how often hunts start.
    if (world.rng.randf() >= chance) return nullptr;
    prey_id = best->id;
    hunt_end = me.tick + ticks_of(HUNT_DURATION);
    return best->snake;
}

// ---------------------------------------------------------------- food

bool BotBrain::best_food(const GameSim& world, double range, double appetite) {
    const Self& me = self_;
    const SpatialHash& grid = world.pellet_grid;
    // A sated bot ignores scores up to 0.02, while a hungry one accepts anything above zero.
    double best = appetite >= 1.0 ? 0.0 : 0.02;
    const double g = greed * appetite;
    // The square is shifted along the heading: facing along an axis, it reaches 1.05 ranges ahead
    // but only 0.45 behind. The round range test below then trims it.
    const double cx = me.hx + me.dx * FOOD_SCAN_FORWARD * range;
    const double cy = me.hy + me.dy * FOOD_SCAN_FORWARD * range;
    const double half = FOOD_SCAN_HALF * range;
    const int x0 = grid.coord(cx - half), x1 = grid.coord(cx + half);
    const int y0 = grid.coord(cy - half), y1 = grid.coord(cy + half);
    int best_cell = -1;
    const double cell_reject = range * range * kBeyondSquare;
    for (int row = y0; row <= y1; ++row) {
        // Cells are judged by their centre, not by where their pellets lie.
        const double py = (row + 0.5) * grid.cell_size - grid.half_extent;
        const double oy = py - me.hy;
        const double oy2 = oy * oy;
        if (oy2 > cell_reject) continue;
        for (int col = x0; col <= x1; ++col) {
            const int cell = row * grid.dim + col;
            const auto ci = static_cast<std::size_t>(cell);
            const double px = (col + 0.5) * grid.cell_size - grid.half_extent;
            const double ox = px - me.hx;
            // Cells surely out of range are passed before their count is read.
            if (ox * ox + oy2 > cell_reject) continue;
            if (!grid.occupied(ci)) continue;
            const double d = length_of(ox, oy);
            if (!(d < range)) continue;
            const double inv = 1.0 / std::max(d, 1.0);
            const double facing = me.dx * ox * inv + me.dy * oy * inv;
            // Runs from 1.0 straight ahead to 0.1 straight behind. Near food behind the head is
            // cut again, as chasing it could leave the snake circling.
            double f = 0.55 + 0.45 * facing;
            if (d < 170.0 && facing < -0.1) f *= 0.15;
            // The 90 added to the distance keeps close cells from swamping the rest. A cell worth
            // 10 straight ahead at 110 units, with g = 1, scores 10 / 200 = 0.05.
            const double score = grid.cell_value[ci] * f * g / (d + 90.0);
            if (score > best) {
                best = score;
                best_cell = cell;
            }
        }
    }
    int best_pickup = -1;
    const auto& pickups = world.pickups();
    const double pickup_range = 1.2 * range;
    const double pickup_reject = pickup_range * pickup_range * kBeyondSquare;
    for (std::size_t i = 0; i < pickups.size(); ++i) {
        const double ox = pickups[i].pos.x - me.hx, oy = pickups[i].pos.y - me.hy;
        if (ox * ox + oy * oy > pickup_reject) continue;  // surely out of range
        const double d = length_of(ox, oy);
        if (!(d < pickup_range)) continue;
        const double inv = 1.0 / std::max(d, 1.0);
        const double facing = me.dx * ox * inv + me.dy * oy * inv;
        // Starts from the best cell's score, so a pickup must beat it. Greed plays no part here:
        // straight ahead at 110 units it scores 14 / 200 = 0.07, or 0.0245 when sated, just above
        // the sated threshold.
        const double score = PICKUP_SCORE * appetite * (0.6 + 0.4 * facing) / (d + 90.0);
        if (score > best) {
            best = score;
            best_pickup = static_cast<int>(i);
        }
    }
    if (best_pickup >= 0) {
        const Pickup& p = pickups[static_cast<std::size_t>(best_pickup)];
        food_x_ = p.pos.x;
        food_y_ = p.pos.y;
        food_value_ = PICKUP_SCORE;
        return true;
    }
    if (best_cell < 0) return false;
    // Aims at the value-weighted middle of the cell's pellets: values 1 at x = 0 and 3 at x = 4
    // give x = 3. The summed value is what think() compares for a food boost.
    double sum = 0.0, sx = 0.0, sy = 0.0;
    for (int32_t slot = grid.cells[static_cast<std::size_t>(best_cell)].head; slot >= 0;) {
        const auto si = static_cast<std::size_t>(slot);
        const SpatialHash::Item& it = grid.items[si];
        const double v = grid.value[si];
        sum += v;
        sx += it.pos.x * v;
        sy += it.pos.y * v;
        slot = it.nxt;
    }
    if (!(sum > 0.0)) return false;
    food_x_ = sx / sum;
    food_y_ = sy / sum;
    food_value_ = sum;
    return true;
}

// ---------------------------------------------------------------- avoidance

void BotBrain::cull_capsules(double reach) {
    if (live_.size() < capsules_.size()) live_.resize(capsules_.size());
    live_count_ = 0;
    for (std::size_t i = 0; i < capsule_count_; ++i) {
        const Capsule& c = capsules_[i];
        // The prey's head must not block the way to it. Its body samples still do, through the
        // segment grid.
        if (c.owner == prey_id && prey_id >= 0) continue;
        // Uses the same margin of 120 as the head scan, now with the real reach, so shorter probes
        // test fewer capsules.
        if (c.dist > reach + c.span + 120.0) continue;
        live_[live_count_++] = static_cast<int>(i);
    }
}

double BotBrain::clearance(const GameSim& world, double dir, double length) const {
    double ux, uy;
    dmath::sincos(dir, uy, ux);
    return clearance_along(world, ux, uy, length);
}

// Returns 0, 1/3, 2/3 or 1 according to the first blocked probe point. With a length of 300 the
// points lie at 102, 201 and 300; if the second is the first one blocked, the result is 1/3. The
// stretches between the points are not tested.
double BotBrain::clearance_along(const GameSim& world, double ux, double uy, double length) const {
    for (std::size_t k = 0; k < PROBE_FRACTIONS.size(); ++k) {
        const double l = PROBE_FRACTIONS[k] * length;
        if (blocked(world, self_.hx + ux * l, self_.hy + uy * l))
            return static_cast<double>(k) / 3.0;
    }
    return 1.0;
}

bool BotBrain::blocked(const GameSim& world, double px, double py) const {
    const Self& me = self_;
    const double wall = world.arena_radius - me.hit - WALL_KEEP;
    // The sign is tested first, because squaring a negative margin in a very small arena would
    // make it look like free space.
    if (wall < 0.0 || px * px + py * py > wall * wall) return true;

    for (std::size_t i = 0; i < live_count_; ++i) {
        const Capsule& c = capsules_[static_cast<std::size_t>(live_[i])];
        if (px < c.minx || px > c.maxx || py < c.miny || py > c.maxy) continue;
        // Projects the point onto the capsule's axis, clamped to its ends, so the distance below
        // is to the nearest point of the swept path.
        const double u =
            std::clamp(((px - c.ax) * c.abx + (py - c.ay) * c.aby) * c.inv_len2, 0.0, 1.0);
        const double ex = px - (c.ax + c.abx * u), ey = py - (c.ay + c.aby * u);
        if (ex * ex + ey * ey < c.r2) return true;
    }

    // Walls and capsules are cheaper to test, so the grid is walked only when they leave the point
    // free.
    const SpatialHash& grid = world.seg_grid;
    const std::size_t ids = std::min(world.seg_tail.size(), world.seg_hit.size());
    return scan_square(
        grid, px, py, me.probe_reach, me.slot, [&](std::size_t si, const SpatialHash::Item& it) {
            const auto owner = static_cast<std::size_t>(it.data);
            if (it.data == me.slot || it.data < 0 || owner >= ids) return false;
            // Distance before the odometer: most samples are too far.
            const double lim = me.hit + world.seg_hit[owner] + me.safety;
            const double ddx = it.pos.x - px, ddy = it.pos.y - py;
            if (ddx * ddx + ddy * ddy >= lim * lim) return false;
            // The last test decides whether the sample is still body, as in punch_target;
            // returning true ends the walk at the first hit.
            return si < world.seg_odo.size() && world.seg_odo[si] >= world.seg_tail[owner];
        });
}

}  // namespace zibble
