#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zibble {

enum class RunMode { Client, Server };

// What the entry decides from: the build's feature tags, the user arguments
// and whether a display exists.
struct RunContext {
    std::vector<std::string> args;
    bool dedicated_server_build = false;
    bool headless = false;
};

// The room server when the build is a dedicated server, "--server" is given,
// or there is no display and "--client" is absent; otherwise the client.
RunMode decide_run_mode(const RunContext& ctx);

// No X11 or Wayland display in the environment.
bool environment_is_headless();

// The server's tuning file: the text after the last "--remote-config=",
// else the packaged default.
std::string server_remote_config_path(const std::vector<std::string>& args);

inline constexpr std::string_view SERVER_REMOTE_CONFIG = "server/static/config/remote.json";

bool has_arg(const std::vector<std::string>& args, std::string_view arg);

}  // namespace zibble
