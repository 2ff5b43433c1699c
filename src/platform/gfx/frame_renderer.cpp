#include "platform/gfx/frame_renderer.h"

#include "platform/engine/scene_tree.h"
#include "platform/gfx/node2d.h"

namespace zibble::gfx {

void FrameRenderer::render(SceneTree& tree, Vec2 target_pixels) {
    DrawContext ctx(canvas_);
    ctx.target_size = target_pixels;
    ScreenPoint vis = tree.viewport().visible_size();
    ctx.visible_size = {vis.x, vis.y};
    ctx.time = tree.time();
    if (CameraNode* cam = CameraNode::current(&tree)) ctx.camera = cam->camera();
    // Interface units to pixels (the window may have more pixels than points).
    Vec2 ui_scale{vis.x > 0 ? target_pixels.x / vis.x : 1.0f,
                  vis.y > 0 ? target_pixels.y / vis.y : 1.0f};
    canvas_.begin(target_pixels);
    tree.draw(ctx, [&](DrawContext& c, const ScreenLayer* layer) {
        canvas_.flush();
        c.layer = layer;
        if (layer) {
            c.group_view = Transform2D::scaling(ui_scale);
        } else {
            // The camera works in interface units; the target may be denser.
            c.group_view =
                Transform2D::scaling(ui_scale) * c.camera.world_to_screen(c.visible_size);
        }
        canvas_.set_view(c.group_view);
        canvas_.set_model(Transform2D());
        canvas_.set_modulate(Color::white());
    });
    canvas_.end();
}

}  // namespace zibble::gfx
