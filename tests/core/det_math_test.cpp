// The project's own sin, cos, atan2, exp and pow against the C library's long
// double versions (64-bit significands: a reference well beyond a double's
// ulp), over random arguments and the special values.
#include "core/det_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace zibble {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMaxUlps = 1.0;

// |got - want| in units of the last place of the double nearest want.
double ulps(double got, long double want) {
    const double w = static_cast<double>(want);
    if (std::isinf(w)) return got == w ? 0.0 : kInf;
    const double a = std::fabs(w);
    const double ulp =
        a == 0.0 ? std::numeric_limits<double>::denorm_min() : std::nextafter(a, kInf) - a;
    return static_cast<double>(std::fabs(static_cast<long double>(got) - want) / ulp);
}

// The worst error of `f` against `ref` over `n` arguments from `gen`.
template <class Gen, class F, class Ref>
void expect_within_an_ulp(const char* what, int n, Gen gen, F f, Ref ref) {
    std::mt19937_64 rng(12345);
    double worst = 0.0;
    std::string worst_at;
    for (int i = 0; i < n; ++i) {
        const auto args = gen(rng);
        const double e = ulps(std::apply(f, args), std::apply(ref, args));
        if (e > worst) {
            worst = e;
            char buf[96];
            std::snprintf(buf, sizeof buf, "%a %a", std::get<0>(args),
                          std::get<std::tuple_size_v<decltype(args)> - 1>(args));
            worst_at = buf;
        }
    }
    EXPECT_LE(worst, kMaxUlps) << what << ": worst at " << worst_at;
}

double uniform_real(std::mt19937_64& rng, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

std::tuple<double> uniform(std::mt19937_64& rng, double lo, double hi) {
    return {uniform_real(rng, lo, hi)};
}

// A double of random sign, significand and exponent in [lo, hi].
double any_magnitude(std::mt19937_64& rng, int lo, int hi) {
    const double m = std::uniform_real_distribution<double>(1.0, 2.0)(rng);
    const int e = std::uniform_int_distribution<int>(lo, hi)(rng);
    return (rng() & 1 ? -1.0 : 1.0) * std::ldexp(m, e);
}

long double sin_ref(double x) {
    return std::sin(static_cast<long double>(x));
}
long double cos_ref(double x) {
    return std::cos(static_cast<long double>(x));
}

TEST(DetMathTest, SinAndCosWithinAnUlp) {
    struct Range {
        const char* what;
        std::function<std::tuple<double>(std::mt19937_64&)> gen;
    };
    const Range ranges[] = {
        {"a turn", [](auto& r) { return uniform(r, -7.0, 7.0); }},
        {"hours of ticks", [](auto& r) { return uniform(r, -5e5, 5e5); }},
        {"beyond 2^19", [](auto& r) { return std::tuple{any_magnitude(r, 19, 1023)}; }},
        {"small", [](auto& r) { return std::tuple{any_magnitude(r, -40, 0)}; }},
        // Next to multiples of pi/2, where the reduction cancels most bits.
        {"near k pi/2",
         [](auto& r) {
             const double k =
                 static_cast<double>(std::uniform_int_distribution<int>(-300000, 300000)(r));
             return std::tuple{std::nextafter(k * 1.5707963267948966, r() & 1 ? kInf : -kInf)};
         }},
    };
    for (const Range& range : ranges) {
        expect_within_an_ulp(range.what, 20000, range.gen, dmath::sin, sin_ref);
        expect_within_an_ulp(range.what, 20000, range.gen, dmath::cos, cos_ref);
        expect_within_an_ulp(
            range.what, 2000, range.gen,
            [](double x) {
                double s, c;
                dmath::sincos(x, s, c);
                EXPECT_EQ(s, dmath::sin(x));
                EXPECT_EQ(c, dmath::cos(x));
                return s;
            },
            sin_ref);
    }
}

TEST(DetMathTest, Atan2WithinAnUlp) {
    auto ref = [](double y, double x) {
        return std::atan2(static_cast<long double>(y), static_cast<long double>(x));
    };
    auto near = [](std::mt19937_64& r) {
        return std::tuple{any_magnitude(r, -3, 3), any_magnitude(r, -3, 3)};
    };
    auto far = [](std::mt19937_64& r) {
        return std::tuple{any_magnitude(r, -1000, 1000), any_magnitude(r, -1000, 1000)};
    };
    // Ratios close to 1 and to the i/8 steps the reduction uses.
    auto ratio = [](std::mt19937_64& r) {
        const double x = any_magnitude(r, -20, 20);
        return std::tuple{x * std::uniform_real_distribution<double>(-1.2, 1.2)(r), x};
    };
    expect_within_an_ulp("near", 40000, near, dmath::atan2, ref);
    expect_within_an_ulp("far", 40000, far, dmath::atan2, ref);
    expect_within_an_ulp("ratio", 40000, ratio, dmath::atan2, ref);
}

TEST(DetMathTest, ExpAndPowWithinAnUlp) {
    auto exp_ref = [](double x) { return std::exp(static_cast<long double>(x)); };
    expect_within_an_ulp(
        "exp, small", 40000, [](auto& r) { return uniform(r, -2.0, 2.0); }, dmath::exp, exp_ref);
    expect_within_an_ulp(
        "exp, whole range", 40000, [](auto& r) { return uniform(r, -708.0, 709.7); }, dmath::exp,
        exp_ref);
    auto pow_ref = [](double x, double y) {
        return std::pow(static_cast<long double>(x), static_cast<long double>(y));
    };
    // Masses and exponents as the rules use them, and wider.
    expect_within_an_ulp(
        "pow, masses", 40000,
        [](auto& r) {
            return std::tuple{std::exp(uniform_real(r, -3.0, 14.0)), uniform_real(r, -4.0, 4.0)};
        },
        dmath::pow, pow_ref);
    expect_within_an_ulp(
        "pow, wide", 40000,
        [](auto& r) {
            const double x = std::fabs(any_magnitude(r, -60, 60));
            // Keep the result finite: |y ln x| below 700.
            const double y =
                uniform_real(r, -1.0, 1.0) * 700.0 / std::max(1.0, std::fabs(std::log(x)));
            return std::tuple{x, y};
        },
        dmath::pow, pow_ref);
    expect_within_an_ulp(
        "pow, negative base", 4000,
        [](auto& r) {
            return std::tuple{-uniform_real(r, 0.01, 50.0),
                              std::round(uniform_real(r, -20.0, 20.0))};
        },
        dmath::pow, pow_ref);
}

// The C library's results for zeros, infinities, NaN and the edges of the
// range: the same value with the same sign, or within an ulp where the result
// is an ordinary number.
TEST(DetMathTest, SpecialValuesAsTheCLibrary) {
    auto agrees = [](double got, double want, long double exact) {
        if (std::isnan(want)) return std::isnan(got);
        if (got == want && std::signbit(got) == std::signbit(want)) return true;
        return std::isfinite(want) && want != 0.0 && ulps(got, exact) <= kMaxUlps;
    };
    using L = long double;
    const double one_arg[] = {0.0,  -0.0,     kInf,   -kInf, kNaN,   1e-310, -1e-310, 1e300, -1e300,
                              1e22, 0x1p1023, 709.78, 709.8, -745.0, -746.0, 1e-20,   -1e-20};
    for (double x : one_arg) {
        EXPECT_TRUE(agrees(dmath::sin(x), std::sin(x), std::sin(L(x)))) << "sin " << x;
        EXPECT_TRUE(agrees(dmath::cos(x), std::cos(x), std::cos(L(x)))) << "cos " << x;
        EXPECT_TRUE(agrees(dmath::exp(x), std::exp(x), std::exp(L(x)))) << "exp " << x;
    }
    // Zeros, infinities and NaN in every quadrant and power.
    const double parts[] = {0.0,  -0.0, 0.5,   -0.5, 1.0,    -1.0,   2.0,   -2.0,  3.0,
                            -3.0, kInf, -kInf, kNaN, 1e-310, -1e300, 1e300, 0x1p53};
    for (double y : parts)
        for (double x : parts) {
            EXPECT_TRUE(agrees(dmath::atan2(y, x), std::atan2(y, x), std::atan2(L(y), L(x))))
                << "atan2(" << y << ", " << x << ") = " << dmath::atan2(y, x);
            EXPECT_TRUE(agrees(dmath::pow(y, x), std::pow(y, x), std::pow(L(y), L(x))))
                << "pow(" << y << ", " << x << ") = " << dmath::pow(y, x);
        }
    // Overflow and underflow keep the sign of an odd power.
    EXPECT_EQ(dmath::pow(-10.0, 309.0), -kInf);
    EXPECT_EQ(dmath::pow(-10.0, -331.0), 0.0);
    EXPECT_TRUE(std::signbit(dmath::pow(-10.0, -331.0)));
}

}  // namespace
}  // namespace zibble
