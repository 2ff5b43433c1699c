/*
 * Builds input events, queues them and tracks what is held down. push_event() and release_all()
 * only add to the queue; the held state changes when apply_state() is given an event, so it lags
 * behind the queue until the events taken with take_events() are applied.
 */
#include "platform/engine/input.h"

#include <utility>

namespace zibble {

InputEvent InputEvent::key_event(Key k, PhysicalKey p, bool pressed, bool echo) {
    InputEvent e;
    e.type = Type::Key;
    e.key = k;
    e.physical = p;
    e.pressed = pressed;
    e.echo = echo;
    return e;
}

InputEvent InputEvent::mouse_button(MouseButton b, bool pressed, ScreenPoint at, int device) {
    InputEvent e;
    e.type = Type::MouseButton;
    e.button = b;
    e.pressed = pressed;
    e.position = at;
    e.device = device;
    return e;
}

InputEvent InputEvent::mouse_motion(ScreenPoint at, ScreenPoint relative, int device) {
    InputEvent e;
    e.type = Type::MouseMotion;
    e.position = at;
    e.relative = relative;
    e.device = device;
    return e;
}

InputEvent InputEvent::touch(int finger, bool pressed, ScreenPoint at, bool canceled) {
    InputEvent e;
    e.type = Type::TouchPress;
    e.finger = finger;
    e.pressed = pressed;
    e.position = at;
    e.canceled = canceled;
    return e;
}

InputEvent InputEvent::drag(int finger, ScreenPoint at, ScreenPoint relative) {
    InputEvent e;
    e.type = Type::TouchDrag;
    e.finger = finger;
    e.position = at;
    e.relative = relative;
    return e;
}

namespace {

// Only movements merge. A change of buttons or modifiers keeps two motions apart, so a drag is not
// blended into plain hovering, and each finger keeps its own drags.
bool can_merge(const InputEvent& a, const InputEvent& b) {
    if (a.type != b.type || a.device != b.device || a.handled || b.handled) return false;
    if (a.type == InputEvent::Type::MouseMotion) {
        return a.button_mask == b.button_mask && a.mods == b.mods;
    }
    if (a.type == InputEvent::Type::TouchDrag) return a.finger == b.finger;
    return false;
}

}  // namespace

void Input::push_event(InputEvent event) {
    // Only the newest queued event is a candidate, so movement never crosses a click or key
    // between. Relative steps add up while the position is replaced: steps of 3 and 4 become one
    // of 7 at the later position.
    if (accumulate_ && !queue_.empty() && can_merge(queue_.back(), event)) {
        InputEvent& last = queue_.back();
        last.position = event.position;
        last.relative.x += event.relative.x;
        last.relative.y += event.relative.y;
        return;
    }
    queue_.push_back(std::move(event));
}

// Queues a release for everything the applied state holds. The state itself is left alone until
// those releases are applied.
void Input::release_all() {
    for (const auto& [k, p] : held_) {
        queue_.push_back(
            InputEvent::key_event(static_cast<Key>(k), static_cast<PhysicalKey>(p), false));
    }
    for (uint8_t b = 1; b <= 5; ++b) {
        auto button = static_cast<MouseButton>(b);
        if (is_mouse_button_pressed(button)) {
            queue_.push_back(InputEvent::mouse_button(button, false, mouse_));
        }
    }
    for (const auto& [finger, at] : touches_) {
        // Marked as cancelled, at the finger's last known position, so it can be told from a real
        // lift.
        queue_.push_back(InputEvent::touch(finger, false, at, true));
    }
}

std::vector<InputEvent> Input::take_events() {
    std::vector<InputEvent> out;
    // The swap empties the queue, so events pushed while this batch is handled wait for the next
    // one.
    out.swap(queue_);
    return out;
}

void Input::apply_state(const InputEvent& e) {
    switch (e.type) {
        case InputEvent::Type::Key: {
            const auto k = static_cast<int32_t>(e.key);
            const auto p = static_cast<int32_t>(e.physical);
            if (e.pressed) {
                // Keeps both codes together so that release_all() can send one release carrying
                // the pair.
                held_.insert({k, p});
            } else {
                std::erase_if(held_, [&](const auto& pair) {
                    // A zero code matches nothing; otherwise a release lacking one code would drop
                    // every pair that lacks it too.
                    return (p != 0 && pair.second == p) || (k != 0 && pair.first == k);
                });
            }
            if (e.key != Key::Unknown) {
                if (e.pressed)
                    keys_.insert(static_cast<int32_t>(e.key));
                else
                    keys_.erase(static_cast<int32_t>(e.key));
            }
            if (e.physical != PhysicalKey::Unknown) {
                if (e.pressed)
                    physical_.insert(static_cast<int32_t>(e.physical));
                else
                    physical_.erase(static_cast<int32_t>(e.physical));
            }
            break;
        }
        case InputEvent::Type::MouseButton:
            // Clicks and wheel events carry a position as well, so the pointer is current even
            // without a motion before them.
            mouse_ = e.position;
            if (e.pressed)
                buttons_ |= mouse_button_bit(e.button);
            else
                buttons_ &= ~mouse_button_bit(e.button);
            break;
        case InputEvent::Type::MouseMotion:
        case InputEvent::Type::MouseWheel:
            mouse_ = e.position;
            break;
        case InputEvent::Type::TouchPress:
            if (e.pressed)
                touches_[e.finger] = e.position;
            else
                touches_.erase(e.finger);
            break;
        case InputEvent::Type::TouchDrag:
            // A drag of a finger that is not down is ignored; storing it would make release_all()
            // cancel a touch that never began.
            if (touches_.count(e.finger)) touches_[e.finger] = e.position;
            break;
        case InputEvent::Type::Text:
            break;
    }
}

}  // namespace zibble
