// Textbook methods: argument reduction (Cody and Waite's split constant for
// moderate angles, Payne and Hanek's multiplication by the bits of 2/pi for
// large ones), Taylor polynomials on the reduced ranges, and double-double
// arithmetic (Dekker's exact product, Knuth's exact sum) where a rounding
// would otherwise cost more than a fraction of an ulp. The constants were
// computed for this file with 1600-bit arithmetic (tools/det_math/gen_constants.py).
//
// Every step needs IEEE double rounding with no fused multiply-add: the
// exact-product trick relies on each product being rounded on its own.
#include "core/det_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zibble::dmath {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// memcpy: the web build's C++ library has no std::bit_cast.
uint64_t bits_of(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double double_of(uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// ---- double-double basics -------------------------------------------------

// An unevaluated sum hi + lo with |lo| at most about half an ulp of hi.
struct DD {
    double hi;
    double lo;
};

DD two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Needs |a| >= |b| (or a == 0).
DD fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split: hi holds the top 26 bits of a, lo the rest, exactly.
// |a| must stay below about 2^995.
DD split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// Dekker's exact product: a * b == hi + lo.
DD two_prod(double a, double b) {
    const double p = a * b;
    const DD as = split(a);
    const DD bs = split(b);
    const double err = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, err};
}

DD dd_add(DD a, DD b) {
    DD s = two_sum(a.hi, b.hi);
    s.lo += a.lo + b.lo;
    return fast_two_sum(s.hi, s.lo);
}

DD dd_mul(DD a, DD b) {
    DD p = two_prod(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fast_two_sum(p.hi, p.lo);
}

DD dd_mul(DD a, double b) {
    DD p = two_prod(a.hi, b);
    p.lo += a.lo * b;
    return fast_two_sum(p.hi, p.lo);
}

// (a.hi + a.lo) / (b.hi + b.lo), to about 2^-104.
DD dd_div(DD a, DD b) {
    const double q = a.hi / b.hi;
    const DD qb = two_prod(q, b.hi);
    const double r = (((a.hi - qb.hi) - qb.lo) + a.lo - q * b.lo) / b.hi;
    return fast_two_sum(q, r);
}

// 2^k as a double, for k in [-1022, 1023].
double pow2(int k) {
    return double_of(static_cast<uint64_t>(k + 1023) << 52);
}

// Multiplies by 2^k for k in [-2044, 2046] (the last step rounds once when the
// result is subnormal).
double scale(double v, int k) {
    if (k > 1023) return v * pow2(1023) * pow2(k - 1023);
    if (k < -1022) return v * pow2(k + 1000) * pow2(-1000);
    return v * pow2(k);
}

// ---- sin and cos ------------------------------------------------------------

// pi/2 = kPio2C1 + kPio2D2 + kPio2D3 to about 2^-141; kPio2C1 has 33
// significant bits, so k * kPio2C1 is exact for |k| < 2^20.
constexpr double kPio2C1 = 0x1.921fb544p+0;
constexpr double kPio2D2 = 0x1.0b4611a626331p-34;
constexpr double kPio2D3 = 0x1.1701b839a2520p-88;
constexpr DD kPio2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DD kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DD kPio4 = {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};
constexpr DD k3Pio4 = {0x1.2d97c7f3321d2p+1, 0x1.a79394c9e8a0ap-54};
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// Below this, Cody and Waite's reduction (|k| < 2^19).
constexpr double kMediumAngle = 0x1p19;

// The bits of 2/pi after the binary point, 64 to a word.
constexpr uint64_t kTwoOverPiBits[] = {
    0xa2f9836e4e441529ull, 0xfc2757d1f534ddc0ull, 0xdb6295993c439041ull, 0xfe5163abdebbc561ull,
    0xb7246e3a424dd2e0ull, 0x06492eea09d1921cull, 0xfe1deb1cb129a73eull, 0xe88235f52ebb4484ull,
    0xe99c7026b45f7e41ull, 0x3991d639835339f4ull, 0x9c845f8bbdf9283bull, 0x1ff897ffde05980full,
    0xef2f118b5a0a6d1full, 0x6d367ecf27cb09b7ull, 0x4f463f669e5fea2dull, 0x7527bac7ebe5f17bull,
    0x3d0739f78a5292eaull, 0x6bfb5fb11f8d5d08ull, 0x56033046fc7b6babull, 0xf0cfbc209af4361dull,
};
constexpr int kTwoOverPiWords = sizeof kTwoOverPiBits / sizeof kTwoOverPiBits[0];

// 64 bits of 2/pi from bit `first` on (bit 1 is the first after the point;
// bits at 0 and before are the integer part's zeros).
uint64_t two_over_pi_bits(int first) {
    const int index = first - 1;
    const int word = index >= 0 ? index / 64 : -((-index + 63) / 64);
    const int shift = index - word * 64;
    auto at = [](int w) { return w >= 0 && w < kTwoOverPiWords ? kTwoOverPiBits[w] : 0; };
    const uint64_t high = at(word) << shift;
    return shift == 0 ? high : high | (at(word + 1) >> (64 - shift));
}

struct Reduced {
    DD r;        // x - k * pi/2, |r| <= about pi/4
    unsigned k;  // the quadrant, k mod 4
};

// Payne and Hanek: x * 2/pi modulo 4, in fixed point with 126 fraction bits,
// from just the bits of 2/pi that reach that window. x is finite, |x| >= 2^19.
[[gnu::noinline]] Reduced reduce_large(double x) {
    const uint64_t bits = bits_of(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const uint64_t m = (bits & ((1ull << 52) - 1)) | (1ull << 52);
    const int q = biased - 1075;  // |x| == m * 2^q
    // Bits of 2/pi before bit q - 1 only add multiples of 4 (x * 2^126 in the
    // fixed point's units); the 192 from there on leave an error below 2^-11
    // units.
    const int first = q - 1;
    __extension__ using U128 = unsigned __int128;
    const U128 p0 = static_cast<U128>(m) * two_over_pi_bits(first);
    const U128 p1 = static_cast<U128>(m) * two_over_pi_bits(first + 64);
    const U128 p2 = static_cast<U128>(m) * two_over_pi_bits(first + 128);
    // Bits 64..191 of m * (the 192-bit window): the product's fixed point.
    const U128 n = (p0 << 64) + p1 + (p2 >> 64);
    const U128 rounded = n + (static_cast<U128>(1) << 125);
    unsigned k = static_cast<unsigned>(rounded >> 126);
    U128 frac = n - (static_cast<U128>(k) << 126);  // in [-2^125, 2^125) as two's complement
    const bool negative = (frac >> 127) != 0;
    if (negative) frac = -frac;
    // The fraction's top 106 bits as an exact double-double.
    int lead = 0;
    while (lead < 127 && ((frac >> (127 - lead)) & 1) == 0)
        ++lead;
    const U128 norm = frac << lead;
    const double hi = static_cast<double>(static_cast<uint64_t>(norm >> 75)) * pow2(-51 - lead);
    const double lo =
        static_cast<double>(static_cast<uint64_t>((norm >> 22) & ((1ull << 53) - 1))) *
        pow2(-104 - lead);
    DD f = dd_mul(fast_two_sum(hi, lo), kPio2);
    if (negative) f = {-f.hi, -f.lo};
    if (x < 0) {
        f = {-f.hi, -f.lo};
        k = 0u - k;
    }
    return {f, k & 3u};
}

// Inlined into its callers: most angles take the two quick paths.
[[gnu::always_inline]] inline Reduced reduce(double x) {
    if (std::fabs(x) <= kPio4.hi) return {{x, 0.0}, 0};
    if (std::fabs(x) >= kMediumAngle) return reduce_large(x);
    const double kd = std::round(x * kTwoOverPi);
    const double t = x - kd * kPio2C1;  // exact
    const DD p = two_prod(kd, kPio2D2);
    const DD s = two_sum(t, -p.hi);
    const double lo = s.lo - p.lo - kd * kPio2D3;
    return {fast_two_sum(s.hi, lo), static_cast<unsigned>(static_cast<int64_t>(kd)) & 3u};
}

// sin(hi + lo) for |hi| <= about pi/4: Taylor to x^17.
double sin_kernel(DD r) {
    const double x = r.hi;
    const double z = x * x;
    const double poly =
        1.0 / 120.0 +
        z * (-1.0 / 5040.0 +
             z * (1.0 / 362880.0 +
                  z * (-1.0 / 39916800.0 +
                       z * (1.0 / 6227020800.0 +
                            z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0))))));
    const double tail = x * z * (-1.0 / 6.0 + z * poly) + r.lo * (1.0 - 0.5 * z);
    return x + tail;
}

// cos(hi + lo) for |hi| <= about pi/4: Taylor to x^16.
double cos_kernel(DD r) {
    const double x = r.hi;
    const double z = x * x;
    const double poly =
        1.0 / 24.0 + z * (-1.0 / 720.0 +
                          z * (1.0 / 40320.0 +
                               z * (-1.0 / 3628800.0 +
                                    z * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0 +
                                                                  z * (1.0 / 20922789888000.0))))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * z * poly - x * r.lo));
}

double sin_of(const Reduced& red) {
    switch (red.k) {
        case 0:
            return sin_kernel(red.r);
        case 1:
            return cos_kernel(red.r);
        case 2:
            return -sin_kernel(red.r);
        default:
            return -cos_kernel(red.r);
    }
}

double cos_of(const Reduced& red) {
    switch (red.k) {
        case 0:
            return cos_kernel(red.r);
        case 1:
            return -sin_kernel(red.r);
        case 2:
            return -cos_kernel(red.r);
        default:
            return sin_kernel(red.r);
    }
}

// ---- atan2 ------------------------------------------------------------------

// atan(i / 8) for i = 1..8.
constexpr DD kAtanEighths[] = {
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59}, {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56}, {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58}, {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56}, {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// atan(u) - u for |u| <= 1/16 + a little: Taylor to u^13.
double atan_tail(double u) {
    const double z = u * u;
    return u * z *
           (-1.0 / 3.0 +
            z * (1.0 / 5.0 + z * (-1.0 / 7.0 + z * (1.0 / 9.0 + z * (-1.0 / 11.0 + z / 13.0)))));
}

// atan(num / den) for 0 <= num <= den, den > 0 finite, as a double-double.
DD atan_ratio(double num, double den) {
    const double t0 = num / den;
    if (t0 < 0x1p-27) return {t0, 0.0};  // atan(t) == t to well within the rounding
    if (den > 0x1p900) {
        num *= 0x1p-600;
        den *= 0x1p-600;
    } else if (den < 0x1p-500) {
        num *= 0x1p600;
        den *= 0x1p600;
    }
    const DD t = dd_div({num, 0.0}, {den, 0.0});
    const int i = static_cast<int>(t.hi * 8.0 + 0.5);
    if (i == 0) return fast_two_sum(t.hi, t.lo + atan_tail(t.hi));
    // atan(t) = atan(c) + atan((t - c) / (1 + t c)).
    const double c = i / 8.0;
    const DD numer = fast_two_sum(t.hi - c, t.lo);  // t.hi - c is exact
    DD denom = two_prod(t.hi, c);
    denom = dd_add({1.0, 0.0}, {denom.hi, denom.lo + t.lo * c});
    const DD u = dd_div(numer, denom);
    return dd_add(kAtanEighths[i - 1], {u.hi, u.lo + atan_tail(u.hi)});
}

DD dd_sub(DD a, DD b) {
    return dd_add(a, {-b.hi, -b.lo});
}

// ---- exp, log and pow -------------------------------------------------------

// ln 2 = kLn2C1 + kLn2D2 + kLn2D3 to about 2^-144; kLn2C1 has 32 significant
// bits, so k * kLn2C1 is exact for the k of any finite result.
constexpr double kLn2C1 = 0x1.62e42ffp-1;
constexpr double kLn2D2 = -0x1.718432a1b0e26p-35;
constexpr double kLn2D3 = -0x1.9ff0342542fc3p-90;
constexpr DD kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kExpOverflow = 709.79;   // exp is above the largest double beyond this
constexpr double kExpUnderflow = -745.2;  // and below half the least subnormal

// exp(hi + lo) for any finite hi + lo between the bounds above.
double exp_dd(DD a) {
    const double kd = std::round(a.hi * kInvLn2);
    const double t = a.hi - kd * kLn2C1;  // exact
    const DD p = two_prod(kd, kLn2D2);
    DD r = two_sum(t, -p.hi);
    r.lo += a.lo - p.lo - kd * kLn2D3;
    r = fast_two_sum(r.hi, r.lo);
    // exp(r) for |r| <= about ln2 / 2: Taylor to r^13.
    const double x = r.hi;
    const double poly =
        1.0 / 2.0 +
        x * (1.0 / 6.0 +
             x * (1.0 / 24.0 +
                  x * (1.0 / 120.0 +
                       x * (1.0 / 720.0 +
                            x * (1.0 / 5040.0 +
                                 x * (1.0 / 40320.0 +
                                      x * (1.0 / 362880.0 +
                                           x * (1.0 / 3628800.0 +
                                                x * (1.0 / 39916800.0 +
                                                     x * (1.0 / 479001600.0 +
                                                          x * (1.0 / 6227020800.0)))))))))));
    const DD one_plus = two_sum(1.0, x);
    const double tail = one_plus.lo + (x * x * poly + r.lo * (1.0 + x));
    return scale(one_plus.hi + tail, static_cast<int>(kd));
}

// ln x for finite x > 0, to about 2^-66 relative.
DD log_dd(double x) {
    int e = 0;
    if (x < 0x1p-1022) {
        x *= 0x1p54;
        e = -54;
    }
    const uint64_t bits = bits_of(x);
    e += static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    double m = double_of((bits & ((1ull << 52) - 1)) | (1023ull << 52));
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++e;
    }
    // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.1716.
    const DD s = dd_div({m - 1.0, 0.0}, two_sum(m, 1.0));
    const DD z = dd_mul(s, s);
    const double zh = z.hi;
    // 1/3 + z/5 + z^2/7 + ... to z^11, the leading third in double-double.
    const double rest =
        zh *
        (1.0 / 5.0 +
         zh * (1.0 / 7.0 +
               zh * (1.0 / 9.0 +
                     zh * (1.0 / 11.0 +
                           zh * (1.0 / 13.0 +
                                 zh * (1.0 / 15.0 +
                                       zh * (1.0 / 17.0 +
                                             zh * (1.0 / 19.0 +
                                                   zh * (1.0 / 21.0 +
                                                         zh * (1.0 / 23.0 + zh / 25.0))))))))));
    const DD third = dd_div({1.0, 0.0}, {3.0, 0.0});
    const DD series = dd_add(third, {rest, 0.0});
    const DD two_s = {2.0 * s.hi, 2.0 * s.lo};
    const DD ln_m = dd_add(two_s, dd_mul(dd_mul(two_s, z), series));
    return dd_add(dd_mul(kLn2, static_cast<double>(e)), ln_m);
}

bool is_integer(double y) {
    return std::trunc(y) == y;
}

bool is_odd_integer(double y) {
    return is_integer(y) && std::fabs(y) < 0x1p53 && std::fmod(y, 2.0) != 0.0;
}

}  // namespace

double sin(double x) {
    if (!std::isfinite(x)) return kNaN;
    if (std::fabs(x) < 0x1p-27) return x;
    return sin_of(reduce(x));
}

double cos(double x) {
    if (!std::isfinite(x)) return kNaN;
    if (std::fabs(x) < 0x1p-27) return 1.0;
    return cos_of(reduce(x));
}

void sincos(double x, double& s, double& c) {
    if (!std::isfinite(x)) {
        s = c = kNaN;
        return;
    }
    if (std::fabs(x) < 0x1p-27) {
        s = x;
        c = 1.0;
        return;
    }
    const Reduced red = reduce(x);
    s = sin_of(red);
    c = cos_of(red);
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool left = std::signbit(x);
    DD a;
    if (ay == 0.0 && ax == 0.0) {
        a = left ? kPi : DD{0.0, 0.0};
    } else if (std::isinf(ax) && std::isinf(ay)) {
        a = left ? k3Pio4 : kPio4;
    } else {
        const bool steep = ay > ax;
        const double num = steep ? ax : ay;
        const double den = steep ? ay : ax;
        a = num == 0.0 || std::isinf(den) ? DD{0.0, 0.0} : atan_ratio(num, den);
        if (steep) a = dd_sub(kPio2, a);
        if (left) a = dd_sub(kPi, a);
    }
    return std::copysign(a.hi + a.lo, y);
}

double exp(double x) {
    if (std::isnan(x)) return x;
    if (x > kExpOverflow) return kInf;
    if (x < kExpUnderflow) return 0.0;
    if (std::fabs(x) < 0x1p-54) return 1.0 + x;
    return exp_dd({x, 0.0});
}

double pow(double x, double y) {
    if (y == 0.0 || x == 1.0) return 1.0;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool odd = is_odd_integer(y);
    const double ax = std::fabs(x);
    if (x == 0.0) {
        if (y < 0.0) return odd ? std::copysign(kInf, x) : kInf;
        return odd ? x : 0.0;
    }
    if (std::isinf(y)) {
        if (ax == 1.0) return 1.0;
        return (ax < 1.0) == (y < 0.0) ? kInf : 0.0;
    }
    if (std::isinf(x)) {
        const double mag = y < 0.0 ? 0.0 : kInf;
        return x < 0.0 && odd ? -mag : mag;
    }
    if (x < 0.0 && !is_integer(y)) return kNaN;
    const double sign = x < 0.0 && odd ? -1.0 : 1.0;
    const DD l = log_dd(ax);
    const double guess = y * l.hi;  // decides the out-of-range cases before the exact product
    if (guess > kExpOverflow + 1.0) return sign * kInf;
    if (guess < kExpUnderflow - 1.0) return sign * 0.0;
    DD z = two_prod(y, l.hi);
    z.lo += y * l.lo;
    z = fast_two_sum(z.hi, z.lo);
    if (z.hi > kExpOverflow) return sign * kInf;
    if (z.hi < kExpUnderflow) return sign * 0.0;
    return sign * exp_dd(z);
}

}  // namespace zibble::dmath
