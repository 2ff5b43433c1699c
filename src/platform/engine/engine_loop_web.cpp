// The frame loop in the browser: one frame per animation frame of the page.
// The page must get control back between frames, so run() hands the loop to
// the browser and does not return; objects on the caller's stack stay alive,
// since the stack is left where it stands.
#include <emscripten/emscripten.h>

#include "platform/engine/engine.h"

namespace zibble {

int Engine::run() {
    frame_budget_ = 0.0;  // the browser paces the frames; a page cannot sleep
    emscripten_set_main_loop_arg(
        [](void* self) {
            if (!static_cast<Engine*>(self)->run_frame()) emscripten_cancel_main_loop();
        },
        this, 0, 1);
    return tree_->exit_code();  // not reached
}

}  // namespace zibble
