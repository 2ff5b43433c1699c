#pragma once

// UTF-8 decoding that never fails: every ill-formed sequence (stray
// continuation bytes, truncated sequences, overlong forms, surrogates, values
// above U+10FFFF) becomes one U+FFFD per maximal ill-formed subpart.

#include <string>
#include <string_view>

namespace zibble {

inline constexpr char32_t REPLACEMENT_CHAR = 0xFFFD;

// Decodes the code point at s[i] and advances i past it (at least one byte).
char32_t next_code_point(std::string_view s, std::size_t& i);

void append_utf8(std::string& out, char32_t cp);

// Whether the whole text is well-formed (U+FFFD itself included).
bool is_valid_utf8(std::string_view s);

// The text with every ill-formed sequence replaced; well-formed text is returned unchanged.
std::string sanitize_utf8(std::string_view s);

}  // namespace zibble
