#include <algorithm>
#include <cmath>

#include "core/game_config.h"
#include "render/render_assets.h"
#include "render/render_math.h"

namespace zibble {

namespace {

// The two's-complement pattern of floor(v); 0 for a value that is not a
// number or whose floor does not fit a 32-bit integer (positions may come
// from any server, and such a conversion is undefined).
uint32_t floor_bits(float v) {
    float f = std::floor(v);
    if (!(f >= -2147483648.0f && f <= 2147483520.0f)) return 0u;
    return static_cast<uint32_t>(static_cast<int32_t>(f));
}

}  // namespace

uint32_t RenderAssets::food_hash(Vec2 p) {
    const uint32_t qx = floor_bits(p.x);
    const uint32_t qy = floor_bits(p.y);
    uint32_t h = (qx * 2246822519u) ^ (qy * 3266489917u);
    h ^= h >> 15;
    h *= 2654435761u;
    h ^= h >> 13;
    h *= 2246822519u;
    h ^= h >> 16;
    return h;
}

bool RenderAssets::is_golden(double value) {
    return std::fabs(value - 5.0) < 0.01;
}

int RenderAssets::food_cell(Vec2 p, double value) {
    if (is_golden(value)) return STAR_CELL;
    return static_cast<int>(food_hash(p) % static_cast<uint32_t>(FOOD_NAMES.size()));
}

double RenderAssets::pellet_size(double value) {
    const auto& s = GameConfig::PELLET_DRAW_SIZE;
    if (std::isnan(value)) value = 0.0;
    if (is_golden(value)) return s[2];
    if (value <= 1.0) return rmath::lerp(0.62 * s[0], s[0], std::clamp(value, 0.0, 1.0));
    if (value <= 2.0) return rmath::lerp(s[0], s[1], value - 1.0);
    return rmath::lerp(s[1], 0.95 * s[2], std::clamp((value - 2.0) / 4.0, 0.0, 1.0));
}

}  // namespace zibble
