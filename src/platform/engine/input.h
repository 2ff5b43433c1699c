#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/engine/input_event.h"

namespace zibble {

// The app-wide input state and the queue of events waiting for the frame.
//
// Events are queued as they come from the platform (or from a test) and the
// tree delivers them at the start of the next frame; the held keys, buttons,
// touches and the mouse position change as each event is delivered, so a
// handler that asks sees the state including its own event.
//
// Accumulation (on by default): a mouse motion or touch drag queued right after
// another one of the same device, finger and buttons merges into it (the newer
// position, the summed movement). Turn it off to get every event apart.
class Input {
  public:
    bool is_key_pressed(Key key) const { return keys_.count(static_cast<int32_t>(key)) != 0; }
    bool is_physical_key_pressed(PhysicalKey key) const {
        return physical_.count(static_cast<int32_t>(key)) != 0;
    }
    bool is_mouse_button_pressed(MouseButton b) const {
        return (buttons_ & mouse_button_bit(b)) != 0;
    }
    uint32_t button_mask() const { return buttons_; }
    ScreenPoint mouse_position() const { return mouse_; }
    bool is_touch_down(int finger) const { return touches_.count(finger) != 0; }
    std::size_t touch_count() const { return touches_.size(); }

    bool has_touchscreen() const { return has_touchscreen_; }
    void set_has_touchscreen(bool on) { has_touchscreen_ = on; }

    bool use_accumulated_input() const { return accumulate_; }
    void set_use_accumulated_input(bool on) { accumulate_ = on; }

    // Queues an event for the next frame.
    void push_event(InputEvent event);
    std::size_t queued_count() const { return queue_.size(); }
    // Queues releases of every held key and button and cancels every touch
    // (the window lost focus: nothing stays stuck down).
    void release_all();

    // Used by the tree: hands over the queue, and applies one event to the state.
    std::vector<InputEvent> take_events();
    void apply_state(const InputEvent& event);

  private:
    std::set<int32_t> keys_;
    std::set<int32_t> physical_;
    std::set<std::pair<int32_t, int32_t>> held_;  // (key, physical) of each held key
    uint32_t buttons_ = 0;
    ScreenPoint mouse_;
    std::map<int, ScreenPoint> touches_;
    bool has_touchscreen_ = false;
    bool accumulate_ = true;
    std::vector<InputEvent> queue_;
};

}  // namespace zibble
