#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/signal.h"
#include "platform/engine/node_ref.h"

namespace zibble {

class SceneTree;
class Tween;
struct InputEvent;
// Defined by the drawing layer; the tree only passes it through to draw hooks.
struct DrawContext;

// Whether a node runs while the game is paused.
//   Inherit   takes the parent's mode (the root counts as Pausable);
//   Pausable  stops while the tree is paused (no process, no input, its tweens wait);
//   Always    keeps running while paused.
enum class ProcessMode : uint8_t { Inherit, Pausable, Always };

// The base of everything that lives in the scene tree.
//
// A node owns its children. While it is inside a tree, once per frame and in
// tree order (parent before children, children in order), the tree calls
// process(delta) on every node that may run. Drawing visits the nodes in the
// same order inside their screen layer (see ScreenLayer), so later siblings
// draw over earlier ones; input visits them in the reverse order, so whatever
// is drawn on top sees an event first.
//
// Hooks, in the order they happen in a node's life:
//   on_enter_tree()      the node (parents first) has entered a tree;
//   on_ready()           once, the first time it is in a tree, after its children;
//   process(delta)       every frame while it may run;
//   on_input / on_gui_input / on_unhandled_input   the three input stages;
//   draw / draw_after_children   while it and its ancestors are visible;
//   on_exit_tree()       it is leaving the tree (children first).
//
// Never destroy a node that is inside a tree from one of its own hooks or
// signals: use queue_free(), which frees it at the end of the frame.
class Node {
  public:
    explicit Node(std::string name = "Node");
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // ----- identity and tree structure
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    Node* parent() const { return parent_; }
    std::size_t child_count() const { return children_.size(); }
    Node* child(std::size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    // Position among the parent's children; 0 for a node without parent.
    std::size_t index_in_parent() const;

    // Takes ownership and appends the child; it enters the tree at once when
    // this node is inside one. Returns the child (null when given null or a
    // node that already has a parent).
    template <typename T>
    T* add_child(std::unique_ptr<T> child) {
        T* raw = child.get();
        return add_child_node(std::unique_ptr<Node>(std::move(child))) ? raw : nullptr;
    }
    // Detaches a direct child (it leaves the tree first) and hands it back.
    std::unique_ptr<Node> remove_child(Node* child);
    // Moves a direct child to another position among its siblings.
    void move_child(Node* child, std::size_t to_index);

    // The first direct child with this name, or null.
    Node* find_child(std::string_view name) const;
    // A node by path: names separated by "/", ".." for a parent; a path that
    // starts with "/" begins at the tree's root ("/root/Session"). Null when absent.
    Node* get_node(std::string_view path) const;
    template <typename T>
    T* get_node_as(std::string_view path) const {
        return dynamic_cast<T*>(get_node(path));
    }
    bool is_ancestor_of(const Node* other) const;

    bool is_inside_tree() const { return tree_ != nullptr; }
    SceneTree* tree() const { return tree_; }

    // Frees the node (and its subtree) at the end of the frame. Without a tree
    // it is freed with its parent, or when its owner drops it.
    void queue_free();
    bool is_queued_for_deletion() const { return queued_free_; }

    // A weak reference: answers null once this node is destroyed.
    NodeRef<Node> ref() { return NodeRef<Node>(this, alive_); }
    template <typename T>
    NodeRef<T> ref_as() {
        return NodeRef<T>(static_cast<T*>(this), alive_);
    }

    // ----- processing
    ProcessMode process_mode() const { return process_mode_; }
    void set_process_mode(ProcessMode mode) { process_mode_ = mode; }
    // The mode after resolving Inherit up the ancestors.
    ProcessMode effective_process_mode() const;
    // Whether the node may run now: inside a tree that is not paused, or set to Always.
    bool can_process() const;

    // ----- visibility: hides the node and its subtree from drawing and from
    // the interface-control input stage (the other input stages still run).
    bool visible() const { return visible_; }
    void set_visible(bool visible);
    bool is_visible_in_tree() const;

    // A tween bound to this node: it runs only while the node may run (or
    // always, when asked) and dies with the node. Needs the node in a tree.
    std::shared_ptr<Tween> create_tween();
    // Runs fn at the end of the frame unless this node is freed before.
    void call_deferred(std::function<void()> fn);

    // ----- hooks (override as needed; the defaults do nothing)
    virtual void on_enter_tree() {}
    virtual void on_ready() {}
    virtual void on_exit_tree() {}
    virtual void process(double /*delta*/) {}
    // Input, stage 1: every event, before interface controls see it.
    virtual void on_input(InputEvent& /*event*/) {}
    // Input, stage 2: interface controls (hit tests are the control's own).
    virtual void on_gui_input(InputEvent& /*event*/) {}
    // Input, stage 3: events that no earlier stage marked handled.
    virtual void on_unhandled_input(InputEvent& /*event*/) {}
    virtual void draw(DrawContext& /*ctx*/) {}
    virtual void draw_after_children(DrawContext& /*ctx*/) {}
    virtual void on_visibility_changed() {}

    // ----- signals
    Signal<> tree_entered;
    Signal<> tree_exiting;
    Signal<> visibility_changed;

  private:
    friend class SceneTree;

    bool add_child_node(std::unique_ptr<Node> child);
    void propagate_enter(SceneTree* tree);
    void propagate_ready();
    void propagate_exit();
    void propagate_visibility();

    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    SceneTree* tree_ = nullptr;
    ProcessMode process_mode_ = ProcessMode::Inherit;
    bool visible_ = true;
    bool ready_done_ = false;
    bool queued_free_ = false;
    std::shared_ptr<char> alive_;
};

}  // namespace zibble
