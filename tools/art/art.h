#pragma once

#include <string>

#include "art/painter.h"

namespace zibble::art {

// Paint every image into the folder; each answers the number of files it
// could not write.
int write_heads(const std::string& dir);
int write_items(const std::string& dir);

}  // namespace zibble::art
