/*
 * Feeds hand-made SDL events to SdlEventBridge and checks what reaches the scene tree. Input
 * events travel through handle() into the tree's input queue and are fetched in order with
 * take_events(), while back, pause, close and resize come out as signals or viewport changes. The
 * bridge remembers which fingers are down between calls, so the order of the events matters in the
 * touch test. No SDL window is needed, since the events are filled in directly.
 */
#include "platform/sdl/sdl_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/input_event.h"
#include "platform/engine/scene_tree.h"

namespace zibble {
namespace {

using Log = std::vector<std::string>;

// ----- SDL's events as the tree receives them

SDL_Event mouse_button_event(Uint32 which, int x, int y, bool down) {
    // Zeroing the whole union first leaves the fields not set here at a known value.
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

// SDL gives finger positions as fractions of the window from 0 to 1, not as pixels. The fixed dx
// of 0.01 is what the drag's relative movement is later computed from.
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
    // SDL_TOUCH_MOUSEID is the device id SDL puts on mouse events it makes up from touches; the
    // release below carries id 0, an ordinary mouse, and must stay unmarked.
    bridge.handle(mouse_button_event(SDL_TOUCH_MOUSEID, 10, 20, true));
    bridge.handle(mouse_button_event(0, 10, 20, false));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.which = SDL_TOUCH_MOUSEID;
    motion.motion.x = 12;
    motion.motion.xrel = 2;
    bridge.handle(motion);
    auto events = tree.input().take_events();
    // The marked events are delivered too; dropping them is left to whoever reads the flag.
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
    // 1920 / 960 = 2 and 1080 / 540 = 2, so both axes scale alike.
    tree.viewport().set_window_size(960, 540);  // two units per window point
    SdlEventBridge bridge(tree);
    bridge.handle(finger_event(SDL_FINGERDOWN, 111, 0.5f, 0.5f));
    bridge.handle(finger_event(SDL_FINGERDOWN, 222, 0.25f, 0.5f));
    // Lifting 111 frees index 0 while 222 keeps index 1. The next new finger, 333, therefore gets
    // 0 and not 2, and the later drag of 222 still reports 1.
    bridge.handle(finger_event(SDL_FINGERUP, 111, 0.5f, 0.5f));
    bridge.handle(finger_event(SDL_FINGERDOWN, 333, 0.1f, 0.1f));
    bridge.handle(finger_event(SDL_FINGERMOTION, 222, 0.3f, 0.5f));
    bridge.handle(finger_event(SDL_FINGERUP, 999, 0.3f, 0.5f));  // never went down: dropped
    auto events = tree.input().take_events();
    // Six events went in and five came out, the missing one being the release of the unknown
    // finger 999.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].finger, 0);
    // Half of the base size: 0.5 * 1920 = 960 and 0.5 * 1080 = 540.
    EXPECT_EQ(events[0].position, (ScreenPoint{960, 540}));
    EXPECT_EQ(events[1].finger, 1);
    EXPECT_EQ(events[2].type, InputEvent::Type::TouchPress);
    EXPECT_FALSE(events[2].pressed);
    EXPECT_EQ(events[2].finger, 0);
    EXPECT_EQ(events[3].finger, 0);  // index 0 is free again
    EXPECT_EQ(events[4].type, InputEvent::Type::TouchDrag);
    EXPECT_EQ(events[4].finger, 1);
    // Fractions are multiplied by the base width, giving about 576 for the position and 19.2 for
    // the movement.
    EXPECT_FLOAT_EQ(events[4].position.x, 0.3f * 1920.0f);
    EXPECT_FLOAT_EQ(events[4].relative.x, 0.01f * 1920.0f);
    EXPECT_TRUE(tree.input().has_touchscreen());

    // Mouse positions come in window points instead, so (100, 50) is doubled to (200, 100). The
    // queue holds this one event because the earlier take emptied it.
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
    // Each handler appends to one log, so the order of the signals can be checked as well as their
    // arrival.
    tree.back_requested.connect([&] { log.push_back("back"); });
    tree.close_requested.connect([&] { log.push_back("close"); });
    tree.app_paused.connect([&] { log.push_back("paused"); });

    // On a French layout the key in A's place types 'q'.
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_q;
    k.key.keysym.scancode = SDL_SCANCODE_A;
    bridge.handle(k);
    // The same event again with the repeat flag set, as SDL sends while a key is held down.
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
    // Only the two Q events are queued; the back key turns into a signal and leaves no key event
    // behind.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, Key::Q);
    EXPECT_EQ(events[0].physical, PhysicalKey::A);
    EXPECT_TRUE(events[0].is_key_press(Key::Q));
    EXPECT_FALSE(events[1].is_key_press(Key::Q));  // a repeat
    EXPECT_TRUE(events[1].echo);
    EXPECT_EQ(log, (Log{"back", "paused", "close"}));
    // The quit event both emits close_requested and leaves this flag set.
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
    // No base size was set here, so the visible size equals the window size.
    EXPECT_EQ(tree.viewport().visible_size(), (ScreenPoint{800, 1200}));
    // A second event with the same size must not signal again, hence one change and not two.
    bridge.handle(e);
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace zibble
