#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/signal.h"
#include "platform/engine/input.h"
#include "platform/engine/node.h"
#include "platform/engine/viewport.h"

namespace zibble {

class ScreenLayer;
class Tween;
class Window;

// A one-shot countdown made by SceneTree::create_timer; emits timeout once.
class TreeTimer {
  public:
    TreeTimer(double seconds, bool process_always)
        : time_left_(seconds > 0.0 ? seconds : 0.0), always_(process_always) {}

    double time_left() const { return time_left_; }
    bool process_always() const { return always_; }
    bool active() const { return !done_; }
    // Drops the timer without emitting.
    void cancel() { done_ = true; }

    Signal<> timeout;

  private:
    friend class SceneTree;
    double time_left_;
    bool always_;
    bool done_ = false;
};

// One group of the draw and input order: the world (layer null, order 0) or a
// screen layer's subtree without the layers nested in it.
struct DrawGroup {
    const ScreenLayer* layer = nullptr;
    int order = 0;
    Node* root = nullptr;
};

using SceneFactory = std::function<std::unique_ptr<Node>()>;

// The tree of nodes and everything that happens once per frame.
//
// One frame (iteration), in this order:
//   1. the queued input events, each through its three stages;
//   2. process_frame is emitted, then process(delta) on every node that may
//      run, in tree order (a snapshot: nodes added meanwhile start next frame);
//   3. timers count down and fire (in creation order);
//   4. tweens advance (in creation order);
//   5. the end of the frame: deferred calls (also those queued while they
//      run), then a requested scene switch, then the nodes queued for freeing;
//      repeated until nothing is left.
// Drawing is separate (draw()), done by the frame loop after the iteration.
//
// The root (named "root") holds the app-wide singletons, the current scene
// and whatever else is added under it; switching scenes replaces only the
// current scene, so everything else outlives the switch.
//
// Pausing stops, for Pausable nodes, process(), input and their bound tweens
// and timers that do not run always; Always nodes go on.
class SceneTree {
  public:
    SceneTree();
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    Node* root() const { return root_.get(); }

    // The app's tree: the one the client's frame loop runs (set by the engine),
    // under whose root app-wide facades hang their nodes. Null before start-up
    // and in tests that set none; a tree that is destroyed stops being it.
    static SceneTree* main();
    // Answers the previous one.
    static SceneTree* set_main(SceneTree* tree);
    // A weak reference to this tree, for objects that may outlive it.
    NodeRef<SceneTree> self_ref() const {
        return NodeRef<SceneTree>(const_cast<SceneTree*>(this), alive_);
    }

    // ----- the frame
    void iteration(double delta);
    uint64_t frame() const { return frame_; }
    // Sum of the deltas given so far (seconds).
    double time() const { return time_; }
    // Emitted at the start of step 2 of every frame, also while paused.
    Signal<double> process_frame;

    // ----- pause
    void set_paused(bool paused);
    bool paused() const { return paused_; }

    // ----- end-of-frame work
    void call_deferred(std::function<void()> fn);
    // Adds the child under the parent at the end of the frame (unless the
    // parent was freed meanwhile; the child is then dropped).
    void add_child_deferred(Node* parent, std::unique_ptr<Node> child);

    // ----- scenes
    void register_scene(std::string path, SceneFactory factory);
    bool has_scene(std::string_view path) const;
    // Replaces the current scene at the end of the frame; false (and nothing
    // changes) for a path that names no registered scene.
    bool change_scene(std::string_view path);
    void change_scene_to(std::unique_ptr<Node> scene);
    Node* current_scene() const { return current_scene_.get(); }
    // The path the current scene was made from ("" for one given as a node).
    const std::string& current_scene_path() const { return current_path_; }
    Signal<> scene_changed;

    // ----- singletons: nodes under the root that live for the whole run
    // Adds the node under the root now, ahead of the current scene.
    Node* add_singleton(std::unique_ptr<Node> node);
    // A direct child of the root by name (singletons and others), or null.
    Node* singleton(std::string_view name) const { return root_->find_child(name); }

    // ----- timers and tweens
    // A one-shot timer; with process_always it also counts down while paused.
    std::shared_ptr<TreeTimer> create_timer(double seconds, bool process_always = true);
    // Shorthand: calls fn once after seconds.
    std::shared_ptr<TreeTimer> call_after(double seconds, std::function<void()> fn,
                                          bool process_always = true);
    // An unbound tween (stops while paused unless set to Always).
    std::shared_ptr<Tween> create_tween();
    std::size_t tween_count() const { return tweens_.size(); }

    // ----- quitting and application events
    void quit(int exit_code = 0);
    bool quit_requested() const { return quit_requested_; }
    int exit_code() const { return exit_code_; }
    // With auto-accept (the default) a close request also quits.
    void set_auto_accept_quit(bool on) { auto_accept_quit_ = on; }

    Signal<> close_requested;  // the window or the system asks the app to close
    Signal<> focus_lost;
    Signal<> focus_gained;
    Signal<> app_paused;      // the system sent the app to the background
    Signal<> app_resumed;     // and brought it back
    Signal<> back_requested;  // the platform's back button or gesture

    // The platform layer reports application events through these.
    void notify_close_request();
    void notify_focus(bool has_focus);
    void notify_app_paused(bool paused);
    void notify_back_request();

    // ----- input
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    // Queues an event for the next frame.
    void push_input(InputEvent event) { input_.push_event(std::move(event)); }
    // Delivers one event now through the three stages: on_input (every node),
    // on_gui_input (visible nodes; interface controls), on_unhandled_input;
    // each stage visits the groups from the highest layer down and, within a
    // group, the nodes in reverse tree order; it stops once handled is set.
    // Nodes that may not run (paused) see nothing.
    void dispatch_input(InputEvent& event);

    // ----- the window (null without one, as in most tests)
    Window* window() const { return window_; }
    void set_window(Window* window) { window_ = window; }

    // ----- drawing
    Viewport& viewport() { return viewport_; }
    const Viewport& viewport() const { return viewport_; }
    // The groups in draw order: ascending order, the world first among equal
    // orders, then layers in tree order.
    std::vector<DrawGroup> draw_groups() const;
    // Calls draw hooks of every visible node, group by group, in draw order:
    // for each group that is shown, begin_group(ctx, layer) (layer null for the
    // world) and then the nodes in tree order, draw() before the children and
    // draw_after_children() after them.
    using GroupHook = std::function<void(DrawContext&, const ScreenLayer*)>;
    void draw(DrawContext& ctx, const GroupHook& begin_group = {});

    // ----- used by nodes and tweens
    void adopt_tween(std::shared_ptr<Tween> tween);
    void queue_free(Node* node);

  private:
    void process_nodes(double delta);
    void process_timers(double delta);
    void process_tweens(double delta);
    void flush_end_of_frame();
    bool apply_scene_change();
    void free_queued();
    // Collects refs of a group's nodes in tree order (nested layers excluded).
    void collect_group(Node* root, std::vector<NodeRef<Node>>& out, bool visible_only) const;
    void collect_layers(Node* node, std::vector<DrawGroup>& out) const;
    void draw_subtree(Node* node, DrawContext& ctx, bool is_group_root);
    std::vector<NodeRef<Node>> input_order(bool visible_only) const;

    std::shared_ptr<char> alive_;
    std::unique_ptr<Node> root_;
    NodeRef<Node> current_scene_;
    std::string current_path_;
    std::map<std::string, SceneFactory, std::less<>> scenes_;
    bool scene_change_pending_ = false;
    std::unique_ptr<Node> pending_scene_;
    std::string pending_path_;

    std::vector<std::function<void()>> deferred_;
    std::vector<NodeRef<Node>> free_queue_;
    std::vector<std::shared_ptr<TreeTimer>> timers_;
    std::vector<std::shared_ptr<Tween>> tweens_;

    Input input_;
    Viewport viewport_;
    Window* window_ = nullptr;
    uint64_t frame_ = 0;
    double time_ = 0.0;
    bool paused_ = false;
    bool quit_requested_ = false;
    int exit_code_ = 0;
    bool auto_accept_quit_ = true;
};

}  // namespace zibble
