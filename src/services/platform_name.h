#pragma once

#include <string>

#include "platform/sys/bridges.h"

namespace zibble {

// The operating system's name in lower case, as the platform reports it:
// "android", "ios", "linux", "windows", "macos", or "web" in the web build.
std::string os_name(const FeatureTags& tags);

}  // namespace zibble
