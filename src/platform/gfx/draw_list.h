#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/math2d.h"
#include "platform/gfx/texture.h"

namespace zibble::gfx {

// Corner radii, clockwise from the top left.
struct CornerRadii {
    float top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
    constexpr CornerRadii() = default;
    constexpr CornerRadii(float all)
        : top_left(all), top_right(all), bottom_right(all), bottom_left(all) {}
    constexpr CornerRadii(float tl, float tr, float br, float bl)
        : top_left(tl), top_right(tr), bottom_right(br), bottom_left(bl) {}
};

// One vertex layout serves every mode, so that everything batches. For
// shapes, (u, v) is the point in the shape's own frame (centred on it),
// `size` its half extent (for an arc: radius and half width), `shape` the
// corner radii (for an arc: its end lines' inward normals) and `aa` the
// fade width in the shape's units.
struct DrawVertex {
    float x, y;  // target pixels
    float u, v;
    uint32_t color;  // RGBA bytes, straight alpha
    uint32_t color2;
    float mode;   // a DrawMode
    float param;  // glyphs: outline edge; shapes: border width (0 fills)
    float aa;
    float flags;  // arcs: 0 span up to a half turn, 1 more, 2 a full ring
    float size_x, size_y;
    float shape[4];
};

// How the fragment stage colours a vertex's triangles.
enum DrawMode : int {
    kTexStraight = 0,  // straight-alpha texture times colour
    kTexPremul = 1,    // premultiplied texture times colour
    kSolid = 2,
    kSdf = 3,     // distance-field glyph with fill (color) and outline (color2)
    kBox = 4,     // rounded box, filled or bordered
    kRadial = 5,  // disc with a radial gradient from color to color2
    kArc = 6,
};

// A run of indices drawn with one texture, blend and clip.
struct DrawCommand {
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    uint32_t texture = 0;  // GL name; 0: none (solid shapes)
    bool additive = false;
    bool clipped = false;
    Rect2 clip;  // target pixels, when clipped
};

// The CPU half of 2D drawing: shapes, sprites and text become vertices,
// indices and commands, with no GL context needed. The Canvas submits them.
//
// Coordinates: a drawing's local points go through `model` (local to model
// space: world units under a camera, pixels on a screen layer) and `view`
// (model space to target pixels, the camera or the layer). Consecutive draws
// share one command until the texture, the additive switch or the clip
// changes.
//
// Rectangles, rounded rectangles, borders, circles, arcs and lines are each
// one quad whose fragment stage computes the shape's signed distance, so
// their edges are exact curves at any size. Anti-aliased edges fade to
// transparent over about one target pixel across the edge (`set_aa_width`);
// polygons and polylines get the same fade from a thin fringe of geometry.
class DrawList {
  public:
    // Empties the list and resets every setting for a target of `target_size` pixels.
    void reset(Vec2 target_size);
    Vec2 target_size() const { return target_; }

    void set_view(const Transform2D& view);
    void set_model(const Transform2D& model);
    const Transform2D& view() const { return view_; }
    const Transform2D& model() const { return model_; }
    // Multiplies every colour drawn (opacity of a control or a node).
    void set_modulate(const Color& c) { modulate_ = c; }
    const Color& modulate() const { return modulate_; }
    // Additive blending for the shapes, sprites and text that follow.
    void set_additive(bool on) { additive_ = on; }
    bool additive() const { return additive_; }
    // Width of the anti-aliasing fade in target pixels (1 by default).
    void set_aa_width(float px) { aa_px_ = px; }

    // Clipping: drawing after push_clip shows only inside `r` (in the current
    // local coordinates; a turned rectangle clips to its bounding box in the
    // target) and inside every clip pushed before it, until the matching
    // pop_clip.
    void push_clip(const Rect2& r);
    void pop_clip();
    // The current clip in target pixels (the whole target when none).
    Rect2 clip_rect() const;
    bool clipped() const { return !clips_.empty(); }

    // --- shapes -------------------------------------------------------------
    void draw_rect(const Rect2& r, const Color& c, bool aa = false);
    // Colours at the four corners, clockwise from the top left.
    void draw_rect_gradient(const Rect2& r, const Color& tl, const Color& tr, const Color& br,
                            const Color& bl);
    // A frame of `width` inside the rectangle.
    void draw_rect_outline(const Rect2& r, float width, const Color& c, bool aa = false);
    // Radii too large for the rectangle shrink together so corners never overlap.
    void draw_rounded_rect(const Rect2& r, const CornerRadii& radii, const Color& c,
                           bool aa = true);
    // A border of `width` inside the rectangle; inner corners keep radius - width.
    void draw_rounded_rect_border(const Rect2& r, const CornerRadii& radii, float width,
                                  const Color& c, bool aa = true);
    void draw_circle(Vec2 center, float radius, const Color& c, bool aa = true);
    // A disc whose colour runs from `inner` at the centre to `outer` at the rim.
    void draw_circle_gradient(Vec2 center, float radius, const Color& inner, const Color& outer);
    // An arc stroked with `width` and square (radial) ends, from angle a0 to
    // a1 (radians, clockwise on screen); a span of a full turn or more is a ring.
    void draw_arc(Vec2 center, float radius, float a0, float a1, float width, const Color& c,
                  bool aa = true);
    void draw_line(Vec2 a, Vec2 b, const Color& c, float width = 1.0f, bool round_caps = false,
                   bool aa = true);
    // Round joins where the line turns sharply, mitred joins elsewhere.
    void draw_polyline(std::span<const Vec2> points, const Color& c, float width,
                       bool closed = false, bool round_caps = false, bool aa = true);
    // A filled simple polygon, convex or concave, either winding.
    void draw_polygon(std::span<const Vec2> points, const Color& c, bool aa = true);
    // Per-point colours (a gradient); convex or concave.
    void draw_polygon_colors(std::span<const Vec2> points, std::span<const Color> colors,
                             bool aa = true);
    // Raw triangles with per-vertex colours and optional texture coordinates.
    void draw_triangles(std::span<const Vec2> points, std::span<const Color> colors,
                        std::span<const Vec2> uvs = {}, const TextureBase* texture = nullptr,
                        bool premultiplied = false);

    // --- textures -------------------------------------------------------------
    // The texture stretched over `dst`; `src` is a texel rectangle (all when empty).
    void draw_texture_rect(const Texture& tex, const Rect2& dst, const Color& modulate = {},
                           Rect2 src = {});
    // A sprite of `size` centred at `center`, turned by `rotation` radians.
    void draw_sprite(const Texture& tex, Vec2 center, Vec2 size, float rotation = 0.0f,
                     const Color& modulate = {}, Rect2 src = {});
    // The texture on the unit quad (-0.5..0.5) mapped through `xform`.
    void draw_texture_quad(const TextureBase& tex, bool premultiplied, const Transform2D& xform,
                           const Color& modulate, Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1});

    // --- text -----------------------------------------------------------------
    // One line; `baseline` is the left end of its baseline.
    void draw_text(Font& font, Vec2 baseline, std::string_view text, const TextStyle& style);

    // --- what was gathered ------------------------------------------------------
    // Ends the command being gathered, so that commands() covers every draw.
    void close_batch();
    const std::vector<DrawVertex>& vertices() const { return verts_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    bool empty() const { return verts_.empty(); }
    // Drops the vertices, indices and commands; settings and clips stay.
    void clear();

  protected:
    // Drops every clip.
    void clear_clips() { clips_.clear(); }

  private:
    // A shape quad: the rectangle `half` around `center` of the shape's frame
    // `axis_u`, `axis_v` (unit vectors in local space), grown by the fade.
    void shape_quad(Vec2 center, Vec2 axis_u, Vec2 axis_v, Vec2 half, float pad,
                    const DrawVertex& proto);
    DrawVertex shape_proto(DrawMode mode, uint32_t color, float aa) const;
    float shape_aa(bool aa) const;  // fade width in local units

    // Before a draw: ends the command being gathered when the texture (0
    // fits any) or the blend differs from the draw's.
    void use_texture(uint32_t tex);
    uint32_t pack(const Color& c) const;  // modulated
    uint32_t vtx(Vec2 local, uint32_t color, float mode = kSolid, Vec2 uv = {}, uint32_t c2 = 0,
                 float param = 0);
    float fringe() const;  // fringe width in local units
    void fill_path(std::span<const Vec2> path, std::span<const uint32_t> colors, bool convex,
                   bool aa);
    void fill_path_single(std::span<const Vec2> path, const Color& c, bool convex, bool aa);
    void stroke(std::span<const Vec2> pts, bool closed, float width, const Color& c,
                bool round_joins, bool round_caps, bool aa);
    void draw_box(const Rect2& r, const CornerRadii& radii, float border, const Color& c, bool aa);

    Vec2 target_{1, 1};
    Transform2D view_, model_, full_;
    Color modulate_;
    bool additive_ = false;
    float aa_px_ = 1.0f;

    std::vector<DrawVertex> verts_;
    std::vector<uint32_t> indices_;
    std::vector<DrawCommand> commands_;
    // The command being gathered: its first vertex and index, texture and blend.
    uint32_t batch_vertex_ = 0;
    uint32_t batch_index_ = 0;
    uint32_t batch_tex_ = 0;
    bool batch_additive_ = false;
    std::vector<Rect2> clips_;  // in target pixels, each inside the one before

    std::vector<Vec2> scratch_;
    std::vector<Font::Quad> glyphs_;
};

}  // namespace zibble::gfx
