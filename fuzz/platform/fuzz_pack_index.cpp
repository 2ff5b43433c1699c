// Any bytes as a resource pack: the directory reader refuses or lists, and
// every name it lists stays within the limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sys/pack_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto names =
        zibble::list_pack_entries_in(std::string_view(reinterpret_cast<const char*>(data), size));
    if (names.size() > zibble::MAX_PACK_ENTRIES) __builtin_trap();
    for (const auto& n : names) {
        if (n.empty() || n.size() > zibble::MAX_PACK_PATH || n.find('\0') != n.npos)
            __builtin_trap();
    }
    return 0;
}
