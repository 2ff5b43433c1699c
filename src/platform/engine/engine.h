#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/backend.h"
#include "platform/engine/scene_tree.h"

namespace zibble {

struct EngineOptions {
    WindowOptions window;
    // Frames per second at most; 0 means: wait for the display where swaps
    // do, else 60.
    double max_fps = 0.0;
    // The base size of the interface (0 × 0: one unit per window point).
    float base_width = 0.0f;
    float base_height = 0.0f;
};

// The client's frame loop: one scene tree, and a backend's window and events.
//
// Every frame: the backend's events become input and application events; the
// tree runs one iteration with the time since the previous frame (whatever
// must run every frame, paused or not, hangs on its process_frame signal);
// the window is cleared and the draw hook (set by the drawing layer) renders
// the tree; the frame is shown; and the loop waits when the frame rate is
// capped.
class Engine {
  public:
    explicit Engine(const BackendFactory& make_backend);
    ~Engine();

    // Opens the window; false with a reason in *error.
    bool start(const EngineOptions& options, std::string* error = nullptr);

    SceneTree& tree() { return *tree_; }
    Window& window() { return *window_; }

    using DrawHook = std::function<void(SceneTree&, Window&)>;
    void set_draw_hook(DrawHook hook) { draw_hook_ = std::move(hook); }
    void set_clear_color(float r, float g, float b) {
        clear_[0] = r;
        clear_[1] = g;
        clear_[2] = b;
    }

    // One frame; false once the tree asked to quit.
    bool run_frame();
    // Frames until the tree asks to quit; answers its exit code.
    int run();
    // The delta given to the last frame, in seconds.
    double last_delta() const { return last_delta_; }

  private:
    std::unique_ptr<SceneTree> tree_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<EventBridge> events_;
    DrawHook draw_hook_;
    float clear_[3] = {0.05f, 0.07f, 0.2f};
    double frame_budget_ = 0.0;
    uint64_t last_usec_ = 0;
    bool started_ = false;
    double last_delta_ = 0.0;
};

}  // namespace zibble
