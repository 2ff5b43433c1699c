#pragma once

// The authoritative room server: the WebSocket listener, every connection
// (PeerInfo), every room (Room) with its own simulation, and the link to the
// player API's internal endpoints.
//
// A host makes it with its settings and hooks, calls start() once (which
// listens at once and answers whether it could) and then frame() once per
// frame; run() is such a loop for the dedicated server process. Everything
// runs on the calling thread. shutdown() stops it at once, dropping every
// connection and room; a stopped server is never started again.
//
// The server keeps the frame loop and wires its pieces together:
//   RoomTable    the rooms, their creation and removal      (room_table.h)
//   Admission    joins, reconnect tokens, reserved slots    (admission.h)
//   PeerPacing   acknowledgements, round trips, stalls      (peer_pacing.h)
//   RoomEncoder  what the clients were told, as wire bytes  (room_encoder.h)
//   PeerSender   reliable framing and sending               (peer_sender.h)
//   RoomReports  player verification and match reports      (room_reports.h)
// Its own files: room_server.cpp (start-up, the frame loop, statistics,
// shutdown), room_server_peers.cpp (connections, packets, housekeeping),
// room_server_tick.cpp (the room tick).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_config.h"
#include "core/id_cache.h"
#include "core/signal.h"
#include "net/protocol/packets.h"
#include "net/server/admission.h"
#include "net/server/log_throttle.h"
#include "net/server/peer_sender.h"
#include "net/server/room_clock.h"
#include "net/server/room_log.h"
#include "net/server/room_records.h"
#include "net/server/room_reports.h"
#include "net/server/room_server_settings.h"
#include "net/server/room_table.h"
#include "sim/sim_interface.h"

namespace zibble::net {

class RoomServer {
  public:
    static constexpr double STATS_INTERVAL = 30.0;
    static constexpr int MAX_CATCHUP_TICKS = 5;
    static constexpr double HOUSEKEEPING_PERIOD = 0.25;
    static constexpr double SHUTDOWN_HTTP_WAIT = 2.0;  // extra wait for pending requests
    static constexpr int FRAME_RATE_CAP = 120;         // frames per second without a display
    // run()'s frames come this late after a tick.
    static constexpr double TICK_WAKE_MARGIN = 0.0005;
    static constexpr double LOG_FLUSH_AT_EXIT = 2.0;  // seconds at most

    static constexpr int MAX_PEERS = 600;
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
    static constexpr double LAG_COMP_EVERY = 0.25;
    static constexpr double LAG_CHANGE = 0.004;
    static constexpr int LEADERBOARD_PERIOD = GameConfig::TICK_RATE;

    // Whether start() got the server listening; the transport's error text if not.
    struct StartResult {
        bool listening = false;
        std::string error;
    };

    explicit RoomServer(RoomServerSettings settings = {}, RoomServerHooks hooks = {});
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Start-up: listens before it returns. A failure is logged and answered;
    // the server then stays inert. Runs once; later calls answer the first result.
    StartResult start();
    // One frame: transport poll, room ticks, housekeeping.
    void frame();
    // Immediate stop: closes every connection, drops every room, sends
    // nothing. Idempotent.
    void shutdown();
    // Graceful stop: restart messages, final reports, then the end after the grace.
    void begin_shutdown();

    // The server asks to end the process (listen failure with
    // quit_on_listen_error, or the end of a graceful shutdown with quit_on_shutdown).
    bool quit_requested() const { return quit_requested_; }
    int exit_code() const { return exit_code_; }
    // start(), then frames at the capped rate until the server asks to quit.
    int run();

    bool listening() const { return listening_; }
    bool shutting_down() const { return shutting_down_; }
    // The settings as start-up completed them (port, API address).
    const RoomServerSettings& settings() const { return settings_; }

    // Inspection.
    Room* get_room(const std::string& code) const { return rooms_.find(code); }
    std::vector<std::string> room_codes() const { return rooms_.codes(); }
    const RoomTable& rooms() const { return rooms_; }
    int64_t sim_id_for(const std::string& code, int wire_id) const;
    int wire_id_for(const std::string& code, int64_t sim_id) const;
    const PeerInfo* peer(int id) const;
    std::vector<int> peer_ids() const;  // ascending
    std::size_t peer_count() const { return peers_.size(); }
    int reports_sent() const { return reports_.reports_sent(); }
    int http_pending() const { return reports_.pending(); }
    // Seconds of server time.
    double now() const { return time_.now(); }

    RoomReports& reports() { return reports_; }
    PeerSender& sender() { return sender_; }

    // One tick of every room, as a frame runs it when a tick is due.
    void tick_rooms();
    // Pretends `bytes` of outbound backlog for a connection (tests and
    // drills); a negative count ends the pretence.
    void pretend_backlog(int peer_id, int64_t bytes);

    Signal<const std::string&, int64_t> room_ticked;  // after every tick that was not paused
    Signal<> shut_down;                               // at the end of a graceful shutdown

  private:
    // Every line of the log. One written while a source is set (see
    // SourceScope) passes the throttle of lines per kind and source first.
    void log(const std::string& message);
    void write_log_line(const std::string& message);
    // Names the client address that the log lines of a stretch of work come
    // from: a connection's packets, or a room's (its creator's) ticks.
    class SourceScope {
      public:
        SourceScope(RoomServer& s, const std::string& source)
            : server_(s), previous_(std::move(s.log_source_)) {
            s.log_source_ = source;
        }
        ~SourceScope() { server_.log_source_ = std::move(previous_); }
        SourceScope(const SourceScope&) = delete;
        SourceScope& operator=(const SourceScope&) = delete;

      private:
        RoomServer& server_;
        std::string previous_;
    };

    void stats_lines(double now);
    void finish_shutdown();
    void request_quit(int code);
    double seconds_to_next_tick() const;

    // Connections, packets, housekeeping (room_server_peers.cpp).
    void on_peer_connected(int id);
    void on_peer_disconnected(int id);
    void on_peer_packet(int id, Protocol::ByteSpan bytes);
    void on_input(PeerInfo& p, Protocol::ByteSpan bytes, double now);
    void reject(PeerInfo& p, int code, const std::string& message);
    void bad(PeerInfo& p);
    void drop_peer(int id, const std::string& why, bool reserve = false);
    void close_peer(int id);
    PeerInfo* find_peer(int id);
    void housekeeping(double now);
    void verify(PeerInfo& p);
    void report(Room& room, std::string_view reason, const std::vector<std::string>& final_ids);

    // The room tick (room_server_tick.cpp).
    void tick_room(Room& room);
    void apply_inputs(Room& room, double now);
    void encode_tick_events(Room& room);
    void send_snapshots(Room& room, double now);
    void track_players(Room& room, double dt);
    int64_t backlog_bytes(const PeerInfo& p) const;
    void log_room_net(Room& room);

    RoomServerSettings settings_;
    RoomServerHooks hooks_;
    std::unique_ptr<ServerClock> own_clock_;
    ServerTime time_;
    RoomReports reports_;
    RoomTable rooms_;
    std::map<int, std::unique_ptr<PeerInfo>>
        peers_;                     // in id order, which the loops over peers keep
    IdCache<PeerInfo> peer_cache_;  // of peers_, for the look-up of every packet
    Admission admission_;
    LogThrottle log_throttle_;
    std::string log_source_;
    PeerSender sender_;
    std::shared_ptr<Protocol::PacketTransport> ws_;
    std::optional<Protocol::PacketLayer> mp_;
    std::vector<Signal<int>::Id> signal_ids_;
    Signal<int, Protocol::ByteSpan>::Id packet_signal_ = 0;

    bool started_ = false;
    StartResult start_result_;
    bool listening_ = false;
    bool shutting_down_ = false;
    bool quit_requested_ = false;
    int exit_code_ = 0;

    double acc_ = 0.0;
    int64_t last_usec_ = -1;  // previous frame's clock reading; -1 = none yet
    int snap_every_ = 1;
    double next_stats_ = 0.0;
    double last_stats_at_ = 0.0;
    double next_housekeeping_ = 0.0;
    double shutdown_at_ = 0.0;
    int64_t tick_usec_total_ = 0;
    int64_t ticks_counted_ = 0;
    double dropped_time_ = 0.0;
    std::map<int, int64_t> pretended_backlog_;
    std::vector<std::function<void()>> end_of_frame_;  // run after this frame's housekeeping
    std::vector<SimEvent> events_tmp_;
    std::vector<std::string> tick_codes_;  // the rooms of the tick being run
};

}  // namespace zibble::net
