#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "net/server/match_stats.h"
#include "platform/http/http_client.h"

namespace zibble::net {

// The room server's link to the player API's internal endpoints: it verifies
// the identity a player sends with its join and posts per-room match reports
// (presence, best mass, kills, time spent together) for verified players.
// Without an internal key it never makes a request.
//
// The walks over a room's players are templates over the server's own
// records. A peer needs the fields `id`, `player_id`, `player_token`,
// `verified`, `name`, `skin`, `snake_id`, `idle` and `room` (a pointer to its
// room, or null); a room needs `code`, `stats` (PlayerStatsTable) and `pairs`
// (PairTable). A list of admitted peers may hold peers, pointers to them, or
// map entries whose value is either.
//
// Requests are polled with the server's frame (poll()); their completions run
// inside poll() and never after close() or stop().
class RoomReports {
  public:
    static constexpr std::string_view VERIFY_PATH = "/internal/v1/verify";
    static constexpr std::string_view MATCH_PATH = "/internal/v1/match";
    static constexpr double REQUEST_TIMEOUT = 4.0;

    using Log = std::function<void(const std::string&)>;
    // Success, and the answer parsed as JSON (null when empty or unreadable).
    using PostDone = std::function<void(bool ok, const nlohmann::json& answer)>;

    explicit RoomReports(Log log);

    // Called once at start-up. An empty key turns every request off.
    void configure(std::string api_url, std::string internal_key);
    bool enabled() const { return !internal_key_.empty(); }
    const std::string& api_url() const { return api_url_; }

    // Advances requests; completions run here.
    void poll() { http_.poll(); }
    // The server stopped: no new request starts and no completion runs any
    // more. Requests already in flight are not cancelled: later polls carry
    // them to their answer or time-out, and pending() counts them until then.
    void close() { running_ = false; }
    // Also drops the requests in flight (the owner goes away).
    void stop();
    bool running() const { return running_; }

    // Requests in flight (the graceful shutdown waits for them).
    int pending() const { return pending_; }
    int reports_sent() const { return reports_sent_; }

    // Shortens the time-out, for tests.
    void set_request_timeout(double seconds) { timeout_ = seconds; }

    // Starts verifying a player whose join was accepted. Nothing happens
    // without a key or without both the player id and token. `find_peer`
    // looks the connection up again by id when the answer arrives (null when
    // it is gone); the answer is dropped when the connection now carries a
    // different player id.
    template <class Peer, class FindPeer>
    void verify(const Peer& peer, FindPeer find_peer);

    // Presence and best mass for one snapshot tick of `dt` seconds.
    // `live_mass(snake_id)` gives the mass of that snake while it lives,
    // else nothing.
    template <class Room, class Admitted, class LiveMass>
    void track_players(Room& room, const Admitted& admitted, LiveMass live_mass, double dt);

    // A kill by simulation snake `killer` of `victim` (not by a nuke).
    template <class Room, class Admitted>
    void count_kill(Room& room, const Admitted& admitted, std::int64_t killer, std::int64_t victim);

    // The player's record in the room, created when missing, name and skin
    // refreshed.
    template <class Room, class Peer>
    PlayerStats& stats_for(Room& room, const Peer& peer);

    // A verified admitted player has this id (never for an empty id).
    template <class Admitted>
    static bool player_in_room(const Admitted& admitted, const std::string& player_id);

    // Builds the room's report of everything since its previous one, resets
    // the figures, forgets the players in `final_ids` and posts it. Posts
    // nothing when no figure changed. `mode_name` is "endless" or "rush".
    template <class Room>
    void report(Room& room, std::string_view mode_name, std::string_view reason,
                const std::vector<std::string>& final_ids) {
        report_stats(room.stats, room.pairs, room.code, mode_name, room.session, reason, final_ids);
    }

    void report_stats(PlayerStatsTable& stats, PairTable& pairs, const std::string& code,
                      std::string_view mode_name, const std::string& session,
                      std::string_view reason, const std::vector<std::string>& final_ids);

    // One internal request. `done` is never called once closed or stopped.
    void post(std::string_view path, const nlohmann::ordered_json& body, PostDone done);

    // What the verification answer must hold to count.
    static bool verify_accepted(bool ok, const nlohmann::json& answer);

  private:
    template <class Item>
    static auto& peer_of(Item& item);
    void verified_line(const std::string& code, const std::string& name,
                       const std::string& player_id);
    void unverified_line(int peer_id, const std::string& player_id);

    Log log_;
    http::HttpClient http_;
    std::string api_url_;
    std::string internal_key_;
    double timeout_ = REQUEST_TIMEOUT;
    bool running_ = true;
    int pending_ = 0;
    int reports_sent_ = 0;
};

// ---------------------------------------------------------------------------

template <class Item>
auto& RoomReports::peer_of(Item& item) {
    using T = std::remove_cvref_t<Item>;
    if constexpr (requires { item.second; }) {
        return peer_of(item.second);
    } else if constexpr (std::is_pointer_v<T> || requires {
                             *item;
                             item.get();
                         }) {
        return *item;
    } else {
        return item;
    }
}

template <class Peer, class FindPeer>
void RoomReports::verify(const Peer& peer, FindPeer find_peer) {
    if (!enabled() || peer.player_id.empty() || peer.player_token.empty()) return;
    const int peer_id = peer.id;
    const std::string player_id = peer.player_id;
    const std::string token = peer.player_token;
    nlohmann::ordered_json body = {{"player_id", player_id}, {"token", token}};
    post(VERIFY_PATH, body,
         [this, peer_id, player_id, token, find_peer](bool ok,
                                                      const nlohmann::json& answer) mutable {
             // The connection may have gone, or its id may belong to another
             // connection by now: the answer holds only for the same identity.
             auto* p = find_peer(peer_id);
             if (p == nullptr || p->player_id != player_id || p->player_token != token) return;
             if (!verify_accepted(ok, answer)) {
                 unverified_line(peer_id, player_id);
                 return;
             }
             p->verified = true;
             if (p->room) stats_for(*p->room, *p);
             verified_line(p->room ? std::string(p->room->code) : std::string("-"), p->name,
                           player_id);
         });
}

template <class Room, class Admitted, class LiveMass>
void RoomReports::track_players(Room& room, const Admitted& admitted, LiveMass live_mass,
                                double dt) {
    // One account on two connections counts once; at most a room's players.
    std::vector<const std::string*> counted;
    for (const auto& item : admitted) {
        const auto& p = peer_of(item);
        if (!p.verified || p.idle) continue;
        const bool seen = std::any_of(counted.begin(), counted.end(),
                                      [&](const std::string* id) { return *id == p.player_id; });
        if (seen) continue;
        counted.push_back(&p.player_id);
        PlayerStats& s = stats_for(room, p);
        s.seconds += dt;
        if (p.snake_id >= 0) {
            const std::optional<double> mass = live_mass(p.snake_id);
            if (mass) s.best = std::max(s.best, *mass);
        }
    }
    if (counted.size() < 2) return;
    std::sort(counted.begin(), counted.end(),
              [](const std::string* a, const std::string* b) { return *a < *b; });
    for (std::size_t i = 0; i < counted.size(); ++i)
        for (std::size_t j = i + 1; j < counted.size(); ++j)
            room.pairs[PairKey{*counted[i], *counted[j]}] += dt;
}

template <class Room, class Admitted>
void RoomReports::count_kill(Room& room, const Admitted& admitted, std::int64_t killer,
                             std::int64_t victim) {
    if (killer < 0 || killer == victim) return;
    for (const auto& item : admitted) {
        const auto& p = peer_of(item);
        if (p.verified && p.snake_id == killer) {
            stats_for(room, p).kills += 1;
            return;
        }
    }
}

template <class Room, class Peer>
PlayerStats& RoomReports::stats_for(Room& room, const Peer& peer) {
    PlayerStats& s = room.stats.get_or_add(peer.player_id);
    s.name = peer.name;
    s.skin = peer.skin;
    return s;
}

template <class Admitted>
bool RoomReports::player_in_room(const Admitted& admitted, const std::string& player_id) {
    if (player_id.empty()) return false;
    for (const auto& item : admitted) {
        const auto& p = peer_of(item);
        if (p.verified && p.player_id == player_id) return true;
    }
    return false;
}

}  // namespace zibble::net
