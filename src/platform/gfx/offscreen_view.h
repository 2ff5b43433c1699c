#pragma once

#include <memory>
#include <string>

#include "core/color.h"
#include "platform/engine/screen_layer.h"
#include "platform/gfx/image.h"
#include "platform/gfx/render_target.h"

namespace zibble::gfx {

// A picture drawn off screen: its subtree is drawn, every frame while
// `active`, into a target of its own of width by height pixels (one
// interface unit a pixel, origin top left) instead of onto the screen, and
// its controls take no pointer input. Read the picture once `frames_drawn`
// says it is complete (a layout settles within a frame or two).
class OffscreenView : public ScreenLayer {
  public:
    OffscreenView(int width, int height, std::string name = "OffscreenView");
    ~OffscreenView() override;

    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    Color background{0, 0, 0, 1};  // what every frame starts from; opaque by default
    bool active = true;

    // Frames drawn into the target so far.
    int frames_drawn() const { return frames_; }
    // The picture as last drawn, straight colour; empty before the first frame
    // or when the driver refused the target.
    Image read_image();

    // Used by the frame renderer: the target, made on first use (GL needed),
    // or null when the driver refuses it.
    RenderTarget* target();
    void frame_done() { ++frames_; }

  private:
    int width_, height_;
    int frames_ = 0;
    bool failed_ = false;
    std::unique_ptr<RenderTarget> target_;
};

}  // namespace zibble::gfx
