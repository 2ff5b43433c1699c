#pragma once

#include <memory>

#include "core/color.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/draw_list.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/math2d.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"

namespace zibble::gfx {

class InstancedQuadMesh;

// Batched immediate-mode 2D drawing into the current render target: a
// DrawList (every shape, sprite and text call, the transforms and clips) that
// is drawn with OpenGL ES 3.0 (WebGL 2 alike) at `flush`/`end`, and before a
// material draw, which goes straight to GL between the list's commands.
class Canvas : public DrawList {
  public:
    Canvas();
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Starts drawing into the bound framebuffer of `target_size` pixels.
    void begin(Vec2 target_size);
    // Draws what is left and drops clips left pushed.
    void end();
    // Draws what was gathered so far.
    void flush();

    // --- material draws -------------------------------------------------------
    // The unit quad mapped through `xform` (in model space), drawn with a material.
    void draw_quad(Material& material, const Transform2D& xform, const Color& modulate = {});
    // An instanced mesh in model space, placed by the current model transform.
    void draw_mesh(const InstancedQuadMesh& mesh, Material& material, const Color& modulate = {});

    // Counters of the last frame, for benchmarks and tests.
    struct Stats {
        int draw_calls = 0;
        int vertices = 0;
    };
    const Stats& stats() const { return stats_; }

  private:
    void apply_clip(bool clipped, const Rect2& clip);
    void upload_standard(const ShaderProgram& program, const Transform2D& model,
                         const Color& modulate);

    std::shared_ptr<ShaderProgram> program_;
    GLint u_target_ = -1, u_tex_ = -1;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::unique_ptr<InstancedQuadMesh> quad_;
    std::shared_ptr<Texture> white_;
    Stats stats_;
};

}  // namespace zibble::gfx
