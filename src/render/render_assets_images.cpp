// The renderer's tables and procedural images, painted texel by texel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "core/palette.h"
#include "render/render_assets.h"
#include "render/render_assets_load.h"
#include "render/render_math.h"

namespace zibble {

namespace {

using rmath::smoothstep;

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

struct V3 {
    double x, y, z;
};
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The vector must not be zero, as its length is the divisor.
V3 normalize(V3 v) {
    double l = std::sqrt(dot(v, v));
    return {v.x / l, v.y / l, v.z / l};
}

Color mix(const Color& a, const Color& b, double t) {
    return zibble::lerp(a, b, static_cast<float>(t));
}

// Fills an image of w by h with f(u, v, d) in straight colour, u and v in
// -1..1 at texel centres (v downward) and d = sqrt(u² + v²).
template <typename F>
gfx::Image paint(int w, int h, F&& f) {
    gfx::Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The half texel samples centres, so the range is symmetric and never reaches the
            // ends: 64 wide gives -0.984 for x = 0 and 0.984 for x = 63.
            double u = (x + 0.5) / w * 2.0 - 1.0;
            double v = (y + 0.5) / h * 2.0 - 1.0;
            img.set_pixel(x, y, f(u, v, std::sqrt(u * u + v * v)));
        }
    }
    return img;
}

Color grey(double level, double alpha) {
    auto g = static_cast<float>(level);
    return {g, g, g, static_cast<float>(alpha)};
}

Color white(double alpha) {
    return {1.0f, 1.0f, 1.0f, static_cast<float>(alpha)};
}

gfx::Image paint_ball() {
    return paint(48, 48, [](double u, double v, double d) {
        // One texel of a 48-pixel image is 1/24 in these units, so the edge fades over exactly one
        // texel inside the circle.
        double alpha = clamp01((1.0 - d) * 24.0);
        double z = std::sqrt(std::max(1.0 - d * d, 0.0));
        // v grows downward, so the negative weights of u and v light the ball from the upper left.
        double diffuse = clamp01(-0.38 * u - 0.62 * v + 0.68 * z);
        double spec = 0.9 * std::pow(clamp01(-0.2 * u - 0.33 * v + 0.92 * z), 30.0);
        double rim = 0.35 * smoothstep(0.82, 1.0, d);
        return grey(clamp01(0.62 + 0.38 * diffuse + spec - rim), alpha);
    });
}

gfx::Image paint_soft() {
    return paint(64, 64, [](double, double, double d) {
        double a = clamp01(1.0 - d);
        // The smoothstep curve is flat at both ends, so neither the centre nor the rim shows a
        // crease; halfway out, a = 0.5 gives 0.5.
        return white(a * a * (3.0 - 2.0 * a));
    });
}

gfx::Image paint_ring() {
    return paint(128, 128, [](double, double, double d) {
        // Brightest at d = 0.88 and gone at 0.80 and 0.96, which keeps the ring clear of the image
        // border. Squaring thins the flanks: d = 0.92 gives a = 0.5 and alpha 0.25.
        double a = clamp01(1.0 - std::fabs(d - 0.88) / 0.08);
        return white(a * a);
    });
}

gfx::Image paint_confetti() {
    return paint(12, 20, [](double u, double v, double) {
        // The factors are half the width and half the height, so each side fades over one texel
        // although the image is not square.
        double alpha = clamp01((1.0 - std::fabs(u)) * 6.0) * clamp01((1.0 - std::fabs(v)) * 10.0);
        return grey(1.0 - 0.18 * std::max(v, 0.0), alpha);
    });
}

gfx::Image paint_sparkle() {
    return paint(64, 64, [](double u, double v, double d) {
        double au = std::fabs(u), av = std::fabs(v);
        // Two crossed thin diamonds plus a round glow. Each ray reaches about 0.95 along its axis
        // but only 0.11 across it, and the glow ends near d = 0.29. The terms add up to 3 at the
        // centre, hence the clamp below.
        double a = std::max(1.0 - 9.0 * au - 1.05 * av, 0.0) +
                   std::max(1.0 - 9.0 * av - 1.05 * au, 0.0) + clamp01(1.0 - 3.5 * d);
        return white(clamp01(a));
    });
}

gfx::Image paint_arrow() {
    const Color outline = Palette::UI_OUTLINE;
    return paint(64, 64, [&](double u, double v, double) {
        // The arrow points towards +u: its half-width is 0.75 at the base, u = -0.55, and shrinks
        // evenly to 0 at the tip, u = 0.9.
        double hw = 0.75 * clamp01((0.9 - u) / 1.45);
        // An approximate signed distance to the triangle, negative inside. The largest of the
        // side, base and tip terms wins, so a texel is inside only when it is within all of them.
        double sd = 0.85 * std::max(std::fabs(v) - hw, std::max(-0.55 - u, u - 0.9));
        double alpha = clamp01(0.5 - sd / 0.05);
        // The fill starts 0.15 deeper than the silhouette, and the band between them keeps the
        // outline colour.
        double fill = clamp01(0.5 - (sd + 0.15) / 0.05);
        Color light = mix(Color::white(), {0.86f, 0.9f, 1.0f, 1.0f}, 0.6 * clamp01(v));
        Color c = mix(outline, light, fill);
        c.a = static_cast<float>(alpha);
        return c;
    });
}

gfx::Image paint_disc() {
    const Color outline = Palette::UI_OUTLINE;
    return paint(64, 64, [&](double, double, double d) {
        // Both edges are soft steps 0.05 wide, centred on d = 1 for the silhouette and d = 0.84
        // for the white face; between them lies the outline ring.
        double alpha = clamp01((1.0 - d) / 0.05 + 0.5);
        double fill = clamp01((0.84 - d) / 0.05 + 0.5);
        Color c = mix(outline, Color::white(), fill);
        c.a = static_cast<float>(alpha);
        return c;
    });
}

// Copies a sprite, premultiplied and resized to `side`, to (x, y) of the atlas.
void place_sprite(gfx::Image& atlas, const std::string& path, int side, int x, int y) {
    std::optional<gfx::Image> img = render_assets_detail::load_image(path);
    if (!img) return;  // reported; the cell stays empty
    img->premultiply();
    // Resizing after the premultiply lets transparent texels add no colour to the blended edges.
    if (img->width() != side || img->height() != side) *img = img->resized(side, side);
    atlas.blit(*img, x, y);
}

}  // namespace

namespace render_assets_detail {

std::optional<gfx::Image> load_image(const std::string& path) {
    std::optional<gfx::Image> img = gfx::Image::load(path);
    // An image that loads without pixels counts as missing too, so callers need not test for
    // empty().
    if (!img || img->empty()) {
        std::fprintf(stderr, "render_assets: missing %s\n", path.c_str());
        std::fflush(stderr);
        return std::nullopt;
    }
    return img;
}

}  // namespace render_assets_detail

gfx::Image RenderAssets::paint_sphere_table() {
    const int n = SPHERE_LUT;
    const double e = SPHERE_EXTENT;
    const V3 light = normalize({-0.38, -0.62, 0.68});
    // The half vector between the light and a viewer looking straight along z; the highlight peaks
    // where the surface normal matches it.
    const V3 half = normalize({light.x, light.y, light.z + 1.0});
    gfx::Image img(n, n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // The table spans a little more than the unit disc, so the rim at d = 1 lies about 2.5
            // texels inside the border and its fade is not cut off.
            double px = ((x + 0.5) / n * 2.0 - 1.0) * e;
            double py = ((y + 0.5) / n * 2.0 - 1.0) * e;
            double d = std::sqrt(px * px + py * py);
            // The distance to the rim in texels, plus a half: n * 0.5 / e is about 61.5 texels per
            // radius, so coverage is 0.5 on the rim and runs from 1 to 0 within one texel.
            double coverage = clamp01((1.0 - d) * n * 0.5 / e + 0.5);
            double dn = std::min(d, 1.0);
            // Beyond the rim the normal stays that of the nearest rim point, so shade runs on
            // smoothly and filtering across the edge picks up no dark texels.
            V3 normal = d > 1.0 ? V3{px / d, py / d, 0.0}
                                : V3{px, py, std::sqrt(std::max(1.0 - dn * dn, 0.0))};
            double diffuse = clamp01(dot(normal, light));
            double shade = 0.7 + 0.42 * diffuse;
            shade *= rmath::lerp(1.0, 0.74, smoothstep(0.62, 1.0, dn));
            shade *= 1.0 - 0.1 * smoothstep(0.1, 1.0, 0.6 * px + 0.8 * py);
            double specular = std::pow(clamp01(dot(normal, half)), 34.0);
            // Shade can reach 0.7 + 0.42 = 1.12, too much for a channel that ends at 1; scaled by
            // 0.8 it peaks at about 0.9 and keeps its gradation.
            img.set_pixel(x, y,
                          {static_cast<float>(clamp01(0.8 * shade)), static_cast<float>(specular),
                           0.0f, static_cast<float>(coverage)});
        }
    }
    return img;
}

const gfx::Image& RenderAssets::skin_table() {
    // Built once and read by both skin_lut() and segment_color(), so the texture and the CPU
    // lookup agree.
    static const gfx::Image table = [] {
        const int skins = Palette::skin_count();
        gfx::Image img(BODY_W, skins);
        for (int s = 0; s < skins; ++s)
            for (int i = 0; i < BODY_W; ++i)
                img.set_pixel(i, s, Palette::segment_color(s, i, BODY_W));
        return img;
    }();
    return table;
}

Color RenderAssets::segment_color(int64_t skin_index, int64_t seg) {
    const gfx::Image& table = skin_table();
    const int64_t rows = table.height();
    // The % operator keeps the sign of its left side, so a negative index needs the second step:
    // with 12 rows, -1 gives -1, then 11, the last row.
    const int64_t row = ((skin_index % rows) + rows) % rows;
    const int64_t col = std::clamp<int64_t>(seg, 0, BODY_W - 1);
    return table.get_pixel(static_cast<int>(col), static_cast<int>(row));
}

gfx::Image RenderAssets::paint_procedural(std::string_view name) {
    if (name == "ball") return paint_ball();
    if (name == "soft") return paint_soft();
    if (name == "ring") return paint_ring();
    if (name == "confetti") return paint_confetti();
    if (name == "sparkle") return paint_sparkle();
    if (name == "arrow_w") return paint_arrow();
    if (name == "disc") return paint_disc();
    return {};
}

gfx::Image RenderAssets::paint_food_atlas() {
    gfx::Image atlas(ATLAS_COLS * ATLAS_CELL, ATLAS_ROWS * ATLAS_CELL);
    // Runs one past the food names on purpose: index 10 is the star, which must match STAR_CELL.
    // It lands in column 2, row 2, at texel (296, 296), and the twelfth cell stays empty.
    for (int i = 0; i <= static_cast<int>(FOOD_NAMES.size()); ++i) {
        std::string name = i < static_cast<int>(FOOD_NAMES.size())
                               ? std::string(FOOD_NAMES[static_cast<size_t>(i)])
                               : std::string("star");
        place_sprite(atlas, "assets/items/" + name + ".png", ATLAS_SPRITE,
                     (i % ATLAS_COLS) * ATLAS_CELL + ATLAS_PAD,
                     (i / ATLAS_COLS) * ATLAS_CELL + ATLAS_PAD);
    }
    return atlas;
}

gfx::Image RenderAssets::paint_head_atlas() {
    const int n = Palette::skin_count();
    // Rounds up so that a partly filled last row gets its space: 12 skins make (12 + 4) / 5 = 3
    // rows.
    const int rows = (n + HEAD_COLS - 1) / HEAD_COLS;
    gfx::Image atlas(HEAD_COLS * HEAD_CELL, rows * HEAD_CELL);
    for (int i = 0; i < n; ++i) {
        place_sprite(atlas, "assets/heads/" + std::string(Palette::skin(i).head) + ".png",
                     HEAD_CELL - 2 * HEAD_PAD, (i % HEAD_COLS) * HEAD_CELL + HEAD_PAD,
                     (i / HEAD_COLS) * HEAD_CELL + HEAD_PAD);
    }
    return atlas;
}

}  // namespace zibble
