#include <string>

#include "core/utf8.h"
#include "gl_fixture.h"
#include "pixel_helpers.h"
#include "platform/gfx/font.h"
#include "platform/gfx/text_layout.h"

namespace zibble::gfx::test {
namespace {

std::shared_ptr<Font> dejavu() {
    auto f = Font::default_font();
    EXPECT_TRUE(f) << "DejaVu Sans (fonts-dejavu-core) is needed";
    return f;
}

TEST(TextLayout, MeasureIsAdditiveAndScalesWithSize) {
    auto f = dejavu();
    ASSERT_TRUE(f);
    float a = f->measure("Yum", 28), b = f->measure(" yum!", 28);
    EXPECT_GT(a, 0.0f);
    EXPECT_NEAR(f->measure("Yum yum!", 28), a + b, 1.0f);  // kerning may differ at the seam
    EXPECT_NEAR(f->measure("Yum yum!", 56), 2 * f->measure("Yum yum!", 28), 0.01f);
    EXPECT_EQ(f->measure("", 28), 0.0f);
    EXPECT_GT(f->line_height(32), 32.0f * 0.9f);
    EXPECT_GT(f->ascent(32), 0.0f);
    EXPECT_LT(f->descent(32), 0.0f);
}

TEST(TextLayout, WrapsAtSpacesAndBreaksLongWords) {
    auto f = dejavu();
    ASSERT_TRUE(f);
    const float size = 20;
    float word = f->measure("abcd", size);
    // Room for two words per line.
    auto lines = wrap_text(*f, "abcd abcd abcd abcd abcd", size, f->measure("abcd abcd", size) + 1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "abcd abcd");
    EXPECT_EQ(lines[2], "abcd");
    // A word longer than a line is broken inside; no line is wider than the limit.
    auto broken = wrap_text(*f, "xx abcdefghijklmnopqrstuvwxyz yy", size, word);
    ASSERT_GE(broken.size(), 4u);
    EXPECT_EQ(broken.front(), "xx");
    EXPECT_EQ(broken.back(), "yy");
    std::string joined;
    for (size_t i = 1; i + 1 < broken.size(); ++i) {
        EXPECT_LE(f->measure(broken[i], size), word);
        joined += broken[i];
    }
    EXPECT_EQ(joined, "abcdefghijklmnopqrstuvwxyz");
    // A limit narrower than one character still makes progress, one per line.
    EXPECT_EQ(wrap_text(*f, "abc", size, 1.0f).size(), 3u);
    // Newlines always break; width 0 wraps nothing else.
    auto nl = wrap_text(*f, "one two\nthree", size, 0);
    ASSERT_EQ(nl.size(), 2u);
    EXPECT_EQ(nl[0], "one two");
    // Multi-byte characters are never split.
    auto utf = wrap_text(*f, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", size,
                         f->measure("\xC3\xA9", size) * 2.5f);
    ASSERT_EQ(utf.size(), 2u);
    EXPECT_EQ(utf[0], "\xC3\xA9\xC3\xA9");
}

TEST(TextLayout, EllipsisFitsTheWidth) {
    auto f = dejavu();
    ASSERT_TRUE(f);
    const float size = 24;
    EXPECT_EQ(ellipsize(*f, "short", size, 1000), "short");
    float w = f->measure("Longer name", size);
    std::string cut = ellipsize(*f, "Longer name here", size, w);
    EXPECT_LE(f->measure(cut, size), w);
    EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(cut.rfind("Longer", 0), 0u);
    EXPECT_EQ(ellipsize(*f, "anything", size, 1.0f), "");
}

TEST(TextLayout, InvalidUtf8DecodesAsReplacement) {
    const std::string bad = "a\xC3(\xF0\x9F\x98";
    size_t i = 0;
    EXPECT_EQ(next_code_point(bad, i), 'a');
    EXPECT_EQ(next_code_point(bad, i), 0xFFFDu);
    EXPECT_EQ(next_code_point(bad, i), '(');
    EXPECT_EQ(next_code_point(bad, i), 0xFFFDu);
    EXPECT_EQ(i, bad.size());
    auto f = dejavu();
    ASSERT_TRUE(f);
    EXPECT_GT(f->measure(bad, 20), 0.0f);
}

TEST(FontLoading, MissingFileFallsBackToDefault) {
    EXPECT_FALSE(Font::load("assets/fonts/no-such-font.ttf"));
    EXPECT_EQ(Font::load_or_default("assets/fonts/no-such-font.ttf"), Font::default_font());
    EXPECT_FALSE(Font::from_bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

class TextPixels : public GlTest {};

TEST_F(TextPixels, OutlinedGlyphHasFillOutlineAndShadow) {
    auto f = dejavu();
    ASSERT_TRUE(f);
    TextStyle st;
    st.size = 64;
    st.color = Color(1, 1, 1);
    st.outline_size = 8;  // 4 beyond the edge
    st.outline_color = Color(0, 0, 0);
    const Color bg(0.5f, 0.5f, 0.5f);
    Image img = render(96, 96, bg, [&](Canvas& c) { c.draw_text(*f, {30, 72}, "I", st); });
    // Find the stem of the "I" on a middle row: the run of white pixels.
    const int row = 50;
    int first = -1, last = -1;
    for (int x = 0; x < 96; ++x) {
        if (pixel(img, x, row).r > 250) {
            if (first < 0) first = x;
            last = x;
        }
    }
    ASSERT_GE(first, 0) << "no glyph drawn";
    EXPECT_GE(last - first, 4);
    EXPECT_TRUE(near_pixel(img, (first + last) / 2, row, kWhite));
    // Outline: about 4 pixels wide on both sides of the stem.
    EXPECT_TRUE(near_pixel(img, first - 2, row, kBlack, 40));
    EXPECT_TRUE(near_pixel(img, last + 2, row, kBlack, 40));
    // Past the outline, the background.
    EXPECT_TRUE(near_pixel(img, first - 8, row, {128, 128, 128, 255}));
    EXPECT_TRUE(near_pixel(img, last + 8, row, {128, 128, 128, 255}));

    // A shadow offset to the right shows where the plain glyph would not be.
    TextStyle sh;
    sh.size = 64;
    sh.color = Color(1, 1, 1);
    sh.shadow_color = Color(0, 0, 1);
    sh.shadow_offset = {20, 0};
    Image img2 = render(96, 96, bg, [&](Canvas& c) { c.draw_text(*f, {30, 72}, "I", sh); });
    EXPECT_TRUE(near_pixel(img2, (first + last) / 2, row, kWhite));
    EXPECT_TRUE(near_pixel(img2, (first + last) / 2 + 20, row, {0, 0, 255, 255}));
}

TEST_F(TextPixels, AThickOutlineNeverCoversTheNeighbouringGlyphsFill) {
    auto f = dejavu();
    ASSERT_TRUE(f);
    TextStyle st;
    st.size = 64;
    st.color = Color(1, 1, 1);
    st.outline_size = 28;  // 14 beyond the edge: more than the gap between two stems
    st.outline_color = Color(0, 0, 0);
    const Color bg(0.5f, 0.5f, 0.5f);
    // The white runs across the stems on a middle row.
    auto stems = [&](const std::string& text) {
        Image img = render(160, 96, bg, [&](Canvas& c) { c.draw_text(*f, {30, 72}, text, st); });
        std::vector<int> widths;
        int run = 0;
        for (int x = 0; x < 160; ++x) {
            if (pixel(img, x, 50).r > 250) {
                ++run;
            } else if (run > 0) {
                widths.push_back(run);
                run = 0;
            }
        }
        return widths;
    };
    const std::vector<int> one = stems("l");
    ASSERT_EQ(one.size(), 1u);
    const std::vector<int> two = stems("ll");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[0], one[0], 1);  // the first stem is whole
    EXPECT_NEAR(two[1], one[0], 1);
}

TEST_F(TextPixels, DistanceFieldTextStaysSharpWhenScaled) {
    auto f = dejavu();
    ASSERT_TRUE(f);
    TextStyle st;
    st.size = 10;  // drawn at 10 units, magnified 8 times by the view
    st.color = Color(0, 0, 0);
    Image img = render(128, 128, Color::white(), [&](Canvas& c) {
        c.set_view(Transform2D::scaling({8, 8}));
        c.draw_text(*f, {4, 12}, "I", st);
    });
    // Across the stem at 8x: a sharp edge, at most a few grey pixels wide.
    const int row = 60;
    int grey = 0, black = 0;
    for (int x = 0; x < 128; ++x) {
        int r = pixel(img, x, row).r;
        if (r < 10)
            ++black;
        else if (r < 245)
            ++grey;
    }
    EXPECT_GE(black, 6);
    EXPECT_LE(grey, 6);
}

}  // namespace
}  // namespace zibble::gfx::test
