// Any text as a profile file: parsing never fails, and what it writes back
// reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sys/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zibble::ConfigFile cfg;
    cfg.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string once = cfg.to_text();
    zibble::ConfigFile again;
    again.parse(once);
    if (again.to_text() != once) __builtin_trap();
    for (const auto& section : cfg.sections()) {
        for (const auto& key : cfg.keys(section)) {
            (void)cfg.get_int(section, key);
            (void)cfg.get_string(section, key);
            (void)cfg.get_bool(section, key);
        }
    }
    return 0;
}
