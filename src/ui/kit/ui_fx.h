#pragma once

#include "platform/controls/button.h"
#include "platform/controls/control.h"

namespace zibble::ui {

// Small animations that give the interface its bounce: buttons that grow
// under the pointer, squash when pressed and spring back with a click and a
// tap (juice), controls that pop in, numbers that jump (bump) and fields that
// shake. Every effect works on the control's drawing transform only (scale
// and translation about its centre), never on its layout or the area that
// takes its input, and keeps running while the game is paused.
class UiFx {
  public:
    UiFx() = delete;

    static void juice(controls::Button* button, float hover = 1.06f, bool click_sound = true);
    static void pop_in(controls::Control* control, double delay = 0.0, float from = 0.5f,
                       double time = 0.42);
    static void bump(controls::Control* control, float amount = 1.18f, double time = 0.3);
    static void shake(controls::Control* control, float strength = 14.0f);
    // The node, if it is a control, and every control below it let pointer
    // input pass through to what lies behind.
    static void ignore_input(Node* node);
};

}  // namespace zibble::ui
