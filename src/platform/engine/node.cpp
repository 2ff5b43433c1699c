/*
 * Keeps a tree of owned nodes and carries changes of membership and visibility through it. Adding
 * a child to a node inside a tree runs the enter pass over the new subtree and then the ready
 * pass; removing one runs the exit pass before the link is cut. The passes call hooks and signals
 * that may add, move or destroy nodes, so they walk snapshots of weak references and test them
 * again as they go. Freeing, tweens and deferred calls are handed to the SceneTree in tree_.
 */
#include "platform/engine/node.h"

#include <algorithm>
#include <array>

#include "platform/engine/scene_tree.h"
#include "platform/engine/tween.h"

namespace zibble {
namespace {

// Weak references instead of a walk over children_ itself: a hook run on one child may move or
// destroy its siblings, and a destroyed one then answers null.
std::vector<NodeRef<Node>> child_refs(Node& node) {
    std::vector<NodeRef<Node>> refs;
    refs.reserve(node.child_count());
    for (std::size_t i = 0; i < node.child_count(); ++i)
        refs.push_back(node.child(i)->ref());
    return refs;
}

}  // namespace

// The token holds no data; its lifetime is what counts. ref() hands out weak pointers to it, so
// they expire together when the destructor resets it.
Node::Node(std::string name) : name_(std::move(name)), alive_(std::make_shared<char>(0)) {}

Node::~Node() {
    // Weak references die first, so nothing reaches a half-destroyed node.
    alive_.reset();
}

std::size_t Node::index_in_parent() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return i;
    }
    return 0;
}

// The ancestor test prevents cycles: a node cannot go under its own descendant. The enter pass
// covers the new subtree before the ready pass starts.
bool Node::add_child_node(std::unique_ptr<Node> child) {
    if (!child || child->parent_ || child.get() == this || child->is_ancestor_of(this)) {
        return false;
    }
    Node* raw = child.get();
    raw->parent_ = this;
    children_.push_back(std::move(child));
    if (tree_) {
        raw->propagate_enter(tree_);
        raw->propagate_ready();
    }
    return true;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
    if (!child || child->parent_ != this) return nullptr;
    NodeRef<Node> ref = child->ref();
    if (child->tree_) child->propagate_exit();
    // An exit hook may have moved or freed it meanwhile.
    if (!ref || child->parent_ != this) return nullptr;
    // Searched after the exit pass, because its hooks may have added or removed siblings and
    // shifted the position.
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Node> out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    return out;
}

void Node::move_child(Node* child, std::size_t to_index) {
    if (!child || child->parent_ != this) return;
    const std::size_t from = child->index_in_parent();
    std::unique_ptr<Node> held = std::move(children_[from]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(from));
    // The index counts positions in the list without the child. With A, B, C, D, moving A to 2
    // gives B, C, A, D; an index of 9 is cut to 3 and puts A last.
    to_index = std::min(to_index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(to_index), std::move(held));
}

Node* Node::find_child(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
    }
    return nullptr;
}

// Eats the path one name at a time. For "/root/Session" it climbs to the topmost node, checks that
// its name is "root" and goes on with "Session". A ".." above the root, or a name not found, gives
// null.
Node* Node::get_node(std::string_view path) const {
    const Node* at = this;
    if (!path.empty() && path.front() == '/') {
        while (at->parent_)
            at = at->parent_;
        path.remove_prefix(1);
        // The first name of an absolute path is the root's own.
        const std::size_t slash = path.find('/');
        const std::string_view first = path.substr(0, slash);
        if (first != at->name_) return nullptr;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "a//b/" finds the same node as "a/b".
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = at->parent_;
        } else {
            at = at->find_child(part);
        }
        if (!at) return nullptr;
    }
    return const_cast<Node*>(at);
}

bool Node::is_ancestor_of(const Node* other) const {
    for (const Node* p = other ? other->parent_ : nullptr; p; p = p->parent_) {
        if (p == this) return true;
    }
    return false;
}

void Node::queue_free() {
    if (queued_free_) return;
    queued_free_ = true;
    if (tree_) tree_->queue_free(this);
}

ProcessMode Node::effective_process_mode() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (n->process_mode_ != ProcessMode::Inherit) return n->process_mode_;
    }
    return ProcessMode::Pausable;
}

bool Node::can_process() const {
    if (!tree_) return false;
    if (!tree_->paused()) return true;
    return effective_process_mode() == ProcessMode::Always;
}

void Node::set_visible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    propagate_visibility();
}

bool Node::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

// A child hidden by its own flag is skipped with its subtree: it was not showing before and is not
// now, so nothing changed for it.
void Node::propagate_visibility() {
    NodeRef<Node> self = ref();
    on_visibility_changed();
    if (!self) return;
    visibility_changed.emit();
    if (!self) return;
    // The children as they are now (a handler may add, move or remove some).
    // A short list is held on the stack, so showing or hiding a node
    // allocates nothing in the common case.
    const auto visit = [this](const NodeRef<Node>& c) {
        if (Node* n = c.get(); n && n->parent_ == this && n->visible_) n->propagate_visibility();
    };
    constexpr std::size_t kInline = 8;
    const std::size_t count = children_.size();
    if (count > kInline) {
        for (const auto& c : child_refs(*this))
            visit(c);
        return;
    }
    std::array<NodeRef<Node>, kInline> kids;
    for (std::size_t i = 0; i < count; ++i)
        kids[i] = children_[i]->ref();
    for (std::size_t i = 0; i < count; ++i)
        visit(kids[i]);
}

std::shared_ptr<Tween> Node::create_tween() {
    if (!tree_) return std::make_shared<Tween>(nullptr);  // never runs
    auto tween = tree_->create_tween();
    tween->bind_node(this);
    return tween;
}

void Node::call_deferred(std::function<void()> fn) {
    // Without a tree there is no end of frame to wait for, so the call is dropped.
    if (!tree_ || !fn) return;
    tree_->call_deferred([self = ref(), fn = std::move(fn)] {
        if (self) fn();
    });
}

// tree_ is set before the hook, so a child added by the hook enters through add_child_node; the
// test for a null tree_ below keeps a node from entering twice.
void Node::propagate_enter(SceneTree* tree) {
    auto kids = child_refs(*this);
    tree_ = tree;
    NodeRef<Node> self = ref();
    on_enter_tree();
    if (!self || tree_ != tree) return;
    tree_entered.emit();
    if (!self || tree_ != tree) return;
    for (auto& c : kids) {
        Node* n = c.get();
        if (n && n->parent_ == this && !n->tree_) n->propagate_enter(tree);
    }
}

// ready_done_ is set before the hook and stays set when the node leaves, so a node that is removed
// and added again gets no second on_ready().
void Node::propagate_ready() {
    NodeRef<Node> self = ref();
    for (auto& c : child_refs(*this)) {
        Node* n = c.get();
        if (n && n->parent_ == this && n->tree_) n->propagate_ready();
    }
    if (self && tree_ && !ready_done_) {
        ready_done_ = true;
        on_ready();
    }
}

// Last child first, the reverse of entering. tree_ is cleared last, so the exit hook and the
// tree_exiting handlers can still use the tree.
void Node::propagate_exit() {
    auto kids = child_refs(*this);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        Node* n = it->get();
        if (n && n->parent_ == this && n->tree_) n->propagate_exit();
    }
    NodeRef<Node> self = ref();
    on_exit_tree();
    if (!self) return;
    tree_exiting.emit();
    if (!self) return;
    tree_ = nullptr;
}

}  // namespace zibble
