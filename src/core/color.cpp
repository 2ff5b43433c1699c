/*
 * Converts colours between hex text, float channels and packed bytes, falling back to opaque black
 * on malformed text.
 */
#include "core/color.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zibble {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint8_t to_byte(float v) {
    // Clamped first, so the result fits a byte; 0.5 gives 127.5, which rounds to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Color Color::hex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return black();
    // Alpha starts at 255, so six digits give an opaque colour.
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = hex_digit(text[i]);
        int lo = hex_digit(text[i + 1]);
        if (hi < 0 || lo < 0) return black();
        // "ff" gives 15 * 16 + 15 = 255.
        bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return from_rgba8(bytes[0], bytes[1], bytes[2], bytes[3]);
}

uint32_t Color::to_rgba8() const {
    uint8_t bytes[4] = {to_byte(r), to_byte(g), to_byte(b), to_byte(a)};
    uint32_t v;
    // Copying the bytes keeps R first in memory on any byte order; the integer's value differs
    // with it.
    std::memcpy(&v, bytes, 4);
    return v;
}

}  // namespace zibble
