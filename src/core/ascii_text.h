#pragma once

#include <string>
#include <string_view>

namespace zibble {

// Spaces trimmed, ASCII letters upper-cased (a room code as typed or linked).
std::string trimmed_upper(std::string_view text);

}  // namespace zibble
