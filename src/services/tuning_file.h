#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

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

// A tuning document parsed with its entries in document order (where a power
// kind is named twice, the later entry wins); nothing when it is not JSON.
std::optional<nlohmann::ordered_json> parse_tuning_document(std::string_view text);
// The document's shape: an object whose "tuning", where present, is an object
// and whose "version", where present, is a number.
bool tuning_document_shape_ok(const nlohmann::ordered_json& doc);
// Applies a document through GameConfig::apply_remote: the override count, or
// -1 (nothing changed). `config_version` follows a successful application.
int apply_tuning_document(const nlohmann::ordered_json& doc, int64_t& config_version);

}  // namespace zibble
