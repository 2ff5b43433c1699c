/*
 * Checks how colours are read from hex text, with or without "#" and alpha, and packed into four
 * bytes. Malformed text gives black instead of an error.
 */
#include "core/color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zibble {
namespace {

TEST(Color, HexTextInItsFourSpellingsAndBlackForAnythingElse) {
    EXPECT_EQ(Color::hex("#ff8000"), Color::from_rgba8(255, 128, 0));
    EXPECT_EQ(Color::hex("FF8000"), Color::from_rgba8(255, 128, 0));
    EXPECT_EQ(Color::hex("#ff800040"), Color::from_rgba8(255, 128, 0, 64));
    EXPECT_EQ(Color::hex("ff800040"), Color::from_rgba8(255, 128, 0, 64));
    EXPECT_EQ(Color::hex("#ff800"), Color::black());
    EXPECT_EQ(Color::hex("#ff80zz"), Color::black());
    EXPECT_EQ(Color::hex(""), Color::black());
    EXPECT_EQ(Color::hex("#"), Color::black());
    EXPECT_EQ(Color::hex("ff8000"), Color::rgb(0xff8000));
}

TEST(Color, PacksRoundedAndClampedBytesInMemoryOrder) {
    // Channels are clamped to 0..1, then scaled and rounded: 0.5 * 255 = 127.5 gives 128, 0.25 *
    // 255 = 63.75 gives 64. Red comes first in memory.
    const uint32_t packed = Color(1.5f, 0.5f, -1.0f, 0.25f).to_rgba8();
    uint8_t bytes[4];
    std::memcpy(bytes, &packed, 4);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 128);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 64);
}

}  // namespace
}  // namespace zibble
