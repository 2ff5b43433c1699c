#pragma once

#include <string>
#include <string_view>

#include "platform/engine/backend.h"

namespace zibble {

// A window with no display and no drawing context: it keeps its size, title
// and text-entry state, counts frames, and draws nothing. For tests of the
// frame loop and of whatever talks to the window.
class HeadlessWindow final : public Window {
  public:
    bool open(const WindowOptions& options, std::string* error = nullptr) override;
    void close() override { open_ = false; }
    bool is_open() const override { return open_; }

    int width() const override { return width_; }
    int height() const override { return height_; }
    int drawable_width() const override { return width_; }
    int drawable_height() const override { return height_; }

    void begin_frame(float, float, float) override {}
    void swap() override { ++frames_shown_; }
    void set_title(std::string_view title) override { title_ = title; }
    bool vsync_active() const override { return false; }
    bool has_touchscreen() const override { return false; }

    void start_text_input() override { text_input_ = true; }
    void stop_text_input() override { text_input_ = false; }

    std::string video_driver() const override { return "headless"; }
    std::string gl_version() const override { return ""; }

    // For tests.
    const std::string& title() const { return title_; }
    bool text_input_active() const { return text_input_; }
    int frames_shown() const { return frames_shown_; }

  private:
    bool open_ = false;
    int width_ = 0;
    int height_ = 0;
    std::string title_;
    bool text_input_ = false;
    int frames_shown_ = 0;
};

// Events come only from what a test queues on the tree itself.
class HeadlessEvents final : public EventBridge {
  public:
    void pump() override {}
};

Backend make_headless_backend(SceneTree& tree);

}  // namespace zibble
