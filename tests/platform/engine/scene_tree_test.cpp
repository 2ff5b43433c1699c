/*
 * Drives a SceneTree one iteration at a time and compares the outcome with exact expectations,
 * mostly an ordered log of strings. Rec nodes and lambdas append to a Log local to the test, so
 * the order of hooks, process calls and deferred work can be read back afterwards. Nodes are
 * handed over as unique_ptr, and the raw pointer that add_child returns serves for later access.
 * Many tests clear the log after setup, since entering the tree already writes to it.
 */
#include "platform/engine/scene_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/node.h"

namespace zibble {
namespace {

using Log = std::vector<std::string>;

// Records its hooks into a shared log.
class Rec : public Node {
  public:
    Rec(std::string name, Log& log) : Node(std::move(name)), log_(log) {}
    void on_enter_tree() override { log_.push_back("enter " + name()); }
    void on_ready() override { log_.push_back("ready " + name()); }
    void on_exit_tree() override { log_.push_back("exit " + name()); }
    // Logs before calling the handler, so "proc a" stands ahead of anything the handler itself
    // causes.
    void process(double) override {
        log_.push_back("proc " + name());
        // Calling an empty std::function throws, and most nodes here have no handler.
        if (on_process) on_process();
    }
    std::function<void()> on_process;

  private:
    // Held by reference: the Log must outlive the node, since destroying a tree still runs exit
    // hooks that write to it.
    Log& log_;
};

std::unique_ptr<Rec> rec(const std::string& name, Log& log) {
    return std::make_unique<Rec>(name, log);
}

TEST(SceneTree, LifecycleHooksRunInTreeOrder) {
    Log log;  // outlives the tree, whose exit hooks log
    SceneTree tree;
    auto a = rec("a", log);
    a->add_child(rec("a1", log));
    // add_child returns the added child, so the second call hangs a2x under a2, not under a.
    a->add_child(rec("a2", log))->add_child(rec("a2x", log));
    // No hook has run so far; attaching a brings the whole subtree in at once.
    Rec* a_raw = tree.root()->add_child(std::move(a));
    // Enter runs parent first, ready runs children first: a2x is ready before a2, and a comes
    // last, when all its descendants are ready.
    EXPECT_EQ(log, (Log{"enter a", "enter a1", "enter a2", "enter a2x", "ready a1", "ready a2x",
                        "ready a2", "ready a"}));

    log.clear();
    tree.iteration(0.016);
    EXPECT_EQ(log, (Log{"proc a", "proc a1", "proc a2", "proc a2x"}));

    log.clear();
    // remove_child hands ownership back. Dropping the result would destroy a and its children,
    // leaving nothing to add again below.
    std::unique_ptr<Node> detached = tree.root()->remove_child(a_raw);
    // Exit is the exact reverse of enter, so a child leaves while its parent is still inside.
    EXPECT_EQ(log, (Log{"exit a2x", "exit a2", "exit a1", "exit a"}));
    EXPECT_FALSE(detached->is_inside_tree());

    // Entering again does not run on_ready a second time.
    log.clear();
    tree.root()->add_child(std::move(detached));
    EXPECT_EQ(log, (Log{"enter a", "enter a1", "enter a2", "enter a2x"}));
}

TEST(SceneTree, PathsNamesAndChildOrder) {
    SceneTree tree;
    Node* a = tree.root()->add_child(std::make_unique<Node>("A"));
    Node* b = a->add_child(std::make_unique<Node>("B"));
    Node* c = a->add_child(std::make_unique<Node>("C"));
    EXPECT_EQ(tree.root()->get_node("A/B"), b);
    // ".." climbs from B to A, and the rest of the path goes down from there to the sibling C.
    EXPECT_EQ(b->get_node("../C"), c);
    // A leading slash starts at the top of the tree whichever node is asked, and the first part
    // must match the root's own name.
    EXPECT_EQ(c->get_node("/root/A/B"), b);
    EXPECT_EQ(c->get_node("/other/A"), nullptr);
    EXPECT_EQ(a->get_node("missing"), nullptr);
    // The root has no parent, so climbing above it gives null.
    EXPECT_EQ(tree.root()->get_node(".."), nullptr);

    // Moving C to index 0 pushes B from 0 to 1.
    a->move_child(c, 0);
    EXPECT_EQ(a->child(0), c);
    EXPECT_EQ(b->index_in_parent(), 1u);
    // A node cannot become its own descendant's child or get a second parent.
    EXPECT_EQ(b->add_child(tree.root()->remove_child(a)), nullptr);
}

TEST(SceneTree, NodesAddedOrFreedWhileProcessingAreSafe) {
    Log log;  // outlives the tree, whose exit hooks log
    SceneTree tree;
    Rec* a = tree.root()->add_child(rec("a", log));
    Rec* b = tree.root()->add_child(rec("b", log));
    tree.root()->add_child(rec("c", log));
    // a adds a node and frees b, which then does not process; c still does.
    a->on_process = [&] {
        // process runs again in the second iteration, when b is already destroyed and must not be
        // touched.
        if (tree.frame() == 1) {
            tree.root()->add_child(rec("new", log));
            // Resetting the returned pointer destroys b immediately, while the walk over the
            // root's children is still under way.
            tree.root()->remove_child(b).reset();
        }
    };
    log.clear();
    tree.iteration(0.01);
    // The new node enters and becomes ready at once but has to wait a frame for its first process
    // call. Removing b shifts its siblings, yet c is neither skipped nor run twice.
    EXPECT_EQ(log, (Log{"proc a", "enter new", "ready new", "exit b", "proc c"}));
    log.clear();
    tree.iteration(0.01);
    EXPECT_EQ(log, (Log{"proc a", "proc c", "proc new"}));
}

TEST(SceneTree, QueueFreeHappensAtTheEndOfTheFrame) {
    Log log;  // outlives the tree, whose exit hooks log
    SceneTree tree;
    Rec* a = tree.root()->add_child(rec("a", log));
    a->add_child(rec("kid", log));
    // Turns false once the node is destroyed, which the raw pointer a cannot show.
    NodeRef<Node> ref = a->ref();
    a->on_process = [&] {
        a->queue_free();
        a->queue_free();  // twice is once
        log.push_back("still here");
    };
    log.clear();
    tree.iteration(0.01);
    // The request leaves the frame undisturbed: the handler finishes and even the kid still
    // processes before both exit, child first.
    EXPECT_EQ(log, (Log{"proc a", "still here", "proc kid", "exit kid", "exit a"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(tree.root()->child_count(), 0u);
}

TEST(SceneTree, PauseStopsPausableNodesOnly) {
    Log log;  // outlives the tree, whose exit hooks log
    SceneTree tree;
    Rec* game = tree.root()->add_child(rec("game", log));
    game->add_child(rec("world", log));
    Rec* hud = game->add_child(rec("hud", log));
    hud->set_process_mode(ProcessMode::Always);
    hud->add_child(rec("button", log));  // inherits Always
    Rec* menu = hud->add_child(rec("menu", log));
    // An explicit mode on the node beats the one inherited from hud.
    menu->set_process_mode(ProcessMode::Pausable);  // opts out again

    tree.set_paused(true);
    log.clear();
    tree.iteration(0.01);
    // Pausing is decided node by node from the effective mode. hud runs although its parent game
    // stands still, while menu stops although its parent hud runs.
    EXPECT_EQ(log, (Log{"proc hud", "proc button"}));
    EXPECT_FALSE(game->can_process());
    EXPECT_TRUE(hud->can_process());

    tree.set_paused(false);
    log.clear();
    tree.iteration(0.01);
    EXPECT_EQ(log, (Log{"proc game", "proc world", "proc hud", "proc button", "proc menu"}));
}

TEST(SceneTree, DeferredCallsRunAtTheEndOfTheFrameInOrder) {
    Log log;  // outlives the tree, whose exit hooks log
    SceneTree tree;
    Rec* a = tree.root()->add_child(rec("a", log));
    a->on_process = [&] {
        if (tree.frame() != 1) return;
        // d1 queues another call while the queue is being emptied. It lands behind d2 but still
        // runs in the same frame.
        tree.call_deferred([&] {
            log.push_back("d1");
            tree.call_deferred([&] { log.push_back("d3 (queued by d1)"); });
        });
        tree.call_deferred([&] { log.push_back("d2"); });
        log.push_back("after queueing");
    };
    Rec* b = tree.root()->add_child(rec("b", log));
    // Queued through the node rather than the tree, so the call is dropped when b goes.
    b->call_deferred([&] { log.push_back("never: b is freed first"); });
    tree.root()->remove_child(b).reset();
    log.clear();
    tree.iteration(0.01);
    EXPECT_EQ(log, (Log{"proc a", "after queueing", "d1", "d2", "d3 (queued by d1)"}));
}

TEST(SceneTree, SelfRequeueingDeferredCallsCannotHangTheFrame) {
    SceneTree tree;
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        // Every run queues the next, so the queue never becomes empty and the frame needs a limit
        // of its own to end.
        tree.call_deferred(again);
    };
    tree.call_deferred(again);
    tree.iteration(0.01);
    // The exact limit is left open. More than one run shows that requeued calls continue within a
    // frame, and the later increase shows that the leftover call is kept for the next one.
    const int first_frame = runs;
    EXPECT_GT(first_frame, 1);
    tree.iteration(0.01);
    EXPECT_GT(runs, first_frame);
}

TEST(SceneTree, SceneSwitchReplacesOnlyTheCurrentSceneAtTheEndOfTheFrame) {
    Log log;  // outlives the tree, whose exit hooks log
    SceneTree tree;
    // The factory runs when the scene is built, not at registration, so it refers to the log
    // instead of holding a finished node.
    tree.register_scene("scenes/menu", [&] { return rec("Menu", log); });
    tree.register_scene("scenes/game", [&] { return rec("Game", log); });
    tree.add_singleton(rec("Session", log));
    // An unknown path is refused by the return value.
    EXPECT_FALSE(tree.change_scene("scenes/missing"));

    ASSERT_TRUE(tree.change_scene("scenes/menu"));
    EXPECT_EQ(tree.current_scene(), nullptr);  // not before the end of the frame
    tree.iteration(0.01);
    ASSERT_NE(tree.current_scene(), nullptr);
    EXPECT_EQ(tree.current_scene()->name(), "Menu");
    EXPECT_EQ(tree.current_scene_path(), "scenes/menu");

    // A singleton added later still stands (and processes) ahead of the scene.
    tree.add_singleton(rec("Updater", log));
    log.clear();
    // The cast holds because the registered factory builds a Rec.
    auto* menu = static_cast<Rec*>(tree.current_scene());
    menu->on_process = [&] {
        tree.change_scene("scenes/game");
        log.push_back("asked");
    };
    tree.iteration(0.01);
    // Menu finishes its process call, then exits before Game enters. Game does not process in the
    // frame that brings it in, and the singletons show no exit.
    EXPECT_EQ(log, (Log{"proc Session", "proc Updater", "proc Menu", "asked", "exit Menu",
                        "enter Game", "ready Game"}));
    EXPECT_EQ(tree.current_scene()->name(), "Game");
    EXPECT_NE(tree.singleton("Session"), nullptr);
    EXPECT_NE(tree.singleton("Updater"), nullptr);
}

TEST(SceneTree, DeferredAddChildSkipsAFreedParent) {
    Log log;  // outlives the tree, whose exit hooks log
    SceneTree tree;
    // Plain nodes write nothing, so the log shows only what becomes of the two deferred Rec nodes.
    Node* keep = tree.root()->add_child(std::make_unique<Node>("keep"));
    Node* gone = tree.root()->add_child(std::make_unique<Node>("gone"));
    tree.add_child_deferred(keep, rec("late", log));
    tree.add_child_deferred(gone, rec("orphan", log));
    tree.root()->remove_child(gone).reset();
    // keep is still alive, but its child waits for the end of the frame.
    EXPECT_EQ(keep->child_count(), 0u);
    tree.iteration(0.01);
    EXPECT_EQ(keep->child_count(), 1u);
    // The orphan never enters, so it leaves neither an enter nor an exit entry.
    EXPECT_EQ(log, (Log{"enter late", "ready late"}));
}

TEST(SceneTree, OneShotTimersFollowThePause) {
    Log log;  // outlives the tree, whose exit hooks log
    SceneTree tree;
    tree.call_after(0.05, [&] { log.push_back("always"); });
    // The trailing false ties this timer to the pause; the timer above, without it, goes on
    // counting while the tree is paused.
    tree.call_after(
        0.05, [&] { log.push_back("pausable"); }, false);
    auto cancelled = tree.call_after(0.01, [&] { log.push_back("cancelled"); });
    cancelled->cancel();
    tree.call_after(0.0, [&] { log.push_back("zero"); });

    tree.set_paused(true);
    tree.iteration(0.03);
    EXPECT_EQ(log, (Log{"zero"}));
    // 0.03 + 0.03 = 0.06 passes the 0.05 delay, but only for the timer that ignores the pause.
    tree.iteration(0.03);
    EXPECT_EQ(log, (Log{"zero", "always"}));
    tree.iteration(0.03);
    tree.set_paused(false);
    // The 0.09 spent paused did not count: the pausable timer now stands at 0.03 and fires in the
    // next step, at 0.06.
    tree.iteration(0.03);
    EXPECT_EQ(log, (Log{"zero", "always"}));
    tree.iteration(0.03);
    EXPECT_EQ(log, (Log{"zero", "always", "pausable"}));
}

TEST(SceneTree, LifecycleEventsReachTheirSignals) {
    Log log;  // outlives the tree, whose exit hooks log
    SceneTree tree;
    tree.close_requested.connect([&] { log.push_back("close"); });
    tree.focus_lost.connect([&] { log.push_back("focus lost"); });
    tree.focus_gained.connect([&] { log.push_back("focus gained"); });
    tree.app_paused.connect([&] { log.push_back("paused"); });
    tree.app_resumed.connect([&] { log.push_back("resumed"); });
    tree.back_requested.connect([&] { log.push_back("back"); });

    tree.notify_focus(false);
    tree.notify_focus(true);
    tree.notify_app_paused(true);
    tree.notify_app_paused(false);
    tree.notify_back_request();
    EXPECT_FALSE(tree.quit_requested());

    // With automatic acceptance off, a close request only emits its signal. With it on, the signal
    // is emitted as well, hence two "close" entries in the log.
    tree.set_auto_accept_quit(false);
    tree.notify_close_request();
    EXPECT_FALSE(tree.quit_requested());
    tree.set_auto_accept_quit(true);
    tree.notify_close_request();
    EXPECT_TRUE(tree.quit_requested());
    EXPECT_EQ(tree.exit_code(), 0);
    EXPECT_EQ(log,
              (Log{"focus lost", "focus gained", "paused", "resumed", "back", "close", "close"}));
}

TEST(SceneTree, TheMainTreeIsForgottenWhenItGoes) {
    // The main tree is static state shared by the whole process, so the earlier value is put back
    // at the end.
    SceneTree* before = SceneTree::main();
    {
        SceneTree tree;
        SceneTree::set_main(&tree);
        EXPECT_EQ(SceneTree::main(), &tree);
    }
    EXPECT_EQ(SceneTree::main(), nullptr);
    SceneTree::set_main(before);
}

TEST(SceneTree, VisibilityReachesTheChildrenItStartedWithWhateverTheHandlersDo) {
    // A parent with more children than fit on the stack, and one with few:
    // the first child's handler removes the last child and adds a new one.
    for (int n : {3, 12}) {
        SceneTree tree;
        Node* parent = tree.root()->add_child(std::make_unique<Node>("P"));
        std::vector<Node*> kids;
        Log seen;
        for (int i = 0; i < n; ++i) {
            Node* k = parent->add_child(std::make_unique<Node>("K" + std::to_string(i)));
            // k is captured by value because it changes with each turn of the loop.
            k->visibility_changed.connect([&seen, k] { seen.push_back(k->name()); });
            kids.push_back(k);
        }
        // Keeps the removed child alive until the turn ends, and doubles as the flag that lets the
        // handler act only once.
        std::unique_ptr<Node> removed;
        kids[0]->visibility_changed.connect([&] {
            if (removed) return;
            removed = parent->remove_child(kids.back());
            Node* added = parent->add_child(std::make_unique<Node>("New"));
            added->visibility_changed.connect([&seen] { seen.push_back("New"); });
        });
        parent->set_visible(false);
        Log want;
        // Stops one short: with n = 3 the log must hold K0 and K1. K2 was removed before its turn,
        // and New joined after the walk had begun.
        for (int i = 0; i + 1 < n; ++i)
            want.push_back("K" + std::to_string(i));
        EXPECT_EQ(seen, want) << n << " children";
    }
}

TEST(SceneTree, FocusLossReleasesWhatIsHeld) {
    SceneTree tree;
    tree.push_input(InputEvent::key_event(Key::D, PhysicalKey::D, true));
    tree.push_input(InputEvent::mouse_button(MouseButton::Left, true, {10, 10}));
    tree.push_input(InputEvent::touch(0, true, {5, 5}));
    tree.iteration(0.01);
    ASSERT_TRUE(tree.input().is_physical_key_pressed(PhysicalKey::D));
    ASSERT_TRUE(tree.input().is_mouse_button_pressed(MouseButton::Left));

    std::vector<InputEvent> seen;
    class Watch : public Node {
      public:
        explicit Watch(std::vector<InputEvent>& s) : seen_(s) {}
        // Stores a copy, so the events can be examined after the iteration.
        void on_input(InputEvent& e) override { seen_.push_back(e); }
        std::vector<InputEvent>& seen_;
    };
    // Added only after the presses were handled, so it sees nothing but the releases.
    tree.root()->add_child(std::make_unique<Watch>(seen));
    tree.notify_focus(false);
    tree.iteration(0.01);
    EXPECT_FALSE(tree.input().is_key_pressed(Key::D));
    EXPECT_FALSE(tree.input().is_physical_key_pressed(PhysicalKey::D));
    EXPECT_FALSE(tree.input().is_mouse_button_pressed(MouseButton::Left));
    EXPECT_EQ(tree.input().touch_count(), 0u);
    // One release for each thing held: key, mouse button and touch, in that order. The assertion
    // guards the indexing below.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].type, InputEvent::Type::Key);
    EXPECT_FALSE(seen[0].pressed);
    EXPECT_EQ(seen[1].type, InputEvent::Type::MouseButton);
    EXPECT_EQ(seen[2].type, InputEvent::Type::TouchPress);
    // A touch ended by focus loss is marked canceled, so a handler can tell it from a finger that
    // was lifted.
    EXPECT_TRUE(seen[2].canceled);
}

}  // namespace
}  // namespace zibble
