#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/viewport.h"

namespace zibble {

// Key codes: the key's meaning in the current layout. The values are SDL's
// key codes, so any key SDL knows can be named with static_cast<Key>(...).
enum class Key : int32_t {
    Unknown = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Num0 = '0',
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    A = 'a',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    Home = (1 << 30) | 74,
    End = (1 << 30) | 77,
    Right = (1 << 30) | 79,
    Left = (1 << 30) | 80,
    Down = (1 << 30) | 81,
    Up = (1 << 30) | 82,
    KpEnter = (1 << 30) | 88,
    AcBack = (1 << 30) | 270,
};

// Physical keys: the key at a position of a US layout, whatever the layout
// says it means. The values are SDL's scancodes.
enum class PhysicalKey : int32_t {
    Unknown = 0,
    A = 4,
    D = 7,
    S = 22,
    W = 26,
    Return = 40,
    Escape = 41,
    Space = 44,
    Right = 79,
    Left = 80,
    Down = 81,
    Up = 82,
    AcBack = 270,
};

enum class MouseButton : uint8_t { None = 0, Left = 1, Middle = 2, Right = 3, X1 = 4, X2 = 5 };

constexpr uint32_t mouse_button_bit(MouseButton b) {
    return b == MouseButton::None ? 0u : (1u << (static_cast<uint32_t>(b) - 1));
}

// Modifier bits of key and pointer events.
enum KeyMod : uint16_t {
    kModShift = 1 << 0,
    kModCtrl = 1 << 1,
    kModAlt = 1 << 2,
    kModMeta = 1 << 3,
};

// The device id of mouse events that the platform synthesised from a touch.
inline constexpr int kTouchEmulationDevice = -1;

// One input event as the tree delivers it. Positions and distances are in
// interface units (the visible viewport's coordinates).
struct InputEvent {
    enum class Type : uint8_t {
        Key,          // key, physical, pressed, echo, mods
        Text,         // text (UTF-8) typed while text input is on
        MouseButton,  // button, pressed, double_click, position, button_mask
        MouseMotion,  // position, relative (this event's own movement), button_mask
        MouseWheel,   // wheel_x, wheel_y (positive y: away from the user), position
        TouchPress,   // finger, pressed (false: released), canceled, position
        TouchDrag,    // finger, position, relative
    };

    Type type = Type::Key;
    int device = 0;
    bool handled = false;

    Key key = Key::Unknown;
    PhysicalKey physical = PhysicalKey::Unknown;
    bool pressed = false;
    bool echo = false;  // a key repeat while held
    uint16_t mods = 0;

    std::string text;

    ScreenPoint position;
    ScreenPoint relative;
    MouseButton button = MouseButton::None;
    uint32_t button_mask = 0;
    bool double_click = false;
    float wheel_x = 0.0f;
    float wheel_y = 0.0f;

    int finger = -1;        // touch index: 0 for the first finger down, and so on
    bool canceled = false;  // the system took the touch away

    void set_handled() { handled = true; }
    bool from_touch_emulation() const {
        return device == kTouchEmulationDevice &&
               (type == Type::MouseButton || type == Type::MouseMotion || type == Type::MouseWheel);
    }
    bool is_pointer() const { return type != Type::Key && type != Type::Text; }
    // A key press (not a repeat) of this key code.
    bool is_key_press(Key k) const { return type == Type::Key && pressed && !echo && key == k; }
    // A press of a pointer: a mouse button or a touch going down.
    bool is_pointer_press() const {
        return (type == Type::MouseButton || type == Type::TouchPress) && pressed;
    }

    static InputEvent key_event(Key k, PhysicalKey p, bool pressed, bool echo = false);
    static InputEvent mouse_button(MouseButton b, bool pressed, ScreenPoint at, int device = 0);
    static InputEvent mouse_motion(ScreenPoint at, ScreenPoint relative, int device = 0);
    static InputEvent touch(int finger, bool pressed, ScreenPoint at, bool canceled = false);
    static InputEvent drag(int finger, ScreenPoint at, ScreenPoint relative);
};

}  // namespace zibble
