#pragma once

// The authoritative room server: one object that owns the WebSocket
// listener, every connection (PeerInfo), every room (Room) with its own
// simulation, and the link to the player API's internal endpoints.
//
// A host sets the settings, calls start() once (listening can be read right
// afterwards) and then frame() once per frame; run() is such a loop for the
// dedicated server process. Everything runs on the calling thread.
//
// The work is spread over several files, one per concern:
//   room_server.cpp          start-up, the frame loop, log, statistics, shutdown
//   room_server_peers.cpp    connections, packets, joins, reserved slots, housekeeping, rooms
//   room_server_tick.cpp     the room tick, acknowledgements, pacing, network line
//   room_server_messages.cpp what the room encoder builds, sent; kills and round ends credited
//   room_sending.cpp         reliable framing and the send step
//   room_server_reports.cpp  player verification and match reports

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/game_config.h"
#include "core/rng.h"
#include "core/signal.h"
#include "net/protocol/constants.h"
#include "net/protocol/packets.h"
#include "net/server/room_clock.h"
#include "net/server/room_log.h"
#include "net/server/room_records.h"
#include "net/server/room_reports.h"
#include "sim/sim_interface.h"

namespace zibble::net {

class RoomServer {
  public:
    // --- Constants ---------------------------------------------------------------------------
    static constexpr double STATS_INTERVAL = 30.0;
    static constexpr int MAX_CATCHUP_TICKS = 5;
    static constexpr double HOUSEKEEPING_PERIOD = 0.25;
    static constexpr double SHUTDOWN_GRACE = 1.0;
    static constexpr double SHUTDOWN_HTTP_WAIT = 2.0;  // extra wait for pending requests
    static constexpr int FRAME_RATE_CAP = 120;         // frames per second without a display
    static constexpr double TICK_WAKE_MARGIN =
        0.0005;  // run()'s frames come this late after a tick
    static constexpr std::string_view DEFAULT_API_URL = "http://127.0.0.1:9090";

    static constexpr int MAX_PEERS = 600;
    // Rooms held at once, empty ones waiting for removal included. A room
    // costs about a megabyte and a few milliseconds to make, so creates are
    // refused beyond this rather than letting a stream of them grow without bound.
    static constexpr int MAX_ROOMS = MAX_PEERS;
    static constexpr std::size_t MAX_PACKET = 512;
    static constexpr int MAX_BAD_PACKETS = 40;
    static constexpr int MAX_INPUTS_PER_TICK = 6;
    static constexpr double KICK_DELAY = 1.0;
    static constexpr double JOIN_TIMEOUT = 10.0;
    static constexpr double IDLE_KICK_LINGER = 300.0;
    static constexpr double EMPTY_ROOM_TTL = 30.0;
    static constexpr double NUKE_COOLDOWN = 1.0;
    static constexpr double RESPAWN_SPACING = 0.2;
    static constexpr double RESYNC_SPACING = 2.0;
    static constexpr double RESERVE_SECONDS = 30.0;
    static constexpr double IDLE_SECONDS = 3.0;
    static constexpr double IDLE_KICK_SECONDS = 45.0;
    static constexpr double REPORT_INTERVAL = 60.0;
    static constexpr std::string_view CODE_LETTERS = "ABCDEFGHJKLMNPQRSTUVWXYZ";

    static constexpr int SNAP_RING = Room::SNAP_RING;
    static constexpr int RTT_WINDOW = 30;
    static constexpr double RTT_WINDOW_SECONDS = 2.0;
    static constexpr int BACKLOG_SNAPSHOTS = 2;
    static constexpr double STALL_ACK_MARGIN = 0.25;
    static constexpr int STALL_SNAP_EVERY = 6;
    static constexpr double LAG_COMP_EVERY = 0.25;
    static constexpr double LAG_CHANGE = 0.004;
    static constexpr double INPUT_RECENCY = 0.15;
    static constexpr int LEADERBOARD_PERIOD = GameConfig::TICK_RATE;

    // --- Settings: set before start() ---------------------------------------------------------
    int port = 0;  // 0: from "--port=", else GameConfig::NET_PORT
    std::string bind_address = "*";
    int max_humans = Protocol::MAX_HUMANS;
    bool force_stub_sim = false;
    bool quit_on_listen_error = true;
    bool quit_on_shutdown = true;
    std::string shutdown_file;
    double reserve_seconds = RESERVE_SECONDS;
    double idle_seconds = IDLE_SECONDS;
    double idle_kick_seconds = IDLE_KICK_SECONDS;
    double shutdown_grace = SHUTDOWN_GRACE;
    std::string api_url;
    std::string internal_key;
    double report_interval = REPORT_INTERVAL;

    // --- State --------------------------------------------------------------------------------
    bool listening = false;
    bool shutting_down = false;
    // Pretended outbound backlog in bytes per connection (tests and drills).
    std::unordered_map<int, int64_t> debug_backlog;

    // --- What the host provides; all optional ----------------------------------------------
    // The program's arguments. Those after a "--" separator are read first.
    std::vector<std::string> command_line;
    // Environment lookup; the process environment when unset. "" = unset.
    std::function<std::string(const char* name)> getenv;
    // The process has no display: start() caps the frame rate.
    bool headless = false;
    // Frames per second run() aims for; 0 = uncapped.
    int frame_rate_cap = 0;
    LogSink log_sink;
    ServerClock* clock = nullptr;  // a real clock when unset
    // Makes the listening transport; null with an error text on failure.
    using TransportFactory = std::function<std::shared_ptr<Protocol::PacketTransport>(
        const std::string& bind_address, int port, std::string& error)>;
    TransportFactory make_transport;
    // Makes a room's simulation (mode, seed, force_stub). SimFactory::create when unset.
    using SimMaker =
        std::function<std::unique_ptr<Simulation>(Mode mode, uint32_t seed, bool force_stub)>;
    SimMaker make_sim;
    // Whether the full simulation is part of the build (the banner's "real"/"stub").
    std::function<bool()> has_real_sim;

    // --- Signals ------------------------------------------------------------------------------
    Signal<const std::string&, int64_t> room_ticked;  // after every tick that was not paused
    Signal<> shut_down;                               // at the end of a graceful shutdown

    RoomServer();
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Start-up; runs once.
    void start();
    // One frame: transport poll, room ticks, housekeeping.
    void frame();
    // Immediate stop: closes everything, sends nothing. Idempotent.
    void shutdown();
    // Graceful stop: restart messages, final reports, then the end after the grace.
    void begin_shutdown();

    // The server asked to end the process (listen failure or graceful shutdown).
    bool quit_requested() const { return quit_requested_; }
    int exit_code() const { return exit_code_; }
    // start(), then frames at the capped rate until the server asks to quit.
    int run();

    // Inspection.
    Room* get_room(const std::string& code) const;
    std::vector<std::string> room_codes() const;
    int64_t sim_id_for(const std::string& code, int wire_id) const;
    int wire_id_for(const std::string& code, int64_t sim_id) const;
    const PeerInfo* peer(int id) const;
    std::size_t peer_count() const { return _peers.size(); }
    int reports_sent() const { return _reports.reports_sent(); }
    // Seconds of server time.
    double now() const { return _now(); }

    // --- Internals shared by the room-server files -------------------------------------------
    std::shared_ptr<Protocol::PacketTransport> _ws;
    std::optional<Protocol::PacketLayer> _mp;
    std::vector<std::unique_ptr<Room>> _rooms;  // in creation order
    std::unordered_map<std::string, Room*> _room_index;
    std::map<int, std::unique_ptr<PeerInfo>> _peers;
    double _acc = 0.0;
    int64_t _last_usec = -1;  // previous frame's clock reading; -1 = none yet
    Rng _rng;
    double _next_stats = 0.0;
    double _last_stats_at = 0.0;
    double _next_housekeeping = 0.0;
    int64_t _bytes_out = 0;
    int64_t _tick_usec_total = 0;
    int64_t _ticks_counted = 0;
    double _dropped_time = 0.0;
    int _snap_every = 1;
    double _shutdown_at = 0.0;
    RoomReports _reports;
    std::vector<std::function<void()>> _end_of_frame;  // run after this frame's housekeeping
    std::vector<SimEvent> _events_tmp;
    std::vector<Signal<int>::Id> _signal_ids;
    Signal<int, Protocol::ByteSpan>::Id _packet_signal = 0;
    bool _room_limit_logged = false;

    double _now() const;
    void _log(const std::string& message);
    void _apply_command_line();
    std::string _env(const char* name) const;
    void _stats_lines(double now);
    void _finish_shutdown();
    void _request_quit(int code);
    int _http_pending() const { return _reports.pending(); }
    double _seconds_to_next_tick() const;

    // Connections, joins, reserved slots, housekeeping (room_server_peers.cpp).
    void _on_peer_connected(int id);
    void _on_peer_disconnected(int id);
    void _on_peer_packet(int id, Protocol::ByteSpan bytes);
    void _on_input(PeerInfo& p, Protocol::ByteSpan bytes, double now);
    void _on_join(PeerInfo& p, Protocol::ByteSpan bytes);
    void _claim_slot(Room& room, PeerInfo& p, uint32_t token);
    uint32_t _new_token();
    void _reject(PeerInfo& p, int code, const std::string& message);
    void _bad(PeerInfo& p);
    void _drop_peer(int id, const std::string& why, bool reserve = false);
    void _leave_room(PeerInfo& p, const std::string& why, bool reserve);
    void _housekeeping(double now);
    Room* _create_room(int mode, const std::string& code = "");
    bool _room_limit_reached();
    std::string _new_code();
    void _remove_room(const std::string& code);
    void _close_peer(int id);
    PeerInfo* _find_peer(int id);
    static const char* _mode_name(int mode);

    // The room tick (room_server_tick.cpp).
    void _tick_room(Room& room);
    void _note_ack(PeerInfo& p, int ack16, double now);
    void _note_snap_sent(Room& room, double now);
    // `backlog`: the bytes still unwritten from earlier ticks.
    bool _snapshot_due(PeerInfo& p, Room& room, double now, int64_t backlog);
    int64_t _backlog_bytes(const PeerInfo& p) const;
    void _add_human(Simulation& sim, PeerInfo& p);
    static int _hist_pct(const std::array<int, Room::HIST_BUCKETS>& h, double q);
    void _log_room_net(Room& room);

    // Messages built by the room's encoder (room_server_messages.cpp).
    void _send_snapshot(PeerInfo& p, Room& room, const Protocol::Bytes& common);
    void _send_welcome(PeerInfo& p, Room& room);
    void _send_leaderboards(Room& room);
    void _encode_tick_events(Room& room);

    // Sending (room_sending.cpp).
    void _send_reliable(PeerInfo& p, uint8_t type, Protocol::ByteSpan body);
    void _send(PeerInfo& p, Protocol::ByteSpan packet, bool snapshot_kind);

    // Verification and reports (room_server_reports.cpp).
    void _verify(PeerInfo& p);
    void _track_players(Room& room, double dt);
    void _count_kill(Room& room, int64_t killer, int64_t victim);
    bool _player_in_room(const Room& room, const std::string& player_id) const;
    void _report(Room& room, std::string_view reason, const std::vector<std::string>& final_ids);

  private:
    std::unique_ptr<ServerClock> own_clock_;
    bool started_ = false;
    bool quit_requested_ = false;
    int exit_code_ = 0;
};

}  // namespace zibble::net
