/*
 * Normalises text by plain byte ranges, independent of the locale; bytes outside a to z pass
 * unchanged.
 */
#include "core/ascii_text.h"

namespace zibble {

std::string trimmed_upper(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\v\f";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return "";
    // For "\tab1 " the first kept index is 1 and the last 3, so 3 characters remain.
    text = text.substr(first, text.find_last_not_of(space) - first + 1);
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace zibble
