#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/backend.h"

union SDL_Event;

namespace zibble {

class SceneTree;

// Turns SDL's events into the tree's input events and application events.
//
// Mouse and touch positions become interface units through the tree's
// viewport; mouse events that SDL made from a touch carry the device id
// kTouchEmulationDevice; touches get finger indices (the lowest free index
// when a finger goes down, freed when it lifts). Window size changes update
// the viewport; quit, focus, background and back requests become the tree's
// application events.
class SdlEventBridge final : public EventBridge {
  public:
    explicit SdlEventBridge(SceneTree& tree) : tree_(tree) {}

    void handle(const SDL_Event& event);
    // Handles every event SDL has queued.
    void pump() override;

  private:
    int finger_down(int64_t touch, int64_t finger);
    int finger_index(int64_t touch, int64_t finger) const;
    void finger_up(int64_t touch, int64_t finger);

    SceneTree& tree_;
    struct Finger {
        int64_t touch;
        int64_t finger;
        int index;
    };
    std::vector<Finger> fingers_;
};

}  // namespace zibble
