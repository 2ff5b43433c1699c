#pragma once

#include <memory>

#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_context.h"

namespace zibble {
class SceneTree;
}

namespace zibble::gfx {

// Draws a scene tree into the bound framebuffer: the world through the
// tree's current camera, then each screen layer in interface units scaled to
// the target's pixels, in the tree's group order. Install it as the engine's
// draw hook:
//   engine.set_draw_hook([&](SceneTree& t, Window& w) {
//       renderer.render(t, {w.drawable_width(), w.drawable_height()}); });
class FrameRenderer {
  public:
    void render(SceneTree& tree, Vec2 target_pixels);
    Canvas& canvas() { return canvas_; }

  private:
    Canvas canvas_;
};

}  // namespace zibble::gfx
