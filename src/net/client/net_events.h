#pragma once

#include <cstdint>
#include <deque>

#include "net/protocol/events.h"

namespace zibble {

// One received event with the tick of the message that carried it.
struct QueuedEvent {
    Protocol::Event ev;
    int64_t tick = 0;
};

// Events waiting for the render clock, in arrival order; only ever looked at
// from the front.
using EventQueue = std::deque<QueuedEvent>;

}  // namespace zibble
