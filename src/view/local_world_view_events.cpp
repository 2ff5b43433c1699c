/*
 * Turns the simulation's event records into the view's bookkeeping and its outgoing signals.
 * process_events drains the records, handle_event updates the snake and pickup tables and queues a
 * signal where listeners need one, and flush_signals later emits the queue in order through
 * emit_signal. Between the two the caller synchronises the view, as setup_bench does, because
 * listeners must find the fields up to date.
 */
#include <chrono>

#include "view/local_world_view.h"

namespace zibble {

namespace {

// Merges one lambda per signal type into a single overload set for std::visit. A new QueuedSignal
// alternative that no lambda accepts fails to compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

void LocalWorldView::process_events() {
    if (!sim_) return;
    sim_->drain_events(events_);
    // events_ is being iterated here, so handle_event must not call process_events again.
    for (const SimEvent& e : events_)
        handle_event(e);
    events_.clear();

    // Eaten pellets come through the simulation's buffer, after the records of
    // the same tick, in buffer order.
    GameSim& w = *sim_;
    // Bounded by the shortest of the four parallel arrays, so an index is valid in each of them.
    const int n = std::min<int>(
        w.eaten_count, static_cast<int>(std::min({w.eaten_pos.size(), w.eaten_color.size(),
                                                  w.eaten_value.size(), w.eaten_eater.size()})));
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        queue_.emplace_back(PelletEaten{w.eaten_pos[k], w.eaten_color[k],
                                        static_cast<double>(w.eaten_value[k]), w.eaten_eater[k]});
    }
    // Marks the buffer as consumed; otherwise the next call would queue the same pellets again.
    w.eaten_count = 0;
}

void LocalWorldView::handle_event(const SimEvent& e) {
    switch (e.t) {
        case SimEventType::SNAKE_SPAWN:
            record_for(e.id);
            queue_.emplace_back(SnakeSpawned{e.id});
            if (bench_) bench_regrow(e.id);
            break;
        case SimEventType::SNAKE_DIE:
            // Set while processing, not while emitting, so a snake_died listener already reads the
            // new cause. The record itself stays until SNAKE_REMOVE.
            if (e.id == local_id) last_death_cause = e.cause;
            queue_.emplace_back(SnakeDied{e.id, e.killer, e.pos, e.mass});
            break;
        case SimEventType::PUNCH:
            queue_.emplace_back(Punched{e.puncher, e.victim, e.amount, e.pos, e.hits_left});
            break;
        case SimEventType::NUKE:
            queue_.emplace_back(Nuked{e.nuker, e.victims});
            break;
        case SimEventType::SNAKE_REMOVE:
            if (e.id >= 0 && e.id < static_cast<int64_t>(records_.size()) &&
                records_[static_cast<std::size_t>(e.id)]) {
                // Drops only the view's own reference; a caller still holding the shared record
                // keeps it, but it gets no further updates.
                records_[static_cast<std::size_t>(e.id)].reset();
                sorted_dirty_ = true;
            }
            take_pos_.erase(e.id);
            break;
        case SimEventType::REVENGE:
            queue_.emplace_back(Revenge{e.avenger, e.target});
            break;
        case SimEventType::ROUND:
            // Repeated reports of the same state are dropped. The initial -1 differs from a real
            // state, so the first report gets through.
            if (static_cast<int>(e.state) != last_round_state_) {
                last_round_state_ = static_cast<int>(e.state);
                queue_.emplace_back(RoundChanged{e.state});
            }
            break;
        case SimEventType::PICKUP_ADD:
            known_pickups_[e.id] = e.pos;
            pickups_dirty_ = true;
            break;
        case SimEventType::PICKUP_TAKE: {
            auto it = known_pickups_.find(e.id);
            // The position is saved under the snake's id before the pickup is forgotten, for the
            // POWER_START that may follow. A negative snake id means there is nobody to save it
            // for.
            if (e.snake >= 0) take_pos_[e.snake] = it != known_pickups_.end() ? it->second : Vec2();
            if (it != known_pickups_.end()) known_pickups_.erase(it);
            pickups_dirty_ = true;
            break;
        }
        // Prefers the place of the pickup just taken and uses it up, so a later power of this
        // snake cannot inherit it. Without one, the snake's head serves, and a snake that is gone
        // leaves the default position.
        case SimEventType::POWER_START: {
            Vec2 pos;
            auto it = take_pos_.find(e.snake);
            if (it != take_pos_.end()) {
                pos = it->second;
                take_pos_.erase(it);
            } else if (const SimSnake* s = sim_->get_snake(e.snake)) {
                pos = s->head();
            }
            queue_.emplace_back(PowerPicked{e.snake, e.kind, pos});
            break;
        }
        case SimEventType::POWER_END:
            queue_.emplace_back(PowerEnded{e.snake, e.kind});
            break;
        case SimEventType::NEMESIS:  // read straight from the snake records
        case SimEventType::PELLET_ADD:
        case SimEventType::PELLET_EAT:
            break;
    }
}

bool LocalWorldView::flush_signals() {
    if (queue_.empty()) return true;
    // Signals that listeners cause meanwhile queue anew for the next flush.
    std::vector<QueuedSignal> batch;
    // A listener may queue new signals while this runs, which could reallocate the vector under
    // the loop, so the loop walks a local batch.
    batch.swap(queue_);
    // A local copy of the pointer outlives the view, so the flag can still be read after a
    // listener has destroyed it.
    const std::shared_ptr<bool> alive = alive_;
    for (const QueuedSignal& q : batch) {
        // A closed view emits nothing more.
        if (closed_) break;
        emit_signal(q);
        // Tested before any member is touched again, including closed_ at the top of the loop.
        if (!*alive) return false;
    }
    // Keep the larger storage for the next frame's queue.
    batch.clear();
    // clear keeps the capacity, so the swap hands the storage back. It is skipped if listeners
    // have queued something, which would otherwise be lost.
    if (queue_.empty() && queue_.capacity() < batch.capacity()) queue_.swap(batch);
    return true;
}

void LocalWorldView::emit_signal(const QueuedSignal& q) {
    std::visit(
        Overloaded{
            [&](const PelletEaten& s) { pellet_eaten.emit(s.pos, s.color, s.value, s.eater); },
            [&](const SnakeSpawned& s) { snake_spawned.emit(s.id); },
            [&](const SnakeDied& s) { snake_died.emit(s.id, s.killer, s.pos, s.mass); },
            [&](const Revenge& s) { revenge.emit(s.avenger, s.target); },
            [&](const RoundChanged& s) { round_state_changed.emit(s.state); },
            [&](const PowerPicked& s) { power_picked.emit(s.snake, s.kind, s.pos); },
            [&](const PowerEnded& s) { power_ended.emit(s.snake, s.kind); },
            [&](const Punched& s) {
                punched.emit(s.puncher, s.victim, s.amount, s.pos, s.hits_left);
            },
            [&](const Nuked& s) { nuked.emit(s.nuker, s.victims); },
        },
        q);
}

}  // namespace zibble
