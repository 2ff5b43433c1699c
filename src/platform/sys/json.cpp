/*
 * Reads and writes JSON through nlohmann::json without exceptions for bad input. The json_string,
 * json_number, json_int and json_bool readers look a key up with json_member and fall back when
 * the member is missing or of another kind. The json_to_ functions are looser and convert between
 * kinds, giving nothing where no conversion fits. Real numbers and numeric texts headed for an
 * integer both end in clamp_to_int, so they share one rounding and range rule.
 */
#include "platform/sys/json.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace zibble {

std::optional<Json> parse_json(std::string_view text) {
    // With exceptions off, a syntax error comes back as a discarded value, which must be turned
    // into nothing before a caller can see it.
    Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

std::string to_json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The pointer leads into the object itself, so it holds only while the object lives and that
// member is not removed.
const Json* json_member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string json_string(const Json& object, std::string_view key, std::string_view fallback) {
    const Json* v = json_member(object, key);
    return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

double json_number(const Json& object, std::string_view key, double fallback) {
    const Json* v = json_member(object, key);
    return v && v->is_number() ? v->get<double>() : fallback;
}

int64_t json_int(const Json& object, std::string_view key, int64_t fallback) {
    const Json* v = json_member(object, key);
    if (!v || !v->is_number()) return fallback;
    // The fallback here serves NaN, the one number json_to_int cannot convert.
    return json_to_int(*v).value_or(fallback);
}

bool json_bool(const Json& object, std::string_view key, bool fallback) {
    const Json* v = json_member(object, key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

namespace {

std::optional<int64_t> clamp_to_int(double d) {
    if (std::isnan(d)) return std::nullopt;
    constexpr double lo = static_cast<double>(std::numeric_limits<int64_t>::min());
    // The largest int64_t has no exact double and rounds up to 2^63. Hence the >= below: a d of
    // exactly 2^63 would overflow the cast.
    constexpr double hi = static_cast<double>(std::numeric_limits<int64_t>::max());
    if (d <= lo) return std::numeric_limits<int64_t>::min();
    if (d >= hi) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::trunc(d));
}

// A whole text that is a number, surrounding spaces allowed.
std::optional<double> parse_number_text(const std::string& s) {
    const char* b = s.c_str();
    while (*b == ' ' || *b == '\t')
        ++b;
    if (!*b) return std::nullopt;
    char* end = nullptr;
    const double d = std::strtod(b, &end);
    if (end == b) return std::nullopt;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Anything left after the number rejects the whole text: "12 " gives 12, "12px" nothing. The
    // finite test drops "inf", "nan" and overflows such as "1e999".
    if (*end || !std::isfinite(d)) return std::nullopt;
    return d;
}

}  // namespace

std::optional<int64_t> json_to_int(const Json& v) {
    if (v.is_number_integer()) {
        // is_number_integer is also true for unsigned values, so these are split off first; read
        // as int64_t, one above the signed maximum would turn negative.
        if (v.is_number_unsigned()) {
            const auto u = v.get<uint64_t>();
            return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                       ? std::numeric_limits<int64_t>::max()
                       : static_cast<int64_t>(u);
        }
        return v.get<int64_t>();
    }
    if (v.is_number_float()) return clamp_to_int(v.get<double>());
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        if (auto d = parse_number_text(v.get<std::string>())) return clamp_to_int(*d);
    }
    return std::nullopt;
}

std::optional<double> json_to_number(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_string()) return parse_number_text(v.get<std::string>());
    return std::nullopt;
}

// Any non-zero number is true, but texts must match exactly: the number 2 gives true, the text "2"
// nothing.
std::optional<bool> json_to_bool(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "true" || s == "1") return true;
        if (s == "false" || s == "0" || s.empty()) return false;
    }
    return std::nullopt;
}

std::optional<std::string> json_to_string(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number() || v.is_boolean()) return to_json_text(v);
    return std::nullopt;
}

}  // namespace zibble
