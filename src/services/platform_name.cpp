/*
 * Checks feature tags in a fixed order; the first one present names the system.
 */
#include "services/platform_name.h"

namespace zibble {

std::string os_name(const FeatureTags& tags) {
    for (const char* name : {"android", "ios", "linux", "windows", "macos", "web"}) {
        if (tags.has(name)) return name;
    }
    return "unknown";
}

}  // namespace zibble
