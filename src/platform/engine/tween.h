#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/signal.h"
#include "platform/engine/easing.h"
#include "platform/engine/node_ref.h"

namespace zibble {

class Node;
class SceneTree;

// Interpolation used by property and method tweens. Any type with a + (b − a) × t
// works (float, double, 2D vectors, colours); overload tween_lerp for others.
template <typename T>
T tween_lerp(const T& a, const T& b, double t) {
    return a + (b - a) * static_cast<decltype(b - a)>(t);
}
inline float tween_lerp(float a, float b, double t) {
    return a + (b - a) * static_cast<float>(t);
}
inline double tween_lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// One track of a tween step. Each consumes frame time and reports when done.
class Tweener {
  public:
    virtual ~Tweener() = default;

  protected:
    friend class Tween;
    // Called when the step that holds this tweener begins (also on a restart).
    virtual void start() { elapsed_ = 0.0; }
    // Advances by delta; answers true once finished and sets left to the
    // unused part of delta.
    virtual bool step(double delta, double& left) = 0;

    double elapsed_ = 0.0;
};

// Animates a value from where it stands when the tweener begins (after its
// delay) to a target, through a getter and a setter.
template <typename T>
class PropertyTweener : public Tweener {
  public:
    PropertyTweener(std::function<T()> get, std::function<void(const T&)> set, T to,
                    double duration, Trans trans, Ease ease)
        : get_(std::move(get)),
          set_(std::move(set)),
          to_(std::move(to)),
          duration_(duration > 0.0 ? duration : 0.0),
          trans_(trans),
          ease_(ease) {}

    PropertyTweener& set_trans(Trans t) {
        trans_ = t;
        return *this;
    }
    PropertyTweener& set_ease(Ease e) {
        ease_ = e;
        return *this;
    }
    PropertyTweener& set_delay(double seconds) {
        delay_ = seconds > 0.0 ? seconds : 0.0;
        return *this;
    }
    // Start from this value instead of the current one (applied when it begins).
    PropertyTweener& from(T value) {
        from_ = std::move(value);
        return *this;
    }
    // Start from the value the property holds now, at building time.
    PropertyTweener& from_current() {
        from_ = get_();
        return *this;
    }
    // The target is an offset from the starting value.
    PropertyTweener& as_relative() {
        relative_ = true;
        return *this;
    }

  protected:
    void start() override {
        Tweener::start();
        begun_ = false;
    }
    bool step(double delta, double& left) override {
        elapsed_ += delta;
        if (elapsed_ < delay_) return false;
        if (!begun_) {
            begun_ = true;
            initial_ = from_ ? *from_ : get_();
            final_ = relative_ ? initial_ + to_ : to_;
        }
        const double t = elapsed_ - delay_;
        if (t >= duration_) {
            set_(final_);
            left = t - duration_;
            return true;
        }
        set_(tween_lerp(initial_, final_, ease(trans_, ease_, t / duration_)));
        return false;
    }

  private:
    std::function<T()> get_;
    std::function<void(const T&)> set_;
    T to_;
    double duration_;
    Trans trans_;
    Ease ease_;
    double delay_ = 0.0;
    std::optional<T> from_;
    bool relative_ = false;
    bool begun_ = false;
    T initial_{};
    T final_{};
};

// Calls a setter with values from one fixed value to another.
template <typename T>
class MethodTweener : public Tweener {
  public:
    MethodTweener(std::function<void(const T&)> set, T from, T to, double duration, Trans trans,
                  Ease ease)
        : set_(std::move(set)),
          from_(std::move(from)),
          to_(std::move(to)),
          duration_(duration > 0.0 ? duration : 0.0),
          trans_(trans),
          ease_(ease) {}

    MethodTweener& set_trans(Trans t) {
        trans_ = t;
        return *this;
    }
    MethodTweener& set_ease(Ease e) {
        ease_ = e;
        return *this;
    }
    MethodTweener& set_delay(double seconds) {
        delay_ = seconds > 0.0 ? seconds : 0.0;
        return *this;
    }

  protected:
    bool step(double delta, double& left) override {
        elapsed_ += delta;
        if (elapsed_ < delay_) return false;
        const double t = elapsed_ - delay_;
        if (t >= duration_) {
            set_(to_);
            left = t - duration_;
            return true;
        }
        set_(tween_lerp(from_, to_, ease(trans_, ease_, t / duration_)));
        return false;
    }

  private:
    std::function<void(const T&)> set_;
    T from_;
    T to_;
    double duration_;
    Trans trans_;
    Ease ease_;
    double delay_ = 0.0;
};

// Waits.
class IntervalTweener : public Tweener {
  public:
    explicit IntervalTweener(double duration) : duration_(duration > 0.0 ? duration : 0.0) {}

  protected:
    bool step(double delta, double& left) override;

  private:
    double duration_;
};

// Calls a function once (after its delay).
class CallbackTweener : public Tweener {
  public:
    explicit CallbackTweener(std::function<void()> fn) : fn_(std::move(fn)) {}
    CallbackTweener& set_delay(double seconds) {
        delay_ = seconds > 0.0 ? seconds : 0.0;
        return *this;
    }

  protected:
    bool step(double delta, double& left) override;

  private:
    std::function<void()> fn_;
    double delay_ = 0.0;
};

// When a tween advances.
enum class TweenProcess : uint8_t {
    Bound,     // like its bound node (pauses with it); unbound tweens: like Pausable
    Pausable,  // stops while the tree is paused
    Always,    // runs while the tree is paused too
};

// A sequence of steps; each step is one or more tweeners that run side by
// side, and the next step starts when every tweener of the current one is
// done (time left over in a frame carries on into the next step, so a chain
// of steps keeps exact timing).
//
// Made by SceneTree::create_tween or Node::create_tween, it starts on its own
// at the next frame. A tween bound to a node waits while the node is outside
// the tree and is killed when the node is freed.
//
//   auto t = node->create_tween();
//   t->tween_interval(0.5);
//   t->tween_property<float>(get_scale, set_scale, 1.0f, 0.42).set_trans(Trans::Back)
//       .set_ease(Ease::Out);
//   t->parallel().tween_property<float>(get_alpha, set_alpha, 1.0f, 0.21);
class Tween : public std::enable_shared_from_this<Tween> {
  public:
    // Made by the tree (or, with null, a tween that never runs).
    explicit Tween(SceneTree* tree);

    template <typename T>
    PropertyTweener<T>& tween_property(std::function<T()> get, std::function<void(const T&)> set,
                                       T to, double duration) {
        return add(std::make_unique<PropertyTweener<T>>(std::move(get), std::move(set),
                                                        std::move(to), duration, trans_, ease_));
    }
    template <typename T>
    MethodTweener<T>& tween_method(std::function<void(const T&)> set, T from, T to,
                                   double duration) {
        return add(std::make_unique<MethodTweener<T>>(std::move(set), std::move(from),
                                                      std::move(to), duration, trans_, ease_));
    }
    IntervalTweener& tween_interval(double seconds);
    CallbackTweener& tween_callback(std::function<void()> fn);

    // The next tweener runs alongside the previous one.
    Tween& parallel();
    // With set_parallel(true): the next tweener starts a new step.
    Tween& chain();
    // Every following tweener runs alongside the previous ones until chain().
    Tween& set_parallel(bool on = true);
    // Defaults for the tweeners added after this call.
    Tween& set_trans(Trans t);
    Tween& set_ease(Ease e);
    Tween& set_process(TweenProcess mode);
    Tween& bind_node(Node* node);

    // Ends the tween for good: nothing more runs, finished is not emitted.
    void kill();
    // Pauses where it stands; play() resumes.
    void pause();
    // Resets to the beginning and pauses; play() restarts it.
    void stop();
    // Resumes a paused tween, or restarts a stopped or finished one.
    void play();

    bool is_running() const { return running_ && !dead_; }
    bool is_valid() const { return !dead_; }
    double elapsed() const { return total_elapsed_; }

    // Emitted once each time the last step ends.
    Signal<> finished;

    // Advances by delta; the tree calls this once per frame. Answers false
    // once the tween stopped running (finished, killed or paused).
    bool advance(double delta);
    // Whether it may advance now (its process mode and bound node).
    bool may_advance() const;

  private:
    template <typename U>
    U& add(std::unique_ptr<U> tweener) {
        U& ref = *tweener;
        append(std::move(tweener));
        return ref;
    }
    void append(std::unique_ptr<Tweener> tweener);
    void begin_step(std::size_t index);
    void register_with_tree();

    NodeRef<SceneTree> tree_;
    std::vector<std::vector<std::unique_ptr<Tweener>>> steps_;
    Trans trans_ = Trans::Linear;
    Ease ease_ = Ease::InOut;
    TweenProcess process_ = TweenProcess::Bound;
    NodeRef<Node> bound_;
    bool has_bound_ = false;
    bool parallel_next_ = false;
    bool parallel_all_ = false;
    bool chain_next_ = false;
    bool running_ = true;
    bool dead_ = false;
    bool started_ = false;
    std::size_t current_ = 0;
    std::vector<bool> done_;
    double total_elapsed_ = 0.0;

    friend class SceneTree;
    bool in_tree_list_ = false;
};

}  // namespace zibble
