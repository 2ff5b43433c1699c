// The social side of the player service: friends, invites, presence, push
// devices, diagnostics, links and the app's lifecycle.
#include <algorithm>

#include "platform/sys/app_info.h"
#include "platform/sys/bridges.h"
#include "services/launch_args.h"
#include "services/native.h"
#include "services/platform_name.h"
#include "services/player_service.h"
#include "services/session_api.h"
#include "services/updater.h"
#include "services/url_text.h"

namespace zibble {
namespace {

// A friends answer as it is cached: without the live members.
Json without_presence(const Json& answer) {
    Json copy = answer;
    auto strip = [](Json& entry) {
        if (!entry.is_object()) return;
        for (const char* key : {"online", "in_room", "room"})
            entry.erase(key);
    };
    if (copy.is_object()) {
        if (auto it = copy.find("friends"); it != copy.end() && it->is_array()) {
            for (Json& f : *it)
                strip(f);
        }
        if (auto it = copy.find("me"); it != copy.end()) strip(*it);
    }
    return copy;
}

std::string failure_reason(int status) {
    return status == 0 ? "offline" : "error_" + std::to_string(status);
}

}  // namespace

// ----- friends

void PlayerService::get_friends(const std::string& period, const std::string& mode,
                                bool use_cache) {
    const std::string key = period + ":" + mode;
    if (use_cache) {
        if (const Json* cached = json_member(friends_cache_, key)) {
            Json copy = without_presence(*cached);
            defer([this, key, copy] { friends_loaded.emit(key, copy); });
        }
    }
    if (!has_identity()) {
        ensure_guest();
        defer([this, key] { friends_failed.emit(key, "no_identity"); });
        return;
    }
    request("GET", "/friends?period=" + period + "&mode=" + mode, nullptr,
            [this, key](bool ok, int status, const Json& data) {
                if (ok && data.is_object()) {
                    friends_cache_[key] = without_presence(data);
                    save_profile();
                    friends_loaded.emit(key, data);
                } else {
                    friends_failed.emit(key, failure_reason(status));
                }
            });
}

void PlayerService::hide_friend(const std::string& pid) {
    for (auto& [key, answer] : friends_cache_.items()) {
        (void)key;
        if (!answer.is_object()) continue;
        auto it = answer.find("friends");
        if (it == answer.end() || !it->is_array()) continue;
        Json kept = Json::array();
        for (const Json& f : *it) {
            const Json* id = json_member(f, "player_id");
            if (!(id && json_to_string(*id) == pid)) kept.push_back(f);
        }
        *it = std::move(kept);
    }
    save_profile();
    if (has_identity()) request("DELETE", "/friends/" + uri_encode(pid), nullptr, {});
}

void PlayerService::get_public_player(const std::string& pid, PublicPlayerCallback callback) {
    request("GET", "/players/" + uri_encode(pid) + "/public", nullptr,
            [callback](bool ok, int, const Json& data) {
                if (callback) callback(ok && data.is_object() ? data : Json::object());
            });
}

// ----- invites

void PlayerService::send_invite(const std::string& friend_id, const std::string& room,
                                InviteCallback callback) {
    if (!has_identity()) {
        if (callback) callback(false, "offline");
        return;
    }
    const Json body = {{"to", friend_id}, {"room", room}};
    request("POST", "/invites", &body, [callback](bool ok, int status, const Json& data) {
        std::string error;
        if (!ok) {
            error = failure_reason(status);
            const std::string given = json_string(data, "error");
            if (data.is_object() && !given.empty()) error = given;
        }
        if (callback) callback(ok, error);
    });
}

void PlayerService::set_invites_enabled(bool on) {
    if (on == invites_enabled_) return;
    invites_enabled_ = on;
    mark_profile_edited();
    sync_in_ = 0.3;
    save_profile();
    invites_setting_changed.emit(on);
    if (on) {
        invite_in_ = 0.5;
        request_push();
    }
}

void PlayerService::inbox_tick(double delta) {
    invite_in_ -= delta;
    if (invite_in_ > 0.0 || invite_busy_) return;
    invite_busy_ = true;
    request("GET", "/invites", nullptr, [this](bool ok, int status, const Json& data) {
        invite_busy_ = false;
        if (ok && data.is_object()) {
            invite_wait_ = std::clamp(json_number(data, "poll", INVITE_POLL_EVERY), 5.0, 60.0);
            const Json* list = json_member(data, "invites");
            if (list && list->is_array() && invites_enabled_) {
                for (const Json& invite : *list) {
                    if (!invite.is_object()) continue;
                    const Json* room = json_member(invite, "room");
                    if (!room || json_to_string(*room).value_or("").empty()) continue;
                    const Json* id_value = json_member(invite, "invite_id");
                    const std::string id = id_value ? json_to_string(*id_value).value_or("") : "";
                    if (!shown_invites_.insert(id).second) continue;
                    invite_received.emit(invite);
                }
            }
        } else if (!ok) {
            invite_wait_ = poll_backoff(invite_wait_, status, INVITE_POLL_EVERY);
        }
        invite_in_ = invite_wait_;
    });
}

// ----- presence

std::string PlayerService::current_room() const {
    const SessionApi* session = SessionApi::current();
    if (!session) return "";
    const auto view = session->view();
    if (!view) return "";
    if (view->has_lan() && view->lan()) return "";
    if (view->room_code.size() != static_cast<std::size_t>(GameConfig::ROOM_CODE_LEN)) return "";
    return view->room_code;
}

double PlayerService::poll_backoff(double current, int status, double base) {
    if (status == 404 || status == 405) return POLL_MISSING;
    if (status == 401 || status == 429) return POLL_BACKOFF_MAX;
    return std::min(std::max(current, base) * 2.0, POLL_BACKOFF_MAX);
}

void PlayerService::presence_tick(double delta) {
    presence_in_ -= delta;
    const std::string room = current_room();
    const std::string key = room.empty() ? "menu:" : "in_room:" + room;
    if (presence_busy_ || (presence_in_ > 0.0 && key == presence_sent_)) return;
    Json body = {{"state", room.empty() ? "menu" : "in_room"}};
    if (!room.empty()) body["room"] = room;
    presence_busy_ = true;
    request("POST", "/presence", &body, [this, key](bool ok, int status, const Json&) {
        presence_busy_ = false;
        presence_sent_ = key;
        presence_wait_ = ok ? PRESENCE_EVERY : poll_backoff(presence_wait_, status, PRESENCE_EVERY);
        presence_in_ = presence_wait_;
    });
}

void PlayerService::send_offline_presence() {
    const Json body = {{"state", "offline"}};
    request("POST", "/presence", &body, {});
}

// ----- launch room and push devices

void PlayerService::check_launch_room(double delta) {
    launch_in_ -= delta;
    if (launch_in_ > 0.0) return;
    launch_in_ = LAUNCH_POLL_EVERY;
    const std::string code = Native::take_launch_room();
    if (!code.empty()) launch_room.emit(code);
}

void PlayerService::request_push() {
    if (invites_enabled_ && Native::push_supported()) {
        Native::request_push();
        push_in_ = 1.0;
    }
}

void PlayerService::push_tick(double delta) {
    push_in_ -= delta;
    if (push_in_ > 0.0 || push_busy_) return;
    push_in_ = PUSH_CHECK_EVERY;
    if (!invites_enabled_ || !Native::push_supported()) return;
    const std::string tok = Native::push_token();
    if (tok.empty() || tok == push_sent_) return;
    const FeatureTags& tags = *platform_services().features;
    const std::string platform = tags.has("ios") ? "ios" : tags.has("android") ? "android" : "";
    if (platform.empty()) return;
    const Json body = {{"platform", platform}, {"token", tok}};
    push_busy_ = true;
    request("POST", "/devices", &body, [this, tok](bool ok, int status, const Json&) {
        push_busy_ = false;
        if (ok) {
            push_sent_ = tok;
            save_profile();
        } else if (status == 400 || status == 404) {
            push_sent_ = tok;  // never sent again; saved with the next save
        } else {
            push_in_ = 60.0;
        }
    });
}

// ----- the social tick and the app's lifecycle

void PlayerService::social_tick(double delta) {
    check_launch_room(delta);
    if (!app_active_ || !has_identity() || !in_tree_) return;
    presence_tick(delta);
    if (invites_enabled_) inbox_tick(delta);
    push_tick(delta);
}

void PlayerService::app_paused() {
    if (app_active_ && has_identity() && !presence_sent_.empty()) send_offline_presence();
    app_active_ = false;
    presence_sent_.clear();
}

void PlayerService::app_resumed() {
    app_active_ = true;
    presence_in_ = 0.0;
    invite_in_ = 0.3;
    launch_in_ = 0.0;
}

void PlayerService::close_requested() {
    if (has_identity() && !presence_sent_.empty()) send_offline_presence();
}

// ----- diagnostics and links

Json PlayerService::diag_context() const {
    const Updater* updater = in_tree_ ? Updater::current() : nullptr;
    return Json{{"player_id", player_id_},
                {"platform", os_name(*platform_services().features)},
                {"app_version", app_version()},
                {"patch", updater ? updater->mounted_patch() : 0},
                {"config_version", updater ? updater->config_version() : 0}};
}

void PlayerService::post_diag(const Json& stats) {
    Json body = stats.is_object() ? stats : Json::object();
    const Json context = diag_context();
    for (const auto& [key, value] : context.items()) {
        if (!body.contains(key)) body[key] = value;
    }
    request("POST", "/diag", &body, {}, /*auth=*/false);
}

std::string PlayerService::brag_url() const {
    if (player_id_.empty()) return "";
    return api_base() + "/b/" + uri_encode(player_id_);
}

std::string PlayerService::challenge_url() const {
    std::string base;
    const PlatformServices& platform = platform_services();
    if (platform.features->has("web")) {
        const Json page = platform.web->eval("[window.location.origin, window.location.pathname]");
        if (page.is_array() && page.size() == 2 && page[0].is_string() && page[1].is_string()) {
            std::string path = page[1].get<std::string>();
            const std::size_t slash = path.rfind('/');
            path = slash == std::string::npos ? "" : path.substr(0, slash);
            base = strip_one_slash(page[0].get<std::string>() + path);
        }
    }
    if (base.empty()) base = api_base();
    if (player_id_.empty()) return base + "/";
    const SessionApi* session = SessionApi::current();
    const std::string name = session ? session->player_name : "Player";
    return base + "/?challenge=" + uri_encode(player_id_) + "&n=" + uri_encode(name) +
           "&b=" + std::to_string(best("endless"));
}

}  // namespace zibble
