/*
 * Runs one frame at a time over a tree of nodes: queued input, the process_frame signal, node
 * processing, timers, tweens, then the end-of-frame work. Deferred calls, scene changes and frees
 * are only recorded when asked for and carried out in that last step, when no walk over the nodes
 * is under way. Handlers may change the tree at any step, so the loops work on snapshots and check
 * each entry when its turn comes. Drawing and input share one list of layer groups, input reading
 * it backwards.
 */
#include "platform/engine/scene_tree.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/screen_layer.h"
#include "platform/engine/tween.h"

namespace zibble {
namespace {

// Deferred calls that keep queueing more are cut off after this many rounds
// in one frame; the rest run at the end of the next frame.
constexpr int kMaxFlushRounds = 64;

// Parent before children, which gives process_nodes its order.
void collect_all(Node* node, std::vector<NodeRef<Node>>& out) {
    out.push_back(node->ref());
    for (std::size_t i = 0; i < node->child_count(); ++i)
        collect_all(node->child(i), out);
}

SceneTree*& main_slot() {
    static SceneTree* slot = nullptr;
    return slot;
}

}  // namespace

// The root has no parent to bring it in through add_child, so both passes are run on it here.
SceneTree::SceneTree() : alive_(std::make_shared<char>(0)), root_(std::make_unique<Node>("root")) {
    root_->propagate_enter(this);
    root_->propagate_ready();
}

SceneTree* SceneTree::main() {
    return main_slot();
}

// Hands back the previous tree so that a caller can put it back later.
SceneTree* SceneTree::set_main(SceneTree* tree) {
    SceneTree* previous = main_slot();
    main_slot() = tree;
    return previous;
}

// Tweens, timers and deferred calls go before the exit hooks run. The root leaves the tree before
// it is destroyed, so the exit hooks still run on whole nodes.
SceneTree::~SceneTree() {
    if (main_slot() == this) main_slot() = nullptr;
    for (auto& t : tweens_)
        t->kill();
    tweens_.clear();
    timers_.clear();
    deferred_.clear();
    root_->propagate_exit();
    alive_.reset();
    root_.reset();
}

// ----- the frame

void SceneTree::iteration(double delta) {
    // NaN fails every comparison, so the negated test catches it where delta < 0.0 would let it
    // through.
    if (!(delta >= 0.0)) delta = 0.0;  // also NaN
    ++frame_;
    time_ += delta;

    for (InputEvent& event : input_.take_events())
        dispatch_input(event);

    process_frame.emit(delta);
    process_nodes(delta);
    // Timers run before tweens, so a tween created by a timeout handler is already in the list
    // when process_tweens takes its snapshot this frame.
    process_timers(delta);
    process_tweens(delta);
    flush_end_of_frame();
}

void SceneTree::process_nodes(double delta) {
    std::vector<NodeRef<Node>> order;
    collect_all(root_.get(), order);
    for (auto& r : order) {
        Node* n = r.get();
        // Tested at the node's turn: one that was destroyed, removed or paused by an earlier node
        // is skipped. A node added during the loop is not in the list and waits for the next
        // frame.
        if (n && n->tree_ == this && n->can_process()) n->process(delta);
    }
}

void SceneTree::process_timers(double delta) {
    if (timers_.empty()) return;
    // The copy keeps the loop valid when a timeout handler creates a timer, and keeps each timer
    // alive until its turn is over.
    const std::vector<std::shared_ptr<TreeTimer>> snapshot = timers_;
    for (const auto& t : snapshot) {
        if (t->done_) continue;
        if (paused_ && !t->always_) continue;
        t->time_left_ -= delta;
        // Time past the end is discarded: with 0.01 left and a delta of 0.016 the timer stops at
        // 0. done_ is set before the signal, so handlers see a finished timer.
        if (t->time_left_ <= 0.0) {
            t->time_left_ = 0.0;
            t->done_ = true;
            t->timeout.emit();
        }
    }
    std::erase_if(timers_, [](const std::shared_ptr<TreeTimer>& t) { return t->done_; });
}

void SceneTree::process_tweens(double delta) {
    if (tweens_.empty()) return;
    const std::vector<std::shared_ptr<Tween>> snapshot = tweens_;
    for (const auto& t : snapshot) {
        // An empty weak reference also counts as expired, so has_bound_ is needed to spare tweens
        // that were never bound to a node.
        if (t->has_bound_ && t->bound_.expired()) t->kill();
        if (t->may_advance()) t->advance(delta);
    }
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) {
        const bool drop = t->dead_ || !t->running_;
        // Clearing the mark lets adopt_tween take the same tween in again later.
        if (drop) t->in_tree_list_ = false;
        return drop;
    });
}

void SceneTree::flush_end_of_frame() {
    // Each kind of work can queue more of the others, so rounds repeat until one finds nothing to
    // do. If a deferred call changes the scene, the new scene is applied in the same round, and a
    // call deferred by its on_ready() runs in the next.
    for (int round = 0; round < kMaxFlushRounds; ++round) {
        bool did = false;
        if (!deferred_.empty()) {
            std::vector<std::function<void()>> batch;
            // Swapped out first, so a call queued by one of these lands in the emptied list
            // instead of growing the vector being walked.
            batch.swap(deferred_);
            for (auto& fn : batch)
                fn();
            did = true;
        }
        if (apply_scene_change()) did = true;
        if (!free_queue_.empty()) {
            free_queued();
            did = true;
        }
        if (!did) return;
    }
}

// ----- pause and end-of-frame work

void SceneTree::set_paused(bool paused) {
    paused_ = paused;
}

void SceneTree::call_deferred(std::function<void()> fn) {
    if (fn) deferred_.push_back(std::move(fn));
}

void SceneTree::add_child_deferred(Node* parent, std::unique_ptr<Node> child) {
    if (!parent || !child) return;
    // The child rides in a shared holder because std::function must be copyable.
    auto holder = std::make_shared<std::unique_ptr<Node>>(std::move(child));
    // If the parent is gone by then, the child stays in the holder and is destroyed with the call.
    call_deferred([p = parent->ref(), holder] {
        if (Node* parent_node = p.get()) parent_node->add_child(std::move(*holder));
    });
}

void SceneTree::queue_free(Node* node) {
    if (node && node != root_.get()) free_queue_.push_back(node->ref());
}

void SceneTree::free_queued() {
    std::vector<NodeRef<Node>> batch;
    // Exit hooks and destructors may queue further nodes; these go into the fresh list for the
    // next round. A node whose ancestor was freed earlier in this batch answers null below.
    batch.swap(free_queue_);
    for (auto& r : batch) {
        Node* n = r.get();
        if (!n || !n->parent_) continue;  // gone already, or held by an owner outside the tree
        std::unique_ptr<Node> owned = n->parent_->remove_child(n);
        owned.reset();
    }
}

// ----- scenes and singletons

void SceneTree::register_scene(std::string path, SceneFactory factory) {
    scenes_[std::move(path)] = std::move(factory);
}

bool SceneTree::has_scene(std::string_view path) const {
    return scenes_.find(path) != scenes_.end();
}

// Only records the request. The last one before the end of the frame wins, so a node waiting from
// change_scene_to is dropped here.
bool SceneTree::change_scene(std::string_view path) {
    if (!has_scene(path)) {
        std::fprintf(stderr, "WARNING: no scene registered as \"%.*s\"\n",
                     static_cast<int>(path.size()), path.data());
        return false;
    }
    pending_scene_.reset();
    pending_path_ = std::string(path);
    scene_change_pending_ = true;
    return true;
}

// A null scene is a valid request: with no path either, the current scene is removed and none
// takes its place.
void SceneTree::change_scene_to(std::unique_ptr<Node> scene) {
    pending_scene_ = std::move(scene);
    pending_path_.clear();
    scene_change_pending_ = true;
}

bool SceneTree::apply_scene_change() {
    if (!scene_change_pending_) return false;
    // The request is taken and cleared before any hook runs, so a change asked for by a hook is
    // kept for the next round.
    scene_change_pending_ = false;
    std::unique_ptr<Node> next = std::move(pending_scene_);
    std::string path = std::move(pending_path_);
    pending_path_.clear();

    // A scene that was moved to another parent is left alone. The old scene is destroyed before
    // the factory runs, so a registered scene is built after its predecessor is gone.
    if (Node* old = current_scene_.get(); old && old->parent_ == root_.get()) {
        std::unique_ptr<Node> gone = root_->remove_child(old);
        gone.reset();
    }
    current_scene_.reset();
    current_path_.clear();

    if (!next && !path.empty()) {
        auto it = scenes_.find(path);
        if (it != scenes_.end() && it->second) next = it->second();
        if (!next) std::fprintf(stderr, "WARNING: scene \"%s\" could not be made\n", path.c_str());
    }
    if (next) {
        // The reference is taken before the node enters: its hooks may ask for it.
        current_scene_ = next->ref();
        current_path_ = path;
        root_->add_child(std::move(next));
    }
    // Emitted even when no new scene could be made; current_scene_ is then empty.
    scene_changed.emit();
    return true;
}

Node* SceneTree::add_singleton(std::unique_ptr<Node> node) {
    if (!node) return nullptr;
    Node* raw = root_->add_child(std::move(node));
    if (!raw) return nullptr;
    // Singletons stand ahead of the current scene, so they process first.
    if (Node* scene = current_scene_.get(); scene && scene->parent_ == root_.get()) {
        const std::size_t scene_at = scene->index_in_parent();
        // With root children A, Scene, adding B gives A, Scene, B; B at 2 is past the scene at 1
        // and moves there, giving A, B, Scene. Its enter and ready hooks have already run by then.
        if (raw->index_in_parent() > scene_at) root_->move_child(raw, scene_at);
    }
    return raw;
}

// ----- timers and tweens

std::shared_ptr<TreeTimer> SceneTree::create_timer(double seconds, bool process_always) {
    auto t = std::make_shared<TreeTimer>(seconds, process_always);
    // The list shares ownership, so the timer keeps running when the caller drops the returned
    // pointer.
    timers_.push_back(t);
    return t;
}

std::shared_ptr<TreeTimer> SceneTree::call_after(double seconds, std::function<void()> fn,
                                                 bool process_always) {
    auto t = create_timer(seconds, process_always);
    if (fn) t->timeout.connect(std::move(fn));
    return t;
}

std::shared_ptr<Tween> SceneTree::create_tween() {
    auto t = std::make_shared<Tween>(this);
    adopt_tween(t);
    return t;
}

void SceneTree::adopt_tween(std::shared_ptr<Tween> tween) {
    // A tween listed twice would advance twice in one frame.
    if (!tween || tween->in_tree_list_) return;
    tween->in_tree_list_ = true;
    tweens_.push_back(std::move(tween));
}

// ----- quitting and application events

void SceneTree::quit(int exit_code) {
    quit_requested_ = true;
    exit_code_ = exit_code;
}

void SceneTree::notify_close_request() {
    close_requested.emit();
    // Read after the handlers have run, so a change they make to it counts for this request.
    if (auto_accept_quit_) quit(0);
}

void SceneTree::notify_focus(bool has_focus) {
    if (has_focus) {
        focus_gained.emit();
    } else {
        input_.release_all();
        focus_lost.emit();
    }
}

void SceneTree::notify_app_paused(bool paused) {
    if (paused)
        app_paused.emit();
    else
        app_resumed.emit();
}

void SceneTree::notify_back_request() {
    back_requested.emit();
}

// ----- groups, input and drawing

void SceneTree::collect_layers(Node* node, std::vector<DrawGroup>& out) const {
    // Layers nested in other layers are found too; each becomes a group of its own in one flat
    // list.
    for (std::size_t i = 0; i < node->child_count(); ++i) {
        Node* c = node->child(i);
        if (const auto* layer = dynamic_cast<const ScreenLayer*>(c)) {
            out.push_back(DrawGroup{layer, layer->order(), c});
        }
        collect_layers(c, out);
    }
}

std::vector<DrawGroup> SceneTree::draw_groups() const {
    std::vector<DrawGroup> groups;
    groups.push_back(DrawGroup{nullptr, 0, root_.get()});
    collect_layers(root_.get(), groups);
    // Stable, so layers of equal order keep tree order and a layer of order 0 draws over the root
    // group, which was pushed first. Orders 10, -1 and 0 give -1, root, 0, 10.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const DrawGroup& a, const DrawGroup& b) { return a.order < b.order; });
    return groups;
}

void SceneTree::collect_group(Node* node, std::vector<NodeRef<Node>>& out,
                              bool visible_only) const {
    if (visible_only && !node->visible_) return;
    out.push_back(node->ref());
    for (std::size_t i = 0; i < node->child_count(); ++i) {
        Node* c = node->child(i);
        if (dynamic_cast<const ScreenLayer*>(c)) continue;  // a group of its own
        collect_group(c, out, visible_only);
    }
}

// Exact reverse of the drawing order. If the root holds A, B and a layer L of order 10 with child
// C, the result is C, L, B, A, root.
std::vector<NodeRef<Node>> SceneTree::input_order(bool visible_only) const {
    std::vector<NodeRef<Node>> order;
    const std::vector<DrawGroup> groups = draw_groups();
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        if (visible_only && !g->root->is_visible_in_tree()) continue;
        std::vector<NodeRef<Node>> nodes;
        collect_group(g->root, nodes, visible_only);
        order.insert(order.end(), nodes.rbegin(), nodes.rend());
    }
    return order;
}

void SceneTree::dispatch_input(InputEvent& event) {
    input_.apply_state(event);

    const auto deliver = [&](const std::vector<NodeRef<Node>>& order, auto hook,
                             bool need_visible) {
        for (const auto& r : order) {
            Node* n = r.get();
            // A handler may destroy, remove or pause nodes further down the list, so each is
            // tested just before its call.
            if (!n || n->tree_ != this || !n->can_process()) continue;
            // Checked per node: an earlier handler may have hidden a control.
            if (need_visible && !n->is_visible_in_tree()) continue;
            (n->*hook)(event);
            if (event.handled) return true;
        }
        return false;
    };

    // The order is built again for each stage, since handlers of the stage before may have added
    // or moved nodes.
    if (deliver(input_order(false), &Node::on_input, false)) return;
    if (deliver(input_order(true), &Node::on_gui_input, true)) return;
    deliver(input_order(false), &Node::on_unhandled_input, false);
}

void SceneTree::draw_subtree(Node* node, DrawContext& ctx, bool is_group_root) {
    if (!node->visible_) return;
    // Nested layers are left to their own group; the flag exempts the layer that this group starts
    // from, which would otherwise skip itself.
    if (!is_group_root && dynamic_cast<const ScreenLayer*>(node)) return;
    node->draw(ctx);
    for (std::size_t i = 0; i < node->child_count(); ++i)
        draw_subtree(node->child(i), ctx, false);
    node->draw_after_children(ctx);
}

void SceneTree::draw(DrawContext& ctx, const GroupHook& begin_group) {
    for (const DrawGroup& g : draw_groups()) {
        // draw_subtree looks only from the group root downwards, so a layer under a hidden
        // ancestor has to be caught here.
        if (!g.root->is_visible_in_tree()) continue;
        // The hook gets a null layer for the root group.
        if (begin_group) begin_group(ctx, g.layer);
        draw_subtree(g.root, ctx, true);
    }
}

}  // namespace zibble
