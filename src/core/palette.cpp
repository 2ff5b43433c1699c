/*
 * Holds the skin and pellet colour tables and works out the colour of a snake's body segment. Skin
 * look-ups go through wrap_skin, so an index of any size or sign lands inside SKINS. segment_color
 * fetches its skin that way, then picks or blends the skin's two colours by its pattern and the
 * segment index, keeping no state between calls.
 */
#include "core/palette.h"

#include <cmath>

#include "core/det_math.h"

namespace zibble {

namespace {
using P = Palette::Pattern;
constexpr Color c(uint32_t hex) {
    return Color::rgb(hex);
}
}  // namespace

// A skin is known by its position here, so inserting or reordering rows changes what existing
// indices mean. The length has to agree with skin_count(), which is a separate literal.
const std::array<Palette::Skin, 20> Palette::SKINS = {{
    {"Chick", "chick", c(0xffd21f), c(0xff9a1f), P::STRIPES},
    {"Bunny", "bunny", c(0xff7fc0), c(0xffc4e1), P::STRIPES},
    {"Frog", "frog", c(0x3ddc6b), c(0xa6f0b5), P::DOTS},
    {"Cloud", "cloud", c(0x3aa8ff), c(0xbfe6ff), P::STRIPES},
    {"Imp", "imp", c(0x9b48e0), c(0xc99cff), P::STRIPES},
    {"Fox", "fox", c(0xff7a1f), c(0xffe2c2), P::STRIPES},
    {"Toadstool", "toadstool", c(0xf2202a), c(0xffffff), P::DOTS},
    {"Sprout", "sprout", c(0x8be31a), c(0xcdf57a), P::STRIPES},
    {"Shark", "shark", c(0x19c7cf), c(0xc7f5f7), P::STRIPES},
    {"Sunset", "sunset", c(0xff6f8e), c(0xffc36b), P::GRADIENT},
    {"Galaxy", "galaxy", c(0x4a2fd0), c(0xc06bff), P::GRADIENT},
    {"Snowy", "snowy", c(0xf4f8ff), c(0x9adcff), P::STRIPES},
    {"Dragon", "dragon", c(0x13a85c), c(0x7fe0a3), P::STRIPES},
    {"Panda", "panda", c(0xf6f6fa), c(0x2a2a35), P::STRIPES},
    {"Tiger", "tiger", c(0xff8a1c), c(0x2a2a35), P::STRIPES},
    {"Robot", "robot", c(0x2a62ee), c(0x9ec2ff), P::STRIPES},
    {"Kitty", "kitty", c(0xb06fe6), c(0xe3c8ff), P::STRIPES},
    {"Unicorn", "unicorn", c(0xffd3ec), c(0xc9b6ff), P::GRADIENT},
    {"Melon", "melon", c(0x2fa83a), c(0xff5d72), P::STRIPES},
    {"Cocoa", "cocoa", c(0x7a3b1d), c(0xff8ac8), P::DOTS},
}};

const std::array<Color, 8> Palette::PELLET_COLORS = {
    c(0xff6fb5), c(0xffd23f), c(0x3ee0a0), c(0x3fa9ff),
    c(0x9b5cff), c(0xff8a3d), c(0xff4d5e), c(0x9be22d),
};

int Palette::wrap_skin(int64_t i) {
    int64_t n = skin_count();
    int64_t r = i % n;
    // % keeps the sign of i: -1 % 20 is -1, which becomes 19, while -20 gives 0 and needs no
    // shift.
    if (r < 0) r += n;
    return static_cast<int>(r);
}

const Palette::Skin& Palette::skin(int64_t i) {
    return SKINS[static_cast<std::size_t>(wrap_skin(i))];
}

Color Palette::segment_color(int64_t skin_index, int64_t index, int64_t /*total*/) {
    const Skin& s = skin(skin_index);
    switch (s.pattern) {
        case Pattern::STRIPES:
            // Bands of three: indices 0 to 2 take a, 3 to 5 take b, 6 to 8 take a again.
            return ((index / 3) % 2 == 0) ? s.a : s.b;
        case Pattern::DOTS:
            return (index % 5 == 2) ? s.b : s.a;
        case Pattern::GRADIENT: {
            // t swings between 0 and 1, starting at 0.5 for index 0; a full wave spans about 35
            // segments (2 pi / 0.18).
            auto t = static_cast<float>(0.5 + 0.5 * dmath::sin(static_cast<double>(index) * 0.18));
            return Color{s.a.r + (s.b.r - s.a.r) * t, s.a.g + (s.b.g - s.a.g) * t,
                         s.a.b + (s.b.b - s.a.b) * t, s.a.a + (s.b.a - s.a.a) * t};
        }
        default:
            return s.a;
    }
}

}  // namespace zibble
