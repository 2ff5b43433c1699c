#include "core/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zibble {
namespace {

std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t before = i;
        out.push_back(next_code_point(s, i));
        EXPECT_GT(i, before);
    }
    return out;
}

constexpr char32_t R = REPLACEMENT_CHAR;

// One replacement per maximal ill-formed subpart; the byte that breaks a
// sequence starts the next character.
TEST(Utf8, IllFormedSequencesBecomeOneReplacementPerMaximalSubpart) {
    struct Case {
        std::string bytes;
        std::vector<char32_t> code_points;
    };
    const Case cases[] = {
        {"a\xC3\xA9", {U'a', 0xE9}},
        {"\xE2\x80\xA6\xF0\x9F\x98\x80", {0x2026, 0x1F600}},
        {"\x80\xBF", {R, R}},                    // stray continuation bytes
        {"\xC3(", {R, U'('}},                    // broken two-byte sequence
        {"\xF0\x9F\x98", {R}},                   // truncated at the end
        {"\xC0\xAF", {R, R}},                    // overlong lead bytes never start
        {"\xE0\x80\xAF", {R, R, R}},             // overlong three-byte form
        {"\xED\xA0\x80", {R, R, R}},             // a surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},      // above U+10FFFF
        {"\xF5\x80", {R, R}},                    // a lead byte that never starts
        {"\xEF\xBF\xBD", {R}},                   // a real replacement character
        {std::string("\0x", 2), {U'\0', U'x'}},  // NUL is a character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.bytes), c.code_points) << testing::PrintToString(c.bytes);
        // Well-formed: nothing was replaced, or it is U+FFFD itself.
        const bool replaced =
            std::find(c.code_points.begin(), c.code_points.end(), R) != c.code_points.end();
        EXPECT_EQ(is_valid_utf8(c.bytes), !replaced || c.bytes == "\xEF\xBF\xBD")
            << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, SanitizingKeepsWellFormedTextAndReencodesTheRest) {
    const std::string good = "Zibble \xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80";
    EXPECT_EQ(sanitize_utf8(good), good);
    EXPECT_EQ(sanitize_utf8("a\xC3(\xF0\x9F"), "a\xEF\xBF\xBD(\xEF\xBF\xBD");

    std::string out;
    append_utf8(out, 0xD800);    // a surrogate is not a character
    append_utf8(out, 0x110000);  // nor is anything past U+10FFFF
    append_utf8(out, 0x10FFFF);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD\xF4\x8F\xBF\xBF");
}

}  // namespace
}  // namespace zibble
