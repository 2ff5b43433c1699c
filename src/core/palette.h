#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/color.h"

namespace zibble {

// Snake skins and the colours several subsystems share. Never instantiated.
// A skin is always referred to by its index into SKINS.
struct Palette {
    Palette() = delete;

    enum class Pattern : int { SOLID = 0, STRIPES = 1, DOTS = 2, GRADIENT = 3 };

    struct Skin {
        std::string_view name;  // shown to players
        std::string_view head;  // stem of assets/heads/<head>.png
        Color a;                // main colour
        Color b;
        Pattern pattern;
    };

    static const std::array<Skin, 20> SKINS;
    static const std::array<Color, 8> PELLET_COLORS;
    static constexpr Color GOLDEN = Color::rgb(0xffcf33);
    static constexpr Color UI_OUTLINE = Color::rgb(0x1b2a7a);

    static constexpr int skin_count() { return 20; }
    // Floor modulo of the count: -1 is the last skin, 20 the first.
    static int wrap_skin(int64_t i);
    static const Skin& skin(int64_t i);
    // Colour of body segment `index` (0 at the head); `total` does not change it.
    static Color segment_color(int64_t skin_index, int64_t index, int64_t total);
};

}  // namespace zibble
