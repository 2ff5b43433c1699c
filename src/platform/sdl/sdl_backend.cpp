/*
 * Pairs a still unopened SDL window with an event bridge bound to the caller's tree, which must
 * outlive the bridge's use.
 */
#include "platform/sdl/sdl_backend.h"

#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_window.h"

namespace zibble {

Backend make_sdl_backend(SceneTree& tree) {
    Backend b;
    b.window = std::make_unique<SdlWindow>();
    b.events = std::make_unique<SdlEventBridge>(tree);
    return b;
}

}  // namespace zibble
