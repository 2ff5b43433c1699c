/*
 * Compiles and links GLSL ES programs, loads them by name from resource files and uploads a
 * material's values to them. `ShaderLibrary::get` expands the sources, `ShaderProgram::build` puts
 * the preludes in front, and `build_raw` compiles, links and records the active uniforms, which
 * `Material::apply` later looks up by name. Failures come back as null or an empty optional, and
 * compile, link and include errors leave their reason in one string shared by the library and the
 * program builder.
 */
#include "platform/gfx/shader.h"

#include <cstdio>
#include <string>

#include "platform/gfx/resources.h"

namespace zibble::gfx {

namespace {

// GLSL ES wants the version directive before anything else, so this text leads both stages and a
// shader body must not bring its own.
constexpr std::string_view kCommonPrelude =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n";

// Vertex bodies can use these names without declaring them. An instance transform is two rows with
// the linear part in xy and the shift in w; z is not read. A first row of (2, 0, 0, 5) takes x 3
// to 11.
constexpr std::string_view kVertexPrelude =
    "layout(location = 0) in vec2 a_pos;\n"
    "layout(location = 1) in vec2 a_uv;\n"
    "layout(location = 2) in vec4 i_xform0;\n"
    "layout(location = 3) in vec4 i_xform1;\n"
    "layout(location = 4) in vec4 i_custom;\n"
    "uniform mat3 u_view;\n"
    "uniform mat3 u_model;\n"
    "uniform vec4 u_modulate;\n"
    "uniform vec2 u_viewport;\n"
    "vec2 zb_instance_xform(vec2 p) {\n"
    "    return vec2(dot(i_xform0.xy, p) + i_xform0.w, dot(i_xform1.xy, p) + i_xform1.w);\n"
    "}\n";

// The vertex goes through the instance transform, then the model, then the view. `v_world` is
// taken before the view, so it does not depend on the camera. A fragment body used with this stage
// must declare its inputs under these names and types.
constexpr std::string_view kStandardVertex =
    "out vec2 v_uv;\n"
    "out vec2 v_local;\n"
    "out vec2 v_world;\n"
    "out vec4 v_custom;\n"
    "out vec4 v_color;\n"
    "void main() {\n"
    "    vec2 p = zb_instance_xform(a_pos);\n"
    "    vec3 m = u_model * vec3(p, 1.0);\n"
    "    vec3 c = u_view * vec3(m.xy, 1.0);\n"
    "    v_uv = a_uv;\n"
    "    v_local = a_pos;\n"
    "    v_world = m.xy;\n"
    "    v_custom = i_custom;\n"
    "    v_color = u_modulate;\n"
    "    gl_Position = vec4(c.xy, 0.0, 1.0);\n"
    "}\n";

// Holds the latest failure only: each new message replaces the one before, and success does not
// clear it.
std::string& error_storage() {
    static std::string e;
    return e;
}

GLuint compile(GLenum stage, const std::string& src, const std::string& name) {
    GLuint sh = glCreateShader(stage);
    const char* text = src.c_str();
    glShaderSource(sh, 1, &text, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
        // GL's length counts the closing null. A minimum of 1 keeps the buffer usable when no log
        // exists, and `c_str` below cuts the text at the null.
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(sh, len, nullptr, log.data());
        error_storage() = "shader '" + name + "' (" +
                          (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + "): " + log.c_str();
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

const std::string& ShaderProgram::last_error() {
    return error_storage();
}

std::string_view ShaderProgram::standard_vertex_body() {
    return kStandardVertex;
}

std::shared_ptr<ShaderProgram> ShaderProgram::build_fragment(std::string_view fragment_body,
                                                             std::string name) {
    return build(kStandardVertex, fragment_body, std::move(name));
}

std::shared_ptr<ShaderProgram> ShaderProgram::build(std::string_view vertex_body,
                                                    std::string_view fragment_body,
                                                    std::string name) {
    // The line directive restarts numbering after the preludes, so error messages count lines from
    // the start of the body. Where includes were expanded, that means lines of the expanded text.
    std::string vs = std::string(kCommonPrelude) + std::string(kVertexPrelude) + "#line 1\n" +
                     std::string(vertex_body);
    std::string fs = std::string(kCommonPrelude) + "#line 1\n" + std::string(fragment_body);
    return build_raw(vs, fs, std::move(name));
}

std::shared_ptr<ShaderProgram> ShaderProgram::build_raw(const std::string& vs,
                                                        const std::string& fs, std::string name) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, name);
    if (!v) return nullptr;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, name);
    if (!f) {
        // The vertex shader is not attached to a program yet, so nothing else would free it.
        glDeleteShader(v);
        return nullptr;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, v);
    glAttachShader(prog, f);
    glLinkProgram(prog);
    // Deleting an attached shader only marks it; GL frees it together with the program, so linking
    // state is unaffected.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetProgramInfoLog(prog, len, nullptr, log.data());
        error_storage() = "shader '" + name + "' (link): " + log.c_str();
        glDeleteProgram(prog);
        return nullptr;
    }
    auto p = std::shared_ptr<ShaderProgram>(new ShaderProgram());
    p->id_ = prog;
    p->name_ = std::move(name);
    // Needs a linked program and `id_` already set, since it queries GL through that id.
    p->read_uniforms();
    return p;
}

void ShaderProgram::read_uniforms() {
    GLint count = 0, max_len = 0;
    glGetProgramiv(id_, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(id_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &max_len);
    std::string buf(static_cast<size_t>(std::max(max_len, 1)), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id_, static_cast<GLuint>(i), max_len, &len, &size, &type, buf.data());
        std::string uname(buf.data(), static_cast<size_t>(len));
        UniformInfo info{glGetUniformLocation(id_, uname.c_str()), type, size};
        if (info.location < 0) continue;  // members of uniform blocks
        // GL reports an array as `name[0]`. It is stored under the bare name as well, so a
        // material can set either `weights` or `weights[0]`.
        if (uname.size() > 3 && uname.compare(uname.size() - 3, 3, "[0]") == 0)
            uniforms_[uname.substr(0, uname.size() - 3)] = info;
        uniforms_[uname] = info;
    }
}

// The pointer leads into this program's own table, so it must not be kept longer than the program;
// `Material` caches such pointers.
const ShaderProgram::UniformInfo* ShaderProgram::uniform(const std::string& name) const {
    auto it = uniforms_.find(name);
    return it == uniforms_.end() ? nullptr : &it->second;
}

GLint ShaderProgram::uniform_location(const std::string& name) const {
    const UniformInfo* u = uniform(name);
    // GL silently ignores uniform uploads to location -1, so a missing name needs no special
    // handling by callers that upload.
    return u ? u->location : -1;
}

ShaderLibrary& ShaderLibrary::shared() {
    static ShaderLibrary lib("shaders");
    return lib;
}

// Replaces each include line with the named file's text, recursively. Names are relative to the
// library's directory, not to the including file. Fails as a whole if any include fails.
std::optional<std::string> ShaderLibrary::expand(const std::string& file, int depth) const {
    auto bytes = read_resource(dir_ + "/" + file);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // Text without includes is returned untouched; the path below ends every line with a newline,
    // even a last line that had none.
    if (text.find("#include") == std::string::npos) return text;
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line.substr(first).starts_with("#include")) {
            size_t q0 = line.find('"'), q1 = line.rfind('"');
            // A single quote mark makes both searches find the same place and is rejected. The
            // requested file has depth 0, so includes may nest four levels; the limit also ends a
            // file that includes itself.
            if (q0 == std::string_view::npos || q1 <= q0 || depth >= 4) {
                error_storage() = "shader include in " + file + " is malformed or too deep";
                return std::nullopt;
            }
            std::string name(line.substr(q0 + 1, q1 - q0 - 1));
            auto inner = expand(name, depth + 1);
            if (!inner) {
                if (error_storage().empty() || depth == 0)
                    error_storage() = "missing shader include " + dir_ + "/" + name;
                return std::nullopt;
            }
            out += *inner;
            out += '\n';
        } else {
            out.append(line);
            out += '\n';
        }
        pos = end + 1;
    }
    return out;
}

std::optional<std::string> ShaderLibrary::source(const std::string& file) const {
    return expand(file, 0);
}

std::shared_ptr<ShaderProgram> ShaderLibrary::get(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    std::shared_ptr<ShaderProgram> prog;
    if (!read_resource(dir_ + "/" + name + ".frag")) {
        gfx_warn("missing shader " + dir_ + "/" + name + ".frag");
    } else {
        // Emptied so that the warning below cannot repeat the message of an earlier shader.
        error_storage().clear();
        const bool has_vert = read_resource(dir_ + "/" + name + ".vert").has_value();
        auto frag = expand(name + ".frag", 0);
        auto vert = has_vert ? expand(name + ".vert", 0) : std::nullopt;
        // The vertex file is optional, but one that exists and fails to expand stops the build
        // instead of falling back to the standard vertex stage.
        if (frag && (vert || !has_vert)) {
            prog = vert ? ShaderProgram::build(*vert, *frag, name)
                        : ShaderProgram::build_fragment(*frag, name);
        }
        if (!prog) gfx_warn(ShaderProgram::last_error());
    }
    // Failures are cached as null too, so a missing or broken shader is reported once and not read
    // again on later calls.
    cache_[name] = prog;
    return prog;
}

void Material::set_program(std::shared_ptr<ShaderProgram> program) {
    program_ = std::move(program);
    // The cached uniform pointers belong to the previous program. Clearing the flag makes `apply`
    // look each name up again, while the values carry over.
    for (auto& [name, e] : uniforms_)
        e.resolved = false;
}

void Material::set(const std::string& name, UniformValue value) {
    // Creates the entry on first use. On later calls only the value changes, so the cached lookup
    // stays good. The value's type is not compared with the shader's until `apply`.
    Entry& e = uniforms_[name];
    e.value = std::move(value);
}

const UniformValue* Material::get(const std::string& name) const {
    auto it = uniforms_.find(name);
    return it == uniforms_.end() ? nullptr : &it->second.value;
}

namespace {

float as_float(const UniformValue& v) {
    if (auto f = std::get_if<float>(&v)) return *f;
    if (auto i = std::get_if<int>(&v)) return static_cast<float>(*i);
    if (auto b = std::get_if<bool>(&v)) return *b ? 1.0f : 0.0f;
    // Values with no scalar reading, such as vectors, colours and textures, count as 0.
    return 0.0f;
}

int as_int(const UniformValue& v) {
    if (auto i = std::get_if<int>(&v)) return *i;
    if (auto b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    // The cast drops the fraction towards zero: 2.9 becomes 2.
    if (auto f = std::get_if<float>(&v)) return static_cast<int>(*f);
    return 0;
}

void upload_floats(GLenum type, GLint loc, GLint max_count, const std::vector<float>& f) {
    int per = 1;
    switch (type) {
        case GL_FLOAT_VEC2:
            per = 2;
            break;
        case GL_FLOAT_VEC3:
            per = 3;
            break;
        case GL_FLOAT_VEC4:
            per = 4;
            break;
        case GL_FLOAT_MAT3:
            per = 9;
            break;
        default:
            break;
    }
    // Only whole elements are sent, and no more than the shader's array holds: 7 floats for a vec3
    // array of size 4 make 2 elements, and the seventh float is ignored.
    GLsizei n = static_cast<GLsizei>(std::min<size_t>(f.size() / per, max_count));
    if (n <= 0) return;
    switch (type) {
        case GL_FLOAT:
            glUniform1fv(loc, n, f.data());
            break;
        case GL_FLOAT_VEC2:
            glUniform2fv(loc, n, f.data());
            break;
        case GL_FLOAT_VEC3:
            glUniform3fv(loc, n, f.data());
            break;
        case GL_FLOAT_VEC4:
            glUniform4fv(loc, n, f.data());
            break;
        case GL_FLOAT_MAT3:
            // Without transposing, the nine floats of each matrix are read column by column.
            glUniformMatrix3fv(loc, n, GL_FALSE, f.data());
            break;
        default:
            break;
    }
}

}  // namespace

// Makes the program current and uploads the stored values, converted to the type the shader
// declares. A value that does not fit a vector, matrix or sampler uniform is skipped, leaving that
// uniform as it was. Returns false, with no GL state touched, when there is no program.
bool Material::apply(int first_unit) {
    if (!program_) return false;
    glUseProgram(program_->id());
    int unit = first_unit;
    for (auto& [name, e] : uniforms_) {
        if (!e.resolved) {
            // A null result is cached as well, so a name the program does not use is searched for
            // once, not on every call.
            e.info = program_->uniform(name);
            e.resolved = true;
        }
        if (!e.info) continue;
        const GLint loc = e.info->location;
        const UniformValue& v = e.value;
        switch (e.info->type) {
            case GL_FLOAT:
                if (auto l = std::get_if<std::vector<float>>(&v))
                    upload_floats(GL_FLOAT, loc, e.info->size, *l);
                else
                    glUniform1f(loc, as_float(v));
                break;
            case GL_FLOAT_VEC2:
                if (auto p = std::get_if<Vec2>(&v)) {
                    glUniform2f(loc, p->x, p->y);
                } else if (auto l = std::get_if<std::vector<Vec2>>(&v)) {
                    GLsizei n = static_cast<GLsizei>(std::min<size_t>(l->size(), e.info->size));
                    // The list is passed as one flat run of floats, which relies on x and y lying
                    // next to each other with no padding.
                    if (n > 0) glUniform2fv(loc, n, &(*l)[0].x);
                } else if (auto lf = std::get_if<std::vector<float>>(&v)) {
                    upload_floats(GL_FLOAT_VEC2, loc, e.info->size, *lf);
                }
                break;
            case GL_FLOAT_VEC3:
            case GL_FLOAT_VEC4:
            case GL_FLOAT_MAT3:
                if (auto c = std::get_if<Color>(&v)) {
                    // A vec3 takes the colour without its alpha, and a mat3 takes nothing from a
                    // colour.
                    if (e.info->type == GL_FLOAT_VEC3) glUniform3f(loc, c->r, c->g, c->b);
                    if (e.info->type == GL_FLOAT_VEC4) glUniform4f(loc, c->r, c->g, c->b, c->a);
                } else if (auto l = std::get_if<std::vector<float>>(&v)) {
                    upload_floats(e.info->type, loc, e.info->size, *l);
                }
                break;
            case GL_INT:
            case GL_BOOL:
                glUniform1i(loc, as_int(v));
                break;
            case GL_SAMPLER_2D:
                // Each bound texture takes the next unit, counting up from `first_unit`; a null
                // texture uses none, so the numbering has no gaps.
                if (auto t = std::get_if<TextureRef>(&v); t && *t) {
                    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
                    glBindTexture(GL_TEXTURE_2D, (*t)->id());
                    glUniform1i(loc, unit);
                    ++unit;
                }
                break;
            default:
                break;
        }
    }
    // Leaves unit 0 active, so later code that binds a texture without choosing a unit does not
    // replace one bound on a higher unit.
    glActiveTexture(GL_TEXTURE0);
    apply_blend(blend_);
    return true;
}

}  // namespace zibble::gfx
