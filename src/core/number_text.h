#pragma once

#include <string>
#include <string_view>

namespace zibble {

// Numbers to and from text without std::to_chars / std::from_chars for
// floating point, which the web build's C++ library lacks.

// The shortest text that reads back as exactly `v` ("12", "23.5", "1e+21");
// "-" for a value that is not finite.
std::string shortest_number_text(double v);

// A plain decimal number making up the whole text ("12", "-0.5", "1e3"):
// no blanks, no "+" sign, no hexadecimal, finite. False, with `out` left
// unspecified, otherwise.
bool parse_decimal(std::string_view text, double& out);

}  // namespace zibble
