#include "core/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zibble {

std::string shortest_number_text(double v) {
    if (!std::isfinite(v)) return "-";
    char buf[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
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
