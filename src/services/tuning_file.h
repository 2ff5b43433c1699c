#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zibble {

// Applies the remote tuning document stored in the file at `path` through
// GameConfig::apply_remote. Answers the number of overrides applied; 0 when no
// file exists at `path` (nothing is logged then); -1 when the file cannot be
// read or its document has the wrong shape (the tuning is left as it was).
// `config_version` is the version of the tuning applied last in this run; it
// takes GameConfig::CONFIG_VERSION after a successful application. Logs
// "config <path>: v<config_version>, <overrides> overrides" through `log`.
int apply_config_file(const std::string& path, int64_t& config_version,
                      const std::function<void(const std::string&)>& log);

}  // namespace zibble
