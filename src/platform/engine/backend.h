#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zibble {

class SceneTree;

// What a platform backend gives the engine: one window with its drawing
// context, and a bridge that turns the platform's events into the tree's
// input and application events. Each backend lives in a folder of its own
// (platform/sdl for the desktop) and hands out both through a BackendFactory;
// HeadlessBackend (headless_backend.h) is one with no display, for tests.
// Nothing else in the engine or above it knows which backend runs.

struct WindowOptions {
    std::string title = "Zibble Room";
    int width = 1280;  // window points
    int height = 720;
    bool resizable = true;
    bool vsync = true;
};

// The game's one window and its OpenGL ES 3.0 (or WebGL 2) context.
class Window {
  public:
    virtual ~Window() = default;

    // False with a reason in *error when the window or its context fails.
    virtual bool open(const WindowOptions& options, std::string* error = nullptr) = 0;
    virtual void close() = 0;
    virtual bool is_open() const = 0;

    // Size in window points (what input coordinates use) and in pixels (what
    // drawing uses); they differ on high-density displays.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int drawable_width() const = 0;
    virtual int drawable_height() const = 0;

    // Makes the context current and clears the whole drawable to the colour.
    virtual void begin_frame(float r, float g, float b) = 0;
    // Shows the frame.
    virtual void swap() = 0;
    virtual void set_title(std::string_view title) = 0;
    // Whether swaps wait for the display.
    virtual bool vsync_active() const = 0;
    // Whether a touch screen is attached.
    virtual bool has_touchscreen() const = 0;

    // Text entry: while on, typed text arrives as Text events (and a
    // touch device shows its keyboard).
    virtual void start_text_input() = 0;
    virtual void stop_text_input() = 0;

    // The video driver in use ("x11", "wayland", "offscreen", ...).
    virtual std::string video_driver() const = 0;
    // The context's GL_VERSION string.
    virtual std::string gl_version() const = 0;
};

// Delivers the platform's pending events to the tree it was made for.
class EventBridge {
  public:
    virtual ~EventBridge() = default;
    virtual void pump() = 0;
};

struct Backend {
    std::unique_ptr<Window> window;
    std::unique_ptr<EventBridge> events;
};

// Makes a backend whose events go to the given tree.
using BackendFactory = std::function<Backend(SceneTree&)>;

}  // namespace zibble
