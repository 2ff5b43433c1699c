/*
 * Turns shape, sprite and text calls into vertices, indices and draw commands. Transforms are
 * applied as vertices are added, so later changes to them neither move earlier shapes nor split a
 * batch. Boxes, discs, arcs and single lines become one quad whose outline the fragment shader
 * works out; polygons and polylines become triangles with a soft fringe. reset() starts a frame,
 * use_texture() must run before a shape adds vertices, and close_batch() turns what was added
 * since the last command into a new one. Canvas::flush() closes the open batch, draws the commands
 * and calls clear().
 */
#include "platform/gfx/draw_list.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/triangulate.h"

namespace zibble::gfx {

namespace {

// Keeps the colour and zeroes the alpha in the top byte: 0x80332211 becomes 0x00332211. Fading to
// this rather than to 0 keeps soft edges from darkening.
uint32_t transparent_of(uint32_t packed) {
    return packed & 0x00FFFFFFu;
}

uint32_t scale_alpha(uint32_t packed, float k) {
    uint32_t a = packed >> 24;
    uint32_t na = static_cast<uint32_t>(std::lround(a * std::clamp(k, 0.0f, 1.0f)));
    return (packed & 0x00FFFFFFu) | (na << 24);
}

}  // namespace

void DrawList::reset(Vec2 target_size) {
    // At least one pixel each way, since the canvas divides by this size.
    target_ = {std::max(target_size.x, 1.0f), std::max(target_size.y, 1.0f)};
    clips_.clear();
    clear();
    batch_tex_ = 0;
    view_ = model_ = full_ = Transform2D();
    modulate_ = Color::white();
    additive_ = false;
}

// Drops the geometry alone. Clips, transforms and modulate stay, so drawing can go on after a
// flush in mid-frame.
void DrawList::clear() {
    verts_.clear();
    indices_.clear();
    commands_.clear();
    batch_vertex_ = 0;
    batch_index_ = 0;
}

// Records what was added since the last command, with the clip in force now. That is why
// push_clip() and pop_clip() call it before they change the stack. An empty batch adds no command.
void DrawList::close_batch() {
    if (verts_.size() > batch_vertex_) {
        DrawCommand cmd;
        cmd.first_index = batch_index_;
        cmd.index_count = static_cast<uint32_t>(indices_.size()) - batch_index_;
        cmd.texture = batch_tex_;
        cmd.additive = batch_additive_;
        cmd.clipped = !clips_.empty();
        if (cmd.clipped) cmd.clip = clips_.back();
        commands_.push_back(cmd);
    }
    batch_vertex_ = static_cast<uint32_t>(verts_.size());
    batch_index_ = static_cast<uint32_t>(indices_.size());
}

// Texture 0 means no texture is needed and fits in a batch with the same blending. Textures 5, 0,
// 5 share one command, while 7 after them starts another. Call it before adding vertices, since it
// may close the batch they would otherwise join.
void DrawList::use_texture(uint32_t tex) {
    if (verts_.size() > batch_vertex_ &&
        (additive_ != batch_additive_ || (tex && batch_tex_ && tex != batch_tex_)))
        close_batch();
    batch_additive_ = additive_;
    if (tex) batch_tex_ = tex;
}

Rect2 DrawList::clip_rect() const {
    return clips_.empty() ? Rect2({0, 0}, target_) : clips_.back();
}

// The rectangle is in model space. The clip is the upright box around its four mapped corners, so
// a rotated one clips by its bounds, cut to the clip already in force.
void DrawList::push_clip(const Rect2& r) {
    close_batch();
    const Vec2 c[4] = {full_.xform(r.pos), full_.xform({r.right(), r.top()}), full_.xform(r.end()),
                       full_.xform({r.left(), r.bottom()})};
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
    float x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
    float y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    const Rect2 outer = clip_rect();
    x0 = std::max(x0, outer.left());
    y0 = std::max(y0, outer.top());
    x1 = std::min(x1, outer.right());
    y1 = std::min(y1, outer.bottom());
    // An outer clip of x 0 to 100 and a new one of 80 to 150 leave 80 to 100; without overlap the
    // size is 0 and nothing shows.
    clips_.push_back(Rect2(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)));
}

void DrawList::pop_clip() {
    if (clips_.empty()) return;
    close_batch();
    clips_.pop_back();
}

// The model is applied first, then the view; both setters refresh the product that vtx() uses.
void DrawList::set_view(const Transform2D& view) {
    view_ = view;
    full_ = view_ * model_;
}

void DrawList::set_model(const Transform2D& model) {
    model_ = model;
    full_ = view_ * model_;
}

uint32_t DrawList::pack(const Color& c) const {
    return (c * modulate_).to_rgba8();
}

// Adds one vertex in target pixels to the open batch and returns its index in the whole list. The
// aa, flags, size and shape fields stay zero, as the flat, textured and glyph modes don't read
// them.
uint32_t DrawList::vtx(Vec2 local, uint32_t color, float mode, Vec2 uv, uint32_t c2, float param) {
    Vec2 p = full_.xform(local);
    DrawVertex v{};
    v.x = p.x;
    v.y = p.y;
    v.u = uv.x;
    v.v = uv.y;
    v.color = color;
    v.color2 = c2;
    v.mode = mode;
    v.param = param;
    verts_.push_back(v);
    return static_cast<uint32_t>(verts_.size() - 1);
}

// Converts the fringe from pixels to local units: with aa_px_ at 1 and a scale of 2 it is 0.5. A
// collapsed transform gives 0, which turns fringes off.
float DrawList::fringe() const {
    float s = full_.scale_factor();
    return s > 1e-9f ? aa_px_ / s : 0.0f;
}

// ---- filled shapes --------------------------------------------------------------

namespace {

// Outward unit normals at each point of a closed path (mitred, limited).
void path_normals(std::span<const Vec2> p, std::vector<Vec2>& out) {
    const size_t n = p.size();
    out.resize(n);
    // The winding decides whether perp() has to be flipped for the normals to point outward.
    float s = signed_area2(p) > 0.0f ? -1.0f : 1.0f;
    for (size_t i = 0; i < n; ++i) {
        Vec2 e0 = (p[i] - p[(i + n - 1) % n]).normalized();
        Vec2 e1 = (p[(i + 1) % n] - p[i]).normalized();
        Vec2 n0 = e0.perp() * s, n1 = e1.perp() * s;
        Vec2 m = (n0 + n1).normalized();
        float d = m.dot(n1);
        // The path doubles back and the two normals cancel, so there is no bisector to use.
        if (m.length_squared() < 1e-12f) {
            out[i] = n1;
            continue;
        }
        // Lengthening by 1 / d keeps the moved edges parallel to the old ones: a right angle has d
        // of about 0.71 and a length of 1.41. The floor of 0.35 caps spikes at about 2.86.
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

// colors holds one colour for the whole path or one per point. The core ring is pulled in by half
// the fringe and a transparent ring pushed out by half, so the fade is centred on the true edge.
// Callers drop repeated points first, as those have no edge direction.
void DrawList::fill_path(std::span<const Vec2> path, std::span<const uint32_t> colors, bool convex,
                         bool aa) {
    const size_t n = path.size();
    if (n < 3) return;
    use_texture(0);
    std::vector<uint32_t> tris;
    if (!convex) {
        // Done before vertices are added, so a failure leaves no stray ones in the list.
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
    // Two triangles per edge join the rings; outer + i is the partner of base + i.
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = (i + 1) % static_cast<uint32_t>(n);
        indices_.insert(indices_.end(),
                        {base + i, outer + i, base + j, base + j, outer + i, outer + j});
    }
}

void DrawList::fill_path_single(std::span<const Vec2> path, const Color& c, bool convex, bool aa) {
    uint32_t packed = pack(c);
    fill_path(path, std::span<const uint32_t>(&packed, 1), convex, aa);
}

void DrawList::draw_rect(const Rect2& r, const Color& c, bool aa) {
    if (!r.has_area()) return;
    if (aa) {
        draw_box(r, CornerRadii(0), 0.0f, c, true);
        return;
    }
    draw_rect_gradient(r, c, c, c, c);
}

void DrawList::draw_rect_gradient(const Rect2& r, const Color& tl, const Color& tr, const Color& br,
                                  const Color& bl) {
    if (!r.has_area()) return;
    use_texture(0);
    uint32_t a = vtx(r.pos, pack(tl));
    uint32_t b = vtx({r.right(), r.top()}, pack(tr));
    uint32_t c = vtx(r.end(), pack(br));
    uint32_t d = vtx({r.left(), r.bottom()}, pack(bl));
    indices_.insert(indices_.end(), {a, b, c, a, c, d});
}

void DrawList::draw_rect_outline(const Rect2& r, float width, const Color& c, bool aa) {
    if (width <= 0.0f) return;
    // The border lies inside r, as the shader cuts out a box smaller by the width on each side.
    draw_box(r, CornerRadii(0), width, c, aa);
}

namespace {

// Radii shrunk together so that neighbouring corners never overlap.
CornerRadii fit_radii(const Rect2& r, CornerRadii k) {
    k.top_left = std::max(k.top_left, 0.0f);
    k.top_right = std::max(k.top_right, 0.0f);
    k.bottom_right = std::max(k.bottom_right, 0.0f);
    k.bottom_left = std::max(k.bottom_left, 0.0f);
    // One factor for the four corners keeps their proportions. A 100 by 40 box with radii of 30
    // needs 60 along its height, so the factor is 40 / 60 and the radii become 20.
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

}  // namespace

// color2 starts equal to color, so a disc without a gradient comes out in one colour.
DrawVertex DrawList::shape_proto(DrawMode mode, uint32_t color, float aa) const {
    DrawVertex v{};
    v.color = color;
    v.color2 = color;
    v.mode = static_cast<float>(mode);
    v.aa = aa;
    return v;
}

// The result is above zero even when fringe() is 0, because the shader divides by it.
float DrawList::shape_aa(bool aa) const {
    const float f = fringe();
    // Without anti-aliasing the fade is far below a pixel: a hard edge.
    return aa && f > 0.0f ? f : std::max(f * 1e-3f, 1e-6f);
}

// uv carries the offset from the centre in the shape's own units, so axis_u and axis_v must be
// unit vectors. With half (10, 5) and pad 1 it runs from (-11, -6) to (11, 6); the pad makes room
// for the outer half of the fade. The proto's values go to all four corners because the shader
// reads them flat.
void DrawList::shape_quad(Vec2 center, Vec2 axis_u, Vec2 axis_v, Vec2 half, float pad,
                          const DrawVertex& proto) {
    use_texture(0);
    const float hx = half.x + pad, hy = half.y + pad;
    const Vec2 du = axis_u * hx, dv = axis_v * hy;
    const uint32_t base = static_cast<uint32_t>(verts_.size());
    const Vec2 corners[4] = {center - du - dv, center + du - dv, center + du + dv,
                             center - du + dv};
    const Vec2 uvs[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (int i = 0; i < 4; ++i) {
        DrawVertex v = proto;
        Vec2 p = full_.xform(corners[i]);
        v.x = p.x;
        v.y = p.y;
        v.u = uvs[i].x;
        v.v = uvs[i].y;
        verts_.push_back(v);
    }
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void DrawList::draw_box(const Rect2& r, const CornerRadii& radii, float border, const Color& c,
                        bool aa) {
    if (!r.has_area()) return;
    const CornerRadii k = fit_radii(r, radii);
    const float fade = shape_aa(aa);
    DrawVertex v = shape_proto(kBox, pack(c), fade);
    // Zero tells the shader to fill the box rather than draw a border.
    v.param = border > 0.0f ? border : 0.0f;
    v.size_x = r.size.x * 0.5f;
    v.size_y = r.size.y * 0.5f;
    // The shader picks its corner radius by this order, so it must not change on one side alone.
    v.shape[0] = k.top_left;
    v.shape[1] = k.top_right;
    v.shape[2] = k.bottom_right;
    v.shape[3] = k.bottom_left;
    shape_quad(r.center(), {1, 0}, {0, 1}, {v.size_x, v.size_y}, fade, v);
}

void DrawList::draw_rounded_rect(const Rect2& r, const CornerRadii& radii, const Color& c,
                                 bool aa) {
    draw_box(r, radii, 0.0f, c, aa);
}

void DrawList::draw_rounded_rect_border(const Rect2& r, const CornerRadii& radii, float width,
                                        const Color& c, bool aa) {
    if (width <= 0.0f) return;
    draw_box(r, radii, width, c, aa);
}

void DrawList::draw_circle(Vec2 center, float radius, const Color& c, bool aa) {
    if (radius <= 0.0f) return;
    const float fade = shape_aa(aa);
    DrawVertex v = shape_proto(kRadial, pack(c), fade);
    v.size_x = v.size_y = radius;
    shape_quad(center, {1, 0}, {0, 1}, {radius, radius}, fade, v);
}

void DrawList::draw_circle_gradient(Vec2 center, float radius, const Color& inner,
                                    const Color& outer) {
    if (radius <= 0.0f) return;
    const float fade = shape_aa(true);
    DrawVertex v = shape_proto(kRadial, pack(inner), fade);
    v.color2 = pack(outer);
    v.size_x = v.size_y = radius;
    shape_quad(center, {1, 0}, {0, 1}, {radius, radius}, fade, v);
}

void DrawList::draw_arc(Vec2 center, float radius, float a0, float a1, float width, const Color& c,
                        bool aa) {
    if (width <= 0.0f || radius <= 0.0f || a0 == a1) return;
    const float fade = shape_aa(aa);
    DrawVertex v = shape_proto(kArc, pack(c), fade);
    v.size_x = radius;
    v.size_y = width * 0.5f;
    // Swapping a0 and a1 gives the same arc, as just their distance and middle count.
    const float span = std::fabs(a1 - a0);
    // The shape's frame turns the arc's middle onto +u; its ends lie at +-h.
    const float mid = (a0 + a1) * 0.5f;
    const Vec2 u = Vec2::from_angle(mid), w = u.perp();
    if (span >= kTau - 1e-5f) {
        // A full turn has no ends, and 2 makes the shader skip the end test.
        v.flags = 2.0f;
    } else {
        const float h = span * 0.5f;
        // For a quarter arc h is 45 degrees and both values are about 0.71, so a point on +u lies
        // on the inner side of both end lines.
        const float sh = std::sin(h), ch = std::cos(h);
        // Inward normals of the two end lines (radial lines at +h and -h).
        v.shape[0] = sh;
        v.shape[1] = -ch;
        v.shape[2] = sh;
        v.shape[3] = ch;
        // Up to a half turn a point must be inside both end lines; beyond that, inside either one
        // is enough.
        v.flags = h > kPi * 0.5f ? 1.0f : 0.0f;
    }
    const float ext = radius + width * 0.5f;
    shape_quad(center, u, w, {ext, ext}, fade, v);
}

void DrawList::draw_polygon(std::span<const Vec2> points, const Color& c, bool aa) {
    dedup(points, scratch_);
    if (scratch_.size() < 3) return;
    fill_path_single(scratch_, c, false, aa);
}

void DrawList::draw_polygon_colors(std::span<const Vec2> points, std::span<const Color> colors,
                                   bool aa) {
    if (colors.empty()) return;
    // Without one colour per point, the first serves for the whole polygon.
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

void DrawList::draw_triangles(std::span<const Vec2> points, std::span<const Color> colors,
                              std::span<const Vec2> uvs, const TextureBase* texture,
                              bool premultiplied) {
    if (points.size() < 3 || colors.empty()) return;
    use_texture(texture ? texture->id() : 0);
    const float mode = texture ? (premultiplied ? kTexPremul : kTexStraight) : kSolid;
    // Points left over after the last full triangle are ignored: 7 points draw 2 triangles.
    const size_t n = points.size() / 3 * 3;
    for (size_t i = 0; i < n; ++i) {
        Vec2 uv = i < uvs.size() ? uvs[i] : Vec2{};
        indices_.push_back(
            vtx(points[i], pack(colors[colors.size() == points.size() ? i : 0]), mode, uv));
    }
}

// ---- strokes ------------------------------------------------------------------

void DrawList::stroke(std::span<const Vec2> in, bool closed, float width, const Color& c,
                      bool round_joins, bool round_caps, bool aa) {
    // Builds a strip from rows of four vertices across the path: faded edge, core, core, faded
    // edge. Points within 1e-5 of the one before are dropped, since they give no usable direction.
    if (width <= 0.0f) return;
    std::vector<Vec2> pts;
    for (Vec2 p : in)
        if (pts.empty() || (p - pts.back()).length_squared() > 1e-10f) pts.push_back(p);
    if (closed)
        while (pts.size() > 2 && (pts.front() - pts.back()).length_squared() <= 1e-10f)
            pts.pop_back();
    if (pts.size() < 2) {
        if (!pts.empty() && round_caps) draw_circle(pts[0], width * 0.5f, c, aa);
        return;
    }
    use_texture(0);
    const uint32_t col = pack(c);
    const uint32_t clear = transparent_of(col);
    const float f = aa ? fringe() : 0.0f;
    float h = width * 0.5f;
    uint32_t core = col;
    // With width 3 and a fringe of 1 the core reaches 1 from the middle and the fade ends at 2.
    float core_h = h - f * 0.5f;
    if (f > 0.0f && core_h < 0.0f) {  // hairline: full fringe, fainter
        // Width 0.4 with a fringe of 1 gives 0.4 of the alpha, fading out from the middle to 1 on
        // both sides, so the line keeps its overall weight.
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
                // Without a fringe the outer bands have no area, so just the core band is drawn.
                if (f <= 0.0f && k != 1) continue;
                uint32_t a = prev_row + k, b = prev_row + k + 1, cc = r + k, d = r + k + 1;
                indices_.insert(indices_.end(), {a, b, cc, cc, b, d});
            }
        }
        prev_row = r;
        have_prev = true;
    };

    // A closed path meets point 0 again at i == segs, which adds the closing row.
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
        // A dot below 0.5 means a turn of more than 60 degrees. At that limit the mitre in the
        // other branch is 1 / cos(30 degrees), about 1.15, so joints don't spike.
        if (n_in.dot(n_out) < 0.5f || m.length_squared() < 1e-12f) {
            // A sharp turn: end the run on the incoming side, start anew on the outgoing.
            if (!start) emit_row(p, n_in);
            // The next row must not connect to this one; a round join covers the gap between them.
            have_prev = false;
            if (!end) emit_row(p, n_out);
            // Skipped at the end, as a closed path has already added this join at i == 0.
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
        draw_circle(j, width * 0.5f, c, aa);
}

// One quad, with round caps made by the box's corner radii. Length 10 and width 4 give a half size
// of (7, 2) with radii 2, or (5, 2) with square corners when caps are off.
void DrawList::draw_line(Vec2 a, Vec2 b, const Color& c, float width, bool round_caps, bool aa) {
    if (width <= 0.0f) return;
    const Vec2 d = b - a;
    const float len = d.length();
    const float hw = width * 0.5f;
    if (len < 1e-6f) {
        if (round_caps) draw_circle(a, hw, c, aa);
        return;
    }
    const float fade = shape_aa(aa);
    DrawVertex v = shape_proto(kBox, pack(c), fade);
    const float cap = round_caps ? hw : 0.0f;
    v.size_x = len * 0.5f + cap;
    v.size_y = hw;
    v.shape[0] = v.shape[1] = v.shape[2] = v.shape[3] = cap;
    const Vec2 u = d * (1.0f / len);
    shape_quad((a + b) * 0.5f, u, u.perp(), {v.size_x, v.size_y}, fade, v);
}

void DrawList::draw_polyline(std::span<const Vec2> points, const Color& c, float width, bool closed,
                             bool round_caps, bool aa) {
    stroke(points, closed, width, c, true, round_caps, aa);
}

// ---- textures and text ----------------------------------------------------------

void DrawList::draw_texture_quad(const TextureBase& tex, bool premultiplied,
                                 const Transform2D& xform, const Color& modulate, Vec2 uv0,
                                 Vec2 uv1) {
    use_texture(tex.id());
    // The shader writes premultiplied colour in both modes, so the two kinds of texture share one
    // blend state.
    const float mode = premultiplied ? kTexPremul : kTexStraight;
    const uint32_t col = pack(modulate);
    uint32_t a = vtx(xform.xform({-0.5f, -0.5f}), col, mode, uv0);
    uint32_t b = vtx(xform.xform({0.5f, -0.5f}), col, mode, {uv1.x, uv0.y});
    uint32_t c = vtx(xform.xform({0.5f, 0.5f}), col, mode, uv1);
    uint32_t d = vtx(xform.xform({-0.5f, 0.5f}), col, mode, {uv0.x, uv1.y});
    indices_.insert(indices_.end(), {a, b, c, a, c, d});
}

void DrawList::draw_texture_rect(const Texture& tex, const Rect2& dst, const Color& modulate,
                                 Rect2 src) {
    Vec2 uv0{0, 0}, uv1{1, 1};
    // src is in texture pixels: on a 256 wide texture, 64 to 96 gives u 0.25 to 0.375. Without an
    // area the whole texture is used.
    if (src.has_area() && tex.width() > 0 && tex.height() > 0) {
        uv0 = {src.left() / tex.width(), src.top() / tex.height()};
        uv1 = {src.right() / tex.width(), src.bottom() / tex.height()};
    }
    Transform2D xf{{dst.size.x, 0}, {0, dst.size.y}, dst.center()};
    draw_texture_quad(tex, tex.premultiplied(), xf, modulate, uv0, uv1);
}

void DrawList::draw_sprite(const Texture& tex, Vec2 center, Vec2 size, float rotation,
                           const Color& modulate, Rect2 src) {
    Vec2 uv0{0, 0}, uv1{1, 1};
    if (src.has_area() && tex.width() > 0 && tex.height() > 0) {
        uv0 = {src.left() / tex.width(), src.top() / tex.height()};
        uv1 = {src.right() / tex.width(), src.bottom() / tex.height()};
    }
    draw_texture_quad(tex, tex.premultiplied(), Transform2D::make(center, rotation, size), modulate,
                      uv0, uv1);
}

void DrawList::draw_text(Font& font, Vec2 baseline, std::string_view text, const TextStyle& st) {
    if (text.empty() || st.size <= 0.0f) return;
    // The line is laid out once, and the same glyph quads serve the shadow, outline and fill
    // passes.
    glyphs_.clear();
    font.layout_line(text, st.size, baseline, glyphs_);
    if (glyphs_.empty()) return;
    auto emit = [&](Vec2 offset, uint32_t fill, uint32_t outline, float param) {
        for (const Font::Quad& q : glyphs_) {
            // Glyphs may sit on different pages, and a change of page starts a new batch.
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
        // Fill and outline share the shadow colour, so the glyph and its widening merge into one
        // shape.
        emit(st.shadow_offset, sc, sc, Font::outline_value(st.shadow_outline_size, st.size));
    }
    // Every glyph's outline before any fill: an outline wider than the gap
    // between two glyphs would otherwise paint over its neighbour's fill.
    if (st.outline_size > 0.0f && st.outline_color.a > 0.0f) {
        // The fill is transparent here, and the outline covers the glyph's inside too until the
        // last pass paints over it.
        emit({}, 0u, pack(st.outline_color), Font::outline_value(st.outline_size, st.size));
    }
    emit({}, pack(st.color), 0u, Font::edge_value());
}

}  // namespace zibble::gfx
