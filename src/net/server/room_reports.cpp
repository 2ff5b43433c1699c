/*
 * Turns the figures gathered for verified players into JSON posts and reads back the answers. The
 * walks in the header fill the stats and pair tables; report_stats() drains both into one body and
 * hands it to post(), which verify() uses too. An answer comes back through poll() and reaches its
 * callback only while running_ holds. configure() has to come first, since with an empty key
 * report_stats() discards its tables and verify() returns early.
 */
#include "net/server/room_reports.h"

#include <algorithm>

namespace zibble::net {

RoomReports::RoomReports(Log log) : log_(std::move(log)) {}

void RoomReports::configure(std::string api_url, std::string internal_key) {
    api_url_ = std::move(api_url);
    internal_key_ = std::move(internal_key);
}

// running_ drops first, so a completion that ran during http_.stop() would skip its callback; the
// count is zeroed last, after any such decrement.
void RoomReports::stop() {
    running_ = false;
    http_.stop();
    pending_ = 0;
}

// Accepts just an object whose "ok" is the boolean true: {"ok": 1} fails the type test before
// get<bool>() runs.
bool RoomReports::verify_accepted(bool ok, const nlohmann::json& answer) {
    if (!ok || !answer.is_object()) return false;
    auto it = answer.find("ok");
    return it != answer.end() && it->is_boolean() && it->get<bool>();
}

void RoomReports::verified_line(const std::string& code, const std::string& name,
                                const std::string& player_id) {
    if (log_) log_("[room " + code + "] '" + name + "' verified as player " + player_id);
}

void RoomReports::unverified_line(int peer_id, const std::string& player_id) {
    if (log_)
        log_("peer " + std::to_string(peer_id) + ": player " + player_id +
             " not verified, staying anonymous");
}

void RoomReports::report_stats(PlayerStatsTable& stats, PairTable& pairs, const std::string& code,
                               std::string_view mode_name, const std::string& session,
                               std::string_view reason, const std::vector<std::string>& final_ids) {
    // Nothing can be posted without a key, so the tables are emptied here instead of piling up
    // figures.
    if (!enabled()) {
        stats.clear();
        pairs.clear();
        return;
    }
    auto is_final = [&](const std::string& id) {
        return std::find(final_ids.begin(), final_ids.end(), id) != final_ids.end();
    };

    nlohmann::ordered_json players = nlohmann::ordered_json::array();
    std::vector<std::string> finished;
    for (auto& [id, s] : stats) {
        const bool final = is_final(id);
        // A final player is listed even with zero figures, which also makes the post go out.
        if (s.seconds <= 0.0 && s.kills == 0 && !final) continue;
        players.push_back({{"player_id", id},
                           {"name", s.name},
                           {"skin", s.skin},
                           {"best_mass", round_tenth(s.best)},
                           {"kills", s.kills},
                           {"seconds", round_tenth(s.seconds)},
                           {"final", final}});
        s.kills = 0;
        s.seconds = 0.0;
        s.best = 0.0;
        // Erased after the loop, so the table is not changed while it is being walked.
        if (final) finished.push_back(id);
    }
    for (const auto& id : finished)
        stats.erase(id);

    nlohmann::ordered_json together = nlohmann::ordered_json::array();
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->second > 0.0)
            together.push_back({it->first.first, it->first.second, round_tenth(it->second)});
        it->second = 0.0;
        // With A final among A, B and C, the pairs A-B and A-C are erased once reported, while B-C
        // stays at zero for the next interval.
        if (is_final(it->first.first) || is_final(it->first.second))
            it = pairs.erase(it);
        else
            ++it;
    }

    if (players.empty() && together.empty()) return;

    ++reports_sent_;
    nlohmann::ordered_json body = {{"room", code},       {"mode", mode_name},
                                   {"reason", reason},   {"session", session},
                                   {"players", players}, {"together", together}};
    // Copies for the completion, which can run after the caller's reference and view have ended.
    std::string room_code = code;
    std::string why(reason);
    post(MATCH_PATH, body, [this, room_code, why](bool ok, const nlohmann::json&) {
        if (!ok && log_)
            log_("[room " + room_code + "] match report (" + why +
                 ") not accepted by the player API");
    });
}

void RoomReports::post(std::string_view path, const nlohmann::ordered_json& body, PostDone done) {
    if (!running_) return;
    // Ids, tokens and names come from clients: bytes that are not UTF-8 are
    // replaced rather than allowed to abort the encoding.
    std::string text = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    http::Request req = http::Request::post_json(api_url_ + std::string(path), std::move(text));
    // The key travels in this header only; it is never logged.
    req.headers.push_back({"X-Internal-Key", internal_key_});
    req.timeout_seconds = timeout_;
    req.max_bytes = 1u << 20;

    ++pending_;
    // Shared because both the completion and the id == 0 branch need the callback, which can be
    // moved only once.
    auto shared_done = std::make_shared<PostDone>(std::move(done));
    const http::RequestId id = http_.start(req, [this, shared_done](const http::Response& r) {
        --pending_;
        if (!running_) return;  // the server stopped meanwhile
        nlohmann::json answer;  // null when empty or not JSON
        if (!r.body.empty()) {
            // With exceptions off, a malformed body parses to a discarded value, which becomes
            // null for the callback.
            answer = nlohmann::json::parse(r.body, nullptr, false);
            if (answer.is_discarded()) answer = nullptr;
        }
        if (*shared_done) (*shared_done)(r.ok(), answer);
    });
    // A request that did not start reports failure at once, inside post() itself.
    if (id == 0) {
        --pending_;
        if (*shared_done) (*shared_done)(false, nlohmann::json());
    }
}

}  // namespace zibble::net
