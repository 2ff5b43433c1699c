#include "services/tuning_file.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/game_config.h"
#include "platform/sys/files.h"

namespace zibble {

int apply_config_file(const std::string& path, int64_t& config_version,
                      const std::function<void(const std::string&)>& log) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) return 0;

    int n = -1;
    if (const auto text = read_file(path)) {
        if (auto doc = parse_tuning_document(*text))
            n = apply_tuning_document(*doc, config_version);
    }
    if (log) {
        log("config " + path + ": v" + std::to_string(config_version) + ", " +
            std::to_string(std::max(n, 0)) + " overrides");
    }
    return n;
}

std::optional<nlohmann::ordered_json> parse_tuning_document(std::string_view text) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text, nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

bool tuning_document_shape_ok(const nlohmann::ordered_json& doc) {
    if (!doc.is_object()) return false;
    if (auto it = doc.find("tuning"); it != doc.end() && !it->is_object()) return false;
    if (auto it = doc.find("version"); it != doc.end() && !it->is_number()) return false;
    return true;
}

int apply_tuning_document(const nlohmann::ordered_json& doc, int64_t& config_version) {
    const int n = GameConfig::apply_remote(doc);
    if (n >= 0) config_version = GameConfig::CONFIG_VERSION;
    return n;
}

}  // namespace zibble
