/*
 * Draws gathered 2D shapes through one shader and one vertex array, and fits material draws in
 * between in the right order. begin() sets the target and GL state, the shape calls inherited from
 * DrawList pile up vertices and commands, and flush() uploads them and issues one GL call per
 * command. A material draw flushes first, so earlier shapes lie beneath it, then uses the same
 * view, model, clip and modulate. end() flushes the rest. A GL context must be current, and
 * begin() comes before the drawing of a frame.
 */
#include "platform/gfx/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/instanced_mesh.h"
#include "platform/gfx/resources.h"

namespace zibble::gfx {

namespace {

// Positions arrive already in target pixels, so this just maps them to clip space with y flipped:
// on an 800 by 600 target (0, 0) becomes (-1, 1) and (800, 600) becomes (1, -1). The flat outputs
// hold a shape's constants, which are the same on its corners and need no interpolation.
constexpr const char* kVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_color2;
layout(location = 4) in vec2 a_mode_param;
layout(location = 5) in vec2 a_aa_flags;
layout(location = 6) in vec2 a_size;
layout(location = 7) in vec4 a_shape;
uniform vec2 u_target;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_color2;
flat out vec2 v_mode_param;
flat out vec2 v_aa_flags;
flat out vec2 v_size;
flat out vec4 v_shape;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_color2 = a_color2;
    v_mode_param = a_mode_param;
    v_aa_flags = a_aa_flags;
    v_size = a_size;
    v_shape = a_shape;
    gl_Position = vec4(a_pos.x / u_target.x * 2.0 - 1.0, 1.0 - a_pos.y / u_target.y * 2.0, 0.0, 1.0);
}
)";

// Every mode writes premultiplied colour.
//  0: straight texture times colour, 1: premultiplied texture times colour,
//  2: colour alone, 3: distance-field glyph with fill (colour) and outline
//  (colour2), 4: rounded box, filled or bordered, 5: disc with a radial
//  gradient, 6: stroked arc or ring. Shapes (4 to 6) get the point in their
//  own frame in v_uv and fade over v_aa_flags.x of its units across the edge.
constexpr const char* kFragment = R"(#version 300 es
precision highp float;
uniform sampler2D u_tex;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_color2;
flat in vec2 v_mode_param;
flat in vec2 v_aa_flags;
flat in vec2 v_size;
flat in vec4 v_shape;
out vec4 o_color;
float cover(float d, float aa) {
    return clamp(0.5 - d / aa, 0.0, 1.0);
}
// Signed distance to a box of half extent b with corner radii r (top left,
// top right, bottom right, bottom left; y grows downward).
float box_sd(vec2 p, vec2 b, vec4 r) {
    float k = p.x < 0.0 ? (p.y < 0.0 ? r.x : r.w) : (p.y < 0.0 ? r.y : r.z);
    vec2 q = abs(p) - b + k;
    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - k;
}
void main() {
    vec4 tint = vec4(v_color.rgb * v_color.a, v_color.a);
    float mode = v_mode_param.x;
    if (mode < 0.5) {
        vec4 t = texture(u_tex, v_uv);
        o_color = vec4(t.rgb * t.a, t.a) * tint;
    } else if (mode < 1.5) {
        o_color = texture(u_tex, v_uv) * tint;
    } else if (mode < 2.5) {
        o_color = tint;
    } else if (mode < 3.5) {
        float d = texture(u_tex, v_uv).r;
        float w = max(fwidth(d) * 0.6, 0.002);
        const float edge = 128.0 / 255.0;
        float fill = smoothstep(edge - w, edge + w, d);
        float outer = smoothstep(v_mode_param.y - w, v_mode_param.y + w, d);
        vec4 f = tint * fill;
        vec4 o = vec4(v_color2.rgb * v_color2.a, v_color2.a) * max(outer, fill);
        o_color = f + o * (1.0 - f.a);
    } else if (mode < 4.5) {
        float aa = v_aa_flags.x;
        float a = cover(box_sd(v_uv, v_size, v_shape), aa);
        float w = v_mode_param.y;
        vec2 inner = v_size - w;
        if (w > 0.0 && inner.x > 0.0 && inner.y > 0.0)
            a *= 1.0 - cover(box_sd(v_uv, inner, max(v_shape - w, 0.0)), aa);
        o_color = tint * a;
    } else if (mode < 5.5) {
        float len = length(v_uv);
        float a = cover(len - v_size.x, v_aa_flags.x);
        vec4 c = mix(v_color, v_color2, clamp(len / max(v_size.x, 1e-6), 0.0, 1.0));
        o_color = vec4(c.rgb * c.a, c.a) * a;
    } else {
        float aa = v_aa_flags.x;
        float a = cover(abs(length(v_uv) - v_size.x) - v_size.y, aa);
        if (v_aa_flags.y < 1.5) {
            float sa = dot(v_uv, v_shape.xy), sb = dot(v_uv, v_shape.zw);
            float s = v_aa_flags.y < 0.5 ? min(sa, sb) : max(sa, sb);
            a *= clamp(0.5 + s / aa, 0.0, 1.0);
        }
        o_color = tint * a;
    }
}
)";

// Column-major 3x3 of a 2D transform, for glUniformMatrix3fv.
void to_mat3(const Transform2D& t, float* m) {
    m[0] = t.x_axis.x;
    m[1] = t.x_axis.y;
    m[2] = 0;
    m[3] = t.y_axis.x;
    m[4] = t.y_axis.y;
    m[5] = 0;
    m[6] = t.origin.x;
    m[7] = t.origin.y;
    m[8] = 1;
}

}  // namespace

Canvas::Canvas() {
    program_ = ShaderProgram::build_raw(kVertex, kFragment, "canvas");
    // On failure the GL names stay 0 and the white texture stays null; flush() tests the program
    // before it touches them.
    if (!program_) {
        gfx_warn(ShaderProgram::last_error());
        return;
    }
    u_target_ = program_->uniform_location("u_target");
    u_tex_ = program_->uniform_location("u_tex");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array must be bound first: it records the index buffer binding and the attribute
    // layout below.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(DrawVertex);
    // Locations match the vertex shader's, and byte offsets must match DrawVertex: position 0, uv
    // 8, two packed colours 16 and 20, mode and param 24, fade and flags 32, size 40, shape 48.
    // The colours are normalised bytes, so 255 reaches the shader as 1.0.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(20));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(40));
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(48));
    glBindVertexArray(0);
    white_ = Texture::white();
}

Canvas::~Canvas() {
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void Canvas::begin(Vec2 target_size) {
    // Drops shapes, clips and transforms left from before. The stored size is at least one pixel
    // each way, so it is read back rather than taken from the parameter.
    reset(target_size);
    const Vec2 target = this->target_size();
    glViewport(0, 0, static_cast<GLsizei>(target.x), static_cast<GLsizei>(target.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    stats_ = {};
}

void Canvas::end() {
    flush();
    // flush() puts the current clip back in force, so a clip left pushed would keep the scissor
    // test on after the frame.
    if (clipped()) {
        clear_clips();
        glDisable(GL_SCISSOR_TEST);
    }
}

void Canvas::apply_clip(bool clipped, const Rect2& r) {
    if (!clipped) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Pixels whose centres lie inside the rectangle; GL counts rows from the bottom.
    const long x0 = std::lround(r.left()), x1 = std::lround(r.right());
    const long y0 = std::lround(r.top()), y1 = std::lround(r.bottom());
    const long th = std::lround(target_size().y);
    glEnable(GL_SCISSOR_TEST);
    // With a target 600 high, a clip from y 100 to 150 gives a scissor box that starts at row 450
    // and is 50 high. Negative sizes are a GL error, hence the floor at 0.
    glScissor(static_cast<GLint>(x0), static_cast<GLint>(th - y1),
              static_cast<GLsizei>(std::max(x1 - x0, 0L)),
              static_cast<GLsizei>(std::max(y1 - y0, 0L)));
}

void Canvas::flush() {
    // Turns the open batch into a command; without it the latest shapes would be uploaded but not
    // drawn.
    close_batch();
    if (empty() || !program_) {
        clear();
        return;
    }
    const Vec2 target = target_size();
    glUseProgram(program_->id());
    glUniform2f(u_target_, target.x, target.y);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(u_tex_, 0);
    glBindVertexArray(vao_);
    // Fresh storage every flush (orphaning): the driver never waits for an
    // earlier draw that still reads the old contents.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices().size() * sizeof(DrawVertex)),
                 vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices().size() * sizeof(uint32_t)), indices().data(),
                 GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    for (const DrawCommand& cmd : commands()) {
        // Texture 0 marks a batch that needs no texture; the white one stands in so the sampler
        // has something bound.
        glBindTexture(GL_TEXTURE_2D, cmd.texture ? cmd.texture : white_->id());
        // The shader output is premultiplied, so colour is added with a factor of one. Additive
        // commands leave the target's alpha alone.
        if (cmd.additive)
            glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        apply_clip(cmd.clipped, cmd.clip);
        // The offset is in bytes: first_index 6 means byte 24. Indices count from the start of the
        // whole vertex buffer, so commands need no vertex offset.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(cmd.index_count), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(uintptr_t{cmd.first_index} * sizeof(uint32_t)));
        stats_.draw_calls++;
    }
    glBindVertexArray(0);
    // The last command's clip may have been popped since; draws that follow need the current one.
    apply_clip(clipped(), clip_rect());
    stats_.vertices += static_cast<int>(vertices().size());
    clear();
}

// Fills in the standard uniforms that the program declares; a location of -1 means it doesn't use
// that one. glUniform calls write to the program in use, so draw_mesh() calls this after
// material.apply().
void Canvas::upload_standard(const ShaderProgram& program, const Transform2D& model,
                             const Color& modulate) {
    const Vec2 target = target_size();
    // Same mapping as the canvas vertex shader: on an 800 wide target x 400 gives 400 * 2 / 800 -
    // 1 = 0.
    const Transform2D proj{{2.0f / target.x, 0}, {0, -2.0f / target.y}, {-1.0f, 1.0f}};
    float m[9];
    if (GLint loc = program.uniform_location("u_view"); loc >= 0) {
        to_mat3(proj * view(), m);
        glUniformMatrix3fv(loc, 1, GL_FALSE, m);
    }
    if (GLint loc = program.uniform_location("u_model"); loc >= 0) {
        to_mat3(model, m);
        glUniformMatrix3fv(loc, 1, GL_FALSE, m);
    }
    if (GLint loc = program.uniform_location("u_modulate"); loc >= 0) {
        Color c = this->modulate() * modulate;
        glUniform4f(loc, c.r, c.g, c.b, c.a);
    }
    if (GLint loc = program.uniform_location("u_viewport"); loc >= 0)
        glUniform2f(loc, target.x, target.y);
}

// Returns before flush() when there is nothing to show, so an empty, programless or culled mesh
// doesn't split the current batch.
void Canvas::draw_mesh(const InstancedQuadMesh& mesh, Material& material, const Color& modulate) {
    const int count = mesh.visible_count();
    if (count <= 0 || !material.program()) return;
    // Culling by the declared bounds, in target pixels.
    const Transform2D full = view() * model();
    const Rect2& b = mesh.bounds();
    Vec2 c0 = full.xform(b.pos), c1 = full.xform({b.right(), b.top()});
    Vec2 c2 = full.xform(b.end()), c3 = full.xform({b.left(), b.bottom()});
    float x0 = std::min({c0.x, c1.x, c2.x, c3.x}), x1 = std::max({c0.x, c1.x, c2.x, c3.x});
    float y0 = std::min({c0.y, c1.y, c2.y, c3.y}), y1 = std::max({c0.y, c1.y, c2.y, c3.y});
    const Vec2 target = target_size();
    if (x1 < 0.0f || y1 < 0.0f || x0 > target.x || y0 > target.y) return;
    // Draws the earlier shapes first, so they stay beneath the mesh. It must precede apply(),
    // since flush() sets its own program and blend state.
    flush();
    GLuint vao = mesh.prepare();
    if (!material.apply()) return;
    // flush() returns early without setting the clip when the list is empty, so it is set here as
    // well.
    apply_clip(clipped(), clip_rect());
    upload_standard(*material.program(), model(), modulate);
    glBindVertexArray(vao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
    glBindVertexArray(0);
    stats_.draw_calls++;
}

// A single-instance mesh, made on first use, is shared by the calls; that works because
// draw_mesh() issues its GL draw before the next call changes the transform.
void Canvas::draw_quad(Material& material, const Transform2D& xform, const Color& modulate) {
    if (!quad_) quad_ = std::make_unique<InstancedQuadMesh>(1);
    InstancedQuadMesh* quad = quad_.get();
    quad->set_instance_transform(0, xform);
    // Bounds of the mapped quad in model space: a 100 by 50 scale placed at (200, 100) gives x 150
    // to 250 and y 75 to 125. draw_mesh() applies model and view to them itself.
    Rect2 bounds;
    {
        Vec2 c0 = xform.xform({-0.5f, -0.5f}), c1 = xform.xform({0.5f, -0.5f});
        Vec2 c2 = xform.xform({0.5f, 0.5f}), c3 = xform.xform({-0.5f, 0.5f});
        float x0 = std::min({c0.x, c1.x, c2.x, c3.x}), x1 = std::max({c0.x, c1.x, c2.x, c3.x});
        float y0 = std::min({c0.y, c1.y, c2.y, c3.y}), y1 = std::max({c0.y, c1.y, c2.y, c3.y});
        bounds = Rect2(x0, y0, x1 - x0, y1 - y0);
    }
    quad->set_bounds(bounds);
    draw_mesh(*quad, material, modulate);
}

}  // namespace zibble::gfx
