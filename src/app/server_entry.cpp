#include "app/server_entry.h"

#include <csignal>
#include <cstdint>
#include <cstdio>

#include "app/run_mode.h"
#include "app/server_options.h"
#include "net/server/room_server.h"
#include "platform/sys/stop_signals.h"
#include "services/tuning_file.h"

namespace zibble {

int run_server(const std::vector<std::string>& args, bool headless) {
    catch_stop_signals();
    // A log reader that went away must not end the server: the log drops its lines.
    std::signal(SIGPIPE, SIG_IGN);
    int64_t config_version = 0;
    apply_config_file(server_remote_config_path(args), config_version, [](const std::string& m) {
        std::printf("[updater] %s\n", m.c_str());
        std::fflush(stdout);
    });

    net::RoomServerSettings settings = server_settings_from(args, process_env);
    settings.headless = headless;
    net::RoomServerHooks hooks;
    hooks.stop_request = stop_signal_caught;
    net::RoomServer server(std::move(settings), std::move(hooks));
    return server.run();
}

}  // namespace zibble
