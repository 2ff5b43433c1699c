// Start-up, the frame loop, the log, the 30-second statistics and shutdown.
#include "net/server/room_server.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "net/protocol/rates.h"
#include "net/server/sim_factory.h"
#include "net/server/ws_server_transport.h"
#include "platform/http/url.h"
#include "platform/sys/files.h"
#include "platform/sys/net_address.h"

namespace zibble::net {

namespace {

// "--port=" takes the leading number of its text; anything else counts as 0.
int parse_port(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t v = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        v = std::min<int64_t>(v * 10 + (text[i] - '0'), 1000000);
    }
    if (!digits) return 0;
    return static_cast<int>(negative ? -v : v);
}

// True for a plain-http base whose host is not the loopback interface.
bool plain_http_off_loopback(const std::string& url) {
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.rfind("http://", 0) != 0) return false;
    const std::optional<UrlParts> parts = parse_url(url);
    return !parts || !is_loopback_host(parts->host);
}

}  // namespace

RoomServer::RoomServer() : _reports([this](const std::string& line) { _log(line); }) {}

RoomServer::~RoomServer() {
    shutdown();
    _reports.stop();
}

double RoomServer::_now() const {
    // Milliseconds since the clock began, as seconds.
    const int64_t usec = clock ? clock->monotonic_usec() : 0;
    return static_cast<double>(usec / 1000) / 1000.0;
}

void RoomServer::_log(const std::string& message) {
    const int64_t unix = clock ? clock->unix_seconds() : 0;
    const std::string line = format_log_line(unix, message);
    if (log_sink) {
        log_sink(line);
    } else {
        stdout_log_sink(line);
    }
}

std::string RoomServer::_env(const char* name) const {
    if (getenv) return getenv(name);
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

void RoomServer::_apply_command_line() {
    // Arguments after the "--" separator first, then the others.
    std::vector<std::string> ordered;
    auto sep = std::find(command_line.begin(), command_line.end(), "--");
    if (sep != command_line.end()) ordered.assign(sep + 1, command_line.end());
    ordered.insert(ordered.end(), command_line.begin(), sep);

    auto value_of = [](const std::string& arg, std::string_view prefix, std::string& out) {
        if (arg.rfind(prefix, 0) != 0) return false;
        out = arg.substr(prefix.size());
        return true;
    };
    for (const std::string& arg : ordered) {
        std::string v;
        if (value_of(arg, "--port=", v)) {
            if (port == 0) port = parse_port(v);
        } else if (value_of(arg, "--bind=", v)) {
            bind_address = v;
        } else if (arg == "--stub-sim") {
            force_stub_sim = true;
        } else if (value_of(arg, "--shutdown-file=", v)) {
            shutdown_file = v;
        } else if (value_of(arg, "--api-url=", v)) {
            api_url = v;
        }
    }
    if (port < 0) port = 0;
}

void RoomServer::_request_quit(int code) {
    quit_requested_ = true;
    exit_code_ = code;
}

void RoomServer::start() {
    if (started_) return;
    started_ = true;
    if (!clock) {
        own_clock_ = std::make_unique<RealServerClock>();
        clock = own_clock_.get();
    }

    _rng.reseed(0);  // from the operating system
    _apply_command_line();

    if (api_url.empty()) api_url = _env("ZIBBLE_API_URL");
    if (api_url.empty()) api_url = std::string(DEFAULT_API_URL);
    if (!api_url.empty() && api_url.back() == '/') api_url.pop_back();
    if (internal_key.empty()) internal_key = _env("ZIBBLE_INTERNAL_KEY");

    // A trigger left behind by an earlier run must not stop this one.
    if (!shutdown_file.empty() && file_exists(shutdown_file)) remove_file(shutdown_file);
    if (port <= 0) port = GameConfig::NET_PORT;
    _snap_every = Protocol::ticks_per_snapshot();
    if (headless && frame_rate_cap == 0) frame_rate_cap = FRAME_RATE_CAP;

    std::string error;
    std::shared_ptr<Protocol::PacketTransport> transport;
    if (make_transport) {
        transport = make_transport(bind_address, port, error);
    } else {
        auto ws = std::make_shared<WsServerTransport>();
        if (ws->listen(bind_address, port, error)) transport = ws;
    }
    if (!transport) {
        _log(strprintf("ERROR: cannot listen on %s:%d (%s)", bind_address.c_str(), port,
                       error.c_str()));
        if (quit_on_listen_error) _request_quit(1);
        return;
    }
    _ws = transport;
    _mp.emplace(Protocol::make_multiplayer(Protocol::PeerRole::Server));
    _mp->attach(_ws);
    _signal_ids.push_back(_ws->peer_connected.connect([this](int id) { _on_peer_connected(id); }));
    _signal_ids.push_back(
        _ws->peer_disconnected.connect([this](int id) { _on_peer_disconnected(id); }));
    _packet_signal = _ws->packet_received.connect(
        [this](int id, Protocol::ByteSpan bytes) { _on_peer_packet(id, bytes); });

    _reports.configure(api_url, internal_key);

    listening = true;
    const double now = _now();
    _next_stats = now + STATS_INTERVAL;
    _last_stats_at = now;

    const bool real =
        !force_stub_sim && (has_real_sim ? has_real_sim() : SimFactory::has_real_sim());
    _log(
        strprintf("Zibble Room server listening on %s:%d (protocol v%d, %s sim, %d Hz sim, %d Hz "
                  "snapshots)",
                  bind_address.c_str(), port, Protocol::VERSION, real ? "real" : "stub",
                  GameConfig::TICK_RATE, GameConfig::TICK_RATE / std::max(1, _snap_every)));
    if (internal_key.empty()) {
        _log("no ZIBBLE_INTERNAL_KEY: players stay anonymous, no match reports");
    } else {
        _log(strprintf("player API at %s (verify + match reports)", api_url.c_str()));
        if (plain_http_off_loopback(api_url)) {
            _log(
                "WARNING: the player API address is plain http to a host other than loopback: "
                "the internal key and player tokens travel unencrypted");
        }
    }
}

void RoomServer::frame() {
    _reports.poll();
    if (!_mp) return;
    _mp->poll();
    if (!_mp) return;  // a handler shut the server down

    const int64_t usec = clock->monotonic_usec();
    if (_last_usec < 0) {
        _last_usec = usec;
    } else {
        _acc += static_cast<double>(usec - _last_usec) / 1e6;
        _last_usec = usec;
    }
    int ran = 0;
    while (_acc >= GameConfig::TICK_DT && ran < MAX_CATCHUP_TICKS) {
        _acc -= GameConfig::TICK_DT;
        ++ran;
        for (const std::string& code : room_codes()) {
            if (Room* room = get_room(code)) _tick_room(*room);
        }
    }
    // Time the server fell behind by is dropped, never caught up later.
    if (_acc >= GameConfig::TICK_DT) {
        _dropped_time += _acc;
        _acc = 0.0;
    }

    const double now = _now();
    if (now >= _next_housekeeping) {
        _next_housekeeping = now + HOUSEKEEPING_PERIOD;
        _housekeeping(now);
    }

    while (!_end_of_frame.empty()) {
        auto work = std::move(_end_of_frame);
        _end_of_frame.clear();
        for (auto& fn : work)
            fn();
    }
}

void RoomServer::_stats_lines(double now) {
    int players = 0;
    std::size_t snakes = 0;
    for (const auto& room : _rooms) {
        players += static_cast<int>(room->peers.size());
        if (room->sim) snakes += room->sim->snake_count();
    }
    const double elapsed = std::max(1e-3, now - _last_stats_at);
    const double tick_ms = static_cast<double>(_tick_usec_total) /
                           static_cast<double>(std::max<int64_t>(1, _ticks_counted)) / 1000.0;
    _log(
        strprintf("[stats] rooms=%d players=%d snakes=%d connections=%d tick=%.2fms "
                  "out=%.1fKB/s dropped=%.2fs",
                  static_cast<int>(_rooms.size()), players, static_cast<int>(snakes),
                  static_cast<int>(_peers.size()), tick_ms,
                  static_cast<double>(_bytes_out) / 1024.0 / elapsed, _dropped_time));
    _bytes_out = 0;
    _tick_usec_total = 0;
    _ticks_counted = 0;
    _next_stats = now + STATS_INTERVAL;
    _last_stats_at = now;
    for (const std::string& code : room_codes()) {
        if (Room* room = get_room(code)) _log_room_net(*room);
    }
}

void RoomServer::begin_shutdown() {
    if (shutting_down || !_mp) return;
    shutting_down = true;
    _shutdown_at = _now() + shutdown_grace;
    int players = 0;
    for (const auto& room : _rooms)
        players += static_cast<int>(room->peers.size());
    _log(strprintf("shutting down: telling %d connections (%d players in %d rooms) to reconnect",
                   static_cast<int>(_peers.size()), players, static_cast<int>(_rooms.size())));
    for (auto& [id, p] : _peers)
        _send_reliable(*p, Protocol::S_SERVER_RESTART, {});
    for (const std::string& code : room_codes()) {
        if (Room* room = get_room(code)) _report(*room, "shutdown", room->stats.ids());
    }
}

void RoomServer::_finish_shutdown() {
    _log("shutdown complete");
    shutdown();
    shut_down.emit();
    if (quit_on_shutdown) _request_quit(0);
}

void RoomServer::shutdown() {
    if (_mp) {
        for (auto id : _signal_ids) {
            _ws->peer_connected.disconnect(id);
            _ws->peer_disconnected.disconnect(id);
        }
        _signal_ids.clear();
        _ws->packet_received.disconnect(_packet_signal);
        _mp->detach();
        _mp.reset();
    }
    if (_ws) {
        _ws->close();
        _ws.reset();
    }
    listening = false;
    for (auto& room : _rooms) {
        room->peers.clear();
        room->joining.clear();
    }
    for (auto& [id, p] : _peers)
        p->room = nullptr;
    _room_index.clear();
    _rooms.clear();
    _peers.clear();
    // Requests in flight are not cancelled, but none of their completions
    // runs once stopped.
    _reports.close();
}

double RoomServer::_seconds_to_next_tick() const {
    if (_last_usec < 0) return 0.0;
    const double since = static_cast<double>(clock->monotonic_usec() - _last_usec) / 1e6;
    return std::max(0.0, GameConfig::TICK_DT - _acc - since);
}

int RoomServer::run() {
    start();
    auto* ws = dynamic_cast<WsServerTransport*>(_ws.get());
    while (!quit_requested_ && (_mp || _http_pending() > 0)) {
        frame();
        if (quit_requested_) break;
        // Without a cap of its own the loop still runs at the headless rate
        // rather than spinning a core.
        const int cap = frame_rate_cap > 0 ? frame_rate_cap : FRAME_RATE_CAP;
        const double period = 1.0 / cap;
        // A frame lands just after each tick comes due, the others evenly
        // before it. Frames on a grid of their own would drift against the
        // ticks and now and then leave a tick to the frame after, which shows
        // as an uneven snapshot stream.
        double wait = _seconds_to_next_tick() + TICK_WAKE_MARGIN;
        while (wait > 1.5 * period)
            wait -= period;
        // I/O keeps moving while the frame waits; its events arrive at the next poll.
        if (ws && _mp) {
            ws->wait(wait);
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    return exit_code_;
}

Room* RoomServer::get_room(const std::string& code) const {
    auto it = _room_index.find(code);
    return it == _room_index.end() ? nullptr : it->second;
}

std::vector<std::string> RoomServer::room_codes() const {
    std::vector<std::string> out;
    out.reserve(_rooms.size());
    for (const auto& r : _rooms)
        out.push_back(r->code);
    return out;
}

int64_t RoomServer::sim_id_for(const std::string& code, int wire_id) const {
    const Room* room = get_room(code);
    if (!room) return -1;
    return room->encoder->wire_ids().sim_id(wire_id);
}

int RoomServer::wire_id_for(const std::string& code, int64_t sim_id) const {
    const Room* room = get_room(code);
    return room ? room->encoder->wire_ids().lookup(sim_id) : -1;
}

const PeerInfo* RoomServer::peer(int id) const {
    auto it = _peers.find(id);
    return it == _peers.end() ? nullptr : it->second.get();
}

}  // namespace zibble::net
