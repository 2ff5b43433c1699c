// Start-up, the frame loop, the log, the 30-second statistics and shutdown.
#include "net/server/room_server.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <thread>

#include "net/protocol/rates.h"
#include "net/server/log_output.h"
#include "net/server/sim_factory.h"
#include "net/server/ws_server_transport.h"
#include "platform/http/url.h"
#include "platform/sys/files.h"
#include "platform/sys/net_address.h"

namespace zibble::net {

namespace {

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

RoomServer::RoomServer(RoomServerSettings settings, RoomServerHooks hooks)
    : settings_(std::move(settings)),
      hooks_(std::move(hooks)),
      reports_([this](const std::string& line) { log(line); }),
      rooms_(settings_, hooks_.make_sim, time_, [this](const std::string& line) { log(line); }),
      admission_(settings_, rooms_, time_,
                 Admission::Hooks{
                     [this](const std::string& line) { log(line); },
                     [this](const PeerInfo& p, const std::string& line) {
                         SourceScope source(*this, p.address);
                         log(line);
                     },
                     [this](PeerInfo& p, int code, const std::string& message) {
                         reject(p, code, message);
                     },
                     [this](int id) {
                         drop_peer(id, "replaced by a reconnect");
                         close_peer(id);
                     },
                     [this](Room& room, std::string_view reason,
                            const std::vector<std::string>& ids) { report(room, reason, ids); }}),
      sender_(
          time_, [this](const std::string& line) { log(line); },
          [this](int id) { return find_peer(id) != nullptr; }) {
    time_.use(hooks_.clock);
}

RoomServer::~RoomServer() {
    shutdown();
    reports_.stop();
}

void RoomServer::log(const std::string& message) {
    if (!log_throttle_.allow(message, log_source_, time_.now())) return;
    write_log_line(message);
}

void RoomServer::write_log_line(const std::string& message) {
    const std::string line = format_log_line(time_.unix_seconds(), message);
    if (hooks_.log_sink) {
        hooks_.log_sink(line);
    } else {
        stdout_log_sink(line);
    }
}

void RoomServer::request_quit(int code) {
    quit_requested_ = true;
    exit_code_ = code;
}

RoomServer::StartResult RoomServer::start() {
    if (started_) return start_result_;
    started_ = true;
    if (!time_.clock()) {
        own_clock_ = std::make_unique<RealServerClock>();
        time_.use(own_clock_.get());
    }

    rooms_.reseed();  // from the operating system
    RoomServerSettings& s = settings_;
    if (s.api_url.empty()) s.api_url = std::string(RoomServerSettings::DEFAULT_API_URL);
    if (s.api_url.back() == '/') s.api_url.pop_back();

    // A trigger left behind by an earlier run must not stop this one.
    if (!s.shutdown_file.empty() && file_exists(s.shutdown_file)) remove_file(s.shutdown_file);
    if (s.port <= 0) s.port = GameConfig::NET_PORT;
    snap_every_ = Protocol::ticks_per_snapshot();
    if (s.headless && s.frame_rate_cap == 0) s.frame_rate_cap = FRAME_RATE_CAP;

    std::string error;
    // One entry that is no address: none is trusted (and it is reported).
    std::string bad_proxy;
    const auto bad_entry =
        std::find_if(s.trusted_proxies.begin(), s.trusted_proxies.end(),
                     [](const std::string& a) { return !canonical_address(a).has_value(); });
    const bool proxies_ok = bad_entry == s.trusted_proxies.end();
    if (!proxies_ok) bad_proxy = *bad_entry;
    std::shared_ptr<Protocol::PacketTransport> transport;
    if (hooks_.make_transport) {
        transport = hooks_.make_transport(s.bind_address, s.port, error);
    } else {
        auto ws = std::make_shared<WsServerTransport>();
        ws->set_trusted_proxies(s.trusted_proxies, bad_proxy);
        if (ws->listen(s.bind_address, s.port, error)) transport = ws;
    }
    if (!transport) {
        log(strprintf("ERROR: cannot listen on %s:%d (%s)", s.bind_address.c_str(), s.port,
                      error.c_str()));
        if (s.quit_on_listen_error) request_quit(1);
        start_result_ = {false, error};
        return start_result_;
    }
    ws_ = transport;
    mp_.emplace(Protocol::make_multiplayer(Protocol::PeerRole::Server));
    mp_->attach(ws_);
    sender_.attach(&*mp_);
    signal_ids_.push_back(ws_->peer_connected.connect([this](int id) { on_peer_connected(id); }));
    signal_ids_.push_back(
        ws_->peer_disconnected.connect([this](int id) { on_peer_disconnected(id); }));
    packet_signal_ = ws_->packet_received.connect(
        [this](int id, Protocol::ByteSpan bytes) { on_peer_packet(id, bytes); });

    reports_.configure(s.api_url, s.internal_key);

    listening_ = true;
    const double now = time_.now();
    next_stats_ = now + STATS_INTERVAL;
    last_stats_at_ = now;

    const bool real = !s.force_stub_sim &&
                      (hooks_.has_real_sim ? hooks_.has_real_sim() : SimFactory::has_real_sim());
    log(
        strprintf("Zibble Room server listening on %s:%d (protocol v%d, %s sim, %d Hz sim, %d Hz "
                  "snapshots)",
                  s.bind_address.c_str(), s.port, Protocol::VERSION, real ? "real" : "stub",
                  GameConfig::TICK_RATE, GameConfig::TICK_RATE / std::max(1, snap_every_)));
    if (s.internal_key.empty()) {
        log("no ZIBBLE_INTERNAL_KEY: players stay anonymous, no match reports");
    } else {
        log(strprintf("player API at %s (verify + match reports)", s.api_url.c_str()));
        if (plain_http_off_loopback(s.api_url)) {
            log("WARNING: the player API address is plain http to a host other than loopback: "
                "the internal key and player tokens travel unencrypted");
        }
    }
    if (!proxies_ok) {
        log(strprintf("WARNING: trusted proxy '%s' is not an address: X-Forwarded-For is ignored",
                      bad_proxy.c_str()));
    }
    start_result_ = {true, ""};
    return start_result_;
}

void RoomServer::frame() {
    if (!hooks_.log_sink) stdout_log().flush();
    reports_.poll();
    if (!mp_) return;
    mp_->poll();
    if (!mp_) return;  // a handler shut the server down
    const int64_t usec = time_.usec();
    if (last_usec_ < 0) {
        last_usec_ = usec;
    } else {
        acc_ += static_cast<double>(usec - last_usec_) / 1e6;
        last_usec_ = usec;
    }
    // What each connection still has unwritten from earlier frames. Nothing
    // reaches the socket while this frame's ticks run, so what they queue
    // (a catch-up tick's snapshot, this tick's events) is no sign of a slow
    // link. Only the ticks read it.
    if (acc_ >= GameConfig::TICK_DT) sender_.mark_frame();
    int ran = 0;
    while (acc_ >= GameConfig::TICK_DT && ran < MAX_CATCHUP_TICKS) {
        acc_ -= GameConfig::TICK_DT;
        ++ran;
        tick_rooms();
    }
    // Time the server fell behind by is dropped, never caught up later.
    if (acc_ >= GameConfig::TICK_DT) {
        dropped_time_ += acc_;
        acc_ = 0.0;
    }

    const double now = time_.now();
    if (now >= next_housekeeping_) {
        next_housekeeping_ = now + HOUSEKEEPING_PERIOD;
        housekeeping(now);
    }

    while (!end_of_frame_.empty()) {
        auto work = std::move(end_of_frame_);
        end_of_frame_.clear();
        for (auto& fn : work)
            fn();
    }
}

void RoomServer::tick_rooms() {
    // By code: a room's tick may remove rooms. The list is a member, so a
    // tick allocates nothing for it.
    rooms_.codes(tick_codes_);
    for (const std::string& code : tick_codes_) {
        if (Room* room = rooms_.find(code)) tick_room(*room);
    }
}

void RoomServer::stats_lines(double now) {
    int players = 0;
    std::size_t snakes = 0;
    for (const auto& room : rooms_.rooms()) {
        players += static_cast<int>(room->peers.size());
        if (room->sim) snakes += room->sim->snake_count();
    }
    const double elapsed = std::max(1e-3, now - last_stats_at_);
    const double tick_ms = static_cast<double>(tick_usec_total_) /
                           static_cast<double>(std::max<int64_t>(1, ticks_counted_)) / 1000.0;
    log(
        strprintf("[stats] rooms=%d players=%d snakes=%d connections=%d tick=%.2fms "
                  "out=%.1fKB/s dropped=%.2fs",
                  static_cast<int>(rooms_.size()), players, static_cast<int>(snakes),
                  static_cast<int>(peers_.size()), tick_ms,
                  static_cast<double>(sender_.take_bytes_out()) / 1024.0 / elapsed, dropped_time_));
    tick_usec_total_ = 0;
    ticks_counted_ = 0;
    next_stats_ = now + STATS_INTERVAL;
    last_stats_at_ = now;
    for (const std::string& code : rooms_.codes()) {
        if (Room* room = rooms_.find(code)) log_room_net(*room);
    }
}

void RoomServer::begin_shutdown() {
    if (shutting_down_ || !mp_) return;
    shutting_down_ = true;
    shutdown_at_ = time_.now() + settings_.shutdown_grace;
    int players = 0;
    for (const auto& room : rooms_.rooms())
        players += static_cast<int>(room->peers.size());
    log(strprintf("shutting down: telling %d connections (%d players in %d rooms) to reconnect",
                  static_cast<int>(peers_.size()), players, static_cast<int>(rooms_.size())));
    for (auto& [id, p] : peers_)
        sender_.send_reliable(*p, Protocol::S_SERVER_RESTART, {});
    for (const std::string& code : rooms_.codes()) {
        if (Room* room = rooms_.find(code)) report(*room, "shutdown", room->stats.ids());
    }
}

void RoomServer::finish_shutdown() {
    // What was left out is told before the end, whatever its interval.
    log_throttle_.flush(
        time_.now(), [this](const std::string& line) { write_log_line(line); }, true);
    log("shutdown complete");
    shutdown();
    shut_down.emit();
    if (settings_.quit_on_shutdown) request_quit(0);
}

void RoomServer::shutdown() {
    if (mp_) {
        for (auto id : signal_ids_) {
            ws_->peer_connected.disconnect(id);
            ws_->peer_disconnected.disconnect(id);
        }
        signal_ids_.clear();
        ws_->packet_received.disconnect(packet_signal_);
        sender_.attach(nullptr);
        mp_->detach();
        mp_.reset();
    }
    if (ws_) {
        ws_->close();
        ws_.reset();
    }
    listening_ = false;
    rooms_.clear();
    for (auto& [id, p] : peers_)
        p->room = nullptr;
    peers_.clear();
    peer_cache_.clear();
    // Requests in flight are not cancelled, but none of their completions
    // runs once stopped.
    reports_.close();
}

double RoomServer::seconds_to_next_tick() const {
    if (last_usec_ < 0) return 0.0;
    const double since = static_cast<double>(time_.usec() - last_usec_) / 1e6;
    return std::max(0.0, GameConfig::TICK_DT - acc_ - since);
}

int RoomServer::run() {
    start();
    auto* ws = dynamic_cast<WsServerTransport*>(ws_.get());
    bool stop_noted = false;
    while (!quit_requested_ && (mp_ || http_pending() > 0)) {
        if (!stop_noted && hooks_.stop_request) {
            if (const char* why = hooks_.stop_request()) {
                stop_noted = true;
                log(strprintf(
                    "%s: shutting down gracefully (a second one ends the process at once)", why));
                begin_shutdown();
            }
        }
        frame();
        if (quit_requested_) break;
        // Without a cap of its own the loop still runs at the headless rate
        // rather than spinning a core.
        const int cap = settings_.frame_rate_cap > 0 ? settings_.frame_rate_cap : FRAME_RATE_CAP;
        const double period = 1.0 / cap;
        // A frame lands just after each tick comes due, the others evenly
        // before it. Frames on a grid of their own would drift against the
        // ticks and now and then leave a tick to the frame after, which shows
        // as an uneven snapshot stream.
        double wait = seconds_to_next_tick() + TICK_WAKE_MARGIN;
        while (wait > 1.5 * period)
            wait -= period;
        // What the frame queued goes out now; what arrives meanwhile is read at the next poll.
        if (ws && mp_) {
            ws->wait(wait);
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    // The last lines still waiting for a slow reader get a moment to go out.
    if (!hooks_.log_sink) stdout_log().flush(LOG_FLUSH_AT_EXIT);
    return exit_code_;
}

int64_t RoomServer::sim_id_for(const std::string& code, int wire_id) const {
    const Room* room = rooms_.find(code);
    if (!room) return -1;
    return room->encoder->wire_ids().sim_id(wire_id);
}

int RoomServer::wire_id_for(const std::string& code, int64_t sim_id) const {
    const Room* room = rooms_.find(code);
    return room ? room->encoder->wire_ids().lookup(sim_id) : -1;
}

const PeerInfo* RoomServer::peer(int id) const {
    auto it = peers_.find(id);
    return it == peers_.end() ? nullptr : it->second.get();
}

std::vector<int> RoomServer::peer_ids() const {
    std::vector<int> out;
    out.reserve(peers_.size());
    for (const auto& [id, p] : peers_)
        out.push_back(id);
    return out;
}

void RoomServer::pretend_backlog(int peer_id, int64_t bytes) {
    if (bytes < 0) {
        pretended_backlog_.erase(peer_id);
    } else {
        pretended_backlog_[peer_id] = bytes;
    }
}

}  // namespace zibble::net
