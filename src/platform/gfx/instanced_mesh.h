#pragma once

#include <span>
#include <vector>

#include "platform/gfx/gl.h"
#include "platform/gfx/math2d.h"

namespace zibble::gfx {

// Instances of the unit quad (1 by 1, centred on its origin) with a 2D
// transform and four custom floats each, drawn in one instanced call.
//
// Per instance, 12 floats: (xx, yx, 0, ox), (xy, yy, 0, oy), custom[4]; a
// quad point p lands at (xx*p.x + yx*p.y + ox, xy*p.x + yy*p.y + oy). Shaders
// that place instances themselves (from a data texture) leave the transforms
// at identity and read what they need from the custom floats.
//
// The mesh declares its bounds in model space: a draw whose bounds miss the
// target is skipped. Meshes that their shader places anywhere declare huge
// bounds so that only their owner culls them.
class InstancedQuadMesh {
  public:
    static constexpr int kStride = 12;

    explicit InstancedQuadMesh(int instance_count = 0);
    ~InstancedQuadMesh();
    InstancedQuadMesh(const InstancedQuadMesh&) = delete;
    InstancedQuadMesh& operator=(const InstancedQuadMesh&) = delete;

    // Resizes the buffer; every instance becomes identity with zero custom data.
    void set_instance_count(int count);
    int instance_count() const { return count_; }
    // How many of the first instances are drawn; -1 draws all.
    void set_visible_count(int count) { visible_ = count; }
    int visible_count() const;

    void set_instance_transform(int index, const Transform2D& t);
    void set_instance_custom(int index, float a, float b, float c, float d);
    // Replaces the first size/12 instances' data (the rest is kept).
    void set_buffer(std::span<const float> data);
    // Direct access; call `mark_dirty` after writing.
    std::span<float> data() { return data_; }
    void mark_dirty() { dirty_ = true; }

    void set_bounds(const Rect2& bounds) { bounds_ = bounds; }
    const Rect2& bounds() const { return bounds_; }

    // Uploads pending changes and answers the vertex array to draw.
    GLuint prepare() const;

  private:
    int count_ = 0;
    int visible_ = -1;
    std::vector<float> data_;
    Rect2 bounds_{-1e6f, -1e6f, 2e6f, 2e6f};
    mutable bool dirty_ = true;
    mutable size_t gpu_cap_ = 0;
    mutable GLuint vao_ = 0, ibo_ = 0;
};

// The shared unit quad: four corners (-0.5..0.5) with texture coordinates,
// drawn as a triangle strip. Location 0 = position, 1 = uv.
GLuint unit_quad_buffer();

}  // namespace zibble::gfx
