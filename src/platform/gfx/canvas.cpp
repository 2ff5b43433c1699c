#include "platform/gfx/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/instanced_mesh.h"
#include "platform/gfx/resources.h"
#include "platform/gfx/triangulate.h"

namespace zibble::gfx {

namespace {

constexpr const char* kVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_color2;
layout(location = 4) in vec2 a_param;
uniform vec2 u_target;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_color2;
out vec2 v_param;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_color2 = a_color2;
    v_param = a_param;
    gl_Position = vec4(a_pos.x / u_target.x * 2.0 - 1.0, 1.0 - a_pos.y / u_target.y * 2.0, 0.0, 1.0);
}
)";

// Every mode writes premultiplied colour.
//  0: straight texture times colour, 1: premultiplied texture times colour,
//  2: colour alone, 3: distance-field glyph with fill (colour) and outline (colour2).
constexpr const char* kFragment = R"(#version 300 es
precision highp float;
uniform sampler2D u_tex;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_color2;
in vec2 v_param;
out vec4 o_color;
void main() {
    vec4 tint = vec4(v_color.rgb * v_color.a, v_color.a);
    float mode = v_param.x;
    if (mode < 0.5) {
        vec4 t = texture(u_tex, v_uv);
        o_color = vec4(t.rgb * t.a, t.a) * tint;
    } else if (mode < 1.5) {
        o_color = texture(u_tex, v_uv) * tint;
    } else if (mode < 2.5) {
        o_color = tint;
    } else {
        float d = texture(u_tex, v_uv).r;
        float w = max(fwidth(d) * 0.6, 0.002);
        const float edge = 128.0 / 255.0;
        float fill = smoothstep(edge - w, edge + w, d);
        float outer = smoothstep(v_param.y - w, v_param.y + w, d);
        vec4 f = tint * fill;
        vec4 o = vec4(v_color2.rgb * v_color2.a, v_color2.a) * max(outer, fill);
        o_color = f + o * (1.0 - f.a);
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

uint32_t transparent_of(uint32_t packed) {
    return packed & 0x00FFFFFFu;
}

uint32_t scale_alpha(uint32_t packed, float k) {
    uint32_t a = packed >> 24;
    uint32_t na = static_cast<uint32_t>(std::lround(a * std::clamp(k, 0.0f, 1.0f)));
    return (packed & 0x00FFFFFFu) | (na << 24);
}

}  // namespace

Canvas::Canvas() {
    program_ = ShaderProgram::build_raw(kVertex, kFragment, "canvas");
    if (!program_) {
        gfx_warn(ShaderProgram::last_error());
        return;
    }
    u_target_ = program_->uniform_location("u_target");
    u_tex_ = program_->uniform_location("u_tex");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(Vertex);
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
    glBindVertexArray(0);
    white_ = Texture::white();
}

Canvas::~Canvas() {
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void Canvas::begin(Vec2 target_size) {
    target_ = {std::max(target_size.x, 1.0f), std::max(target_size.y, 1.0f)};
    glViewport(0, 0, static_cast<GLsizei>(target_.x), static_cast<GLsizei>(target_.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    verts_.clear();
    indices_.clear();
    batch_tex_ = 0;
    view_ = model_ = full_ = Transform2D();
    modulate_ = Color::white();
    additive_ = false;
    stats_ = {};
}

void Canvas::set_view(const Transform2D& view) {
    view_ = view;
    full_ = view_ * model_;
}

void Canvas::set_model(const Transform2D& model) {
    model_ = model;
    full_ = view_ * model_;
}

void Canvas::use_texture(GLuint tex) {
    if (!verts_.empty() &&
        (additive_ != batch_additive_ || (tex && batch_tex_ && tex != batch_tex_)))
        flush();
    batch_additive_ = additive_;
    if (tex) batch_tex_ = tex;
}

uint32_t Canvas::pack(const Color& c) const {
    return (c * modulate_).to_rgba8();
}

uint32_t Canvas::vtx(Vec2 local, uint32_t color, float mode, Vec2 uv, uint32_t c2, float param) {
    Vec2 p = full_.xform(local);
    verts_.push_back(Vertex{p.x, p.y, uv.x, uv.y, color, c2, mode, param});
    return static_cast<uint32_t>(verts_.size() - 1);
}

float Canvas::fringe() const {
    float s = full_.scale_factor();
    return s > 1e-9f ? aa_px_ / s : 0.0f;
}

void Canvas::flush() {
    if (verts_.empty() || !program_) {
        verts_.clear();
        indices_.clear();
        return;
    }
    glUseProgram(program_->id());
    glUniform2f(u_target_, target_.x, target_.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batch_tex_ ? batch_tex_ : white_->id());
    glUniform1i(u_tex_, 0);
    glBindVertexArray(vao_);
    // Fresh storage every batch (orphaning): the driver never waits for an
    // earlier draw that still reads the old contents.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)),
                 verts_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)), indices_.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    if (batch_additive_)
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    stats_.draw_calls++;
    stats_.vertices += static_cast<int>(verts_.size());
    verts_.clear();
    indices_.clear();
}

// ---- filled shapes --------------------------------------------------------------

namespace {

// Outward unit normals at each point of a closed path (mitred, limited).
void path_normals(std::span<const Vec2> p, std::vector<Vec2>& out) {
    const size_t n = p.size();
    out.resize(n);
    float s = signed_area2(p) > 0.0f ? -1.0f : 1.0f;
    for (size_t i = 0; i < n; ++i) {
        Vec2 e0 = (p[i] - p[(i + n - 1) % n]).normalized();
        Vec2 e1 = (p[(i + 1) % n] - p[i]).normalized();
        Vec2 n0 = e0.perp() * s, n1 = e1.perp() * s;
        Vec2 m = (n0 + n1).normalized();
        float d = m.dot(n1);
        if (m.length_squared() < 1e-12f) {
            out[i] = n1;
            continue;
        }
        out[i] = m * (1.0f / std::max(d, 0.35f));
    }
}

// Drops points repeating their predecessor (and a last point equal to the first).
void dedup(std::span<const Vec2> in, std::vector<Vec2>& out) {
    out.clear();
    for (Vec2 p : in)
        if (out.empty() || (p - out.back()).length_squared() > 1e-10f) out.push_back(p);
    while (out.size() > 1 && (out.front() - out.back()).length_squared() <= 1e-10f)
        out.pop_back();
}

}  // namespace

void Canvas::fill_path(std::span<const Vec2> path, std::span<const uint32_t> colors, bool convex,
                       bool aa) {
    const size_t n = path.size();
    if (n < 3) return;
    use_texture(0);
    std::vector<uint32_t> tris;
    if (!convex) {
        if (!triangulate_polygon(path, tris)) return;
    }
    const float f = aa ? fringe() : 0.0f;
    std::vector<Vec2> normals;
    if (f > 0.0f) path_normals(path, normals);
    const uint32_t base = static_cast<uint32_t>(verts_.size());
    for (size_t i = 0; i < n; ++i) {
        Vec2 p = f > 0.0f ? path[i] - normals[i] * (f * 0.5f) : path[i];
        vtx(p, colors[colors.size() == 1 ? 0 : i]);
    }
    if (convex) {
        for (uint32_t i = 1; i + 1 < n; ++i)
            indices_.insert(indices_.end(), {base, base + i, base + i + 1});
    } else {
        for (uint32_t t : tris)
            indices_.push_back(base + t);
    }
    if (f <= 0.0f) return;
    const uint32_t outer = static_cast<uint32_t>(verts_.size());
    for (size_t i = 0; i < n; ++i)
        vtx(path[i] + normals[i] * (f * 0.5f), transparent_of(colors[colors.size() == 1 ? 0 : i]));
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = (i + 1) % static_cast<uint32_t>(n);
        indices_.insert(indices_.end(),
                        {base + i, outer + i, base + j, base + j, outer + i, outer + j});
    }
}

void Canvas::fill_path_single(std::span<const Vec2> path, const Color& c, bool convex, bool aa) {
    uint32_t packed = pack(c);
    fill_path(path, std::span<const uint32_t>(&packed, 1), convex, aa);
}

void Canvas::draw_rect(const Rect2& r, const Color& c, bool aa) {
    if (!r.has_area()) return;
    if (aa) {
        Vec2 pts[4] = {r.pos, {r.right(), r.top()}, r.end(), {r.left(), r.bottom()}};
        fill_path_single(pts, c, true, true);
        return;
    }
    draw_rect_gradient(r, c, c, c, c);
}

void Canvas::draw_rect_gradient(const Rect2& r, const Color& tl, const Color& tr, const Color& br,
                                const Color& bl) {
    if (!r.has_area()) return;
    use_texture(0);
    uint32_t a = vtx(r.pos, pack(tl));
    uint32_t b = vtx({r.right(), r.top()}, pack(tr));
    uint32_t c = vtx(r.end(), pack(br));
    uint32_t d = vtx({r.left(), r.bottom()}, pack(bl));
    indices_.insert(indices_.end(), {a, b, c, a, c, d});
}

void Canvas::draw_rect_outline(const Rect2& r, float width, const Color& c, bool aa) {
    draw_rounded_rect_border(r, CornerRadii(0), width, c, 0, aa);
}

namespace {

// Radii shrunk together so that neighbouring corners never overlap.
CornerRadii fit_radii(const Rect2& r, CornerRadii k) {
    k.top_left = std::max(k.top_left, 0.0f);
    k.top_right = std::max(k.top_right, 0.0f);
    k.bottom_right = std::max(k.bottom_right, 0.0f);
    k.bottom_left = std::max(k.bottom_left, 0.0f);
    float scale = 1.0f;
    auto limit = [&](float a, float b, float side) {
        if (a + b > side && a + b > 0.0f) scale = std::min(scale, side / (a + b));
    };
    limit(k.top_left, k.top_right, r.size.x);
    limit(k.bottom_left, k.bottom_right, r.size.x);
    limit(k.top_left, k.bottom_left, r.size.y);
    limit(k.top_right, k.bottom_right, r.size.y);
    return {k.top_left * scale, k.top_right * scale, k.bottom_right * scale, k.bottom_left * scale};
}

// Points and outward normals of a rounded rectangle, clockwise from the top
// left corner's start; every corner has segments + 1 points (coinciding on a
// sharp corner, where the normals fan out and round the fringe).
void rounded_points(const Rect2& r, const CornerRadii& k, int segments, std::vector<Vec2>& pts,
                    std::vector<Vec2>& normals) {
    pts.clear();
    normals.clear();
    const float rad[4] = {k.top_left, k.top_right, k.bottom_right, k.bottom_left};
    const Vec2 centers[4] = {{r.left() + rad[0], r.top() + rad[0]},
                             {r.right() - rad[1], r.top() + rad[1]},
                             {r.right() - rad[2], r.bottom() - rad[2]},
                             {r.left() + rad[3], r.bottom() - rad[3]}};
    const int seg = std::max(segments, 1);
    for (int c = 0; c < 4; ++c) {
        float a0 = kPi + c * (kPi * 0.5f);
        for (int s = 0; s <= seg; ++s) {
            float a = a0 + (kPi * 0.5f) * static_cast<float>(s) / seg;
            Vec2 n = Vec2::from_angle(a);
            pts.push_back(centers[c] + n * rad[c]);
            normals.push_back(n);
        }
    }
}

}  // namespace

void Canvas::draw_rounded_rect(const Rect2& r, const CornerRadii& radii, const Color& c,
                               int segments, bool aa) {
    if (!r.has_area()) return;
    std::vector<Vec2> pts, normals;
    rounded_points(r, fit_radii(r, radii), segments, pts, normals);
    use_texture(0);
    const uint32_t col = pack(c);
    const float f = aa ? fringe() : 0.0f;
    const uint32_t n = static_cast<uint32_t>(pts.size());
    const uint32_t center = vtx(r.center(), col);
    const uint32_t base = static_cast<uint32_t>(verts_.size());
    for (uint32_t i = 0; i < n; ++i)
        vtx(pts[i] - normals[i] * (f * 0.5f), col);
    for (uint32_t i = 0; i < n; ++i)
        indices_.insert(indices_.end(), {center, base + i, base + (i + 1) % n});
    if (f <= 0.0f) return;
    const uint32_t outer = static_cast<uint32_t>(verts_.size());
    const uint32_t clear = transparent_of(col);
    for (uint32_t i = 0; i < n; ++i)
        vtx(pts[i] + normals[i] * (f * 0.5f), clear);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = (i + 1) % n;
        indices_.insert(indices_.end(),
                        {base + i, outer + i, base + j, base + j, outer + i, outer + j});
    }
}

void Canvas::draw_rounded_rect_border(const Rect2& r, const CornerRadii& radii, float width,
                                      const Color& c, int segments, bool aa) {
    if (!r.has_area() || width <= 0.0f) return;
    Rect2 in = r.shrunk(width, width, width, width);
    if (!in.has_area()) {
        draw_rounded_rect(r, radii, c, segments, aa);
        return;
    }
    CornerRadii ko = fit_radii(r, radii);
    CornerRadii ki(std::max(ko.top_left - width, 0.0f), std::max(ko.top_right - width, 0.0f),
                   std::max(ko.bottom_right - width, 0.0f), std::max(ko.bottom_left - width, 0.0f));
    std::vector<Vec2> po, no, pi, ni;
    rounded_points(r, ko, segments, po, no);
    rounded_points(in, fit_radii(in, ki), segments, pi, ni);
    use_texture(0);
    const uint32_t col = pack(c);
    const uint32_t clear = transparent_of(col);
    float f = aa ? fringe() : 0.0f;
    float half = f * 0.5f;
    uint32_t core = col;
    if (f > 0.0f && width < f) {  // thinner than the fringe: fade instead of shrinking to nothing
        core = scale_alpha(col, width / f);
        half = width * 0.5f;
    }
    const uint32_t n = static_cast<uint32_t>(po.size());
    // Rings from the outside in: outer fringe, outer edge, inner edge, inner fringe.
    const uint32_t r0 = static_cast<uint32_t>(verts_.size());
    for (uint32_t i = 0; i < n; ++i)
        vtx(po[i] + no[i] * half, f > 0 ? clear : core);
    const uint32_t r1 = static_cast<uint32_t>(verts_.size());
    for (uint32_t i = 0; i < n; ++i)
        vtx(po[i] - no[i] * half, core);
    const uint32_t r2 = static_cast<uint32_t>(verts_.size());
    for (uint32_t i = 0; i < n; ++i)
        vtx(pi[i] + ni[i] * half, core);
    const uint32_t r3 = static_cast<uint32_t>(verts_.size());
    for (uint32_t i = 0; i < n; ++i)
        vtx(pi[i] - ni[i] * half, f > 0 ? clear : core);
    auto band = [&](uint32_t a, uint32_t b) {
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t j = (i + 1) % n;
            indices_.insert(indices_.end(), {a + i, b + i, a + j, a + j, b + i, b + j});
        }
    };
    band(r1, r2);
    if (f > 0.0f) {
        band(r0, r1);
        band(r2, r3);
    }
}

int Canvas::circle_segments(float radius) const {
    float px = radius * full_.scale_factor();
    return std::clamp(static_cast<int>(std::ceil(px * 0.9f)), 12, 128);
}

void Canvas::draw_circle(Vec2 center, float radius, const Color& c, int segments, bool aa) {
    if (radius <= 0.0f) return;
    int seg = segments > 2 ? segments : circle_segments(radius);
    use_texture(0);
    const uint32_t col = pack(c);
    const float f = aa ? fringe() : 0.0f;
    float rin = radius - f * 0.5f;
    uint32_t core = col;
    if (rin < 0.0f) {
        core = scale_alpha(col, radius / (f * 0.5f));
        rin = 0.0f;
    }
    const uint32_t mid = vtx(center, core);
    const uint32_t base = static_cast<uint32_t>(verts_.size());
    for (int i = 0; i < seg; ++i)
        vtx(center + Vec2::from_angle(kTau * i / seg) * rin, core);
    const uint32_t n = static_cast<uint32_t>(seg);
    for (uint32_t i = 0; i < n; ++i)
        indices_.insert(indices_.end(), {mid, base + i, base + (i + 1) % n});
    if (f <= 0.0f) return;
    const uint32_t outer = static_cast<uint32_t>(verts_.size());
    const uint32_t clear = transparent_of(col);
    for (int i = 0; i < seg; ++i)
        vtx(center + Vec2::from_angle(kTau * i / seg) * (radius + f * 0.5f), clear);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = (i + 1) % n;
        indices_.insert(indices_.end(),
                        {base + i, outer + i, base + j, base + j, outer + i, outer + j});
    }
}

void Canvas::draw_circle_gradient(Vec2 center, float radius, const Color& inner, const Color& outer,
                                  int segments) {
    if (radius <= 0.0f) return;
    int seg = segments > 2 ? segments : circle_segments(radius);
    use_texture(0);
    const uint32_t mid = vtx(center, pack(inner));
    const uint32_t base = static_cast<uint32_t>(verts_.size());
    const uint32_t oc = pack(outer);
    for (int i = 0; i < seg; ++i)
        vtx(center + Vec2::from_angle(kTau * i / seg) * radius, oc);
    const uint32_t n = static_cast<uint32_t>(seg);
    for (uint32_t i = 0; i < n; ++i)
        indices_.insert(indices_.end(), {mid, base + i, base + (i + 1) % n});
}

void Canvas::draw_polygon(std::span<const Vec2> points, const Color& c, bool aa) {
    dedup(points, scratch_);
    if (scratch_.size() < 3) return;
    fill_path_single(scratch_, c, false, aa);
}

void Canvas::draw_polygon_colors(std::span<const Vec2> points, std::span<const Color> colors,
                                 bool aa) {
    if (colors.empty()) return;
    if (colors.size() != points.size()) {
        draw_polygon(points, colors[0], aa);
        return;
    }
    // Repeated points are dropped together with their colours.
    std::vector<Vec2> pts;
    std::vector<uint32_t> cols;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!pts.empty() && (points[i] - pts.back()).length_squared() <= 1e-10f) continue;
        pts.push_back(points[i]);
        cols.push_back(pack(colors[i]));
    }
    while (pts.size() > 1 && (pts.front() - pts.back()).length_squared() <= 1e-10f) {
        pts.pop_back();
        cols.pop_back();
    }
    if (pts.size() < 3) return;
    fill_path(pts, cols, false, aa);
}

void Canvas::draw_triangles(std::span<const Vec2> points, std::span<const Color> colors,
                            std::span<const Vec2> uvs, const TextureBase* texture,
                            bool premultiplied) {
    if (points.size() < 3 || colors.empty()) return;
    use_texture(texture ? texture->id() : 0);
    const float mode = texture ? (premultiplied ? kTexPremul : kTexStraight) : kSolid;
    const size_t n = points.size() / 3 * 3;
    for (size_t i = 0; i < n; ++i) {
        Vec2 uv = i < uvs.size() ? uvs[i] : Vec2{};
        indices_.push_back(
            vtx(points[i], pack(colors[colors.size() == points.size() ? i : 0]), mode, uv));
    }
}

// ---- strokes ------------------------------------------------------------------

void Canvas::stroke(std::span<const Vec2> in, bool closed, float width, const Color& c,
                    bool round_joins, bool round_caps, bool aa) {
    if (width <= 0.0f) return;
    std::vector<Vec2> pts;
    for (Vec2 p : in)
        if (pts.empty() || (p - pts.back()).length_squared() > 1e-10f) pts.push_back(p);
    if (closed)
        while (pts.size() > 2 && (pts.front() - pts.back()).length_squared() <= 1e-10f)
            pts.pop_back();
    if (pts.size() < 2) {
        if (!pts.empty() && round_caps) draw_circle(pts[0], width * 0.5f, c, 0, aa);
        return;
    }
    use_texture(0);
    const uint32_t col = pack(c);
    const uint32_t clear = transparent_of(col);
    const float f = aa ? fringe() : 0.0f;
    float h = width * 0.5f;
    uint32_t core = col;
    float core_h = h - f * 0.5f;
    if (f > 0.0f && core_h < 0.0f) {  // hairline: full fringe, fainter
        core = scale_alpha(col, width / f);
        core_h = 0.0f;
        h = f * 0.5f;
    }
    const float outer_h = f > 0.0f ? h + f * 0.5f : h;
    if (f <= 0.0f) core_h = h;

    const size_t n = pts.size();
    const size_t segs = closed ? n : n - 1;
    std::vector<Vec2> dir(segs);
    for (size_t i = 0; i < segs; ++i)
        dir[i] = (pts[(i + 1) % n] - pts[i]).normalized();

    std::vector<Vec2> joints;  // round joins drawn after the strip
    uint32_t prev_row = 0;
    bool have_prev = false;
    auto emit_row = [&](Vec2 p, Vec2 nrm) {
        uint32_t r = static_cast<uint32_t>(verts_.size());
        vtx(p + nrm * outer_h, f > 0 ? clear : core);
        vtx(p + nrm * core_h, core);
        vtx(p - nrm * core_h, core);
        vtx(p - nrm * outer_h, f > 0 ? clear : core);
        if (have_prev) {
            for (uint32_t k = 0; k < 3; ++k) {
                if (f <= 0.0f && k != 1) continue;
                uint32_t a = prev_row + k, b = prev_row + k + 1, cc = r + k, d = r + k + 1;
                indices_.insert(indices_.end(), {a, b, cc, cc, b, d});
            }
        }
        prev_row = r;
        have_prev = true;
    };

    for (size_t i = 0; i <= segs; ++i) {
        // Point i joins segment i - 1 (incoming) and segment i (outgoing).
        const Vec2 p = pts[i % n];
        const bool start = i == 0, end = i == segs;
        if (!closed && start) {
            emit_row(p, dir[0].perp());
            continue;
        }
        if (!closed && end) {
            emit_row(p, dir[segs - 1].perp());
            continue;
        }
        const Vec2 n_in = dir[(i + segs - 1) % segs].perp();
        const Vec2 n_out = dir[i % segs].perp();
        Vec2 m = n_in + n_out;
        if (n_in.dot(n_out) < 0.5f || m.length_squared() < 1e-12f) {
            // A sharp turn: end the run on the incoming side, start anew on the outgoing.
            if (!start) emit_row(p, n_in);
            have_prev = false;
            if (!end) emit_row(p, n_out);
            if (round_joins && !end) joints.push_back(p);
        } else {
            m = m.normalized();
            emit_row(p, m * (1.0f / std::max(m.dot(n_in), 0.5f)));
        }
    }
    if (!closed && round_caps) {
        joints.push_back(pts.front());
        joints.push_back(pts.back());
    }
    for (Vec2 j : joints)
        draw_circle(j, width * 0.5f, c, 0, aa);
}

void Canvas::draw_line(Vec2 a, Vec2 b, const Color& c, float width, bool round_caps, bool aa) {
    Vec2 pts[2] = {a, b};
    stroke(pts, false, width, c, false, round_caps, aa);
}

void Canvas::draw_polyline(std::span<const Vec2> points, const Color& c, float width, bool closed,
                           bool round_caps, bool aa) {
    stroke(points, closed, width, c, true, round_caps, aa);
}

void Canvas::draw_arc(Vec2 center, float radius, float a0, float a1, int segments, float width,
                      const Color& c, bool aa) {
    int seg = std::max(segments, 1);
    std::vector<Vec2> pts(static_cast<size_t>(seg) + 1);
    for (int i = 0; i <= seg; ++i)
        pts[static_cast<size_t>(i)] =
            center + Vec2::from_angle(a0 + (a1 - a0) * static_cast<float>(i) / seg) * radius;
    bool full = std::fabs(a1 - a0) >= kTau - 1e-4f;
    if (full) pts.pop_back();
    stroke(pts, full, width, c, false, false, aa);
}

// ---- textures and text ----------------------------------------------------------

void Canvas::draw_texture_quad(const TextureBase& tex, bool premultiplied, const Transform2D& xform,
                               const Color& modulate, Vec2 uv0, Vec2 uv1) {
    use_texture(tex.id());
    const float mode = premultiplied ? kTexPremul : kTexStraight;
    const uint32_t col = pack(modulate);
    uint32_t a = vtx(xform.xform({-0.5f, -0.5f}), col, mode, uv0);
    uint32_t b = vtx(xform.xform({0.5f, -0.5f}), col, mode, {uv1.x, uv0.y});
    uint32_t c = vtx(xform.xform({0.5f, 0.5f}), col, mode, uv1);
    uint32_t d = vtx(xform.xform({-0.5f, 0.5f}), col, mode, {uv0.x, uv1.y});
    indices_.insert(indices_.end(), {a, b, c, a, c, d});
}

void Canvas::draw_texture_rect(const Texture& tex, const Rect2& dst, const Color& modulate,
                               Rect2 src) {
    Vec2 uv0{0, 0}, uv1{1, 1};
    if (src.has_area() && tex.width() > 0 && tex.height() > 0) {
        uv0 = {src.left() / tex.width(), src.top() / tex.height()};
        uv1 = {src.right() / tex.width(), src.bottom() / tex.height()};
    }
    Transform2D xf{{dst.size.x, 0}, {0, dst.size.y}, dst.center()};
    draw_texture_quad(tex, tex.premultiplied(), xf, modulate, uv0, uv1);
}

void Canvas::draw_sprite(const Texture& tex, Vec2 center, Vec2 size, float rotation,
                         const Color& modulate, Rect2 src) {
    Vec2 uv0{0, 0}, uv1{1, 1};
    if (src.has_area() && tex.width() > 0 && tex.height() > 0) {
        uv0 = {src.left() / tex.width(), src.top() / tex.height()};
        uv1 = {src.right() / tex.width(), src.bottom() / tex.height()};
    }
    draw_texture_quad(tex, tex.premultiplied(), Transform2D::make(center, rotation, size), modulate,
                      uv0, uv1);
}

void Canvas::draw_text(Font& font, Vec2 baseline, std::string_view text, const TextStyle& st) {
    if (text.empty() || st.size <= 0.0f) return;
    glyphs_.clear();
    font.layout_line(text, st.size, baseline, glyphs_);
    if (glyphs_.empty()) return;
    auto emit = [&](Vec2 offset, uint32_t fill, uint32_t outline, float param) {
        for (const Font::Quad& q : glyphs_) {
            use_texture(q.page->id());
            Rect2 r(q.rect.pos + offset, q.rect.size);
            uint32_t a = vtx(r.pos, fill, kSdf, q.uv0, outline, param);
            uint32_t b = vtx({r.right(), r.top()}, fill, kSdf, {q.uv1.x, q.uv0.y}, outline, param);
            uint32_t c = vtx(r.end(), fill, kSdf, q.uv1, outline, param);
            uint32_t d =
                vtx({r.left(), r.bottom()}, fill, kSdf, {q.uv0.x, q.uv1.y}, outline, param);
            indices_.insert(indices_.end(), {a, b, c, a, c, d});
        }
    };
    if (st.shadow_color.a > 0.0f) {
        uint32_t sc = pack(st.shadow_color);
        emit(st.shadow_offset, sc, sc, Font::outline_value(st.shadow_outline_size, st.size));
    }
    const bool outlined = st.outline_size > 0.0f && st.outline_color.a > 0.0f;
    emit({}, pack(st.color), outlined ? pack(st.outline_color) : 0u,
         outlined ? Font::outline_value(st.outline_size, st.size) : Font::edge_value());
}

// ---- material draws -------------------------------------------------------------

void Canvas::upload_standard(const ShaderProgram& program, const Transform2D& model,
                             const Color& modulate) {
    const Transform2D proj{{2.0f / target_.x, 0}, {0, -2.0f / target_.y}, {-1.0f, 1.0f}};
    float m[9];
    if (GLint loc = program.uniform_location("u_view"); loc >= 0) {
        to_mat3(proj * view_, m);
        glUniformMatrix3fv(loc, 1, GL_FALSE, m);
    }
    if (GLint loc = program.uniform_location("u_model"); loc >= 0) {
        to_mat3(model, m);
        glUniformMatrix3fv(loc, 1, GL_FALSE, m);
    }
    if (GLint loc = program.uniform_location("u_modulate"); loc >= 0) {
        Color c = modulate_ * modulate;
        glUniform4f(loc, c.r, c.g, c.b, c.a);
    }
    if (GLint loc = program.uniform_location("u_viewport"); loc >= 0)
        glUniform2f(loc, target_.x, target_.y);
}

void Canvas::draw_mesh(const InstancedQuadMesh& mesh, Material& material, const Color& modulate) {
    const int count = mesh.visible_count();
    if (count <= 0 || !material.program()) return;
    // Culling by the declared bounds, in target pixels.
    const Rect2& b = mesh.bounds();
    Vec2 c0 = full_.xform(b.pos), c1 = full_.xform({b.right(), b.top()});
    Vec2 c2 = full_.xform(b.end()), c3 = full_.xform({b.left(), b.bottom()});
    float x0 = std::min({c0.x, c1.x, c2.x, c3.x}), x1 = std::max({c0.x, c1.x, c2.x, c3.x});
    float y0 = std::min({c0.y, c1.y, c2.y, c3.y}), y1 = std::max({c0.y, c1.y, c2.y, c3.y});
    if (x1 < 0.0f || y1 < 0.0f || x0 > target_.x || y0 > target_.y) return;
    flush();
    GLuint vao = mesh.prepare();
    if (!material.apply()) return;
    upload_standard(*material.program(), model_, modulate);
    glBindVertexArray(vao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
    glBindVertexArray(0);
    stats_.draw_calls++;
}

void Canvas::draw_quad(Material& material, const Transform2D& xform, const Color& modulate) {
    if (!quad_) quad_ = std::make_unique<InstancedQuadMesh>(1);
    InstancedQuadMesh* quad = quad_.get();
    quad->set_instance_transform(0, xform);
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
