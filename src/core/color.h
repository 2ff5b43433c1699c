#pragma once

#include <cstdint>
#include <string_view>

namespace zibble {

// An RGBA colour with straight (not premultiplied) 32-bit real channels in 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float pr, float pg, float pb, float pa = 1.0f) : r(pr), g(pg), b(pb), a(pa) {}

    // An opaque colour from 0xRRGGBB.
    static constexpr Color rgb(uint32_t hex) {
        return Color{static_cast<float>((hex >> 16) & 0xff) / 255.0f,
                     static_cast<float>((hex >> 8) & 0xff) / 255.0f,
                     static_cast<float>(hex & 0xff) / 255.0f, 1.0f};
    }
    // "#rrggbb", "#rrggbbaa", "rrggbb" or "rrggbbaa"; opaque black for anything else.
    static Color hex(std::string_view text);
    static constexpr Color from_rgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }

    constexpr Color with_alpha(float pa) const { return {r, g, b, pa}; }
    // Each of red, green and blue moved the fraction t toward 1.
    constexpr Color lightened(float t) const {
        return {r + (1.0f - r) * t, g + (1.0f - g) * t, b + (1.0f - b) * t, a};
    }
    // Each of red, green and blue multiplied by 1 - t.
    constexpr Color darkened(float t) const { return {r * (1 - t), g * (1 - t), b * (1 - t), a}; }
    constexpr Color premultiplied() const { return {r * a, g * a, b * a, a}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
    // Relative luminance (ITU-R BT.709) of the stored components.
    constexpr float luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
    // Packed as bytes R, G, B, A in memory order.
    uint32_t to_rgba8() const;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color transparent() { return {0, 0, 0, 0}; }
};

constexpr Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace zibble
