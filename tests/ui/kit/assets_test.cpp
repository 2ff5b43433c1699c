/*
 * Checks the interface's shared helpers: cleaning names and room codes, formatting times, reading
 * truth from JSON values, looking up power-ups and caching images. Most are plain functions tested
 * through tables of input and expected output, with malformed input beside the ordinary. The image
 * tests need the GL fixture, and the last test reads the installed session.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/utf8.h"
#include "platform/gfx/gl_fixture.h"
#include "support/fake_session.h"
#include "ui/kit/ui_assets.h"

namespace zibble::ui {
namespace {

// Counts code points, not bytes. next_code_point moves i on by itself, which is why the loop
// header steps n alone.
size_t chars(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n)
        next_code_point(s, i);
    return n;
}

TEST(Names, CleaningTrimsDropsAndCollapses) {
    // Control characters vanish without leaving a space, so Ann, tab, ie becomes Annie, while runs
    // of spaces shrink to one. The snake counts as one character: "Zoë 🐍 Ünïcod" is exactly 12
    // long and the final e is cut.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  Ann\tie   Bo  ", "Annie Bo"},
        {"Abcdefghijk Mn", "Abcdefghijk"},  // the 12th character a space: cut, then trimmed
        {" \t\r\n\x01  ", ""},
        {"Zoë\x7f  🐍 Ünïcode", "Zoë 🐍 Ünïcod"},  // letters and symbols of any script stay
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiAssets::clean_name(c.in), c.out) << c.in;
    // Sixteen letters of two bytes each are cut to 12 letters, not 12 bytes.
    EXPECT_EQ(chars(UiAssets::clean_name("ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ")), 12u);
    // A byte that is not valid UTF-8 turns into U+FFFD, which is three bytes long.
    EXPECT_EQ(UiAssets::clean_name("bad \xff byte"), "bad \xEF\xBF\xBD byte");
}

TEST(Names, RandomNamesFitAndFollowTheGenerator) {
    // Equal seeds keep both generators in step as long as each name draws the same amount from
    // them.
    Rng a(42), b(42);
    for (int i = 0; i < 200; ++i) {
        const std::string name = UiAssets::random_name(&a);
        EXPECT_LE(chars(name), 12u) << name;
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(UiAssets::random_name(&b), name);
    }
    // With no generator of the caller's, names still come.
    EXPECT_LE(chars(UiAssets::random_name()), 12u);
}

TEST(Codes, CleaningKeepsOnlyCodeLetters) {
    EXPECT_EQ(UiAssets::clean_code("hello world"), "HELL");
    EXPECT_EQ(UiAssets::clean_code("ab-1oiz9"), "ABZ");
    EXPECT_EQ(UiAssets::clean_code(""), "");
    EXPECT_EQ(UiAssets::clean_code("ÄBCDE"), "BCDE");
}

// A rounded-up second carries into the minute, as 59.5 gives 1:00. NaN and the infinities read
// 0:00, and 1e300 is held at 1e15 seconds: 16666666666666 × 60 + 40.
TEST(Times, FormatRoundsUpAndSurvivesWhatTheWireSends) {
    const struct {
        double s;
        const char* out;
    } cases[] = {
        {180, "3:00"},
        {0.2, "0:01"},
        {59.5, "1:00"},
        {-3, "0:00"},
        {600, "10:00"},
        {std::nan(""), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
        {-std::numeric_limits<double>::infinity(), "0:00"},
        {1e300, "16666666666666:40"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiAssets::fmt_time(c.s), c.out) << c.s;
}

TEST(PageAnswers, TruthFollowsTheScriptingRules) {
    // These differ from JavaScript's own rules, where "false", "0", a filled array and an object
    // all count as true. The match is case-sensitive, so "False" is true.
    const struct {
        Json v;
        bool truth;
    } cases[] = {
        {true, true},
        {false, false},
        {0, false},
        {0.0, false},
        {-2, true},
        {0.5, true},
        {"False", true},
        {"false", false},
        {"0", false},
        {"", false},
        {"no", true},
        {nullptr, false},
        {Json::array({1}), false},
        {Json::object(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiAssets::js_truthy(c.v), c.truth) << c.v.dump();
}

TEST(Powers, NamesColoursAndIconsByKind) {
    EXPECT_EQ(UiAssets::power_name(PowerUp::NONE), "");
    EXPECT_EQ(UiAssets::power_name(PowerUp::PUNCH), "PUNCH");
    EXPECT_EQ(UiAssets::power_name(static_cast<PowerUp>(9)), "");
    EXPECT_EQ(UiAssets::power_color(PowerUp::NONE), Color::white());
    EXPECT_EQ(UiAssets::power_color(PowerUp::SHIELD), Color::rgb(0x3fd8ff));
    EXPECT_EQ(UiAssets::power_icon(PowerUp::NONE), nullptr);
}

using Images = gfx::test::GlTest;

TEST_F(Images, AreLoadedOnceAndAMissingFileIsRememberedAsMissing) {
    EXPECT_FALSE(UiAssets::is_cached("assets/items/no_such_item.png"));
    EXPECT_EQ(UiAssets::item("no_such_item"), nullptr);
    EXPECT_TRUE(UiAssets::is_cached("assets/items/no_such_item.png"));
    auto star = UiAssets::item("star");
    ASSERT_TRUE(star);
    EXPECT_EQ(UiAssets::item("star"), star);
    EXPECT_EQ(UiAssets::head(23), UiAssets::head(3));  // 20 skins: the index wraps
    // The comparison above would also hold for two null images, so this one proves that there is a
    // picture.
    EXPECT_TRUE(UiAssets::head(3));
}

TEST(Session, IsTheInstalledOne) {
    EXPECT_EQ(UiAssets::session(), nullptr);
    // Creating the fake is enough to install it. The check before it needs earlier tests to have
    // left no session behind.
    test::FakeSession s;
    EXPECT_EQ(UiAssets::session(), &s);
}

}  // namespace
}  // namespace zibble::ui
