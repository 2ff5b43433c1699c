/*
 * Picks the name at compile time. Android is tested before Linux because its compilers define both
 * macros; iOS likewise precedes macOS.
 */
#include "net/client/platform_name.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace zibble {

std::string platform_name() {
#if defined(__ANDROID__)
    return "android";
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return "ios";
#elif defined(__APPLE__)
    return "macos";
#elif defined(_WIN32)
    return "windows";
#elif defined(__linux__)
    return "linux";
#else
    return "unknown";
#endif
}

}  // namespace zibble
