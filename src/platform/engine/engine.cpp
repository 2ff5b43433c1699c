/*
 * Owns the tree, window and events, and drives them one frame at a time. start() must succeed
 * before run_frame() does any work.
 */
#include "platform/engine/engine.h"

#include <chrono>
#include <thread>

#include "platform/sys/clock.h"

namespace zibble {

// The tree must exist first, because the backend's events are bound to it.
Engine::Engine(const BackendFactory& make_backend) : tree_(std::make_unique<SceneTree>()) {
    Backend backend = make_backend(*tree_);
    window_ = std::move(backend.window);
    events_ = std::move(backend.events);
    tree_->set_window(window_.get());
    SceneTree::set_main(tree_.get());
}

Engine::~Engine() {
    // Nodes go before the window, so none outlives the GL context it drew with.
    tree_.reset();
    events_.reset();
    window_->close();
}

bool Engine::start(const EngineOptions& options, std::string* error) {
    // The window opens first: its size, touch screen and vsync state are read below.
    if (!window_->open(options.window, error)) return false;
    tree_->viewport().set_base_size(options.base_width, options.base_height);
    tree_->viewport().set_window_size(static_cast<float>(window_->width()),
                                      static_cast<float>(window_->height()));
    tree_->input().set_has_touchscreen(window_->has_touchscreen());
    double fps = options.max_fps;
    if (fps <= 0.0 && !window_->vsync_active()) fps = 60.0;
    frame_budget_ = fps > 0.0 ? 1.0 / fps : 0.0;
    // Starts the clock here so that the first delta leaves out the time spent opening the window.
    last_usec_ = monotonic_usec();
    started_ = true;
    return true;
}

bool Engine::run_frame() {
    if (!started_ || tree_->quit_requested()) return false;
    const uint64_t begin = monotonic_usec();
    // Measured from frame start to frame start, so it includes the previous frame's sleep.
    last_delta_ = static_cast<double>(begin - last_usec_) / 1e6;
    last_usec_ = begin;

    events_->pump();
    tree_->iteration(last_delta_);

    window_->begin_frame(clear_[0], clear_[1], clear_[2]);
    if (draw_hook_) draw_hook_(*tree_, *window_);
    window_->swap();

    if (frame_budget_ > 0.0) {
        const double spent = static_cast<double>(monotonic_usec() - begin) / 1e6;
        // At 60 frames per second the budget is about 16.7 ms; a frame that took 5 ms sleeps 11.7.
        // A late frame does not sleep.
        if (spent < frame_budget_) {
            std::this_thread::sleep_for(std::chrono::duration<double>(frame_budget_ - spent));
        }
    }
    return !tree_->quit_requested();
}

}  // namespace zibble
