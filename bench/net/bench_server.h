#pragma once

// What the benchmarks against a live room server share: "--name=N"
// arguments, percentiles, and the server process itself.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "net/server/server_process.h"

namespace zibble::bench {

// The number after `name` ("--rooms=") among the arguments, else `def`.
inline int arg_int(int argc, char** argv, const std::string& name, int def) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind(name, 0) == 0) return std::stoi(a.substr(name.size()));
    }
    return def;
}

// The q-quantile (0..1) of `v` by the nearest rank; 0 for none.
inline double pct(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

// The zibble program as a room server on a free loopback port, every room
// made from this one address allowed; null, with its output on standard
// error, when it does not start.
inline std::unique_ptr<test::ServerProcess> start_room_server(int& port) {
    port = test::free_loopback_port();
    auto server = std::make_unique<test::ServerProcess>(
        std::vector<std::string>{"--server", "--port=" + std::to_string(port), "--bind=127.0.0.1",
                                 "--room-creates-per-minute=0"});
    if (server->wait_listening(port)) return server;
    std::fprintf(stderr, "server did not start\n%s", server->all_output().c_str());
    return nullptr;
}

}  // namespace zibble::bench
