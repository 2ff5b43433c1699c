/*
 * Collects what the world view signals and turns it into effects, camera shakes, floaters and
 * snake animation when process() runs. The handlers only append to queues, and process() drains
 * them in a fixed order: nukes go first, because the marks they leave hold back the confetti and
 * the distance-based shakes of the deaths that follow. Confetti alone waits across calls, until
 * its delay has passed. Pointers in the context may be null; the reactions that need them are
 * skipped, yet the queues still empty. The connected view must outlive the connection, since
 * disconnect() reaches it through the stored pointer.
 */
#include "render/render_events.h"

#include <algorithm>
#include <cmath>

#include "render/food_layer.h"
#include "render/fx_layer.h"
#include "render/overlay_layer.h"
#include "render/snake_slots.h"
#include "render/world_camera.h"
#include "view/world_view.h"

namespace zibble {

namespace {

// Slack for rounding in the clock, so a wait that ends exactly on a frame is not put off to the
// next one.
constexpr double kTimeEps = 1e-9;

// The mass a punch gave its puncher, as the floater shows it: rounded, at
// least 1. The amount comes from any server: one that is not a number or
// does not fit the counter is never converted as it stands.
int floater_amount(double amount) {
    constexpr double kMost = 1e9;
    const double gain = std::round(amount * GameConfig::PUNCH_TO_PUNCHER);
    // Written as a negated test so that a value that is not a number also ends here, along with
    // zero and negative gains.
    if (!(gain >= 1.0)) return 1;
    return static_cast<int>(std::min(gain, kMost));
}

// Accepts null, so the result of a find() can be passed straight in. The punch step relies on it
// before reading the body through sv.
bool has_slot_body(const SnakeSlot* s) {
    return s && s->state == SnakeSlot::ALIVE && s->drawn && s->sv && s->count >= 1;
}

}  // namespace

RenderEvents::RenderEvents() {
    // The pellet and punch queues are capped at the size reserved here and so never reallocate;
    // the others may grow past theirs.
    eaten_pos_.reserve(EATEN_CAP);
    eaten_value_.reserve(EATEN_CAP);
    eaten_eater_.reserve(EATEN_CAP);
    punches_.reserve(PUNCH_CAP);
    deaths_.reserve(64);
    revenges_.reserve(16);
    pickups_.reserve(16);
    marks_.reserve(64);
    confetti_.reserve(16);
}

// The handlers hold a raw pointer to this object, so they must be gone from the view before it is.
RenderEvents::~RenderEvents() {
    disconnect();
}

void RenderEvents::connect(WorldView& view) {
    // Drops the earlier subscriptions first; otherwise their ids would be overwritten and those
    // handlers could no longer be removed.
    disconnect();
    view_ = &view;
    ids_[0] = view.pellet_eaten.connect([this](Vec2 pos, Color, double value, int64_t eater) {
        on_pellet_eaten(pos, value, eater);
    });
    ids_[1] = view.snake_died.connect(
        [this](int64_t id, int64_t killer, Vec2 pos, double) { on_snake_died(id, killer, pos); });
    ids_[2] = view.revenge.connect([this](int64_t a, int64_t t) { on_revenge(a, t); });
    ids_[3] = view.power_picked.connect(
        [this](int64_t id, PowerUp kind, Vec2 pos) { on_power_picked(id, kind, pos); });
    ids_[4] = view.punched.connect([this](int64_t puncher, int64_t victim, double amount, Vec2 pos,
                                          int) { on_punched(puncher, victim, amount, pos); });
    ids_[5] = view.nuked.connect(
        [this](int64_t nuker, const std::vector<int64_t>& victims) { on_nuked(nuker, victims); });
}

void RenderEvents::disconnect() {
    // Clearing view_ at the end makes a second call do nothing. The order of ids_ here must match
    // connect().
    if (!view_) return;
    view_->pellet_eaten.disconnect(ids_[0]);
    view_->snake_died.disconnect(ids_[1]);
    view_->revenge.disconnect(ids_[2]);
    view_->power_picked.disconnect(ids_[3]);
    view_->punched.disconnect(ids_[4]);
    view_->nuked.disconnect(ids_[5]);
    view_ = nullptr;
}

// Forgets queued events, nuke marks and waiting confetti, but leaves the connection in place.
void RenderEvents::clear() {
    eaten_pos_.clear();
    eaten_value_.clear();
    eaten_eater_.clear();
    deaths_.clear();
    revenges_.clear();
    pickups_.clear();
    punches_.clear();
    nukes_used_ = 0;
    marks_.clear();
    mark_expiry_ = -1.0;
    confetti_.clear();
}

// --- handlers: they only queue ----------------------------------------------------------

void RenderEvents::on_pellet_eaten(Vec2 pos, double value, int64_t eater) {
    // The three pellet queues are parallel and share an index, so one size test covers them and
    // each accepted event must push to all three. Pellets beyond the cap are dropped.
    if (static_cast<int>(eaten_pos_.size()) >= EATEN_CAP) return;
    eaten_pos_.push_back(pos);
    eaten_value_.push_back(value);
    eaten_eater_.push_back(eater);
}

void RenderEvents::on_snake_died(int64_t id, int64_t killer, Vec2 pos) {
    deaths_.push_back({id, killer, pos});
}

void RenderEvents::on_revenge(int64_t avenger, int64_t target) {
    revenges_.push_back({avenger, target});
}

void RenderEvents::on_power_picked(int64_t id, PowerUp kind, Vec2 pos) {
    pickups_.push_back({id, kind, pos});
}

void RenderEvents::on_punched(int64_t puncher, int64_t victim, double amount, Vec2 pos) {
    if (static_cast<int>(punches_.size()) >= PUNCH_CAP) return;
    punches_.push_back({puncher, victim, amount, pos});
}

void RenderEvents::on_nuked(int64_t nuker, const std::vector<int64_t>& victims) {
    // nukes_ is a pool of which only the first nukes_used_ entries are live. After a frame with
    // two nukes it still holds two entries, and the next nuke refills entry 0, reusing its victim
    // list's storage.
    if (nukes_used_ == nukes_.size()) nukes_.emplace_back();
    Nuke& n = nukes_[nukes_used_++];
    n.nuker = nuker;
    n.victims.assign(victims.begin(), victims.end());
}

bool RenderEvents::nuke_marked(int64_t id) const {
    return std::find(marks_.begin(), marks_.end(), id) != marks_.end();
}

bool RenderEvents::is_local(const Context& c, int64_t id) const {
    // A negative local_id means there is no local snake; without that test a killer id of -1 could
    // match it.
    return c.view && c.view->local_id >= 0 && id == c.view->local_id;
}

// --- the events step ---------------------------------------------------------------------

void RenderEvents::process(const Context& c) {
    if (nukes_used_ > 0) process_nukes(c);
    // Runs after the nukes, which renew the expiry, and before the deaths, which read the marks.
    // All marks share one expiry, so a later nuke also prolongs the earlier ones; -1 means none is
    // set.
    if (mark_expiry_ >= 0.0 && c.time > mark_expiry_) {
        marks_.clear();
        mark_expiry_ = -1.0;
    }
    // Punches come before deaths so that a victim dying in the same step is looked at before
    // start_pop() touches its slot.
    if (!punches_.empty()) process_punches(c);
    process_eaten(c);
    process_deaths(c);
    process_confetti(c);
    process_revenges(c);
    process_pickups(c);
}

void RenderEvents::process_nukes(const Context& c) {
    const double half_len = c.half.length();
    for (size_t i = 0; i < nukes_used_; ++i) {
        const Nuke& n = nukes_[i];
        for (int64_t v : n.victims)
            if (!nuke_marked(v)) marks_.push_back(v);
        mark_expiry_ = c.time + NUKE_MARK_TIME;
        SnakeSlot* s = c.slots ? c.slots->find(n.nuker) : nullptr;
        const Vec2 place = s ? s->head_pos : c.center;
        if (c.fx) c.fx->nuke(place, 1.6 * half_len);
        if (c.camera) c.camera->shake(1.0);
        if (s) c.slots->chomp(n.nuker);
    }
    nukes_used_ = 0;
}

void RenderEvents::process_punches(const Context& c) {
    for (const Punch& pu : punches_) {
        const Vec2 p = pu.pos;
        Vec2 dir;
        SnakeSlot* puncher = c.slots ? c.slots->find(pu.puncher) : nullptr;
        if (puncher) {
            dir = p - puncher->head_pos;
            puncher->jab_t = 0.0;
            const Vec2 fwd = puncher->sv ? Vec2::from_angle(puncher->sv->angle) : Vec2{1.0f, 0.0f};
            // The sign of the cross product tells on which side of the puncher's heading the hit
            // lies: heading (1, 0) and a hit towards (0, 5) give 5, so side 1. A hit dead ahead
            // gives 0 and also takes side 1.
            puncher->jab_side = fwd.x * dir.y - fwd.y * dir.x >= 0.0f ? 1 : -1;
            c.slots->chomp(pu.puncher);
        }
        SnakeSlot* victim = c.slots ? c.slots->find(pu.victim) : nullptr;
        if (has_slot_body(victim)) {
            const auto& body = victim->sv->body;
            // The slot's count and the body's length can differ, so the search stops at the
            // shorter of the two.
            const int n = std::min(victim->count, static_cast<int>(body.size()));
            // Finds the body point nearest the hit. Squared distances order the same as real ones,
            // and on a tie the lower index stays.
            int best = 0;
            double best_d = body[0].distance_squared_to(p);
            for (int i = 1; i < n; ++i) {
                const double d = body[static_cast<size_t>(i)].distance_squared_to(p);
                if (d < best_d) {
                    best_d = d;
                    best = i;
                }
            }
            victim->dent_t = 0.0;
            victim->dent_seg = best;
            Vec2 away = body[static_cast<size_t>(best)] - (puncher ? puncher->head_pos : p);
            // Closer than 0.1 units the direction is mostly noise, so the dent goes across the
            // body instead: the line between the two neighbours, turned by a quarter. At either
            // end the point itself stands in for the neighbour it lacks.
            if (away.length_squared() < 0.01) {
                const Vec2 a = body[static_cast<size_t>(std::max(best - 1, 0))] -
                               body[static_cast<size_t>(std::min(best + 1, n - 1))];
                away = Vec2{-a.y, a.x};
            }
            // A one-point body or coincident points have no normal: push a fixed way.
            victim->dent_dir = away.length_squared() > 1e-12 ? away.normalized() : Vec2{1.0f, 0.0f};
            // With no puncher slot, or a hit right on its head, the impact borrows the dent's
            // direction. If the victim has no body either, dir stays near zero, and the length
            // test below avoids dividing by it.
            if (dir.length_squared() < 0.01) dir = victim->dent_dir;
        }
        if (dir.length_squared() > 0.0001) dir = dir.normalized();
        if (std::fabs(p.x - c.center.x) < c.half.x + PUNCH_MARGIN &&
            std::fabs(p.y - c.center.y) < c.half.y + PUNCH_MARGIN && c.fx) {
            const double r = victim ? victim->radius : 20.0;
            // The size follows the victim's radius within limits: 20 gives 64, raised to 80; 40
            // gives 128; 70 gives 224, cut to 210.
            c.fx->punch_impact(p, dir, std::clamp(3.2 * r, 80.0, 210.0));
        }
        if (is_local(c, pu.puncher)) {
            if (c.overlay) c.overlay->floater(floater_amount(pu.amount), p);
            if (c.camera) c.camera->shake(0.12);
        } else if (is_local(c, pu.victim)) {
            if (c.camera) c.camera->shake(0.3);
        }
    }
    punches_.clear();
}

void RenderEvents::process_eaten(const Context& c) {
    for (size_t i = 0; i < eaten_pos_.size(); ++i) {
        const Vec2 p = eaten_pos_[i];
        // The negated form also skips positions that are not numbers. Pellets outside the view
        // start neither a flyer nor a chomp.
        if (!(std::fabs(p.x - c.center.x) <= c.half.x + PELLET_MARGIN &&
              std::fabs(p.y - c.center.y) <= c.half.y + PELLET_MARGIN))
            continue;
        const int64_t eater = eaten_eater_[i];
        SnakeSlot* s = c.slots ? c.slots->find(eater) : nullptr;
        const Vec2 mouth = s ? s->head_pos : p;
        const bool flying = c.food && c.food->spawn_flyer(p, eaten_value_[i], eater, mouth);
        // The chomp is made at once only when no flyer was started for this pellet.
        if (!flying && c.slots) c.slots->chomp(eater);
    }
    eaten_pos_.clear();
    eaten_value_.clear();
    eaten_eater_.clear();
}

void RenderEvents::process_deaths(const Context& c) {
    const double reach = 1.2 * c.half.length();
    for (const Death& d : deaths_) {
        SnakeSlot* s = c.slots ? c.slots->find(d.id) : nullptr;
        // Only a living slot starts to pop, so a death reported for one already past that state
        // does not restart it.
        if (s && s->state == SnakeSlot::ALIVE) c.slots->start_pop(*s);
        const Vec2 pos = s ? s->head_pos : d.pos;
        const bool nuked = nuke_marked(d.id);
        const bool local = is_local(c, d.id);
        if (local) {
            if (c.camera) c.camera->shake(0.75);
        } else if (!nuked) {
            const double dist = c.center.distance_to(pos);
            // Fades evenly with distance from the view's centre: 0.28 at the centre, 0.14 at half
            // the reach, nothing at the reach.
            if (dist < reach && c.camera) c.camera->shake(0.28 * (1.0 - dist / reach));
        }
        // Confetti is for the local player's own kills, not for its own death or for nuke victims.
        if (is_local(c, d.killer) && !local && !nuked) confetti_.push_back({d.id, pos, c.time});
    }
    deaths_.clear();
}

void RenderEvents::process_confetti(const Context& c) {
    // Compacts the list in place: keep never passes i, so no entry is overwritten before it has
    // been read, and the order holds.
    size_t keep = 0;
    for (size_t i = 0; i < confetti_.size(); ++i) {
        const Confetti& w = confetti_[i];
        // Tested again on each pass, because a nuke can mark the victim after its confetti was
        // queued.
        if (nuke_marked(w.victim)) continue;
        if (c.time - w.queued >= CONFETTI_DELAY - kTimeEps) {
            if (c.fx) c.fx->confetti(w.pos);
            continue;
        }
        confetti_[keep++] = w;
    }
    confetti_.resize(keep);
}

void RenderEvents::process_revenges(const Context& c) {
    for (const Revenge& r : revenges_) {
        SnakeSlot* target = c.slots ? c.slots->find(r.target) : nullptr;
        SnakeSlot* avenger = c.slots ? c.slots->find(r.avenger) : nullptr;
        // Falls back from the target to the avenger and then to the middle of the view, as either
        // slot may be gone by now.
        const Vec2 place = target ? target->head_pos : avenger ? avenger->head_pos : c.center;
        if (is_local(c, r.avenger)) {
            if (c.fx) c.fx->revenge(place);
            if (c.camera) c.camera->shake(0.35);
        } else if (c.fx) {
            c.fx->ring(place, 120.0, Color::rgb(0xff4d5e));
        }
    }
    revenges_.clear();
}

void RenderEvents::process_pickups(const Context& c) {
    for (const Pickup& p : pickups_)
        if (c.fx) c.fx->ring(p.pos, 90.0, GameConfig::power_color(p.kind));
    pickups_.clear();
}

}  // namespace zibble
