#include "services/tuning_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/game_config.h"

namespace zibble {

int apply_config_file(const std::string& path, int64_t& config_version,
                      const std::function<void(const std::string&)>& log) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) return 0;

    int n = -1;
    std::ifstream in(path, std::ios::binary);
    if (in && std::filesystem::is_regular_file(path, ec)) {
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.bad()) {
            // Ordered, so entries apply in the document's own order.
            const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text, nullptr, false);
            if (!doc.is_discarded()) n = GameConfig::apply_remote(doc);
        }
    }
    if (n >= 0) config_version = GameConfig::CONFIG_VERSION;
    if (log) {
        log("config " + path + ": v" + std::to_string(config_version) + ", " +
            std::to_string(std::max(n, 0)) + " overrides");
    }
    return n;
}

}  // namespace zibble
