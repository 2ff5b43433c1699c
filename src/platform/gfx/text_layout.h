#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/font.h"

namespace zibble::gfx {

// Breaks text into lines no wider than `max_width` (in text units at `size`):
// at spaces, and inside a word that is wider than a line on its own (at least
// one character per line). Newlines always break. A `max_width` of 0 or less
// only breaks at newlines.
std::vector<std::string> wrap_text(const Font& font, std::string_view text, float size,
                                   float max_width);

// The text cut to fit `max_width` with an ellipsis ("…", or "..." when the font
// lacks it) at the end; unchanged when it fits; empty when not even the
// ellipsis fits.
std::string ellipsize(const Font& font, std::string_view text, float size, float max_width);

// Width of the widest line and height of all lines.
Vec2 measure_lines(const Font& font, const std::vector<std::string>& lines, float size,
                   float line_spacing = 0.0f);

}  // namespace zibble::gfx
