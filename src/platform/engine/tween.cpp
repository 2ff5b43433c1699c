/*
 * Runs a tween as a list of steps whose tweeners advance side by side, handing leftover time from
 * one step to the next. Calls that add a tweener go through append(), which joins it to the last
 * step or opens a new one. advance() takes the frame's delta and starts the first step lazily.
 * Three flags steer it: pausing keeps the position, stopping resets it, and a kill cannot be
 * undone by play().
 */
#include "platform/engine/tween.h"

#include <algorithm>

#include "platform/engine/node.h"
#include "platform/engine/scene_tree.h"

namespace zibble {

Tween::Tween(SceneTree* tree) {
    if (tree) tree_ = tree->self_ref();
}

bool IntervalTweener::step(double delta, double& left) {
    elapsed_ += delta;
    if (elapsed_ < duration_) return false;
    left = elapsed_ - duration_;
    return true;
}

bool CallbackTweener::step(double delta, double& left) {
    elapsed_ += delta;
    if (elapsed_ < delay_) return false;
    left = elapsed_ - delay_;
    if (fn_) fn_();
    return true;
}

IntervalTweener& Tween::tween_interval(double seconds) {
    return add(std::make_unique<IntervalTweener>(seconds));
}

CallbackTweener& Tween::tween_callback(std::function<void()> fn) {
    return add(std::make_unique<CallbackTweener>(std::move(fn)));
}

Tween& Tween::parallel() {
    parallel_next_ = true;
    return *this;
}

Tween& Tween::chain() {
    parallel_next_ = false;
    chain_next_ = true;
    return *this;
}

Tween& Tween::set_parallel(bool on) {
    parallel_all_ = on;
    return *this;
}

Tween& Tween::set_trans(Trans t) {
    trans_ = t;
    return *this;
}

Tween& Tween::set_ease(Ease e) {
    ease_ = e;
    return *this;
}

Tween& Tween::set_process(TweenProcess mode) {
    process_ = mode;
    return *this;
}

Tween& Tween::bind_node(Node* node) {
    if (node) {
        bound_ = node->ref();
        has_bound_ = true;
    }
    return *this;
}

void Tween::append(std::unique_ptr<Tweener> tweener) {
    // The first tweener has no step to join, and chain() wins over set_parallel(true); both
    // one-shot flags are cleared below, so they affect a single tweener.
    const bool join = !steps_.empty() && !chain_next_ && (parallel_next_ || parallel_all_);
    if (join) {
        steps_.back().push_back(std::move(tweener));
    } else {
        steps_.emplace_back();
        steps_.back().push_back(std::move(tweener));
    }
    parallel_next_ = false;
    chain_next_ = false;
}

void Tween::begin_step(std::size_t index) {
    current_ = index;
    done_.assign(steps_[index].size(), false);
    for (auto& tw : steps_[index])
        tw->start();
}

void Tween::kill() {
    dead_ = true;
    running_ = false;
}

void Tween::pause() {
    running_ = false;
}

void Tween::stop() {
    running_ = false;
    // Clearing started_ makes the next advance() call begin_step(0), which resets the done flags
    // and restarts that step's tweeners.
    started_ = false;
    current_ = 0;
    total_elapsed_ = 0.0;
}

void Tween::play() {
    if (dead_) return;
    running_ = true;
    register_with_tree();
}

void Tween::register_with_tree() {
    SceneTree* tree = tree_.get();
    // shared_from_this() needs the tween to be owned by a shared_ptr already.
    if (tree && !in_tree_list_) tree->adopt_tween(shared_from_this());
}

bool Tween::may_advance() const {
    SceneTree* tree = tree_.get();
    if (dead_ || !running_ || !tree) return false;
    if (has_bound_) {
        Node* node = bound_.get();
        if (!node || !node->is_inside_tree()) return false;
        // Bound mode leaves the pause decision to the node; the other modes still wait for the
        // node to be in the tree.
        if (process_ == TweenProcess::Bound) return node->can_process();
    }
    if (process_ == TweenProcess::Always) return true;
    return !tree->paused();
}

bool Tween::advance(double delta) {
    if (dead_ || !running_) return false;
    if (has_bound_ && bound_.expired()) {
        kill();
        return false;
    }
    if (steps_.empty()) {
        // Nothing to animate: it ends at once, quietly.
        kill();
        return false;
    }
    std::shared_ptr<Tween> keep = shared_from_this();  // a callback may drop the last owner
    if (!started_) {
        started_ = true;
        begin_step(0);
    }
    total_elapsed_ += delta;
    double d = delta;
    for (;;) {
        auto& step = steps_[current_];
        // A callback may have joined a tweener to the running step after begin_step() sized the
        // flags.
        if (done_.size() < step.size()) done_.resize(step.size(), false);
        bool all_done = true;
        double carry = d;
        for (std::size_t i = 0; i < step.size(); ++i) {
            if (done_[i]) continue;
            double left = 0.0;
            if (step[i]->step(d, left)) {
                // Marked before the exit check below, so a callback that pauses the tween does not
                // fire again on resume.
                done_[i] = true;
                // The slowest tweener sets the carry: with delta 0.6, fresh intervals of 0.5 and
                // 0.3 leave 0.1 and 0.3, so the next step gets 0.1.
                carry = std::min(carry, left);
            } else {
                all_done = false;
            }
            if (dead_ || !running_ || !started_) return false;  // killed, paused or stopped inside
        }
        if (!all_done) return true;
        if (current_ + 1 >= steps_.size()) {
            // Reset before emitting, so that a listener calling play() restarts from the first
            // step.
            running_ = false;
            started_ = false;
            current_ = 0;
            finished.emit();
            return running_;  // a listener may have restarted it
        }
        begin_step(current_ + 1);
        d = std::max(carry, 0.0);
    }
}

}  // namespace zibble
