#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zibble {

using Json = nlohmann::json;

// JSON text to a value; nothing on any syntax error (never throws).
std::optional<Json> parse_json(std::string_view text);
// A value as compact JSON text; text that is not valid UTF-8 is repaired
// with replacement characters instead of failing.
std::string to_json_text(const Json& value);

// Members of an object, read with a default when the value is not an object,
// the member is missing or it has another kind.
const Json* json_member(const Json& object, std::string_view key);
std::string json_string(const Json& object, std::string_view key, std::string_view fallback = "");
double json_number(const Json& object, std::string_view key, double fallback = 0.0);
// Whole numbers; a real number is cut toward zero and clamped to the range.
int64_t json_int(const Json& object, std::string_view key, int64_t fallback = 0);
bool json_bool(const Json& object, std::string_view key, bool fallback = false);

// Conversions of one value to a kind, with a fallback for what does not fit:
// numbers, booleans and numeric texts convert among themselves ("12" → 12,
// true → 1, 2.9 → 2), everything else gives the fallback.
std::optional<int64_t> json_to_int(const Json& value);
std::optional<double> json_to_number(const Json& value);
std::optional<bool> json_to_bool(const Json& value);
// Texts as they are; numbers and booleans as their JSON text.
std::optional<std::string> json_to_string(const Json& value);

}  // namespace zibble
