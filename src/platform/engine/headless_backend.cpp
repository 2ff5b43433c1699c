/*
 * Opens a window that exists only as stored state, and pairs it with an event source that delivers
 * nothing.
 */
#include "platform/engine/headless_backend.h"

#include <memory>

#include "platform/engine/scene_tree.h"

namespace zibble {

bool HeadlessWindow::open(const WindowOptions& options, std::string* error) {
    // Checked before anything is stored, so a refused open leaves the earlier size, title and open
    // state unchanged.
    if (options.width <= 0 || options.height <= 0) {
        if (error) *error = "window: a size of at least 1 x 1 is needed";
        return false;
    }
    width_ = options.width;
    height_ = options.height;
    title_ = options.title;
    open_ = true;
    return true;
}

Backend make_headless_backend(SceneTree&) {
    Backend b;
    b.window = std::make_unique<HeadlessWindow>();
    b.events = std::make_unique<HeadlessEvents>();
    return b;
}

}  // namespace zibble
