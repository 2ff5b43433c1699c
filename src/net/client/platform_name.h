#pragma once

#include <string>

namespace zibble {

// The system the client runs on, in lower case ("linux", "windows",
// "macos", "android", "ios"; "web" in the web build).
std::string platform_name();

}  // namespace zibble
