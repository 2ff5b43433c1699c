#include "app/server_entry.h"

#include <cstdint>
#include <cstdio>

#include "app/run_mode.h"
#include "net/server/room_server.h"
#include "services/tuning_file.h"

namespace zibble {

int run_server(const std::vector<std::string>& args, bool headless) {
    int64_t config_version = 0;
    apply_config_file(server_remote_config_path(args), config_version, [](const std::string& m) {
        std::printf("[updater] %s\n", m.c_str());
        std::fflush(stdout);
    });

    net::RoomServer server;
    server.command_line = args;
    server.headless = headless;
    return server.run();
}

}  // namespace zibble
