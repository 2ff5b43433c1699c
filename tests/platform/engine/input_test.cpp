#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/input_event.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"
#include "platform/engine/sdl_events.h"

namespace zibble {
namespace {

using Log = std::vector<std::string>;

// Logs every stage it sees; takes the event at the stages it is told to.
class Probe : public Node {
  public:
    Probe(std::string name, Log& log) : Node(std::move(name)), log_(log) {}
    void on_input(InputEvent& e) override {
        log_.push_back("input " + name());
        if (take_input) e.set_handled();
    }
    void on_gui_input(InputEvent& e) override {
        log_.push_back("gui " + name());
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
        steer = game->add_child(std::make_unique<Probe>("Steer", log));
        controls = game->add_child(std::make_unique<ScreenLayer>("Controls", 9));
        boost = controls->add_child(std::make_unique<Probe>("Boost", log));
    }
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
    hud_layer->set_visible(false);
    hud_button->take_gui = true;  // cannot take what it does not see
    press();
    EXPECT_EQ(log, (Log{"input HudButton", "input Boost", "input Steer", "gui Boost", "gui Steer",
                        "unhandled HudButton", "unhandled Boost", "unhandled Steer"}));
}

TEST_F(InputStages, RawStageCanConsumeAndPausedNodesSeeNothing) {
    hud_layer->set_process_mode(ProcessMode::Always);
    tree.set_paused(true);
    press();
    EXPECT_EQ(log, (Log{"input HudButton", "gui HudButton", "unhandled HudButton"}));

    log.clear();
    tree.set_paused(false);
    boost->take_input = true;
    press();
    EXPECT_EQ(log, (Log{"input HudButton", "input Boost"}));
}

TEST_F(InputStages, HandlersSeeStateThatIncludesTheirEvent) {
    bool seen_down = false;
    class Check : public Node {
      public:
        explicit Check(bool& s) : seen_(s) {}
        void on_unhandled_input(InputEvent&) override {
            seen_ = tree()->input().is_mouse_button_pressed(MouseButton::Left);
        }
        bool& seen_;
    };
    tree.root()->add_child(std::make_unique<Check>(seen_down));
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
    in.push_event(InputEvent::mouse_motion({4, 4}, {1, 2}, kTouchEmulationDevice));
    auto events = in.take_events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].position, (ScreenPoint{3, 2}));
    EXPECT_EQ(events[0].relative, (ScreenPoint{3, 2}));
    EXPECT_EQ(events[2].finger, 1);
    EXPECT_EQ(events[2].relative, (ScreenPoint{2, 0}));
    EXPECT_EQ(events[3].device, kTouchEmulationDevice);

    in.set_use_accumulated_input(false);
    in.push_event(InputEvent::mouse_motion({1, 1}, {1, 1}));
    in.push_event(InputEvent::mouse_motion({3, 2}, {2, 1}));
    events = in.take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].relative, (ScreenPoint{2, 1}));
}

// ----- SDL's events as the tree receives them

SDL_Event mouse_button_event(Uint32 which, int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event finger_event(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.dx = 0.01f;
    return e;
}

TEST(SdlEvents, MouseEventsMadeFromTouchesAreMarked) {
    SceneTree tree;
    SdlEventBridge bridge(tree);
    bridge.handle(mouse_button_event(SDL_TOUCH_MOUSEID, 10, 20, true));
    bridge.handle(mouse_button_event(0, 10, 20, false));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.which = SDL_TOUCH_MOUSEID;
    motion.motion.x = 12;
    motion.motion.xrel = 2;
    bridge.handle(motion);
    auto events = tree.input().take_events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[0].from_touch_emulation());
    EXPECT_TRUE(events[0].pressed);
    EXPECT_EQ(events[0].button, MouseButton::Left);
    EXPECT_EQ(events[0].position, (ScreenPoint{10, 20}));
    EXPECT_FALSE(events[1].from_touch_emulation());
    EXPECT_TRUE(events[2].from_touch_emulation());
    EXPECT_EQ(events[2].relative, (ScreenPoint{2, 0}));
}

TEST(SdlEvents, FingersGetTheLowestFreeIndexAndViewportUnits) {
    SceneTree tree;
    tree.viewport().set_base_size(1920, 1080);
    tree.viewport().set_window_size(960, 540);  // two units per window point
    SdlEventBridge bridge(tree);
    bridge.handle(finger_event(SDL_FINGERDOWN, 111, 0.5f, 0.5f));
    bridge.handle(finger_event(SDL_FINGERDOWN, 222, 0.25f, 0.5f));
    bridge.handle(finger_event(SDL_FINGERUP, 111, 0.5f, 0.5f));
    bridge.handle(finger_event(SDL_FINGERDOWN, 333, 0.1f, 0.1f));
    bridge.handle(finger_event(SDL_FINGERMOTION, 222, 0.3f, 0.5f));
    bridge.handle(finger_event(SDL_FINGERUP, 999, 0.3f, 0.5f));  // never went down: dropped
    auto events = tree.input().take_events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].finger, 0);
    EXPECT_EQ(events[0].position, (ScreenPoint{960, 540}));
    EXPECT_EQ(events[1].finger, 1);
    EXPECT_EQ(events[2].type, InputEvent::Type::TouchPress);
    EXPECT_FALSE(events[2].pressed);
    EXPECT_EQ(events[2].finger, 0);
    EXPECT_EQ(events[3].finger, 0);  // index 0 is free again
    EXPECT_EQ(events[4].type, InputEvent::Type::TouchDrag);
    EXPECT_EQ(events[4].finger, 1);
    EXPECT_FLOAT_EQ(events[4].position.x, 0.3f * 1920.0f);
    EXPECT_FLOAT_EQ(events[4].relative.x, 0.01f * 1920.0f);
    EXPECT_TRUE(tree.input().has_touchscreen());

    SDL_Event m = mouse_button_event(0, 100, 50, true);
    bridge.handle(m);
    events = tree.input().take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].position, (ScreenPoint{200, 100}));
}

TEST(SdlEvents, KeysByCodeAndPositionAndTheAppEvents) {
    SceneTree tree;
    SdlEventBridge bridge(tree);
    Log log;
    tree.back_requested.connect([&] { log.push_back("back"); });
    tree.close_requested.connect([&] { log.push_back("close"); });
    tree.app_paused.connect([&] { log.push_back("paused"); });

    // On a French layout the key in A's place types 'q'.
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_q;
    k.key.keysym.scancode = SDL_SCANCODE_A;
    bridge.handle(k);
    k.key.repeat = 1;
    bridge.handle(k);
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.sym = SDLK_AC_BACK;
    back.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    bridge.handle(back);
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    bridge.handle(bg);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    bridge.handle(quit);

    auto events = tree.input().take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, Key::Q);
    EXPECT_EQ(events[0].physical, PhysicalKey::A);
    EXPECT_TRUE(events[0].is_key_press(Key::Q));
    EXPECT_FALSE(events[1].is_key_press(Key::Q));  // a repeat
    EXPECT_TRUE(events[1].echo);
    EXPECT_EQ(log, (Log{"back", "paused", "close"}));
    EXPECT_TRUE(tree.quit_requested());
}

TEST(SdlEvents, WindowResizeUpdatesTheViewport) {
    SceneTree tree;
    SdlEventBridge bridge(tree);
    int changes = 0;
    tree.viewport().size_changed.connect([&] { ++changes; });
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 800;
    e.window.data2 = 1200;
    bridge.handle(e);
    EXPECT_EQ(tree.viewport().visible_size(), (ScreenPoint{800, 1200}));
    bridge.handle(e);
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace zibble
