// The link: connecting, the join handshake, the reliable-sequence check and
// resynchronisation, link conditioning, time-outs, loss and reconnecting.
#include <algorithm>

#include "net/client/net_linger.h"
#include "net/client/net_world_view.h"
#include "net/client/ws_client_transport.h"
#include "net/protocol/client_messages.h"
#include "net/protocol/codecs.h"
#include "net/protocol/constants.h"
#include "net/protocol/server_messages.h"
#include "net/protocol/text.h"
#include "platform/sys/clock.h"
#include "services/session_api.h"

namespace zibble {

namespace {

// Only these reasons let lost() schedule another attempt; a reason outside the set goes straight
// to fail().
bool is_retry_reason(std::string_view r) {
    return r == Protocol::R_NETWORK || r == Protocol::R_SERVER_RESTART ||
           r == Protocol::R_UNREACHABLE;
}

// Text other than "join" or "rejoin", an empty string included, counts as create, so connect_to()
// then skips its room-code length check.
int action_of(std::string_view action) {
    if (action == "join") return Protocol::ACTION_JOIN;
    if (action == "rejoin") return Protocol::ACTION_REJOIN;
    return Protocol::ACTION_CREATE;
}

}  // namespace

// Stores the request for send_join(), which runs only after poll() has seen the connection open. A
// call in a state other than IDLE is ignored without a report.
void NetWorldView::connect_to(const std::string& url, const std::string& action,
                              const std::string& code, Mode p_mode, const std::string& p_name,
                              int skin, int emote, int quip, const std::string& player_id,
                              const std::string& player_token) {
    if (state_ != State::IDLE) return;
    url_ = url;
    action_ = action_of(action);
    req_code_ = Protocol::normalize_code(code);
    req_mode_ = p_mode;
    req_name_ = p_name;
    req_skin_ = skin;
    req_emote_ = emote;
    req_quip_ = quip;
    if (lan_) {
        // A LAN room never learns the player's API identity.
        req_player_id_.clear();
        req_player_token_.clear();
    } else if (player_id.empty()) {
        // Without a player id, both id and token come from the current session, so a token passed
        // on its own is not used. With no session both stay empty.
        const SessionApi* session = SessionApi::current();
        req_player_id_ = session ? session->player_id : "";
        req_player_token_ = session ? session->player_token : "";
    } else {
        req_player_id_ = player_id;
        req_player_token_ = player_token;
    }
    mode = p_mode;
    // A code of the wrong length is refused without opening a transport. The failure is parked in
    // pending_fail_ and the state set to CONNECTING, so the next poll() reports it and the caller
    // gets no signal from inside this call.
    if (action_ != Protocol::ACTION_CREATE &&
        req_code_.size() != static_cast<std::size_t>(GameConfig::ROOM_CODE_LEN)) {
        state_ = State::CONNECTING;
        last_poll_ = now();
        pending_fail_ = std::string(Protocol::R_ROOM_NOT_FOUND);
        return;
    }
    start_transport();
}

// Serves the first connection and each reconnect attempt alike. Timers, flags and both held queues
// are reset, so that a packet or flag left by the previous transport can't be taken for one from
// the new transport.
void NetWorldView::start_transport() {
    const double t = now();
    state_ = State::CONNECTING;
    connect_started_ = t;
    last_poll_ = t;
    last_recv_ = t;
    flag_connected_ = false;
    flag_failed_ = false;
    flag_disconnected_ = false;
    inbox_.clear();
    delayed_in_.clear();
    delayed_out_.clear();
    resyncing_ = false;
    shutdown_transport(false);
    ws_ =
        transport_factory ? transport_factory(url_) : net::open_ws_transport(url_, CONNECT_TIMEOUT);
    if (!ws_) {
        // Left for the next poll() to pass to lost(), which may plan another attempt if the player
        // had already joined.
        pending_fail_ = std::string(Protocol::R_UNREACHABLE);
        return;
    }
    mp_ = std::make_shared<Protocol::PacketLayer>(
        Protocol::make_multiplayer(Protocol::PeerRole::Client));
    if (!mp_->attach(ws_)) {
        ws_.reset();
        mp_.reset();
        pending_fail_ = std::string(Protocol::R_UNREACHABLE);
        return;
    }
    // Notifications only set flags or queue packets; poll() handles them.
    ws_conns_ = {
        ws_->peer_connected.connect([this](int) { flag_connected_ = true; }),
        ws_->connection_failed.connect([this] { flag_failed_ = true; }),
        ws_->peer_disconnected.connect([this](int) { flag_disconnected_ = true; }),
        ws_->packet_received.connect([this](int, Protocol::ByteSpan b) { on_packet(b); }),
    };
}

// The handlers capture this, so they are disconnected before the transport is closed or handed on.
// With linger set, LingerList takes over both objects for LINGER_SECONDS; otherwise they are
// closed at once. A call with nothing open changes nothing.
void NetWorldView::shutdown_transport(bool linger) {
    if (ws_ && ws_conns_.size() == 4) {
        // The indexes follow the order in which start_transport() fills ws_conns_. A handler added
        // there needs its own disconnect here and a new count in the test above.
        ws_->peer_connected.disconnect(ws_conns_[0]);
        ws_->connection_failed.disconnect(ws_conns_[1]);
        ws_->peer_disconnected.disconnect(ws_conns_[2]);
        ws_->packet_received.disconnect(ws_conns_[3]);
    }
    ws_conns_.clear();
    if (linger && mp_ && ws_) {
        LingerList::instance().add(std::move(mp_), std::move(ws_),
                                   monotonic_msec() + static_cast<int64_t>(LINGER_SECONDS * 1000));
    } else {
        if (mp_) mp_->detach();
        if (ws_) ws_->close();
    }
    mp_.reset();
    ws_.reset();
}

// --- Receiving and sending ------------------------------------------------------------------

void NetWorldView::on_packet(Protocol::ByteSpan bytes) {
    if (debug_recording) debug_record.emplace_back(bytes.begin(), bytes.end());
    const double t = now();
    // A queue that isn't empty also forces holding, even with latency back at zero. Otherwise a
    // new packet would overtake the held ones and fail the sequence check in handle_packet().
    if (debug_latency > 0.0 || debug_jitter > 0.0 || t < stall_in_until_ || !delayed_in_.empty()) {
        std::uniform_real_distribution<double> share(0.0, 1.0);
        // Taking the last release time into the maximum keeps the queue in order under jitter. If
        // one packet is due at 1.14 and the next would be due at 1.11, the second is raised to
        // 1.14.
        const double release = std::max(
            {last_in_release_, stall_in_until_, t + debug_latency + share(rng_) * debug_jitter});
        last_in_release_ = release;
        delayed_in_.push_back(Held{release, Protocol::Bytes(bytes.begin(), bytes.end()), false});
        return;
    }
    inbox_.emplace_back(bytes.begin(), bytes.end());
}

// Applies the same holding rules as on_packet() in the other direction. Without a packet layer the
// message is dropped silently. The snapshot_kind flag is stored with a held message so that it
// later goes out the same way.
void NetWorldView::send(const Protocol::Bytes& bytes, bool snapshot_kind) {
    if (!mp_) return;
    const double t = now();
    if (debug_latency > 0.0 || debug_jitter > 0.0 || t < stall_out_until_ ||
        !delayed_out_.empty()) {
        std::uniform_real_distribution<double> share(0.0, 1.0);
        const double release = std::max(
            {last_out_release_, stall_out_until_, t + debug_latency + share(rng_) * debug_jitter});
        last_out_release_ = release;
        delayed_out_.push_back(Held{release, bytes, snapshot_kind});
        return;
    }
    send_now(bytes, snapshot_kind);
}

void NetWorldView::send_now(Protocol::ByteSpan bytes, bool snapshot_kind) {
    Protocol::send(mp_.get(), Protocol::SERVER_PEER, bytes, snapshot_kind);
}

// Release times never decrease along a queue, so the scan can stop at the first packet that isn't
// due yet.
void NetWorldView::release_held() {
    const double t = now();
    std::size_t n = 0;
    while (n < delayed_in_.size() && delayed_in_[n].release <= t)
        inbox_.push_back(std::move(delayed_in_[n++].bytes));
    delayed_in_.erase(delayed_in_.begin(), delayed_in_.begin() + static_cast<std::ptrdiff_t>(n));
    n = 0;
    while (n < delayed_out_.size() && delayed_out_[n].release <= t) {
        // send_now() is needed here: send() would see that delayed_out_ isn't empty and queue the
        // same message again.
        send_now(delayed_out_[n].bytes, delayed_out_[n].snapshot_kind);
        ++n;
    }
    delayed_out_.erase(delayed_out_.begin(), delayed_out_.begin() + static_cast<std::ptrdiff_t>(n));
}

void NetWorldView::send_join() {
    const uint32_t token = action_ == Protocol::ACTION_REJOIN ? token_ : 0;
    send(Protocol::make_join(action_, req_code_, static_cast<int>(req_mode_), req_name_, req_skin_,
                             req_emote_, req_quip_, token, req_player_id_, req_player_token_,
                             debug_protocol_version),
         false);
}

// While resyncing_ is set, handle_packet() skips sequenced messages but still takes snapshots,
// errors and a welcome. poll() repeats the request after RESYNC_RETRY.
void NetWorldView::send_resync() {
    resyncing_ = true;
    resync_sent_at_ = now();
    send(Protocol::make_simple(Protocol::C_RESYNC), false);
}

// --- The link step ----------------------------------------------------------------------------

void NetWorldView::poll() {
    if (state_ == State::IDLE || state_ == State::FAILED || state_ == State::CLOSED) return;
    // Handling a packet can run code that destroys this view. The local copy keeps the flag
    // readable afterwards, when members may no longer be touched.
    const std::shared_ptr<bool> alive = alive_;
    const double t = now();
    if (state_ == State::WAIT_RECONNECT) {
        // Refreshed during the wait too, or the whole delay would later look like a suspension.
        last_poll_ = t;
        if (t >= reconnect_at_) {
            ++reconnect_attempt_;
            // Whatever the first request was, a retry is a rejoin to the room already joined,
            // which makes send_join() include token_.
            action_ = Protocol::ACTION_REJOIN;
            req_code_ = room_code;
            req_mode_ = mode;
            start_transport();
        }
        return;
    }
    const double gap = t - last_poll_;
    // play_frame() reads this to stop the render clock after a pause.
    poll_stale_ = gap > STALE_POLL_GAP;
    if (gap > SUSPEND_GAP) {
        // Suspended, or the frame loop stood still: no time-out counts it.
        last_recv_ += gap;
        connect_started_ += gap;
    }
    last_poll_ = t;
    if (!pending_fail_.empty()) {
        const std::string reason = std::move(pending_fail_);
        // A moved-from string has unspecified content, so it must be cleared for the empty() test
        // to hold on the next poll.
        pending_fail_.clear();
        lost(reason);
        return;
    }
    if (mp_) mp_->poll();
    release_held();
    while (!inbox_.empty()) {
        // The batch is moved out so that a packet queued during handling grows inbox_ and not the
        // vector being walked; the outer loop then picks it up.
        std::vector<Protocol::Bytes> batch = std::move(inbox_);
        inbox_.clear();
        for (const Protocol::Bytes& packet : batch) {
            handle_packet(packet);
            if (!*alive || stopped()) return;
        }
    }
    if (flag_connected_) {
        flag_connected_ = false;
        if (state_ == State::CONNECTING) {
            state_ = State::JOINING;
            last_recv_ = t;
            send_join();
        }
    }
    if (flag_failed_) {
        lost(std::string(joined_emitted_ ? Protocol::R_NETWORK : Protocol::R_UNREACHABLE));
        return;
    }
    // A closed connection counts only once both queues are drained. A final error or restart
    // message is thus handled first and gives its own reason instead of a plain network loss.
    if (flag_disconnected_ && inbox_.empty() && delayed_in_.empty()) {
        lost(std::string(Protocol::R_NETWORK));
        return;
    }
    const double limit = reconnecting_ ? ATTEMPT_TIMEOUT : CONNECT_TIMEOUT;
    if (state_ == State::CONNECTING && t - connect_started_ > limit) {
        lost(std::string(joined_emitted_ ? Protocol::R_NETWORK : Protocol::R_UNREACHABLE));
        return;
    }
    // A reconnect attempt has one limit for connecting and joining together. On the first
    // connection, JOINING is bounded only by the silence time-out below.
    if (state_ == State::JOINING && reconnecting_ && t - connect_started_ > limit) {
        lost(std::string(Protocol::R_NETWORK));
        return;
    }
    if ((state_ == State::JOINING || state_ == State::JOINED) && t - last_recv_ > SILENCE_TIMEOUT) {
        lost(std::string(Protocol::R_NETWORK));
        return;
    }
    if (resyncing_ && t - resync_sent_at_ > RESYNC_RETRY) send_resync();
    flush_versions();
}

// The counters and last_recv_ are updated before the header is read, so even a packet that can't
// be parsed postpones the silence time-out.
void NetWorldView::handle_packet(Protocol::ByteSpan bytes) {
    if (bytes.empty()) return;
    const double t = now();
    bytes_received_ += static_cast<int64_t>(bytes.size());
    ++packets_received_;
    diag_.count_packet(bytes.size());
    debug_max_packet_ = std::max(debug_max_packet_, bytes.size());
    last_recv_ = t;
    const auto head = Protocol::read_server_header(bytes);
    if (!head) return;
    // These types skip the sequence check: a snapshot stands outside the sequence, an error or
    // restart ends the link, and a welcome sets where the sequence starts.
    switch (head->type) {
        case Protocol::S_SNAPSHOT:
            if (welcomed_) on_snapshot(head->body, t);
            return;
        case Protocol::S_ERROR: {
            Protocol::ErrorMessage m;
            if (!Protocol::decode_error(head->body, m)) m.code = 0;
            lost(std::string(Protocol::reason_for_error(m.code)));
            return;
        }
        case Protocol::S_SERVER_RESTART:
            lost(std::string(Protocol::R_SERVER_RESTART));
            return;
        case Protocol::S_WELCOME:
            // The cast wraps the counter, so after 65535 the next expected number is 0.
            expect_rseq_ = static_cast<uint16_t>(head->seq + 1);
            if (!on_welcome(head->body, t) && !stopped() && state_ != State::CLOSED)
                fail(std::string(Protocol::R_BAD_REQUEST));
            return;
        default:
            break;
    }
    if (!welcomed_ || resyncing_) return;
    // If 12 is expected and 13 arrives, 13 is dropped and the expected number stays at 12; the
    // resync has to bring the state back in line.
    if (head->seq != expect_rseq_) {
        send_resync();
        return;
    }
    // Advanced before the message is decoded, so a message that fails or has an unknown type still
    // uses up its number.
    expect_rseq_ = static_cast<uint16_t>(head->seq + 1);
    const std::shared_ptr<bool> alive = alive_;
    bool ok = true;
    switch (head->type) {
        case Protocol::S_PELLETS:
            ok = on_pellet_chunk(head->body);
            break;
        case Protocol::S_EVENTS:
            ok = on_events(head->body, 0);
            break;
        case Protocol::S_LEADERBOARD:
            ok = on_leaderboard(head->body);
            break;
        default:
            break;  // an unknown message in sequence is used up
    }
    if (!ok && *alive && !stopped()) send_resync();
}

// --- Loss and failure -------------------------------------------------------------------------

void NetWorldView::lost(const std::string& reason) {
    if (state_ == State::CLOSED || state_ == State::FAILED) return;
    shutdown_transport(false);
    if (!(auto_reconnect && joined_emitted_ && is_retry_reason(reason))) {
        fail(reason);
        return;
    }
    const double t = now();
    const bool first = !reconnecting_;
    if (first) {
        reconnecting_ = true;
        reconnect_attempt_ = 0;
        reconnect_started_ = t;
        last_reason_ = reason;
        last_reason_text_ = Protocol::reason_text(reason);
    } else if (t - reconnect_started_ > RECONNECT_WINDOW) {
        fail(std::string(Protocol::R_RECONNECT_FAILED));
        return;
    }
    // poll() raises the attempt count as each attempt starts, so the first wait uses entry 0, the
    // next entry 1, and from the third failed attempt on entry 3 is reused.
    reconnect_at_ = t + RECONNECT_DELAYS[std::min(reconnect_attempt_, 3)];
    state_ = State::WAIT_RECONNECT;
    if (first) emit_guarded(connection_lost, reason);
}

// The final end of the link. It emits the same signal as a loss that will be retried, so a
// listener has to look at the state to tell them apart. The state is set before emitting for that
// reason.
void NetWorldView::fail(const std::string& reason) {
    if (state_ == State::CLOSED || state_ == State::FAILED) return;
    state_ = State::FAILED;
    reconnecting_ = false;
    shutdown_transport(false);
    last_reason_ = reason;
    last_reason_text_ = Protocol::reason_text(reason);
    if (reason == Protocol::R_VERSION && joined_emitted_) {
        if (SessionApi* session = SessionApi::current())
            session->last_error = std::string(Protocol::UPDATE_TEXT);
    }
    emit_guarded(connection_lost, reason);
}

}  // namespace zibble
