#include "core/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace zibble {
namespace {

// Significant digits of a number's text (the mantissa without sign, point or
// leading zeros).
int significant_digits(const std::string& s) {
    int n = 0;
    bool started = false;
    for (const char c : s) {
        if (c == 'e' || c == 'E') break;
        if (c < '0' || c > '9') continue;
        if (c != '0') started = true;
        if (started) ++n;
    }
    return n;
}

TEST(NumberText, ShortestTextTable) {
    const struct {
        double v;
        const char* text;
    } cases[] = {{12.0, "12"},
                 {23.5, "23.5"},
                 {0.1, "0.1"},
                 {-0.5, "-0.5"},
                 {0.0, "0"},
                 {1e21, "1e+21"},
                 {5e-324, "5e-324"},
                 {1234.5678, "1234.5678"},
                 {1.0 / 3.0, "0.3333333333333333"}};
    for (const auto& c : cases)
        EXPECT_EQ(shortest_number_text(c.v), c.text) << c.v;
    EXPECT_EQ(shortest_number_text(std::numeric_limits<double>::infinity()), "-");
    EXPECT_EQ(shortest_number_text(std::nan("")), "-");
}

// Against the C++ library's shortest form: the same value back, never more digits.
TEST(NumberText, ShortestTextReadsBackExactlyWithNoExtraDigits) {
    std::mt19937_64 gen(7);
    for (int i = 0; i < 20000; ++i) {
        double v;
        const uint64_t bits = gen();
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        if (i % 2)
            v = std::ldexp(static_cast<double>(gen() % 100000), -static_cast<int>(gen() % 20));
        const std::string mine = shortest_number_text(v);
        EXPECT_EQ(std::strtod(mine.c_str(), nullptr), v) << mine;
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        EXPECT_LE(significant_digits(mine), significant_digits(std::string(buf, r.ptr))) << mine;
    }
}

TEST(NumberText, ParseDecimalTakesPlainNumbersOnly) {
    const struct {
        const char* text;
        bool ok;
        double v;
    } cases[] = {{"12", true, 12},   {"-0.5", true, -0.5}, {"1e3", true, 1000},
                 {".5", true, 0.5},  {"+1", false, 0},     {" 1", false, 0},
                 {"1 ", false, 0},   {"0x10", false, 0},   {"inf", false, 0},
                 {"nan", false, 0},  {"", false, 0},       {"1.5abc", false, 0},
                 {"1e999", false, 0}};
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(parse_decimal(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.v) << c.text;
        }
    }
}

}  // namespace
}  // namespace zibble
