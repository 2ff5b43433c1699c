/*
 * Builds a node's place and tint from its ancestors and passes them to the canvas before the
 * subclass draws. `draw` sets view, model and colour first, so each `on_draw` can work in the
 * node's own coordinates. Cameras share one map keyed by tree, which entering a tree, leaving it
 * and `make_current` keep up to date.
 */
#include "platform/gfx/node2d.h"

#include <map>

#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"

namespace zibble::gfx {

namespace {

std::map<const SceneTree*, NodeRef<CameraNode>>& cameras() {
    static std::map<const SceneTree*, NodeRef<CameraNode>> m;
    return m;
}

}  // namespace

Transform2D Node2D::global_transform() const {
    Transform2D t = transform();
    for (Node* p = parent(); p; p = p->parent()) {
        if (dynamic_cast<ScreenLayer*>(p)) break;
        // The ancestor goes on the left so the child's transform applies first: x 10 under an
        // unrotated parent at x 100 with scale 2 ends at 120.
        if (auto* n = dynamic_cast<Node2D*>(p)) t = n->transform() * t;
    }
    return t;
}

Color Node2D::inherited_modulate() const {
    Color c = modulate;
    for (Node* p = parent(); p; p = p->parent()) {
        if (dynamic_cast<ScreenLayer*>(p)) break;
        if (auto* n = dynamic_cast<Node2D*>(p)) c = c * n->modulate;
    }
    return c;
}

void Node2D::draw(DrawContext& ctx) {
    Canvas& c = ctx.canvas;
    c.set_view(ctx.group_view);
    c.set_model(global_transform());
    // `self_modulate` joins only here, not in the walk up the tree, which is why children do not
    // inherit it.
    c.set_modulate(inherited_modulate() * self_modulate);
    on_draw(c, ctx);
}

void Node2D::draw_after_children(DrawContext& ctx) {
    ctx.canvas.set_modulate(Color::white());
}

void Sprite2D::on_draw(Canvas& canvas, DrawContext&) {
    if (!texture) return;
    Vec2 size = region.has_area() ? region.size : texture->size();
    // The canvas wants the quad's centre, so a 64 by 32 sprite that is not centred goes to (32,
    // 16), putting its corner on the origin.
    Vec2 center = centered ? Vec2{} : size * 0.5f;
    canvas.draw_sprite(*texture, center, size, 0.0f, Color::white(), region);
}

void MaterialQuad::on_draw(Canvas& canvas, DrawContext&) {
    if (material) canvas.draw_quad(*material, Transform2D());
}

void QuadMeshNode::on_draw(Canvas& canvas, DrawContext&) {
    if (mesh && material) canvas.draw_mesh(*mesh, *material);
}

void ParticlesNode::process(double delta) {
    // World particles are kept in the group's space; the emitter follows the node.
    Transform2D g = global_transform();
    if (!emitter.local_coords) {
        emitter.position = g.origin;
        emitter.rotation = g.x_axis.angle();
    }
    emitter.update(static_cast<float>(delta));
}

void ParticlesNode::on_draw(Canvas& canvas, DrawContext&) {
    // These particles already hold global positions; keeping the node's model would apply its
    // transform twice.
    if (!emitter.local_coords) canvas.set_model(Transform2D());
    emitter.draw(canvas);
}

void CameraNode::make_current() {
    if (tree()) cameras()[tree()] = ref_as<CameraNode>();
}

bool CameraNode::is_current() const {
    return current(tree()) == this;
}

Camera2D CameraNode::camera() const {
    Camera2D c;
    c.position = global_transform().origin;
    c.offset = offset;
    c.zoom = zoom;
    return c;
}

CameraNode* CameraNode::current(const SceneTree* tree) {
    if (!tree) return nullptr;
    auto it = cameras().find(tree);
    return it == cameras().end() ? nullptr : it->second.get();
}

void CameraNode::on_enter_tree() {
    // The first camera to enter becomes current; later ones must ask through `make_current`.
    if (!current(tree())) make_current();
}

void CameraNode::on_exit_tree() {
    auto it = cameras().find(tree());
    // Only the current camera may remove the entry, so another camera leaving does not disturb the
    // view.
    if (it != cameras().end() && it->second.get() == this) cameras().erase(it);
}

}  // namespace zibble::gfx
