#pragma once

#include <string>
#include <string_view>

namespace zibble::res {

// A resource path in its one canonical form ("a/b.png": no empty or "."
// parts), or empty when refused: "..", backslashes, drive colons or NUL.
std::string canonical_path(std::string_view path);

}  // namespace zibble::res
