#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/color.h"
#include "platform/engine/node.h"
#include "platform/gfx/draw_context.h"
#include "platform/gfx/instanced_mesh.h"
#include "platform/gfx/math2d.h"
#include "platform/gfx/particles.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"

namespace zibble::gfx {

// A drawable node with a 2D transform (position, rotation in radians, scale)
// relative to the nearest Node2D above it, and a colour that multiplies its
// drawing and its children's. In the world its coordinates are world units;
// under a screen layer they are interface units. Subclasses draw in their own
// coordinates in `on_draw`.
class Node2D : public Node {
  public:
    explicit Node2D(std::string name = "Node2D") : Node(std::move(name)) {}

    Vec2 position;
    float rotation = 0.0f;
    Vec2 scale{1.0f, 1.0f};
    Color modulate;       // this node and its children
    Color self_modulate;  // this node only
    // Drawing order within the node's group (the world or its screen layer):
    // higher z draws later, equal z in tree order. Children inherit the z;
    // `z_as_relative` adds `z_index` to the parent's, else it is absolute.
    int z_index = 0;
    bool z_as_relative = true;
    static constexpr int kZMin = -4096, kZMax = 4096;

    Transform2D transform() const { return Transform2D::make(position, rotation, scale); }
    // Up to the group's root (a screen layer or the tree's root).
    Transform2D global_transform() const;
    Color inherited_modulate() const;
    // Hook: draws in the node's coordinates; the canvas already holds its
    // transform and colour.
    virtual void on_draw(Canvas& /*canvas*/, DrawContext& /*ctx*/) {}

    void draw(DrawContext& ctx) final;
    void draw_after_children(DrawContext& ctx) override;
};

// A node whose drawing is a function: for layers that draw immediate-mode.
class CustomDraw : public Node2D {
  public:
    using Fn = std::function<void(Canvas&, DrawContext&)>;
    explicit CustomDraw(Fn fn = {}, std::string name = "CustomDraw")
        : Node2D(std::move(name)), fn_(std::move(fn)) {}
    void set_function(Fn fn) { fn_ = std::move(fn); }
    void on_draw(Canvas& canvas, DrawContext& ctx) override {
        if (fn_) fn_(canvas, ctx);
    }

  private:
    Fn fn_;
};

// A texture drawn centred on the node (or from its top-left corner), its size
// the texture's (or the region's) times the node's scale. Premultiplied
// textures blend as premultiplied colour.
class Sprite2D : public Node2D {
  public:
    explicit Sprite2D(std::shared_ptr<Texture> tex = nullptr, std::string name = "Sprite2D")
        : Node2D(std::move(name)), texture(std::move(tex)) {}
    std::shared_ptr<Texture> texture;
    bool centered = true;
    Rect2 region;  // in texels; empty: the whole texture
    void on_draw(Canvas& canvas, DrawContext& ctx) override;
};

// The unit quad (1 by 1 around the origin, scaled by the node) drawn with a material.
class MaterialQuad : public Node2D {
  public:
    explicit MaterialQuad(std::shared_ptr<Material> mat = nullptr, std::string name = "Quad")
        : Node2D(std::move(name)), material(std::move(mat)) {}
    std::shared_ptr<Material> material;
    void on_draw(Canvas& canvas, DrawContext& ctx) override;
};

// An instanced mesh of unit quads drawn with a material at the node's transform.
class QuadMeshNode : public Node2D {
  public:
    explicit QuadMeshNode(std::string name = "QuadMesh") : Node2D(std::move(name)) {}
    std::shared_ptr<InstancedQuadMesh> mesh;
    std::shared_ptr<Material> material;
    void on_draw(Canvas& canvas, DrawContext& ctx) override;
};

// A particle emitter that runs with the node's processing and draws its
// particles. World particles (`local_coords` false) stay where they were
// emitted; the emitter follows the node's global transform.
class ParticlesNode : public Node2D {
  public:
    explicit ParticlesNode(uint64_t seed = 0, std::string name = "Particles")
        : Node2D(std::move(name)), emitter(seed) {}
    ParticleEmitter emitter;
    void process(double delta) override;
    void on_draw(Canvas& canvas, DrawContext& ctx) override;
};

// The world camera: while current, the world is drawn through it. Position
// and zoom are the node's; `offset` shifts the view without moving the node.
class CameraNode : public Node2D {
  public:
    explicit CameraNode(std::string name = "Camera2D") : Node2D(std::move(name)) {}
    float zoom = 1.0f;
    Vec2 offset;
    // Makes this the camera of its tree (the last one made current wins).
    void make_current();
    bool is_current() const;
    Camera2D camera() const;
    // The current camera of a tree, or null.
    static CameraNode* current(const SceneTree* tree);

    void on_enter_tree() override;
    void on_exit_tree() override;
};

}  // namespace zibble::gfx
