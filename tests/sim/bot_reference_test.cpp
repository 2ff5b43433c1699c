// A plain, unoptimised reading of the think rules (every snake walked, fresh
// capsules, literal feeler walk), compared decision by decision with
// BotBrain::think in busy seeded worlds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/det_math.h"
#include "core/game_config.h"
#include "sim/bot_brain.h"
#include "sim/bot_tiers.h"
#include "sim/game_sim.h"

namespace zibble {
namespace {

using G = GameConfig;
using T = BotTiers;
constexpr double kPi = std::numbers::pi;

// Double-precision vector for the reference (world positions are floats).
struct D {
    double x = 0, y = 0;
    D() = default;
    D(double x_, double y_) : x(x_), y(y_) {}
    // Implicit on purpose of use: mixed expressions such as it.pos - p convert the float position
    // first and then subtract in double.
    D(Vec2 v) : x(v.x), y(v.y) {}  // NOLINT
    double length_squared() const { return x * x + y * y; }
    double length() const { return std::sqrt(length_squared()); }
    double dot(D o) const { return x * o.x + y * o.y; }
};
D operator+(D a, D b) {
    return {a.x + b.x, a.y + b.y};
}
D operator-(D a, D b) {
    return {a.x - b.x, a.y - b.y};
}
D operator-(D a) {
    return {-a.x, -a.y};
}
D operator*(D a, double k) {
    return {a.x * k, a.y * k};
}
D operator/(D a, double k) {
    return {a.x / k, a.y / k};
}

// The brain values one decision starts from. think() may change wander_angle, prey_id, hunt_end
// and hunt_cooldown_end and only reads the others. A negative prey_id means no hunt. check_world
// fills this by position, so the field order matters.
struct RefState {
    Tier tier;
    double greed, ambition, wobble_phase, wander_angle;
    int64_t prey_id, hunt_end, hunt_cooldown_end;
};

// The result of one decision. goal runs from 1 to 6 once think() returns, in ladder order: head-on
// threat, flee, punch, hunt, food, wander. It also indexes Tally::goals.
struct RefOut {
    double heading = 0;
    bool boost = false;
    int goal = 0;  // BotBrain::Goal
    bool feelers = false;
};

// The stretch a rival head may sweep soon: a segment from a along ab, thickened by the root of r2.
// inv is one over the squared length of ab, and the box already includes the thickness. dist and
// span let think() drop capsules beyond the final feeler reach.
struct Cap {
    D a, ab;
    double inv, r2;
    double minx, miny, maxx, maxy;
    int64_t owner;
    double dist, span;
};

// Speed from the boost flag and the speed power alone. The head scan uses it for both sides, while
// feeler reach and prey lead ask GameSim::speed_of.
double est_speed(const SimSnake& s) {
    double v = s.boosting ? G::BOOST_SPEED : G::BASE_SPEED;
    if (s.has_power(PowerUp::SPEED)) v *= G::SPEED_POWER_MULT;
    return v;
}

template <typename A>
double tv(const A& row, Tier t) {
    return row[static_cast<std::size_t>(t)];
}

// One decision for one snake. think() must run first, because it fills h, heading, hit, safety and
// the capsule lists that the other methods read. st and rng are references, so the caller sees the
// new state and how many draws were made.
struct Ref {
    GameSim& w;
    const SimSnake& me;
    RefState& st;
    Rng& rng;
    D h;
    double heading, hit, safety;
    std::vector<Cap> caps, live;

    // Tests one point in three steps: the arena wall, the rival head capsules in live, then the
    // body segments in the grid. The snake's own body never blocks it.
    bool blocked(D p) const {
        if (p.length() > w.arena_radius - hit - BotBrain::WALL_KEEP) return true;
        for (const Cap& c : live) {
            if (!(p.x >= c.minx && p.x <= c.maxx && p.y >= c.miny && p.y <= c.maxy)) continue;
            // Projects the point onto the capsule's axis and clamps to its ends, so u = 0 is the
            // rival's head and u = 1 the far end of its sweep.
            double u = std::clamp((p - c.a).dot(c.ab) * c.inv, 0.0, 1.0);
            D q = c.a + c.ab * u;
            if ((p - q).length_squared() < c.r2) return true;
        }
        // A segment's owner, and so its thickness, is known only after its cell is read, so the
        // cell range is sized for the largest radius.
        const double r = hit + G::MAX_RADIUS * G::HITBOX_FACTOR + safety;
        const SpatialHash& g = w.seg_grid;
        for (int cy = g.coord(p.y - r); cy <= g.coord(p.y + r); ++cy)
            for (int cx = g.coord(p.x - r); cx <= g.coord(p.x + r); ++cx)
                for (int32_t s = g.cells[static_cast<std::size_t>(cy * g.dim + cx)].head; s >= 0;
                     s = g.items[static_cast<std::size_t>(s)].nxt) {
                    const auto& it = g.items[static_cast<std::size_t>(s)];
                    if (it.data == me.slot) continue;  // the grid names owners by slot
                    const auto o = static_cast<std::size_t>(it.data);
                    // The grid can still hold entries whose odometer value is below their owner's
                    // tail value; those no longer count as body.
                    if (!(w.seg_odo[static_cast<std::size_t>(s)] >= w.seg_tail[o])) continue;
                    if ((it.pos - p).length() < hit + w.seg_hit[o] + safety) return true;
                }
        return false;
    }

    // Share of the way that is open, as 0, 1/3, 2/3 or 1. With len 300 the probes sit at 102, 201
    // and 300; if the one at 201 is the first blocked, the result is 1/3.
    double clearance(double dir, double len) const {
        const double f[3] = {0.34, 0.67, 1.0};
        for (int k = 0; k < 3; ++k)
            if (blocked(h + D(dmath::cos(dir), dmath::sin(dir)) * (f[k] * len))) return k / 3.0;
        return 1.0;
    }

    // Scans rival heads, picks a goal from a ladder of rules, then checks the way with feelers and
    // bends the heading if it is blocked. The order of random draws is part of the result, since
    // the caller compares the generators afterwards.
    RefOut think() {
        const Tier tier = st.tier;
        h = me.head();
        heading = me.angle;
        const D hd(dmath::cos(heading), dmath::sin(heading));
        const int64_t t = w.tick;
        hit = me.radius * G::HITBOX_FACTOR;
        safety = tv(T::SAFETY, tier);
        const double m = me.has_power(PowerUp::SPEED) ? G::SPEED_POWER_MULT : 1.0;
        // Boosting is not decided yet, so capsules are gathered for the boosted reach and thinned
        // out once the real reach is known.
        const double reach_max =
            me.radius * tv(T::FEELER_BASE, tier) + G::BOOST_SPEED * m * tv(T::FEELER_TIME, tier);
        double goal = heading;
        bool boost = false, cruising = true, punching = false;
        int goal_kind = 0;

        // head scan
        const D v = hd * est_speed(me);
        const double look = tv(T::HEADON_LOOK, tier), lead = tv(T::HEAD_LEAD, tier);
        // The factor 0.9 lowers the mass at which a rival counts as the winner of a head-on, so
        // somewhat lighter heads are feared too.
        const double safe_ratio = (1.0 - G::HEAD_ON_TIE_RATIO) * 0.9;
        caps.clear();
        bool has_flee = false;
        D flee_head;
        double best_tca = std::numeric_limits<double>::infinity();
        bool has_threat = false;
        D threat_rel;
        // Squared range. It shrinks to each rival accepted below, which leaves the nearest one as
        // the head to flee from.
        double flee_limit = tv(T::FLEE_RANGE, tier) * tv(T::FLEE_RANGE, tier);
        for (const auto& op : w.snake_list()) {
            const SimSnake& o = *op;
            if (&o == &me || !o.alive) continue;
            const D rel = o.head() - h;
            const double d2 = rel.length_squared();
            const D od(dmath::cos(o.angle), dmath::sin(o.angle));
            const double os = est_speed(o);
            const bool shielded = o.has_power(PowerUp::SHIELD);
            const bool winner = o.mass >= me.mass * safe_ratio || shielded;
            double span = os * lead;
            if (!winner) span *= 0.5;
            const double keep = reach_max + span + 120.0;
            if (d2 <= keep * keep) {
                Cap c;
                c.a = o.head();
                c.ab = od * span;
                // The floor keeps the division finite when the sweep has no length.
                c.inv = 1.0 / std::max(c.ab.length_squared(), 0.0001);
                const double rad = hit + o.radius * G::HITBOX_FACTOR + safety;
                c.r2 = rad * rad;
                D b = c.a + c.ab;
                c.minx = std::min(c.a.x, b.x) - rad;
                c.maxx = std::max(c.a.x, b.x) + rad;
                c.miny = std::min(c.a.y, b.y) - rad;
                c.maxy = std::max(c.a.y, b.y) + rad;
                c.owner = o.id;
                c.dist = std::sqrt(d2);
                c.span = span;
                caps.push_back(c);
            }
            // Comes after the capsule is stored: a rival that cannot kill is still steered around
            // but never starts a dodge or a flight.
            if (!o.can_kill()) continue;
            if (winner) {
                const double nr = (v.length() + os) * look + 2.0 * (me.radius + o.radius);
                if (d2 <= nr * nr) {
                    const D dv = od * os - v;
                    if (dv.length_squared() >= 1.0) {
                        // Time of closest approach if both keep their course. With rel (300, 0),
                        // own velocity (200, 0) and the rival's (-100, 0), dv is (-300, 0) and tca
                        // is 90000 / 90000 = 1 second. The test on dv above rules out a division
                        // by almost nothing.
                        const double tca = -rel.dot(dv) / dv.length_squared();
                        if (tca >= 0.0 && tca <= look) {
                            const double miss = (rel + dv * tca).length();
                            // Only passes that nearly touch count, and among them the earliest
                            // wins rather than the closest rival.
                            if (miss < (me.radius + o.radius) * G::HITBOX_FACTOR + safety + 12.0 &&
                                tca < best_tca) {
                                best_tca = tca;
                                threat_rel = rel;
                                has_threat = true;
                            }
                        }
                    }
                }
            }
            // Flees from rivals over 8% heavier, or shielded, that point within about 70 degrees
            // of this snake. The lower limit on d2 protects the division by its root.
            if ((o.mass > me.mass * 1.08 || shielded) && d2 >= 1.0 && d2 < flee_limit) {
                if (od.dot(-rel / std::sqrt(d2)) > 0.35) {
                    has_flee = true;
                    flee_head = o.head();
                    flee_limit = d2;
                }
            }
        }

        D aim;
        // The first rung that applies wins, and later ones are not evaluated. That matters because
        // hunt() and the food and wander rungs can draw random numbers, and hunt() changes the
        // hunt state.
        if (has_threat) {
            double cross = hd.x * threat_rel.y - hd.y * threat_rel.x;
            // A threat dead ahead has no side, so it is taken to lie on the positive side and the
            // turn goes to the negative one.
            if (std::abs(cross) < 0.001) cross = 1.0;
            goal = heading - (cross > 0 ? 1.0 : -1.0) * 1.25;
            cruising = false;
            // Drops the prey without a cooldown; only hunt() sets one when a chase runs out.
            st.prey_id = -1;
            goal_kind = 1;
        } else if (has_flee) {
            goal = dmath::atan2(h.y - flee_head.y, h.x - flee_head.x);
            boost = tier == Tier::HARD && me.mass > G::BOOST_MIN_MASS + 10.0 &&
                    (flee_head - h).length() < 0.6 * tv(T::FLEE_RANGE, tier);
            cruising = false;
            st.prey_id = -1;
            goal_kind = 2;
        } else if (me.has_power(PowerUp::PUNCH) && punch(aim)) {
            goal = dmath::atan2(aim.y - h.y, aim.x - h.x);
            punching = true;
            cruising = false;
            st.prey_id = -1;
            goal_kind = 3;
        } else if (const SimSnake* prey = hunt()) {
            const double d = (prey->head() - h).length();
            // Seconds of lead, held between 0.2 and 0.9. The aim point lies that far ahead of the
            // prey plus both body widths, so the path crosses in front of its head.
            const double lt = std::clamp(d / G::BOOST_SPEED, 0.2, 0.9);
            const D pa = prey->head() + D(dmath::cos(prey->angle), dmath::sin(prey->angle)) *
                                            (w.speed_of(*prey, prey->boosting) * lt +
                                             2.0 * prey->radius + 2.0 * me.radius);
            goal = dmath::atan2(pa.y - h.y, pa.x - h.x);
            boost = d < (tier == Tier::HARD ? 420.0 : 260.0) && me.mass > G::BOOST_MIN_MASS + 8.0;
            cruising = false;
            goal_kind = 4;
        } else {
            // Above its ambition the bot searches 0.55 of the range with an appetite of 0.35, and
            // never boosts for food.
            const bool sated = me.mass > st.ambition;
            const double R = tv(T::SEEK_RANGE, tier) * (sated ? 0.55 : 1.0);
            const double appetite = sated ? 0.35 : 1.0;
            D fp;
            double fv;
            if (food(R, appetite, fp, fv)) {
                goal = dmath::atan2(fp.y - h.y, fp.x - h.x);
                const double d = (fp - h).length();
                // The draw below happens only when every condition here holds, so changing one of
                // them shifts the random stream for all later decisions.
                if (!sated && fv >= tv(T::FOOD_BOOST_VALUE, tier) && d > 120.0 && d < 440.0 &&
                    me.mass > G::BOOST_MIN_MASS + 12.0)
                    boost = rng.randf() < 0.6;
                goal_kind = 5;
            } else {
                double wa = st.wander_angle + rng.randf_range(-0.55, 0.55);
                const double dist = h.length();
                if (dist > 0.55 * w.arena_radius) {
                    // Beyond 55% of the arena radius the drift bends toward the centre. At 75% the
                    // pull is (0.75 - 0.55) * 2.5 = 0.5, half of the turn needed; it tops out at
                    // 0.8.
                    const double pull = std::clamp((dist / w.arena_radius - 0.55) * 2.5, 0.0, 0.8);
                    const double c = dmath::atan2(-h.y, -h.x);
                    wa += wrap_angle(c - wa) * pull;
                }
                st.wander_angle = wrap_angle(wa);  // kept within -pi..pi
                goal = st.wander_angle;
                goal_kind = 6;
            }
        }
        // While another rule steers, the wander direction follows the heading, so wandering
        // resumes from where the snake points.
        if (goal_kind != 6) st.wander_angle = heading;
        // cruising is still true only for food and wander, so dodging, fleeing, punching and
        // hunting keep an exact aim.
        if (cruising)
            goal += dmath::sin(t * G::TICK_DT * BotBrain::WOBBLE_FREQ + st.wobble_phase) *
                    tv(T::WOBBLE, tier);

        // Uses the boost just chosen, so a snake about to boost looks further ahead.
        const double speed = w.speed_of(me, me.boosting || boost);
        double reach = me.radius * tv(T::FEELER_BASE, tier) + speed * tv(T::FEELER_TIME, tier);
        // A punch aims close to a body, which full-length feelers would report as blocked.
        if (punching) reach *= 0.5;
        live.clear();
        // The hunted snake's head capsule is left out so that the prey does not block its own
        // chase. Its body still counts through the grid.
        for (const Cap& c : caps)
            if (c.owner != st.prey_id && c.dist <= reach + c.span + 120.0) live.push_back(c);
        const double goff = wrap_angle(goal - heading);
        // Keeps the goal probe inside the fan of feelers; a goal further round is probed at the
        // edge.
        const double poff = std::clamp(goff, -1.35, 1.35);
        const double gc = clearance(heading + poff, reach);
        const double ac = std::abs(poff) < 0.01 ? gc : clearance(heading, 0.67 * reach);
        RefOut out;
        double fin = goal;
        // With both probes clear the goal is taken unchanged, even outside the fan, and the boost
        // and prey are kept.
        if (!(gc == 1.0 && ac == 1.0)) {
            const double offs[7] = {0.0, -0.4, 0.4, -0.85, 0.85, -1.35, 1.35};
            double bound[7];
            int order[7];
            for (int k = 0; k < 7; ++k) {
                // The score this feeler would get if fully clear, which is the most it can reach.
                bound[k] =
                    3 - std::abs(wrap_angle(offs[k] - goff)) * 0.35 - std::abs(offs[k]) * 0.1;
                order[k] = k;
            }
            // Must be stable: equal bounds keep table order, so the negative feeler of a pair is
            // tried first.
            std::stable_sort(order, order + 7, [&](int a, int b) { return bound[a] > bound[b]; });
            double best = -1e300, bo = 0, bc = 0, ls = 0, rs = 0;
            for (int i = 0; i < 7; ++i) {
                const int k = order[i];
                // Bounds fall along the order, so once the best score reaches the next bound no
                // later feeler can beat it.
                if (i > 0 && best >= bound[k]) break;
                const double o = offs[k];
                const double c = std::abs(o - poff) < 0.01 ? gc : clearance(heading + o, reach);
                if (o < 0) ls += c;
                if (o > 0) rs += c;
                const double sc = 3 * c - std::abs(wrap_angle(o - goff)) * 0.35 - std::abs(o) * 0.1;
                if (sc > best) {
                    best = sc;
                    bo = o;
                    bc = c;
                }
            }
            // Blocked at the first or second probe everywhere that scored best, so turn hard. A bc
            // of at most 1/3 means a best score of at most 1, under the lowest possible bound of
            // about 1.77, so all seven feelers were walked and both side sums are complete. A tie
            // turns to the negative side.
            if (bc < 0.34)
                fin = heading + (rs > ls ? 2.4 : -2.4);
            else
                fin = heading + 1.25 * bo;
            // Only a dodge, flight, punch or hunt with a fully clear feeler may keep its boost.
            if (cruising || bc < 1.0) boost = false;
            // Any detour ends the hunt, even when a clear way was found. This has to follow the
            // building of live, which still needs the prey's id.
            st.prey_id = -1;
            out.feelers = true;
        }
        out.heading = wrap_angle(fin);
        out.boost = boost;
        out.goal = goal_kind;
        return out;
    }

    // Finds the nearest body segment within PUNCH_SEEK and writes a point beside it to aim. Reads
    // state only, so a false result leaves the ladder free to go on to hunt().
    bool punch(D& aim) const {
        const SpatialHash& g = w.seg_grid;
        const double S = BotBrain::PUNCH_SEEK;
        double best = std::numeric_limits<double>::infinity();
        int bs = -1;
        for (int cy = g.coord(h.y - S); cy <= g.coord(h.y + S); ++cy)
            for (int cx = g.coord(h.x - S); cx <= g.coord(h.x + S); ++cx)
                for (int32_t s = g.cells[static_cast<std::size_t>(cy * g.dim + cx)].head; s >= 0;
                     s = g.items[static_cast<std::size_t>(s)].nxt) {
                    const auto& it = g.items[static_cast<std::size_t>(s)];
                    if (it.data == me.slot) continue;  // the grid names owners by slot
                    const auto o = static_cast<std::size_t>(it.data);
                    if (w.seg_harmless[o] != 0) continue;
                    if (!(w.seg_odo[static_cast<std::size_t>(s)] >= w.seg_tail[o])) continue;
                    const double d = (it.pos - h).length();
                    if (d < S && d < best) {
                        best = d;
                        bs = s;
                    }
                }
        // Only the owner of the nearest segment is considered; if it does not qualify, the next
        // nearest is not tried.
        if (bs < 0) return false;
        const auto& it = g.items[static_cast<std::size_t>(bs)];
        const SimSnake* vic = w.snake_in_slot(it.data);
        if (!vic || !vic->alive || vic->is_safe() || vic->mass <= G::START_MASS + 1.0 ||
            (!vic->is_bot && vic->mass < 25.0))
            return false;
        // Unit vector from the segment toward this snake. When the two points coincide there is no
        // direction to scale, so a right angle to the heading is used.
        D side = h - it.pos;
        if (side.length() < 0.001)
            side = D(dmath::cos(heading + kPi / 2), dmath::sin(heading + kPi / 2));
        else
            side = side / side.length();
        D along(-side.y, side.x);
        // Of the two directions past the segment, takes the one the snake already faces, so the
        // aim does not ask it to turn back.
        if (along.dot(D(dmath::cos(heading), dmath::sin(heading))) < 0) along = -along;
        aim = it.pos + side * (vic->radius + G::PUNCH_REACH * me.radius * 0.5) + along * 240.0;
        return true;
    }

    // Returns the snake to chase, or null. It keeps a running hunt, ends one with a cooldown, or
    // starts a new one, and updates st to match.
    const SimSnake* hunt() {
        const double range = tv(T::HUNT_RANGE, st.tier);
        const int64_t t = w.tick;
        if (st.prey_id >= 0) {
            const SimSnake* p = w.get_snake(st.prey_id);
            if (t < st.hunt_end && p && p->alive && !p->is_safe() &&
                (p->head() - h).length() < 1.5 * range)
                return p;
            // Ending a hunt gives up this decision too: no new prey is sought, and one draw sets a
            // pause of 4 to 8 seconds.
            st.prey_id = -1;
            st.hunt_cooldown_end = t + std::llround(rng.randf_range(4.0, 8.0) * G::TICK_RATE);
            return nullptr;
        }
        if (t < st.hunt_cooldown_end || me.mass < 28.0) return nullptr;
        const SimSnake* best = nullptr;
        double bd = std::numeric_limits<double>::infinity();
        const D hd(dmath::cos(heading), dmath::sin(heading));
        for (const auto& op : w.snake_list()) {
            const SimSnake& o = *op;
            // Prey must be outweighed by 1.3 to 1: a mass of 30 is hunted only from 39 upward.
            if (&o == &me || !o.alive || o.is_safe() || o.mass * 1.3 > me.mass) continue;
            if (!o.is_bot && o.mass < 25.0) continue;
            const D off = o.head() - h;
            const double d2 = off.length_squared();
            if (!(d2 >= 1.0 && d2 < range * range)) continue;
            const double d = std::sqrt(d2);
            if (hd.dot(off / d) < 0.2) continue;
            if (d2 < bd) {
                bd = d2;
                best = &o;
            }
        }
        if (!best) return nullptr;
        double chance = tv(T::HUNT_CHANCE, st.tier);
        if (!best->is_bot) chance *= 0.85;
        // Rolled only when a candidate exists. A failed roll sets no cooldown, so the next
        // decision may try again.
        if (rng.randf() >= chance) return nullptr;
        st.prey_id = best->id;
        st.hunt_end = t + 150;
        return best;
    }

    // Scores pellet cells and pickups on one scale and returns the target in fp and its worth in
    // fv. False means nothing beat the starting score, or the chosen cell adds up to nothing.
    bool food(double R, double appetite, D& fp, double& fv) const {
        // A sated bot needs a score above 0.02, so thin food is left and it wanders instead.
        double best = appetite >= 1.0 ? 0.0 : 0.02;
        const double g = st.greed * appetite;
        const D hd(dmath::cos(heading), dmath::sin(heading));
        // The box centre is moved 0.3 R forward. Heading along an axis, it reaches 1.05 R ahead
        // and 0.45 R behind.
        const D c = h + hd * (0.3 * R);
        const double half = 0.75 * R;
        const SpatialHash& pg = w.pellet_grid;
        int bc = -1;
        for (int row = pg.coord(c.y - half); row <= pg.coord(c.y + half); ++row)
            for (int col = pg.coord(c.x - half); col <= pg.coord(c.x + half); ++col) {
                const int cell = row * pg.dim + col;
                if (!pg.occupied(static_cast<std::size_t>(cell))) continue;
                const D ctr((col + 0.5) * pg.cell_size - pg.half_extent,
                            (row + 0.5) * pg.cell_size - pg.half_extent);
                const D off = ctr - h;
                const double d = off.length();
                if (!(d < R)) continue;
                const double facing = hd.dot(off / std::max(d, 1.0));
                double f = 0.55 + 0.45 * facing;
                // Food that is close but behind keeps 15% of its score, since reaching it needs a
                // tight turn.
                if (d < 170.0 && facing < -0.1) f *= 0.15;
                const double sc =
                    pg.cell_value[static_cast<std::size_t>(cell)] * f * g / (d + 90.0);
                if (sc > best) {
                    best = sc;
                    bc = cell;
                }
            }
        int bp = -1;
        for (std::size_t i = 0; i < w.pickups().size(); ++i) {
            const D off = w.pickups()[i].pos - h;
            const double d = off.length();
            if (!(d < 1.2 * R)) continue;
            const double facing = hd.dot(off / std::max(d, 1.0));
            // Starts from the best cell score, so a pickup must beat every cell. Greed does not
            // enter here, and the range is 1.2 R all round rather than the box.
            const double sc = 14.0 * appetite * (0.6 + 0.4 * facing) / (d + 90.0);
            if (sc > best) {
                best = sc;
                bp = static_cast<int>(i);
            }
        }
        if (bp >= 0) {
            fp = w.pickups()[static_cast<std::size_t>(bp)].pos;
            fv = 14.0;
            return true;
        }
        if (bc < 0) return false;
        // Aims at the centre of the cell's pellets weighted by value: worth 1 at x = 0 and worth 3
        // at x = 40 gives x = 30.
        double sum = 0;
        D acc;
        for (int32_t s = pg.cells[static_cast<std::size_t>(bc)].head; s >= 0;
             s = pg.items[static_cast<std::size_t>(s)].nxt) {
            const double val = pg.value[static_cast<std::size_t>(s)];
            sum += val;
            acc = acc + D(pg.items[static_cast<std::size_t>(s)].pos) * val;
        }
        if (sum <= 0) return false;
        fp = acc / sum;
        fv = sum;
        return true;
    }
};

// Counts for one world. The _off fields count decisions that differ, while goals and feelers show
// which rules were reached.
struct Tally {
    int checks = 0, heading_off = 0, boost_off = 0, goal_off = 0, state_off = 0, rng_off = 0;
    int goals[7] = {};
    int feelers = 0;
};

// Plays a seeded world and, on every third tick, lets the reference and the real brain decide from
// the same state for each living bot. Differences go into tl, and the brain and generator are then
// put back.
void check_world(uint64_t seed, int snakes, int humans, int ticks, bool pass, Tally& tl) {
    GameSim w(Mode::ENDLESS, seed);
    w.bot_target_override = snakes;
    std::vector<int64_t> hs;
    for (int i = 0; i < humans; ++i)
        hs.push_back(w.add_snake("Human", i, false, 1, 1));
    w.warm_start();
    // A generator of its own, so human input and power gifts take no draws from the world's.
    Rng drive(seed + 7);
    for (int k = 0; k < ticks; ++k) {
        for (int64_t id : hs) {
            SimSnake* s = w.get_snake(id);
            if (!s->alive) w.request_respawn(id);
            w.set_input(id, s->angle + drive.randf_range(-0.6, 0.6), drive.randf() < 0.1);
        }
        if (k % 97 == 0) {
            // Sprinkle powers so punch, shield and speed rules get exercised.
            const auto& list = w.snake_list();
            const auto& s = list[static_cast<std::size_t>(
                drive.randi_range(0, static_cast<int64_t>(list.size()) - 1))];
            if (s->alive) w.give_power(s->id, static_cast<PowerUp>(drive.randi_range(1, 4)));
        }
        w.step();
        w.drain_events();
        if (k % 3 != 0) continue;
        // One shared view serves all the bots of this tick; without it each think works on its
        // own.
        if (pass) w.bot_view.open();
        for (const auto& p : w.snake_list()) {
            SimSnake& s = *p;
            if (!s.alive || !s.brain) continue;
            BotBrain& b = *s.brain;
            RefState st{b.tier,         b.greed,   b.ambition, b.wobble_phase,
                        b.wander_angle, b.prey_id, b.hunt_end, b.hunt_cooldown_end};
            // Holds what think() may change. A brain field it starts to change must be saved here
            // and restored below, or the check itself would alter later ticks.
            const RefState keep = st;
            const double keep_ph = b.pending_heading;
            const bool keep_pb = b.pending_boost;
            const int64_t keep_pa = b.pending_at;
            const Rng keep_rng = w.rng;
            // The reference draws from a copy, so the real think starts at the same point of the
            // stream.
            Rng r2 = w.rng;
            Ref ref{w, s, st, r2, {}, 0, 0, 0, {}, {}};
            const RefOut out = ref.think();
            b.pending_at = -1;
            b.think(w, s);
            ++tl.checks;
            tl.goals[out.goal]++;
            tl.feelers += out.feelers;
            const double dh = std::abs(wrap_angle(b.pending_heading - out.heading));
            // No tolerance: a difference in the last bit counts as a mismatch.
            if (dh > 0.0) {
                // Prints at most ten messages of a kind per world, but the counter goes on.
                if (tl.heading_off < 10)
                    ADD_FAILURE() << "heading tick " << w.tick << " id " << s.id << " ref "
                                  << out.heading << " got " << b.pending_heading << " goal "
                                  << out.goal << " got goal " << int(b.last_goal) << " feel "
                                  << out.feelers << "/" << b.last_feeler_search;
                ++tl.heading_off;
            }
            if (b.pending_boost != out.boost) {
                if (tl.boost_off < 10)
                    ADD_FAILURE() << "boost tick " << w.tick << " id " << s.id << " goal "
                                  << out.goal;
                ++tl.boost_off;
            }
            if (int(b.last_goal) != out.goal) {
                if (tl.goal_off < 10)
                    ADD_FAILURE() << "goal tick " << w.tick << " id " << s.id << " ref " << out.goal
                                  << " got " << int(b.last_goal);
                ++tl.goal_off;
            }
            if (b.prey_id != st.prey_id || b.hunt_end != st.hunt_end ||
                b.hunt_cooldown_end != st.hunt_cooldown_end ||
                std::abs(wrap_angle(b.wander_angle - st.wander_angle)) > 1e-9) {
                if (tl.state_off < 10)
                    ADD_FAILURE() << "state tick " << w.tick << " id " << s.id << " prey "
                                  << st.prey_id << "/" << b.prey_id << " end " << st.hunt_end << "/"
                                  << b.hunt_end << " cd " << st.hunt_cooldown_end << "/"
                                  << b.hunt_cooldown_end << " wander " << st.wander_angle << "/"
                                  << b.wander_angle;
                ++tl.state_off;
            }
            {
                // Comparing the next number from two copies shows whether both sides made the same
                // draws, without advancing either original.
                Rng a = w.rng, c = r2;
                if (a.next_u32() != c.next_u32()) {
                    if (tl.rng_off < 10) ADD_FAILURE() << "rng tick " << w.tick << " id " << s.id;
                    ++tl.rng_off;
                }
            }
            // Undo: the world goes on as if nothing was checked.
            b.wander_angle = keep.wander_angle;
            b.prey_id = keep.prey_id;
            b.hunt_end = keep.hunt_end;
            b.hunt_cooldown_end = keep.hunt_cooldown_end;
            b.pending_heading = keep_ph;
            b.pending_boost = keep_pb;
            b.pending_at = keep_pa;
            // Reset after each bot, so every bot checked on this tick starts from the same
            // generator state.
            w.rng = keep_rng;
        }
        if (pass) w.bot_view.close();
    }
}

// The think used in play (shared pass view, head grid, far snakes skipped,
// scratch reuse) decides exactly as the plain reading above, bit for bit and
// draw for draw, in busy worlds with humans, powers, grids and both view modes.
TEST(BotReference, ThinkMatchesAPlainReadingOfTheRules) {
    struct Case {
        uint64_t seed;
        int snakes;
        int humans;
        int ticks;
        bool pass;
    };
    // Each world differs in crowding and length, and the shared view is on in two and off in two.
    const Case cases[] = {{11, 10, 1, 2400, false},
                          {12, 30, 2, 1500, true},
                          {13, 80, 3, 900, true},
                          {15, 200, 4, 300, false}};
    // Summed over all worlds, because a single one need not reach every rule often enough.
    int goals[7] = {};
    int feelers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Tally tl;
        check_world(c.seed, c.snakes, c.humans, c.ticks, c.pass, tl);
        // Guards against a pass with hardly anything compared.
        EXPECT_GT(tl.checks, 1000);
        EXPECT_EQ(tl.heading_off, 0);
        EXPECT_EQ(tl.boost_off, 0);
        EXPECT_EQ(tl.goal_off, 0);
        EXPECT_EQ(tl.state_off, 0);
        EXPECT_EQ(tl.rng_off, 0);
        for (int k = 0; k < 7; ++k)
            goals[k] += tl.goals[k];
        feelers += tl.feelers;
    }
    // Every rung of the ladder and the feeler search were exercised.
    for (int k = 1; k < 7; ++k)
        EXPECT_GT(goals[k], 10) << "goal " << k;
    EXPECT_GT(feelers, 100);
}

}  // namespace
}  // namespace zibble
