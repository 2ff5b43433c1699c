/*
 * These tests pin down the order in which an input event travels through the scene tree and where
 * it stops. Each event passes three stages, raw input, controls, then unhandled, and within a
 * stage nodes in higher layers come first and nodes outside any layer last. Probes write each call
 * to one shared log, so comparing the log checks order, reach and stopping point at once. Marking
 * an event as handled ends its journey, including the later stages. The last test covers the queue
 * in front of this, which merges motion before events are taken out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/input_event.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"

namespace zibble {
namespace {

using Log = std::vector<std::string>;

// Logs every stage it sees; takes the event at the stages it is told to.
class Probe : public Node {
  public:
    // The log is held by reference, so the probes of a test write into one list in call order.
    Probe(std::string name, Log& log) : Node(std::move(name)), log_(log) {}
    void on_input(InputEvent& e) override {
        log_.push_back("input " + name());
        if (take_input) e.set_handled();
    }
    void on_gui_input(InputEvent& e) override {
        log_.push_back("gui " + name());
        // Only a press is taken, so motion and releases would still travel on past a probe with
        // take_gui set.
        if (take_gui && e.is_pointer_press()) e.set_handled();
    }
    void on_unhandled_input(InputEvent& e) override {
        log_.push_back("unhandled " + name());
        if (take_unhandled) e.set_handled();
    }
    bool take_input = false;
    bool take_gui = false;
    bool take_unhandled = false;

  private:
    Log& log_;
};

// The game screen's shape: the steering input in the world, its controls in
// a layer at 9, the HUD in a layer at 10 (made before the controls layer, so
// the order number alone must put it first).
class InputStages : public ::testing::Test {
  protected:
    void SetUp() override {
        game = tree.root()->add_child(std::make_unique<Node>("Game"));
        hud_layer = game->add_child(std::make_unique<ScreenLayer>("HudLayer", 10));
        hud_button = hud_layer->add_child(std::make_unique<Probe>("HudButton", log));
        // Steer joins the game node directly, outside both layers, and is therefore visited after
        // Boost although it was added earlier.
        steer = game->add_child(std::make_unique<Probe>("Steer", log));
        controls = game->add_child(std::make_unique<ScreenLayer>("Controls", 9));
        boost = controls->add_child(std::make_unique<Probe>("Boost", log));
    }
    // Dispatching runs the three stages before it returns, so the log can be compared right after
    // the call with no frame in between.
    void press() {
        InputEvent e = InputEvent::mouse_button(MouseButton::Left, true, {100, 100});
        tree.dispatch_input(e);
    }

    Log log;  // outlives the tree, whose exit hooks log
    SceneTree tree;
    Node* game = nullptr;
    ScreenLayer* hud_layer = nullptr;
    ScreenLayer* controls = nullptr;
    Probe* hud_button = nullptr;
    Probe* steer = nullptr;
    Probe* boost = nullptr;
};

TEST_F(InputStages, EveryStageVisitsHigherLayersFirst) {
    press();
    EXPECT_EQ(log, (Log{"input HudButton", "input Boost", "input Steer",  //
                        "gui HudButton", "gui Boost", "gui Steer",        //
                        "unhandled HudButton", "unhandled Boost", "unhandled Steer"}));
    // Drawing goes the other way round from input: the group without a layer comes first, then 9,
    // then 10. What is drawn last lies on top and gets the event first.
    const auto groups = tree.draw_groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].layer, nullptr);
    EXPECT_EQ(groups[1].layer, controls);
    EXPECT_EQ(groups[2].layer, hud_layer);
}

TEST_F(InputStages, AControlThatTakesAPressKeepsItFromTheSteering) {
    hud_button->take_gui = true;
    press();
    EXPECT_EQ(log, (Log{"input HudButton", "input Boost", "input Steer", "gui HudButton"}));

    // Under it, the boost button takes presses the HUD let through.
    log.clear();
    hud_button->take_gui = false;
    boost->take_gui = true;
    press();
    EXPECT_EQ(log,
              (Log{"input HudButton", "input Boost", "input Steer", "gui HudButton", "gui Boost"}));
}

TEST_F(InputStages, HiddenLayersSkipOnlyTheControlStage) {
    // Hiding affects only the stage where controls are hit. The raw and unhandled stages still
    // reach the button, since they do not depend on what is shown.
    hud_layer->set_visible(false);
    hud_button->take_gui = true;  // cannot take what it does not see
    press();
    EXPECT_EQ(log, (Log{"input HudButton", "input Boost", "input Steer", "gui Boost", "gui Steer",
                        "unhandled HudButton", "unhandled Boost", "unhandled Steer"}));
}

TEST_F(InputStages, RawStageCanConsumeAndPausedNodesSeeNothing) {
    // The mode is set on the layer and the button below it inherits it, which is why HudButton
    // alone still logs during the pause.
    hud_layer->set_process_mode(ProcessMode::Always);
    tree.set_paused(true);
    press();
    EXPECT_EQ(log, (Log{"input HudButton", "gui HudButton", "unhandled HudButton"}));

    log.clear();
    tree.set_paused(false);
    boost->take_input = true;
    press();
    // HudButton sits in the higher layer and sees the event before Boost takes it; Steer and both
    // later stages get nothing.
    EXPECT_EQ(log, (Log{"input HudButton", "input Boost"}));
}

TEST_F(InputStages, HandlersSeeStateThatIncludesTheirEvent) {
    bool seen_down = false;
    class Check : public Node {
      public:
        explicit Check(bool& s) : seen_(s) {}
        void on_unhandled_input(InputEvent&) override {
            // The handler asks the tree's input state, not the event, so this is true only if the
            // state was updated before the handlers ran.
            seen_ = tree()->input().is_mouse_button_pressed(MouseButton::Left);
        }
        bool& seen_;
    };
    tree.root()->add_child(std::make_unique<Check>(seen_down));
    // Unlike a direct dispatch, this only queues the event; the iteration below delivers it as
    // part of a frame.
    tree.push_input(InputEvent::mouse_button(MouseButton::Left, true, {3, 4}));
    tree.iteration(0.016);
    EXPECT_TRUE(seen_down);
    EXPECT_EQ(tree.input().mouse_position(), (ScreenPoint{3, 4}));
}

TEST(InputQueue, MotionMergesWithinAFrameOnlyWhileAccumulating) {
    Input in;
    in.push_event(InputEvent::mouse_motion({1, 1}, {1, 1}));
    in.push_event(InputEvent::mouse_motion({3, 2}, {2, 1}));
    in.push_event(InputEvent::drag(0, {5, 5}, {1, 0}));
    in.push_event(InputEvent::drag(1, {9, 9}, {1, 0}));  // another finger: apart
    in.push_event(InputEvent::drag(1, {10, 9}, {1, 0}));
    // The emulated mouse motion comes from another device and stays an event of its own.
    in.push_event(InputEvent::mouse_motion({4, 4}, {1, 2}, kTouchEmulationDevice));
    auto events = in.take_events();
    // Six events become four: the mouse motion, finger 0, finger 1 and the emulated motion.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].position, (ScreenPoint{3, 2}));
    // A merged event keeps the latest position but sums the movement: (1, 1) + (2, 1) = (3, 2).
    // Keeping only the last movement would lose part of the path.
    EXPECT_EQ(events[0].relative, (ScreenPoint{3, 2}));
    EXPECT_EQ(events[2].finger, 1);
    EXPECT_EQ(events[2].relative, (ScreenPoint{2, 0}));
    EXPECT_EQ(events[3].device, kTouchEmulationDevice);

    in.set_use_accumulated_input(false);
    in.push_event(InputEvent::mouse_motion({1, 1}, {1, 1}));
    in.push_event(InputEvent::mouse_motion({3, 2}, {2, 1}));
    events = in.take_events();
    // Exactly two events also shows that the earlier take emptied the queue.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].relative, (ScreenPoint{2, 1}));
}

}  // namespace
}  // namespace zibble
