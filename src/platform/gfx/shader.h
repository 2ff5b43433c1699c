#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/color.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/math2d.h"
#include "platform/gfx/texture.h"

namespace zibble::gfx {

// A linked GLSL ES 3.00 program.
//
// Sources are given without the "#version" line; each stage gets a prelude:
//   both stages:  #version 300 es, high precision for floats, ints and samplers.
//   vertex stage: the quad attributes and the standard uniforms below.
// A program without a vertex stage gets the standard quad vertex stage, which
// places each instance by its transform and hands the fragment stage
//   v_uv (0..1 across the quad), v_local (-0.5..0.5), v_world (the position in
//   the drawing's model space, world units for world drawings), v_custom (the
//   instance's four custom floats) and v_color (the draw's modulate colour).
//
// Vertex inputs (locations): 0 a_pos (unit-quad corner, -0.5..0.5), 1 a_uv,
//   2 i_xform0 (xx, yx, 0, ox), 3 i_xform1 (xy, yy, 0, oy), 4 i_custom.
// Standard uniforms, set on every draw:
//   u_view (mat3, model space to clip space), u_model (mat3, local to model
//   space), u_modulate (vec4), u_viewport (vec2, target size in pixels).
class ShaderProgram {
  public:
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Nothing on a compile or link error; the log is in `last_error()`.
    static std::shared_ptr<ShaderProgram> build(std::string_view vertex_body,
                                                std::string_view fragment_body,
                                                std::string name = "");
    static std::shared_ptr<ShaderProgram> build_fragment(std::string_view fragment_body,
                                                         std::string name = "");
    // Complete sources (with their own "#version" line and declarations).
    static std::shared_ptr<ShaderProgram> build_raw(const std::string& vertex_source,
                                                    const std::string& fragment_source,
                                                    std::string name = "");
    static const std::string& last_error();
    // The standard quad vertex stage, for shaders that extend it.
    static std::string_view standard_vertex_body();

    GLuint id() const { return id_; }
    const std::string& name() const { return name_; }
    struct UniformInfo {
        GLint location = -1;
        GLenum type = 0;
        GLint size = 0;  // array length, 1 for plain uniforms
    };
    // Nothing when the program has no active uniform of that name.
    const UniformInfo* uniform(const std::string& name) const;
    GLint uniform_location(const std::string& name) const;

  private:
    ShaderProgram() = default;
    void read_uniforms();
    GLuint id_ = 0;
    std::string name_;
    std::unordered_map<std::string, UniformInfo> uniforms_;
};

// Loads shader programs by name from a folder: "<dir>/<name>.frag" and, when
// present, "<dir>/<name>.vert". Programs are cached by name for the run; a
// program that fails to build is reported once and stays missing.
//
// A source line `#include "file.glsl"` is replaced by that file of the same
// folder (included files may include others, up to a few levels), so that
// programs share their common code; an include that is missing fails the
// program.
class ShaderLibrary {
  public:
    explicit ShaderLibrary(std::string dir = "shaders") : dir_(std::move(dir)) {}
    std::shared_ptr<ShaderProgram> get(const std::string& name);
    // The shared library reading from the project's shaders folder.
    static ShaderLibrary& shared();
    // A source of the folder with its includes expanded; nothing when it or
    // an include is missing.
    std::optional<std::string> source(const std::string& file) const;

  private:
    std::optional<std::string> expand(const std::string& file, int depth) const;
    std::string dir_;
    std::map<std::string, std::shared_ptr<ShaderProgram>> cache_;
};

using TextureRef = std::shared_ptr<TextureBase>;
using UniformValue =
    std::variant<float, int, bool, Vec2, Color, std::vector<float>, std::vector<Vec2>, TextureRef>;

// A program with its uniform values and blending: what a mesh or quad is
// drawn with. Colours go to vec4 uniforms (or the first three components to a
// vec3 when set with `set_vec3`); float lists go to float arrays or, with
// three elements, also fit a vec3.
class Material {
  public:
    Material() = default;
    explicit Material(std::shared_ptr<ShaderProgram> program, BlendMode blend = BlendMode::Mix)
        : program_(std::move(program)), blend_(blend) {}

    const std::shared_ptr<ShaderProgram>& program() const { return program_; }
    void set_program(std::shared_ptr<ShaderProgram> program);
    BlendMode blend() const { return blend_; }
    void set_blend(BlendMode blend) { blend_ = blend; }

    void set(const std::string& name, UniformValue value);
    void set_vec3(const std::string& name, float x, float y, float z) {
        set(name, std::vector<float>{x, y, z});
    }
    const UniformValue* get(const std::string& name) const;

    // Binds the program and uploads every uniform; texture units start at
    // `first_unit`. Answers false when there is no program.
    bool apply(int first_unit = 0);

  private:
    struct Entry {
        UniformValue value;
        const ShaderProgram::UniformInfo* info = nullptr;
        bool resolved = false;
    };

    std::shared_ptr<ShaderProgram> program_;
    BlendMode blend_ = BlendMode::Mix;
    std::map<std::string, Entry> uniforms_;
};

}  // namespace zibble::gfx
