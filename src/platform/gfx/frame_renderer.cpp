/*
 * Flattens each draw group into a list of entries, orders it by z and replays it through one
 * shared canvas. The render call handles active off-screen views first, then the remaining groups
 * against the main target, and sets the context's layer, sizes and view before each group. The
 * item list and the z flag are scratch state that every group resets, so groups are drawn one
 * after another and never nested.
 */
#include "platform/gfx/frame_renderer.h"

#include <algorithm>

#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"
#include "platform/gfx/node2d.h"
#include "platform/gfx/offscreen_view.h"

namespace zibble::gfx {

// Walks the subtree depth first and records each node twice, around its children. A hidden node
// drops its whole subtree. A node that isn't a Node2D passes its parent's z on unchanged.
void FrameRenderer::collect(Node* node, int parent_z, bool group_root) {
    if (!node->visible()) return;
    if (!group_root && dynamic_cast<const ScreenLayer*>(node)) return;  // a group of its own
    int z = parent_z;
    if (const auto* n = dynamic_cast<const Node2D*>(node)) {
        // The clamp applies at every level, so a deep chain of relative indices can't add up past
        // the limits.
        z = std::clamp(n->z_as_relative ? parent_z + n->z_index : n->z_index, Node2D::kZMin,
                       Node2D::kZMax);
        if (z != 0) any_z_ = true;
    }
    items_.push_back({z, false, node});
    for (size_t i = 0; i < node->child_count(); ++i)
        collect(node->child(i), z, false);
    // The closing entry carries the node's own z, not its children's: with a parent at 0 and a
    // child at 1, the parent's after-children step runs before the child draws.
    items_.push_back({z, true, node});
}

void FrameRenderer::draw_group(Node* root, DrawContext& ctx) {
    canvas_.set_view(ctx.group_view);
    canvas_.set_model(Transform2D());
    canvas_.set_modulate(Color::white());
    items_.clear();
    any_z_ = false;
    collect(root, 0, true);
    // With every z at 0 the list is already in tree order, so the sort is skipped. It has to be
    // stable, or nodes of equal z would lose that order.
    if (any_z_)
        std::stable_sort(items_.begin(), items_.end(),
                         [](const Item& a, const Item& b) { return a.z < b.z; });
    for (const Item& it : items_) {
        if (it.after_children)
            it.node->draw_after_children(ctx);
        else
            it.node->draw(ctx);
    }
}

void FrameRenderer::render(SceneTree& tree, Vec2 target_pixels) {
    const std::vector<DrawGroup> groups = tree.draw_groups();
    DrawContext ctx(canvas_);
    ctx.time = tree.time();

    // Off-screen views first, so the frame could show what they drew.
    for (const DrawGroup& g : groups) {
        auto* view = dynamic_cast<OffscreenView*>(g.root);
        if (!view || !view->active || !view->is_visible_in_tree()) continue;
        RenderTarget* rt = view->target();
        if (!rt) continue;
        rt->bind();
        rt->clear(view->background);
        ctx.layer = view;
        ctx.target_size = ctx.visible_size = view->size();
        // Views draw in their own units, without camera or pixel scaling.
        ctx.group_view = Transform2D();
        canvas_.begin(view->size());
        draw_group(view, ctx);
        canvas_.end();
        rt->unbind();
        view->frame_done();
    }

    ctx.target_size = target_pixels;
    ScreenPoint vis = tree.viewport().visible_size();
    ctx.visible_size = {vis.x, vis.y};
    if (CameraNode* cam = CameraNode::current(&tree)) ctx.camera = cam->camera();
    // Interface units to pixels (the window may have more pixels than points).
    Vec2 ui_scale{vis.x > 0 ? target_pixels.x / vis.x : 1.0f,
                  vis.y > 0 ? target_pixels.y / vis.y : 1.0f};
    canvas_.begin(target_pixels);
    for (const DrawGroup& g : groups) {
        if (dynamic_cast<const OffscreenView*>(g.root)) continue;
        if (!g.root->is_visible_in_tree()) continue;
        canvas_.flush();
        ctx.layer = g.layer;
        // Layers ignore the camera; for 1600 pixels over 800 interface units they are only scaled
        // by 2.
        if (g.layer) {
            ctx.group_view = Transform2D::scaling(ui_scale);
        } else {
            // The camera works in interface units; the target may be denser.
            ctx.group_view =
                Transform2D::scaling(ui_scale) * ctx.camera.world_to_screen(ctx.visible_size);
        }
        draw_group(g.root, ctx);
    }
    canvas_.end();
}

}  // namespace zibble::gfx
