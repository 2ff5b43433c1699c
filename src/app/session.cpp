/*
 * Runs the match session: each start clears away what was there, then either sets a local view at
 * once or leaves an online view pending until its signals decide. All online starts, LAN ones
 * included, go through start_online(), which records the mode and address that a rejoin uses
 * again. A pending view becomes the current one only in on_pending_joined(), and the game scene is
 * requested after that. Signal ids are kept with the pending view, so they must be disconnected
 * before it is forgotten.
 */
#include "app/session.h"

#include "app/server_address.h"
#include "core/ascii_text.h"
#include "net/client/net_world_view.h"
#include "net/lan/lan_room_info.h"
#include "net/protocol/constants.h"
#include "platform/engine/scene_tree.h"
#include "platform/sys/app_info.h"
#include "platform/sys/bridges.h"
#include "services/launch_args.h"
#include "services/service_host.h"
#include "view/local_world_view.h"

#ifndef ZIBBLE_PUBLIC_HOST
#define ZIBBLE_PUBLIC_HOST "play.zibbleroom.example"
#endif

namespace zibble {

const std::string& Session::default_server_url() {
    static const std::string url = std::string("wss://") + ZIBBLE_PUBLIC_HOST + "/ws";
    return url;
}

SessionApi* Session::of(const SceneTree* tree) {
    if (tree) {
        // The cast gives null when the node is missing or is no SessionApi, and the current
        // session answers instead.
        if (auto* own = dynamic_cast<SessionApi*>(tree->singleton(NAME))) return own;
    }
    return SessionApi::current();
}

Session::Session() : Node(std::string(NAME)) {
    server_url = default_server_url();
    // A pending join goes on while an offline match is paused.
    set_process_mode(ProcessMode::Always);
}

Session::~Session() {
    drop_pending();
    close_view();
    if (SessionApi::current() == this) SessionApi::set_current(replaced_);
}

void Session::on_enter_tree() {
    const PlatformServices& platform = platform_services();
    server_url =
        detect_server_url(user_args(), *platform.features, *platform.web, default_server_url());
    // Remembers the session it displaces, so that leaving the tree can put that one back.
    replaced_ = SessionApi::set_current(this);
}

void Session::on_exit_tree() {
    // Steps back only while still current, so a session that took over later stays in place.
    if (SessionApi::current() == this) SessionApi::set_current(replaced_);
    replaced_ = nullptr;
}

std::string Session::api_base() const {
    // An address given by argument is returned as it is, without the warning below, which is
    // logged at most once per session.
    if (auto given = api_base_arg(user_args())) return *given;
    const std::string base = api_origin_of(server_url);
    if (!warned_clear_ && base_sends_in_clear(base)) {
        warned_clear_ = true;
        ServiceHost::log("WARNING: the player API at " + base +
                         " is plain http: the player's token would cross the network "
                         "unencrypted. Use a wss:// room server address or --api-base=https://...");
    }
    return base;
}

void Session::process(double /*delta*/) {
    if (!pending_) return;
    const std::shared_ptr<NetWorldView> pending = pending_;  // a listener may drop it
    pending->poll();
}

// ----- offline starts

void Session::start_bench() {
    stop_lan_host();
    drop_pending();
    close_view();
    // The fixed seed gives each bench run the same starting value.
    view_ = LocalWorldView::new_bench(BENCH_SEED);
    switch_scene(GAME_SCENE);
}

void Session::start_offline(Mode mode) {
    stop_lan_host();
    drop_pending();
    close_view();
    last_mode = mode;
    view_ = std::make_shared<LocalWorldView>(mode, player_name, player_skin, player_emote,
                                             player_quip, /*seed=*/0);
    switch_scene(GAME_SCENE);
}

// ----- online starts

void Session::create_room(Mode mode) {
    start_online("create", "", mode, "", false);
}

void Session::join_room(const std::string& code) {
    start_online("join", trimmed_upper(code), last_mode, "", false);
}

void Session::rejoin_room(const std::string& code) {
    // An empty code means the last room's.
    const std::string c = trimmed_upper(code.empty() ? last_room_code : code);
    // A LAN match is rejoined at its own address. Passing lan as true also keeps an in-app host
    // running, which may be the very one being rejoined.
    if (match_lan && !match_url.empty()) {
        start_online("rejoin", c, last_mode, match_url, true);
    } else {
        start_online("rejoin", c, last_mode, "", false);
    }
}

void Session::join_lan_room(const LanRoomInfo& room) {
    // Needed here because start_online() leaves the host alone for LAN starts.
    stop_lan_host();
    start_online("join", room.code, room.mode, "ws://" + room.ip + ":" + std::to_string(room.port),
                 true);
}

void Session::start_online(std::string_view action, const std::string& code, Mode mode,
                           const std::string& url, bool lan) {
    close_view();
    drop_pending();
    if (!lan) stop_lan_host();
    last_mode = mode;
    // url may be match_url itself, when called from rejoin_room(); the assignment then changes
    // nothing.
    match_url = url.empty() ? server_url : url;
    match_lan = lan;
    status.emit(std::string(CONNECTING));

    std::shared_ptr<NetWorldView> view =
        make_net_view ? make_net_view() : std::make_shared<NetWorldView>();
    if (!view) {
        failed.emit(std::string(Protocol::R_UNREACHABLE));
        return;
    }
    pending_ = view;
    const bool lan_create = lan && action == "create";
    // The handlers live in the view's own signals, so a shared pointer in them would keep the view
    // alive in a cycle. They are connected before connect_to(), so an early result is not missed.
    const std::weak_ptr<NetWorldView> weak = view;
    joined_id_ = view->joined.connect([this, weak](const std::string&) {
        if (auto v = weak.lock()) on_pending_joined(v);
    });
    lost_id_ = view->connection_lost.connect([this, weak, lan_create](const std::string& reason) {
        if (auto v = weak.lock()) on_pending_lost(v, reason, lan_create);
    });
    view->set_lan(lan);
    // The identity: the view takes it from this session itself (none on a LAN).
    view->connect_to(match_url, std::string(action), code, mode, player_name, player_skin,
                     player_emote, player_quip);
}

void Session::on_pending_joined(const std::shared_ptr<NetWorldView>& view) {
    // A signal from a view that has since been replaced is ignored.
    if (view != pending_) return;
    disconnect_pending();
    pending_.reset();
    // Set before the scene switch, so that the game screen finds its view.
    view_ = view;
    switch_scene(GAME_SCENE);
}

void Session::on_pending_lost(const std::shared_ptr<NetWorldView>& view, const std::string& reason,
                              bool lan_create) {
    // After joining, the game screen handles losses.
    if (view != pending_ || view_) return;
    disconnect_pending();
    // Cleared before failed is emitted, so a listener can start another match at once without this
    // view in the way. The parameter still refers to the old view for the close at the end.
    pending_.reset();
    if (lan_create) stop_lan_host();
    failed.emit(reason);
    view->close();
}

void Session::cancel_connect() {
    if (!pending_) return;
    drop_pending();
    if (!view_) stop_lan_host();
}

void Session::leave() {
    close_view();
    stop_lan_host();
    switch_scene(MENU_SCENE);
}

// ----- helpers

void Session::disconnect_pending() {
    if (!pending_) return;
    // Works through pending_, so callers must reset that pointer afterwards, not before.
    pending_->joined.disconnect(joined_id_);
    pending_->connection_lost.disconnect(lost_id_);
    joined_id_ = lost_id_ = 0;
}

void Session::drop_pending() {
    if (!pending_) return;
    // The local copy keeps the view alive until it is closed. With the handlers already
    // disconnected, closing it cannot be reported as a failed start.
    const std::shared_ptr<NetWorldView> pending = pending_;
    disconnect_pending();
    pending_.reset();
    pending->close();
}

void Session::close_view() {
    if (!view_) return;
    const std::shared_ptr<WorldView> view = view_;
    // Emptied before close(), so a call back into the session during the close finds no view and
    // does not close it twice.
    view_.reset();
    view->close();
}

void Session::switch_scene(std::string_view path) {
    SceneTree* t = tree();
    // Outside a tree the scene stays as it is, though the view may already have been set or
    // closed.
    if (!t) return;
    if (!t->change_scene(path)) ServiceHost::log("WARNING: no scene " + std::string(path));
}

}  // namespace zibble
