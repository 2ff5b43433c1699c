#pragma once

// What a room server is made with: its settings (plain values a host fills
// before start()) and the hooks through which the host may stand in for the
// clock, the log, the listener and the simulations.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_config.h"
#include "net/protocol/constants.h"
#include "net/protocol/packets.h"
#include "net/server/room_clock.h"
#include "net/server/room_log.h"
#include "sim/sim_interface.h"

namespace zibble::net {

struct RoomServerSettings {
    static constexpr double RESERVE_SECONDS = 30.0;
    static constexpr double IDLE_SECONDS = 3.0;
    static constexpr double IDLE_KICK_SECONDS = 45.0;
    static constexpr double SHUTDOWN_GRACE = 1.0;
    static constexpr double REPORT_INTERVAL = 60.0;
    static constexpr double ROOM_CREATES_PER_MINUTE = 10.0;
    static constexpr std::string_view DEFAULT_API_URL = "http://127.0.0.1:9090";

    int port = 0;                    // 0 or less: GameConfig::NET_PORT
    std::string bind_address = "*";  // "*": every interface
    int max_humans = Protocol::MAX_HUMANS;
    bool force_stub_sim = false;
    // run() ends with exit code 1 when listening fails.
    bool quit_on_listen_error = true;
    // The server asks to end the process (exit code 0) after a graceful shutdown.
    bool quit_on_shutdown = true;
    std::string shutdown_file;  // a file whose appearance starts a graceful shutdown
    double reserve_seconds = RESERVE_SECONDS;
    double idle_seconds = IDLE_SECONDS;
    double idle_kick_seconds = IDLE_KICK_SECONDS;
    double shutdown_grace = SHUTDOWN_GRACE;
    std::string api_url;       // empty: DEFAULT_API_URL
    std::string internal_key;  // empty: players stay anonymous, no match reports
    double report_interval = REPORT_INTERVAL;
    // Proxies (address literals) whose X-Forwarded-For names a connection's
    // client, as a TLS front on this machine does; the header from anyone
    // else is ignored. Per-address limits count the client's address.
    std::vector<std::string> trusted_proxies = {"127.0.0.1", "::1"};
    // Rooms one address may create (or bring back by a rejoin) per minute:
    // that many at once, then one more each 60/N seconds. A create beyond it
    // gets the server-busy error. 0 or less: no limit.
    double room_creates_per_minute = ROOM_CREATES_PER_MINUTE;
    // The process has no display: the frame rate is capped.
    bool headless = false;
    int frame_rate_cap = 0;  // frames per second run() aims for; 0 = uncapped
};

// Every hook is optional.
struct RoomServerHooks {
    // Makes the listening transport; null with an error text on failure. The
    // WebSocket transport when unset.
    using TransportFactory = std::function<std::shared_ptr<Protocol::PacketTransport>(
        const std::string& bind_address, int port, std::string& error)>;
    // Makes a room's simulation (mode, seed, force_stub). SimFactory::create when unset.
    using SimMaker =
        std::function<std::unique_ptr<Simulation>(Mode mode, uint32_t seed, bool force_stub)>;

    LogSink log_sink;              // standard output when unset
    ServerClock* clock = nullptr;  // the process's clock when unset
    TransportFactory make_transport;
    SimMaker make_sim;
    // Whether the full simulation is part of the build (the banner's "real"/"stub").
    std::function<bool()> has_real_sim;
    // Polled by run() every frame: a reason ("SIGTERM") begins a graceful
    // shutdown, null means go on.
    std::function<const char*()> stop_request;
};

}  // namespace zibble::net
