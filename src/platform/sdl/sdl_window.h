#pragma once

#include <string>
#include <string_view>

#include "platform/engine/backend.h"

struct SDL_Window;

namespace zibble {

// The desktop window: SDL with an OpenGL ES 3.0 context.
//
// open() starts SDL's video (and nothing of SDL before it), so a process that
// never opens a window never touches the display. Without an X11 or Wayland
// display SDL falls back to its offscreen driver (a real GLES context over
// EGL with no window system), which is how the tests run the client.
class SdlWindow final : public Window {
  public:
    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool open(const WindowOptions& options, std::string* error = nullptr) override;
    void close() override;
    bool is_open() const override { return window_ != nullptr; }

    int width() const override;
    int height() const override;
    int drawable_width() const override;
    int drawable_height() const override;

    void begin_frame(float r, float g, float b) override;
    void swap() override;
    void set_title(std::string_view title) override;
    bool vsync_active() const override { return vsync_active_; }
    bool has_touchscreen() const override;

    void start_text_input() override;
    void stop_text_input() override;

    std::string video_driver() const override;
    std::string gl_version() const override;

    void make_current();
    SDL_Window* sdl_window() const { return window_; }

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool video_started_ = false;
    bool vsync_active_ = false;
};

}  // namespace zibble
