// Events: those about the local player take effect on arrival, all others
// when the render clock reaches their tick.
#include <type_traits>

#include "net/client/net_world_view.h"

namespace zibble {

namespace {
// Merges several lambdas into one callable, so std::visit picks the handler by the event's type.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;
}  // namespace

// Returns false only for a body that cannot be read. Entries ahead of a malformed one have already
// been applied or queued by then and are not undone.
bool NetWorldView::on_events(Protocol::ByteSpan body, uint32_t /*tick_hint*/) {
    Protocol::EventReader reader;
    if (!reader.open(body)) return false;
    // Applying an event can run a listener that destroys the view. This copy outlives it, and must
    // be tested before state_ is touched.
    const std::shared_ptr<bool> alive = alive_;
    for (;;) {
        QueuedEvent e;
        switch (reader.next(e.ev)) {
            case Protocol::EventReader::Next::End:
                return true;
            case Protocol::EventReader::Next::Malformed:
                return false;
            case Protocol::EventReader::Next::Entry:
                break;
        }
        e.tick = reader.tick();
        if (is_local_event(e.ev)) {
            apply_event(e);
            // Still true: the packet was readable, the view has merely stopped wanting the rest.
            if (!*alive || state_ != State::JOINED) return true;
        } else {
            // Queued in arrival order, without sorting; apply_due_events() relies on that order.
            evq_.push_back(std::move(e));
        }
    }
}

bool NetWorldView::is_local_event(const Protocol::Event& ev) const {
    // Without this test an id of -1 would match events that carry -1 for "nobody", such as a
    // pellet eaten by no snake.
    if (local_id < 0) return false;
    const int me = static_cast<int>(local_id);
    using namespace Protocol;
    // The typed handlers win over the generic last one, which sends every other event to the
    // queue. A death counts as local for the snake that died, not for its killer, so the player's
    // own kills wait for the render clock. A punch is local to both sides, and a nuke to everyone.
    return std::visit(Overloaded{
                          [&](const EvPelletEat& e) { return e.eater == me; },
                          [&](const EvSnakeSpawn& e) { return e.snake.wire_id == me; },
                          [&](const EvSnakeDie& e) { return e.snake == me; },
                          [&](const EvNemesis& e) { return e.victim == me; },
                          [&](const EvPickupTake& e) { return e.taker == me; },
                          [&](const EvPowerStart& e) { return e.snake == me; },
                          [&](const EvPowerEnd& e) { return e.snake == me; },
                          [&](const EvPunch& e) { return e.puncher == me || e.victim == me; },
                          [&](const EvNuke&) { return true; },
                          [&](const auto&) { return false; },
                      },
                      ev);
}

// Applies queued events up to render tick `rt`: at 120.5 an event of tick 120 runs and one of 121
// waits. Only the front is examined, so a later tick there holds back all behind it.
void NetWorldView::apply_due_events(double rt) {
    const std::shared_ptr<bool> alive = alive_;
    while (!evq_.empty() && static_cast<double>(evq_.front().tick) <= rt) {
        // Moved out and popped first, because a listener may close the view and clear the queue
        // while the event is in use.
        QueuedEvent e = std::move(evq_.front());
        evq_.pop_front();
        apply_event(e);
        if (!*alive || state_ != State::JOINED) return;
    }
}

// Forgets removals whose add never came. With `rt` at 1000, a mark from tick 699 goes and one from
// 700 stays.
void NetWorldView::purge_gone(double rt) {
    auto old = [rt](const auto& entry) {
        return rt - static_cast<double>(entry.second) > GONE_KEEP_TICKS;
    };
    std::erase_if(gone_pellets_, old);
    std::erase_if(gone_pickups_, old);
}

// Stores the state before emitting, so listeners read the new value; an unchanged state emits
// nothing.
void NetWorldView::set_round_state(RoundState s) {
    if (s == round_state) return;
    round_state = s;
    emit_guarded(round_state_changed, s);
}

// Handlers that emit do so as their last step, after all member changes, since the view may no
// longer exist when the emission returns. Keep that order when adding a case.
void NetWorldView::apply_event(const QueuedEvent& q) {
    using namespace Protocol;
    const int64_t tick = q.tick;
    std::visit(Overloaded{
                   [&](const EvPelletAdd& e) {
                       // A removal can overtake its add: the player's own eat applies on arrival
                       // while the add may still sit in the queue. The eat then leaves a mark in
                       // gone_pellets_, and the add uses up that mark instead of showing a pellet
                       // already eaten.
                       if (gone_pellets_.erase(e.pellet.id) == 0)
                           p_add(e.pellet.id, e.pellet.pos, e.pellet.value, e.pellet.color());
                   },
                   [&](const EvPelletEat& e) {
                       auto it = pidx_.find(e.id);
                       if (it == pidx_.end()) {
                           gone_pellets_[e.id] = tick;
                           return;
                       }
                       // Copied out before p_remove(), which invalidates the index; the signal
                       // still needs the values.
                       const Vec2 pos = pellet_pos()[it->second];
                       const Color color = pellet_color()[it->second];
                       const double value = pellet_value()[it->second];
                       p_remove(e.id);
                       if (e.eater >= 0) emit_guarded(pellet_eaten, pos, color, value, e.eater);
                   },
                   [&](const EvPelletRemove& e) {
                       if (!p_remove(e.id)) gone_pellets_[e.id] = tick;
                   },
                   [&](const EvSnakeSpawn& e) { spawn_snake(e.snake, tick, true); },
                   [&](const EvSnakeDie& e) {
                       auto it = snakes_.find(e.snake);
                       // The dead snake stays in the map, and in the list, until its EvSnakeRemove
                       // arrives.
                       if (it != snakes_.end() && it->second->spawned) {
                           SnakeView& v = *it->second->view;
                           v.alive = false;
                           v.boosting = false;
                           v.head = e.pos;
                           v.body_count = 0;
                           v.powers.clear();
                           v.power = PowerUp::NONE;
                           v.power_time_left = 0.0;
                           v.power_duration = 0.0;
                           v.punch_hits_left = 0;
                       }
                       if (e.snake == local_id) {
                           p_active_ = false;
                           last_death_cause = e.cause;
                           nuke_ready = false;
                       }
                       auto killer = snakes_.find(e.killer);
                       if (e.killer >= 0 && killer != snakes_.end()) {
                           SnakeView& k = *killer->second->view;
                           // The server's total is stored rather than counted up here, so a missed
                           // death cannot leave the number behind.
                           k.kills = e.killer_kills;
                           k.emote = e.killer_emote;
                           k.quip = e.killer_quip;
                       }
                       emit_guarded(snake_died, e.snake, e.killer, e.pos, e.mass);
                   },
                   [&](const EvSnakeRemove& e) {
                       // Views already handed out are shared and survive this; the dirty flag
                       // makes get_snakes() drop the entry.
                       if (snakes_.erase(e.snake) > 0) list_dirty_ = true;
                       if (e.snake == local_id) {
                           p_active_ = false;
                           // From here is_local_event() answers false for everything, so later
                           // events go through the queue.
                           local_id = -1;
                       }
                   },
                   [&](const EvRevenge& e) { emit_guarded(revenge, e.avenger, e.target); },
                   [&](const EvNemesis& e) {
                       if (e.victim == local_id) local_nemesis_id = e.nemesis;
                   },
                   [&](const EvRound& e) {
                       // The times and the ranking are set before set_round_state(), whose
                       // listeners may read them. The ranking is kept after the round ends until
                       // play resumes.
                       time_left = e.time_left;
                       pause_left = e.pause_left;
                       if (e.state == RoundState::ENDED) final_ranking = e.ranking;
                       if (e.state == RoundState::PLAYING) final_ranking.clear();
                       set_round_state(e.state);
                   },
                   [&](const EvPickupAdd& e) {
                       if (gone_pickups_.erase(e.pickup.id) == 0)
                           k_add(e.pickup.id, e.pickup.pos, e.pickup.kind);
                   },
                   [&](const EvPickupTake& e) {
                       auto it = kidx_.find(e.id);
                       if (it == kidx_.end()) {
                           gone_pickups_[e.id] = tick;
                           return;
                       }
                       // The pickup is about to vanish, so its place is kept for the EvPowerStart
                       // of the same snake.
                       if (e.taker >= 0) take_pos_[e.taker] = pickup_pos[it->second];
                       k_remove(e.id);
                   },
                   [&](const EvPickupRemove& e) {
                       if (!k_remove(e.id)) gone_pickups_[e.id] = tick;
                   },
                   [&](const EvPowerStart& e) {
                       auto it = snakes_.find(e.snake);
                       const auto kind = static_cast<std::size_t>(e.kind);
                       // The bound check keeps a kind outside the table from writing past its end.
                       if (it != snakes_.end() && kind < it->second->pdur.size())
                           it->second->pdur[kind] = e.duration;
                       // The place of the taken pickup comes first, then the snake's head, then a
                       // default Vec2 when the snake is unknown. The stored place is erased once
                       // used, so a later power cannot reuse it.
                       Vec2 pos;
                       auto taken = take_pos_.find(e.snake);
                       if (taken != take_pos_.end()) {
                           pos = taken->second;
                           take_pos_.erase(taken);
                       } else if (it != snakes_.end()) {
                           pos = it->second->view->head;
                       }
                       emit_guarded(power_picked, e.snake, e.kind, pos);
                   },
                   [&](const EvPowerEnd& e) { emit_guarded(power_ended, e.snake, e.kind); },
                   [&](const EvPunch& e) {
                       auto it = snakes_.find(e.puncher);
                       if (it != snakes_.end()) it->second->view->punch_hits_left = e.hits_left;
                       emit_guarded(punched, e.puncher, e.victim, e.amount, e.pos, e.hits_left);
                   },
                   [&](const EvNuke& e) {
                       const std::vector<int64_t> victims(e.victims.begin(), e.victims.end());
                       emit_guarded(nuked, e.nuker, victims);
                   },
               },
               q.ev);
}

}  // namespace zibble
