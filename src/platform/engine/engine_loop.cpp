/*
 * Runs frames until one returns false, then answers the exit code.
 */
#include "platform/engine/engine.h"

namespace zibble {

int Engine::run() {
    while (run_frame()) {
    }
    return tree_->exit_code();
}

}  // namespace zibble
