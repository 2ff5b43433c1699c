/*
 * Makes textures from images the first time each is asked for, then hands out a reference to the
 * same shared pointer. Maps keyed by path or name hold the sprites and procedural textures, and
 * function-local statics hold the atlases and tables; entries are never dropped. Pixels are loaded
 * or painted on the CPU first and reach the GPU through make_texture, with options chosen for how
 * the texture is sampled. The two uniform functions give a material an atlas together with the
 * cell geometry needed to find a picture in it.
 */
#include "render/render_assets.h"

#include <map>
#include <string>

#include "core/palette.h"
#include "render/render_assets_load.h"

namespace zibble {

namespace {

using TexturePtr = RenderAssets::TexturePtr;

gfx::Texture::Options premultiplied_mipmapped() {
    return {true, true, gfx::TextureFilter::LinearMipmap, false};
}

TexturePtr make_texture(const gfx::Image& img, const gfx::Texture::Options& options) {
    return gfx::Texture::create(img, options);
}

}  // namespace

// Map nodes never move, so the returned reference stays valid while other sprites are added.
const TexturePtr& RenderAssets::sprite(std::string_view path) {
    static std::map<std::string, TexturePtr, std::less<>> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    std::optional<gfx::Image> img = render_assets_detail::load_image(std::string(path));
    // The blank stand-in is cached like any sprite, so each path warns once.
    gfx::Image image = img ? std::move(*img) : gfx::Image(4, 4);
    // Must come before the mipmaps are built: averaging straight colour would bleed the hidden
    // colour of transparent texels into the edges.
    image.premultiply();
    return cache.emplace(std::string(path), make_texture(image, premultiplied_mipmapped()))
        .first->second;
}

const TexturePtr& RenderAssets::head(std::string_view head_name) {
    return sprite("assets/heads/" + std::string(head_name) + ".png");
}

const TexturePtr& RenderAssets::item(std::string_view item_name) {
    return sprite("assets/items/" + std::string(item_name) + ".png");
}

const TexturePtr& RenderAssets::food_atlas() {
    static const TexturePtr tex = make_texture(paint_food_atlas(), premultiplied_mipmapped());
    return tex;
}

gfx::Vec2 RenderAssets::atlas_size() {
    return {static_cast<float>(ATLAS_COLS * ATLAS_CELL),
            static_cast<float>(ATLAS_ROWS * ATLAS_CELL)};
}

void RenderAssets::apply_atlas_uniforms(gfx::Material& mat) {
    mat.set("atlas", std::static_pointer_cast<gfx::TextureBase>(food_atlas()));
    mat.set("atlas_size", atlas_size());
    // A cell is pad, sprite, pad: 8 + 128 + 8 = 144 texels. The pad keeps filtering near a
    // sprite's edge from reaching the next cell.
    mat.set("cell_px", static_cast<float>(ATLAS_CELL));
    mat.set("pad_px", static_cast<float>(ATLAS_PAD));
    mat.set("sprite_px", static_cast<float>(ATLAS_SPRITE));
    mat.set("atlas_cols", ATLAS_COLS);
}

const TexturePtr& RenderAssets::head_atlas() {
    static const TexturePtr tex = make_texture(paint_head_atlas(), premultiplied_mipmapped());
    return tex;
}

void RenderAssets::apply_head_uniforms(gfx::Material& mat) {
    const TexturePtr& atlas = head_atlas();
    mat.set("head_atlas", std::static_pointer_cast<gfx::TextureBase>(atlas));
    // Asked of the texture, since the number of rows, and so the height, depends on how many skins
    // there are.
    mat.set("head_atlas_size", atlas->size());
    mat.set("head_cell", static_cast<float>(HEAD_CELL));
    mat.set("head_pad", static_cast<float>(HEAD_PAD));
    mat.set("head_cols", HEAD_COLS);
}

const TexturePtr& RenderAssets::sphere_lut() {
    // These channels are shading data, not colour, so they are not multiplied by the coverage in
    // alpha.
    static const TexturePtr tex =
        make_texture(paint_sphere_table(), {false, true, gfx::TextureFilter::LinearMipmap, false});
    return tex;
}

const TexturePtr& RenderAssets::skin_lut() {
    // Nearest and without mipmaps, because rows are unrelated skins and blending texels would mix
    // their colours.
    static const TexturePtr tex =
        make_texture(skin_table(), {false, false, gfx::TextureFilter::Nearest, false});
    return tex;
}

const TexturePtr& RenderAssets::procedural(std::string_view name) {
    static std::map<std::string, TexturePtr, std::less<>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    TexturePtr tex =
        make_texture(paint_procedural(name), {false, false, gfx::TextureFilter::Linear, false});
    return cache.emplace(std::string(name), std::move(tex)).first->second;
}

const TexturePtr& RenderAssets::ball() {
    return procedural("ball");
}
const TexturePtr& RenderAssets::soft_circle() {
    return procedural("soft");
}
const TexturePtr& RenderAssets::ring() {
    return procedural("ring");
}
const TexturePtr& RenderAssets::confetti() {
    return procedural("confetti");
}
const TexturePtr& RenderAssets::sparkle() {
    return procedural("sparkle");
}
const TexturePtr& RenderAssets::arrow_white() {
    return procedural("arrow_w");
}
const TexturePtr& RenderAssets::badge_disc() {
    return procedural("disc");
}

}  // namespace zibble
