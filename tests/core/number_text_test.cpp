/*
 * Checks both directions between doubles and text: shortest_number_text writes the fewest digits
 * that still identify the value, and parse_decimal reads a strict decimal form. The writer is
 * compared with a fixed table and then with std::to_chars over many generated values, while the
 * parser is tested with accepted and refused texts.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace zibble {
namespace {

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
    // Infinity and NaN have no digits to show and become a dash.
    EXPECT_EQ(shortest_number_text(std::numeric_limits<double>::infinity()), "-");
    EXPECT_EQ(shortest_number_text(std::nan("")), "-");
}

// The same text as the C++ library's shortest form (which the web build lacks).
TEST(NumberText, ShortestTextIsTheLibrarysShortestForm) {
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 gen(7);
    for (int i = 0; i < 50000; ++i) {
        double v;
        // Random bits taken as a double reach all magnitudes, including subnormal ones, which
        // random decimal figures would hardly touch.
        const uint64_t bits = gen();
        std::memcpy(&v, &bits, sizeof v);
        // to_chars would write "inf" or "nan" here, not the dash, so these patterns cannot be
        // compared.
        if (!std::isfinite(v)) continue;
        // Every other one a short figure like those shown on screen.
        if (i % 2) {
            v = std::ldexp(static_cast<double>(gen() % 100000), -static_cast<int>(gen() % 12)) *
                std::pow(10.0, static_cast<double>(gen() % 9) - 4);
        }
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        // to_chars writes no terminating NUL, so the text must end at r.ptr.
        EXPECT_EQ(shortest_number_text(v), std::string(buf, r.ptr));
    }
}

// The whole text has to be one finite number: spaces, a leading plus, hex, trailing letters and an
// overflow such as 1e999 all make it fail.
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
        // On failure only the return value is checked, so nothing is promised here about v.
        if (c.ok) {
            EXPECT_EQ(v, c.v) << c.text;
        }
    }
}

}  // namespace
}  // namespace zibble
