#pragma once

#include <string>
#include <string_view>

struct SDL_Window;

namespace zibble {

struct WindowOptions {
    std::string title = "Zibble Room";
    int width = 1280;  // window points
    int height = 720;
    bool resizable = true;
    bool vsync = true;
};

// The game's one window with its OpenGL ES 3.0 context.
//
// open() starts SDL's video (and nothing of SDL before it), so a process that
// never opens a window never touches the display. Without an X11 or Wayland
// display SDL falls back to its offscreen driver (a real GLES context over
// EGL with no window system), which is how the tests run the client.
class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False with a reason in *error when SDL, the window or the context fails.
    bool open(const WindowOptions& options, std::string* error = nullptr);
    void close();
    bool is_open() const { return window_ != nullptr; }

    // Size in window points (what input coordinates use) and in pixels (what
    // drawing uses); they differ on high-density displays.
    int width() const;
    int height() const;
    int drawable_width() const;
    int drawable_height() const;

    void make_current();
    void swap();
    void set_title(std::string_view title);
    // Whether swaps wait for the display (false under the offscreen driver).
    bool vsync_active() const { return vsync_active_; }

    // Text entry: while on, typed text arrives as Text events.
    void start_text_input();
    void stop_text_input();

    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string video_driver() const;
    // The context's GL_VERSION string.
    std::string gl_version() const;

    SDL_Window* sdl_window() const { return window_; }

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool video_started_ = false;
    bool vsync_active_ = false;
};

}  // namespace zibble
