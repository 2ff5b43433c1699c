#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/color.h"
#include "core/vec2.h"
#include "platform/gfx/image.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"

namespace zibble {

// The world renderer's images and tables, made once and kept for the whole
// run, across matches and renderer instances: sprites by path, the food and
// head atlases, the sphere and skin tables the snake shaders read, the small
// procedural particle and arrow textures, and the pellet functions on which
// the food layer and the pellet shader agree.
//
// Sprites and atlases hold premultiplied colour with mipmaps; the procedural
// textures hold straight colour without mipmaps. A missing image is reported
// once ("render_assets: missing <path>") and stands as a transparent 4 by 4
// image. Getters that make textures need a current GL context; the tables'
// images and the pellet functions do not.
class RenderAssets {
  public:
    RenderAssets() = delete;

    using TexturePtr = std::shared_ptr<gfx::Texture>;

    static constexpr int BODY_W = 320;
    static constexpr std::array<std::string_view, 10> FOOD_NAMES = {
        "apple", "strawberry", "orange", "grape",   "cherry",
        "donut", "lollipop",   "candy",  "macaron", "cookie"};
    static constexpr int STAR_CELL = 10;
    static constexpr int ATLAS_COLS = 4;
    static constexpr int ATLAS_ROWS = 3;
    static constexpr int ATLAS_CELL = 144;
    static constexpr int ATLAS_PAD = 8;
    static constexpr int ATLAS_SPRITE = 128;
    static constexpr int HEAD_COLS = 5;
    static constexpr int HEAD_CELL = 200;
    static constexpr int HEAD_PAD = 4;
    static constexpr int SPHERE_LUT = 128;
    static constexpr double SPHERE_EXTENT = 1.04;

    // --- sprites -------------------------------------------------------------
    // The image at `path`, premultiplied and mipmapped, cached by path.
    static const TexturePtr& sprite(std::string_view path);
    // assets/heads/<head_name>.png and assets/items/<item_name>.png.
    static const TexturePtr& head(std::string_view head_name);
    static const TexturePtr& item(std::string_view item_name);

    // --- atlases -------------------------------------------------------------
    // The food sprites, then "star", in cells of a 4 by 3 grid (576 by 432).
    static const TexturePtr& food_atlas();
    static gfx::Vec2 atlas_size();
    // atlas, atlas_size, cell_px, pad_px, sprite_px, atlas_cols.
    static void apply_atlas_uniforms(gfx::Material& mat);
    // Every skin's head in skin order, five to a row of 200-pixel cells.
    static const TexturePtr& head_atlas();
    // head_atlas, head_atlas_size, head_cell, head_pad, head_cols.
    static void apply_head_uniforms(gfx::Material& mat);

    // --- tables --------------------------------------------------------------
    // Shading of a body disc: red = shade, green = specular, alpha = coverage.
    static const TexturePtr& sphere_lut();
    // Texel (i, s): the colour of body point i of skin s.
    static const TexturePtr& skin_lut();
    // The colour of body point `seg` of a skin as the skin table holds it
    // (8 bits per channel). The skin wraps (floor modulo), seg is clamped to
    // 0..319.
    static Color segment_color(int64_t skin_index, int64_t seg);

    // --- pellets -------------------------------------------------------------
    // Unsigned 32-bit hash of the unit square holding `p`; the pellet shader
    // computes the same. A coordinate that is not a number or whose floor
    // lies outside the 32-bit integers counts as 0.
    static uint32_t food_hash(Vec2 p);
    static bool is_golden(double value);
    // Atlas cell 0..10: the star for a golden value, else a food by the hash.
    static int food_cell(Vec2 p, double value);
    // Drawn size in world units from PELLET_DRAW_SIZE.
    static double pellet_size(double value);

    // --- procedural textures (straight colour, no mipmaps) ---------------------
    static const TexturePtr& ball();         // "ball", 48 by 48
    static const TexturePtr& soft_circle();  // "soft", 64 by 64
    static const TexturePtr& ring();         // "ring", 128 by 128
    static const TexturePtr& confetti();     // "confetti", 12 by 20
    static const TexturePtr& sparkle();      // "sparkle", 64 by 64
    static const TexturePtr& arrow_white();  // "arrow_w", 64 by 64
    static const TexturePtr& badge_disc();   // "disc", 64 by 64

    // --- the images behind the tables, painted on the CPU ----------------------
    static gfx::Image paint_sphere_table();
    static const gfx::Image& skin_table();
    // One of "ball", "soft", "ring", "confetti", "sparkle", "arrow_w", "disc";
    // an empty image for any other name.
    static gfx::Image paint_procedural(std::string_view name);
    // The food atlas and head atlas images (before they become textures).
    static gfx::Image paint_food_atlas();
    static gfx::Image paint_head_atlas();

  private:
    static const TexturePtr& procedural(std::string_view name);
};

}  // namespace zibble
