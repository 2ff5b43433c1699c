#pragma once

#include <cstdint>

namespace zibble {

// An RGBA colour with 32-bit real channels in [0, 1].
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr bool operator==(const Color&) const = default;

    // An opaque colour from 0xRRGGBB.
    static constexpr Color rgb(uint32_t hex) {
        return Color{static_cast<float>((hex >> 16) & 0xff) / 255.0f,
                     static_cast<float>((hex >> 8) & 0xff) / 255.0f,
                     static_cast<float>(hex & 0xff) / 255.0f, 1.0f};
    }
};

}  // namespace zibble
