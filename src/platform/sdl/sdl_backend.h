#pragma once

#include "platform/engine/backend.h"

namespace zibble {

// The desktop backend: an SdlWindow and SDL's events for the tree.
Backend make_sdl_backend(SceneTree& tree);

}  // namespace zibble
