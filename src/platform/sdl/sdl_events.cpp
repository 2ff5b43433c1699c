/*
 * Drains SDL's queue and turns each event it knows into calls on the scene tree. pump() feeds
 * handle(), which converts positions through the viewport, then sends input by push_input() and
 * changes of the application's state by the notify calls. The one state kept here is the finger
 * table, which maps SDL's touch and finger ids to small indices: a finger going down adds an
 * entry, motion looks it up, and a lift or loss of focus removes it.
 */
#include "platform/sdl/sdl_events.h"

#include <SDL.h>

#include <algorithm>

#include "platform/engine/input_event.h"
#include "platform/engine/scene_tree.h"

namespace zibble {
namespace {

// Our key and mouse values are SDL's own.
static_assert(static_cast<int32_t>(Key::Right) == SDLK_RIGHT);
// handle() casts SDL's key codes, scancodes and buttons straight to these enums. A constant that
// drifted would deliver one key as another, so the build stops here instead.
static_assert(static_cast<int32_t>(Key::KpEnter) == SDLK_KP_ENTER);
static_assert(static_cast<int32_t>(Key::AcBack) == SDLK_AC_BACK);
static_assert(static_cast<int32_t>(Key::Return) == SDLK_RETURN);
static_assert(static_cast<int32_t>(Key::A) == SDLK_a);
static_assert(static_cast<int32_t>(PhysicalKey::A) == SDL_SCANCODE_A);
static_assert(static_cast<int32_t>(PhysicalKey::D) == SDL_SCANCODE_D);
static_assert(static_cast<int32_t>(PhysicalKey::W) == SDL_SCANCODE_W);
static_assert(static_cast<int32_t>(PhysicalKey::AcBack) == SDL_SCANCODE_AC_BACK);
static_assert(static_cast<int>(MouseButton::Left) == SDL_BUTTON_LEFT);
static_assert(static_cast<int>(MouseButton::Right) == SDL_BUTTON_RIGHT);
// Motion events copy SDL's button state as it is, so the bits must agree too: the right button is
// number 3 and its bit is 1 << 2, which is 4.
static_assert(mouse_button_bit(MouseButton::Right) == SDL_BUTTON_RMASK);

// SDL's masks cover the left and right key of each kind, so either Shift gives kModShift. Lock
// keys such as Caps Lock are dropped.
uint16_t mods_of(Uint16 sdl) {
    uint16_t m = 0;
    if (sdl & KMOD_SHIFT) m |= kModShift;
    if (sdl & KMOD_CTRL) m |= kModCtrl;
    if (sdl & KMOD_ALT) m |= kModAlt;
    if (sdl & KMOD_GUI) m |= kModMeta;
    return m;
}

// For mouse events, which carry no modifiers of their own; key events bring theirs along.
uint16_t current_mods() {
    return mods_of(static_cast<Uint16>(SDL_GetModState()));
}

int device_of(Uint32 which) {
    return which == SDL_TOUCH_MOUSEID ? kTouchEmulationDevice : static_cast<int>(which);
}

}  // namespace

// Both ids must match, because a finger id belongs to its touch device. Answers -1 for a finger
// that is not in the table.
int SdlEventBridge::finger_index(int64_t touch, int64_t finger) const {
    for (const Finger& f : fingers_) {
        if (f.touch == touch && f.finger == finger) return f.index;
    }
    return -1;
}

int SdlEventBridge::finger_down(int64_t touch, int64_t finger) {
    // A second down for a finger already held keeps its index, so the table has one entry per
    // finger.
    if (int known = finger_index(touch, finger); known >= 0) return known;
    int index = 0;
    // With indices 0 and 2 held, 0 is taken and 1 is free, so the new finger gets 1. The search
    // ends because n fingers can block at most n indices.
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [&](const Finger& f) { return f.index == index; })) {
        ++index;
    }
    fingers_.push_back(Finger{touch, finger, index});
    return index;
}

void SdlEventBridge::finger_up(int64_t touch, int64_t finger) {
    std::erase_if(fingers_,
                  [&](const Finger& f) { return f.touch == touch && f.finger == finger; });
}

void SdlEventBridge::pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
}

void SdlEventBridge::handle(const SDL_Event& e) {
    Viewport& vp = tree_.viewport();
    auto units = [&](float x, float y) { return vp.to_units(ScreenPoint{x, y}); };
    // Touch coordinates are fractions of the window.
    auto touch_units = [&](float fx, float fy) {
        // In a window 800 points wide, a fraction of 0.25 becomes point 200, which the viewport
        // then turns into units.
        const ScreenPoint w = vp.window_size();
        return vp.to_units(ScreenPoint{fx * w.x, fy * w.y});
    };

    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            tree_.notify_close_request();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            tree_.notify_app_paused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            tree_.notify_app_paused(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                // Sent for every change of size, also one made by the program. The data is in
                // window points, like the mouse positions, not in drawable pixels.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    vp.set_window_size(static_cast<float>(e.window.data1),
                                       static_cast<float>(e.window.data2));
                    break;
                // A finger still on the glass is unknown from here on: its later motion and lift
                // get index -1 and are dropped until it goes down anew.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    fingers_.clear();  // the tree cancels every touch
                    tree_.notify_focus(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    tree_.notify_focus(true);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The back key never reaches the tree as a key event, neither press nor release. Only
            // the first press counts, so holding it asks once.
            if (e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
                if (e.type == SDL_KEYDOWN && !e.key.repeat) tree_.notify_back_request();
                break;
            }
            InputEvent ev = InputEvent::key_event(static_cast<Key>(e.key.keysym.sym),
                                                  static_cast<PhysicalKey>(e.key.keysym.scancode),
                                                  e.type == SDL_KEYDOWN, e.key.repeat != 0);
            ev.mods = mods_of(e.key.keysym.mod);
            tree_.push_input(std::move(ev));
            break;
        }
        // Typed text comes apart from the keys, so one press can give both a key event and a text
        // event.
        case SDL_TEXTINPUT: {
            InputEvent ev;
            ev.type = InputEvent::Type::Text;
            ev.text = e.text.text;
            tree_.push_input(std::move(ev));
            break;
        }
        case SDL_MOUSEMOTION: {
            // Relative motion is a distance, so it is only scaled and does not go through
            // to_units(), which maps positions. At 0.5 units per point, 10 points become 5 units.
            const float upp = vp.units_per_point();
            InputEvent ev = InputEvent::mouse_motion(
                units(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                ScreenPoint{static_cast<float>(e.motion.xrel) * upp,
                            static_cast<float>(e.motion.yrel) * upp},
                device_of(e.motion.which));
            ev.button_mask = e.motion.state;
            ev.mods = current_mods();
            tree_.push_input(std::move(ev));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            InputEvent ev = InputEvent::mouse_button(
                static_cast<MouseButton>(e.button.button), e.type == SDL_MOUSEBUTTONDOWN,
                units(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                device_of(e.button.which));
            // SDL counts quick clicks in a row, so a third one is marked as well; a release never
            // is.
            ev.double_click = e.type == SDL_MOUSEBUTTONDOWN && e.button.clicks >= 2;
            const uint32_t bit = mouse_button_bit(ev.button);
            // SDL's button events carry no mask of held buttons, so it is worked out from the
            // tree's mask before this event. With mask 1, pressing the right button (bit 4) gives
            // 5, and releasing it gives 1 again.
            ev.button_mask = ev.pressed ? (tree_.input().button_mask() | bit)
                                        : (tree_.input().button_mask() & ~bit);
            ev.mods = current_mods();
            tree_.push_input(std::move(ev));
            break;
        }
        case SDL_MOUSEWHEEL: {
            InputEvent ev;
            ev.type = InputEvent::Type::MouseWheel;
            ev.device = device_of(e.wheel.which);
            // SDL reports reversed amounts when the direction is flipped, so a flipped -1 becomes
            // 1 here.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            ev.wheel_x = e.wheel.preciseX * flip;
            ev.wheel_y = e.wheel.preciseY * flip;
            ev.position = tree_.input().mouse_position();
            ev.mods = current_mods();
            tree_.push_input(std::move(ev));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            const bool down = e.type == SDL_FINGERDOWN;
            int index = down ? finger_down(e.tfinger.touchId, e.tfinger.fingerId)
                             : finger_index(e.tfinger.touchId, e.tfinger.fingerId);
            if (index < 0) break;  // a lift we never saw go down
            // The entry goes only after its index was read above, since the lift must still carry
            // that index. The next finger down may then take it.
            if (!down) finger_up(e.tfinger.touchId, e.tfinger.fingerId);
            tree_.input().set_has_touchscreen(true);
            tree_.push_input(InputEvent::touch(index, down, touch_units(e.tfinger.x, e.tfinger.y)));
            break;
        }
        case SDL_FINGERMOTION: {
            int index = finger_index(e.tfinger.touchId, e.tfinger.fingerId);
            if (index < 0) break;
            // Motion deltas are fractions of the window too: 0.1 across 800 points is 80 points,
            // then scaled to units.
            const ScreenPoint w = vp.window_size();
            const float upp = vp.units_per_point();
            tree_.push_input(
                InputEvent::drag(index, touch_units(e.tfinger.x, e.tfinger.y),
                                 ScreenPoint{e.tfinger.dx * w.x * upp, e.tfinger.dy * w.y * upp}));
            break;
        }
        default:
            break;
    }
}

}  // namespace zibble
