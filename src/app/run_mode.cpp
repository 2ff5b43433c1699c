/*
 * Decides from the build, the arguments and the environment whether to run as server or client,
 * and finds the server's tuning file in the same arguments.
 */
#include "app/run_mode.h"

#include <algorithm>
#include <cstdlib>

namespace zibble {

bool has_arg(const std::vector<std::string>& args, std::string_view arg) {
    return std::find(args.begin(), args.end(), arg) != args.end();
}

RunMode decide_run_mode(const RunContext& ctx) {
    if (ctx.dedicated_server_build) return RunMode::Server;
    if (has_arg(ctx.args, "--server")) return RunMode::Server;
    // "--client" outweighs only a missing display; with "--server" also given, the line above has
    // already chosen the server.
    if (ctx.headless && !has_arg(ctx.args, "--client")) return RunMode::Server;
    return RunMode::Client;
}

bool environment_is_headless() {
    auto set = [](const char* name) {
        // A variable set to empty text counts as no display.
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

std::string server_remote_config_path(const std::vector<std::string>& args) {
    constexpr std::string_view prefix = "--remote-config=";
    std::string path(SERVER_REMOTE_CONFIG);
    for (const auto& a : args) {
        // Matches at the start of the argument only, and a later match replaces an earlier one.
        if (a.rfind(prefix, 0) == 0) path = a.substr(prefix.size());
    }
    return path;
}

}  // namespace zibble
