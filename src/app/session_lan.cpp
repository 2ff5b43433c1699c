// The session's in-app LAN host.
#include "app/session.h"
#include "net/lan/lan_host.h"

namespace zibble {

LanHost* Session::lan_host() const {
    return lan_host_.get();
}

bool Session::is_hosting_lan() const {
    const LanHost* host = lan_host_.get();
    return host && !host->is_queued_for_deletion() && host->hosting();
}

bool Session::create_lan_room(Mode mode) {
    stop_lan_host();
    auto made = std::make_unique<LanHost>();
    made->host_name = player_name;
    // Runs before start(), while the host's settings can still take effect.
    if (lan_host_setup) lan_host_setup(*made);
    // Under the session it outlives the scene switches of the match.
    LanHost* host = add_child(std::move(made));
    if (!host->start()) {
        remove_child(host);
        return false;
    }
    // Stored only after a successful start, so lan_host() does not show a failed one. The host's
    // player then joins over loopback like any other client, at the port read after the start.
    lan_host_ = host->ref_as<LanHost>();
    start_online("create", "", mode, "ws://127.0.0.1:" + std::to_string(host->port()), true);
    return true;
}

void Session::stop_lan_host() {
    LanHost* host = lan_host_.get();
    // Forgotten first, so the session no longer counts as hosting while the host stops.
    lan_host_.reset();
    if (!host) return;
    host->stop();
    if (is_inside_tree()) {
        host->queue_free();
    } else {
        remove_child(host);
    }
}

}  // namespace zibble
