#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_context.h"

namespace zibble {
class Node;
class SceneTree;
}  // namespace zibble

namespace zibble::gfx {

// Draws a scene tree into the bound framebuffer: the world through the
// tree's current camera, then each screen layer in interface units scaled to
// the target's pixels, in the tree's group order; off-screen views draw into
// their own targets before that. Within a group, nodes draw
// by their z index (see Node2D), equal z in tree order. Install it as the
// engine's draw hook:
//   engine.set_draw_hook([&](SceneTree& t, Window& w) {
//       renderer.render(t, {w.drawable_width(), w.drawable_height()}); });
class FrameRenderer {
  public:
    void render(SceneTree& tree, Vec2 target_pixels);
    Canvas& canvas() { return canvas_; }

  private:
    struct Item {
        int z;
        bool after_children;
        Node* node;
    };
    void collect(Node* node, int parent_z, bool group_root);
    void draw_group(Node* root, DrawContext& ctx);

    Canvas canvas_;
    std::vector<Item> items_;
    bool any_z_ = false;
};

}  // namespace zibble::gfx
