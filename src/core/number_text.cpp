#include "core/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zibble {

// The same text std::to_chars gives: the fewest significant digits that read
// back exactly, written plain or with an exponent, whichever is shorter
// (plain when they tie).
std::string shortest_number_text(double v) {
    if (!std::isfinite(v)) return "-";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    char buf[40];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    // buf is "[-]d[.ddd]e(+|-)xx": take the digits and the exponent apart.
    std::string sign, digits;
    const char* p = buf;
    if (*p == '-') {
        sign = "-";
        ++p;
    }
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.') digits.push_back(*p);
    }
    const int exponent = std::atoi(p + 1);
    const int n = static_cast<int>(digits.size());

    std::string scientific = sign + digits.substr(0, 1);
    if (n > 1) scientific += "." + digits.substr(1);
    const int e = exponent < 0 ? -exponent : exponent;
    scientific += std::string(exponent < 0 ? "e-" : "e+") + (e < 10 ? "0" : "") + std::to_string(e);

    std::string plain = sign;
    if (exponent >= n - 1) {
        // A whole number: its exact digits (the same length as the shortest
        // digits padded with zeros, and nearer the value).
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(v));
        plain += whole;
    } else if (exponent >= 0) {
        plain += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                 digits.substr(static_cast<std::size_t>(exponent + 1));
    } else {
        plain += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return plain.size() <= scientific.size() ? plain : scientific;
}

bool parse_decimal(std::string_view text, double& out) {
    if (text.empty() || text.front() == '+') return false;
    for (const char c : text) {
        if (c == 'x' || c == 'X' || std::isspace(static_cast<unsigned char>(c))) return false;
    }
    const std::string s(text);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

}  // namespace zibble
