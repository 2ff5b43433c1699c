/*
 * Pins the colours and the skin table of Palette. A skin index of any sign is first wrapped into
 * the table, and segment_color then picks a colour from the skin's pattern and the segment's
 * index.
 */
#include "core/palette.h"

#include <gtest/gtest.h>

namespace zibble {
namespace {

// With 20 skins, -1 and -21 both wrap to 19. The plain % of C++ would give -1 for both and index
// outside the table.
TEST(PaletteTest, SkinsWrapByFloorModulo) {
    EXPECT_EQ(Palette::skin_count(), 20);
    EXPECT_EQ(Palette::skin(20).name, "Chick");
    EXPECT_EQ(Palette::skin(-1).name, "Cocoa");
    EXPECT_EQ(Palette::skin(-21).name, "Cocoa");
    EXPECT_EQ(Palette::skin(13).name, "Panda");
    EXPECT_EQ(Palette::skin(13).head, "panda");
    EXPECT_EQ(Palette::skin(9).pattern, Palette::Pattern::GRADIENT);
    EXPECT_EQ(Palette::wrap_skin(-1), 19);
    EXPECT_EQ(Palette::wrap_skin(40), 0);
}

TEST(PaletteTest, SegmentColoursFollowThePattern) {
    const Color frog_a = Color::rgb(0x3ddc6b), frog_b = Color::rgb(0xa6f0b5);
    // The second colour shows up at 2 and 7, one segment in every five, and the neighbours on both
    // sides keep the first.
    for (int i : {0, 1, 3, 4, 5, 6})
        EXPECT_EQ(Palette::segment_color(2, i, 10), frog_a) << i;
    EXPECT_EQ(Palette::segment_color(2, 2, 10), frog_b);
    EXPECT_EQ(Palette::segment_color(2, 7, 10), frog_b);

    // This skin changes colour in bands of three: 2 ends the first band, 3 opens the second and 6
    // is back at the first colour.
    EXPECT_EQ(Palette::segment_color(0, 2, 10), Color::rgb(0xffd21f));
    EXPECT_EQ(Palette::segment_color(0, 3, 10), Color::rgb(0xff9a1f));
    EXPECT_EQ(Palette::segment_color(0, 6, 10), Color::rgb(0xffd21f));

    // Gradient: segment 0 is the exact midpoint (t = 0.5).
    const auto& s = Palette::skin(9);
    // Halfway between both colours, channel by channel, so a gradient body does not start at the
    // pure first colour.
    Color mid = Palette::segment_color(9, 0, 10);
    EXPECT_FLOAT_EQ(mid.r, s.a.r + (s.b.r - s.a.r) * 0.5f);
    EXPECT_FLOAT_EQ(mid.g, s.a.g + (s.b.g - s.a.g) * 0.5f);
    EXPECT_FLOAT_EQ(mid.b, s.a.b + (s.b.b - s.a.b) * 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 1.0f);

    // The total never changes the result.
    for (int skin = 0; skin < 20; ++skin)
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(Palette::segment_color(skin, i, 5), Palette::segment_color(skin, i, 320));
}

TEST(PaletteTest, SharedColours) {
    EXPECT_EQ(Palette::PELLET_COLORS[0], Color::rgb(0xff6fb5));
    EXPECT_EQ(Palette::PELLET_COLORS[7], Color::rgb(0x9be22d));
    EXPECT_EQ(Palette::GOLDEN, Color::rgb(0xffcf33));
    EXPECT_EQ(Palette::UI_OUTLINE, Color::rgb(0x1b2a7a));
}

}  // namespace
}  // namespace zibble
