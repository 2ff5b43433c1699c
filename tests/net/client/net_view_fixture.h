/*
 * Plays a room server against a real NetWorldView inside one thread, with no sockets and no
 * waiting. The send_ helpers queue server messages to the latest peer, step() moves the clock and
 * lets the view and then the server poll, and the signal handlers and received_ record what came
 * out. A test therefore sends first, steps, and then reads the logs. The helpers share one message
 * counter, seq_, which a welcome restarts, so a join has to come before other sequenced messages.
 */
#pragma once

// A NetWorldView on an injected clock, connected through an in-memory
// transport to a scripted room server: the test plays the server's side
// message by message and reads what the view sent.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/client/net_world_view.h"
#include "net/protocol/client_messages.h"
#include "net/protocol/events.h"
#include "net/protocol/memory_transport.h"
#include "net/protocol/server_messages.h"
#include "services/session_api.h"
#include "support/fake_session.h"

namespace zibble::test {

// What a scripted server holds of one snake for its messages.
inline Protocol::WireSnake wire_snake(int id, Vec2 head, double mass = 10.0, bool alive = true) {
    Protocol::WireSnake s;
    s.wire_id = id;
    s.name = "S" + std::to_string(id);
    s.skin = id % 20;
    s.alive = alive;
    s.mass = mass;
    // The body runs from the head toward -x in steps of 10, matching a heading of 0. A dead snake
    // is sent without body points.
    if (alive) s.body = {head, head - Vec2(10, 0), head - Vec2(20, 0)};
    return s;
}

inline Protocol::SnapshotEntry entry(int id, Vec2 pos, double angle = 0.0, double mass = 10.0) {
    Protocol::SnapshotEntry e;
    e.wire_id = id;
    e.alive = true;
    e.pos = pos;
    e.angle = angle;
    e.mass = mass;
    return e;
}

inline Protocol::EvSnakeDie die(int id, int killer = -1) {
    Protocol::EvSnakeDie e;
    e.snake = id;
    e.killer = killer;
    return e;
}

class NetViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = net_.listen();
        // The latest connection wins, so after a reconnect the send_ helpers reach the new link
        // without further setup.
        server_->peer_connected.connect([this](int p) { peer_ = p; });
        server_->peer_disconnected.connect([this](int) { peer_gone_ = true; });
        server_->packet_received.connect(
            [this](int, Protocol::ByteSpan b) { received_.emplace_back(b.begin(), b.end()); });
        make_view();
    }

    // Replaces the view but keeps the network, the clock and every log. A test that makes a second
    // view clears the logs it wants to compare from empty.
    void make_view() {
        view_ = std::make_shared<NetWorldView>();
        view_->debug_clock = clock_;
        view_->transport_factory =
            [this](const std::string&) -> std::shared_ptr<Protocol::PacketTransport> {
            // Counted before the refusal, so attempts that fail at once can still be timed by
            // watching this number.
            ++transports_opened_;
            if (refuse_) return nullptr;
            return net_.connect();
        };
        view_->joined.connect([this](const std::string& code) { joined_.push_back(code); });
        view_->reconnected.connect([this](const std::string& c) { reconnected_.push_back(c); });
        view_->connection_lost.connect([this](const std::string& r) {
            lost_.push_back(r);
            // Read inside the handler, since the flag must already tell a listener whether this
            // loss is final. Entry i belongs to lost_[i].
            lost_reconnecting_.push_back(view_->reconnecting());
        });
    }

    // Moves the clock and polls once (update() once joined).
    void step(double seconds, bool use_update = false) {
        clock_ += seconds;
        view_->debug_clock = clock_;
        if (use_update) {
            view_->update(seconds);
        } else {
            view_->poll();
        }
        // The server polls last, so messages the view sent in this step are in received_ when
        // step() returns, while server messages queued before the step have already been read by
        // the view.
        server_->poll();
    }
    // Polls every 50 ms for `seconds`, the server silent.
    void idle(double seconds) {
        // The added half guards against a quotient just under a whole number: 0.15 / 0.05 comes
        // out below 3 and would be cut to 2 polls.
        const int n = static_cast<int>(seconds / 0.05 + 0.5);
        for (int i = 0; i < n; ++i)
            step(0.05);
    }
    // Frames of `dt` for `seconds`, through update().
    void play(double seconds, double dt = 1.0 / 60.0) {
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i)
            step(dt, true);
    }

    void connect(const std::string& action = "create", const std::string& code = "") {
        view_->connect_to("ws://room.test/ws", action, code, Mode::ENDLESS, "Me", 3, 1, 2, "pid",
                          "ptok");
        step(0.0);  // the transport opens and the join goes out
        step(0.0);
    }

    // --- the server's side ---
    void send_raw(const Protocol::Bytes& b) {
        server_->send_packet(peer_, b, Protocol::CH_RELIABLE, true);
    }
    void send_reliable(uint8_t type, const Protocol::Bytes& body) {
        // The counter goes up with each sequenced message, so a test that raises seq_ by hand
        // makes the view see a lost one.
        send_raw(Protocol::frame_reliable(type, seq_++, body));
    }
    Protocol::Welcome welcome(int your_id = 1, uint32_t tick = 1000) {
        Protocol::Welcome w;
        // Token 77 and code "ABCD" are what a later rejoin must carry. No pellet chunks are
        // announced here, so this welcome completes a join by itself.
        w.your_id = your_id;
        w.token = 77;
        w.code = "ABCD";
        w.tick = tick;
        w.arena_radius = 1800.0;
        w.round_state = RoundState::PLAYING;
        return w;
    }
    void send_welcome(const Protocol::Welcome& w) {
        // The welcome itself carries number 0 and the message after it number 1.
        seq_ = 0;
        send_reliable(Protocol::S_WELCOME, Protocol::encode_welcome_body(w));
    }
    void send_events(uint32_t tick, const std::vector<Protocol::Event>& events) {
        Protocol::ByteWriter w;
        w.put_u32(tick);
        w.put_u16(static_cast<uint16_t>(events.size()));
        for (const auto& e : events)
            Protocol::put_event(w, e);
        send_reliable(Protocol::S_EVENTS, w.take());
    }
    void send_snapshot(uint32_t tick, const std::vector<Protocol::SnapshotEntry>& snakes,
                       int your_id = 1, uint32_t ack = 0, std::vector<int> hunters = {}) {
        Protocol::SnapshotHead head;
        head.tick = tick;
        head.your_id = your_id;
        head.input_ack = ack;
        head.hunters = std::move(hunters);
        Protocol::SnapshotCommon common;
        common.arena_radius = snap_arena_;
        common.round_state = snap_round_;
        common.time_left = snap_clock_;
        common.pause_left = snap_clock_;
        common.snakes = snakes;
        // Snapshots go out without a sequence number, so they neither use up seq_ nor reveal a gap
        // in it.
        send_raw(Protocol::encode_snapshot(head, Protocol::encode_snapshot_common(common)));
    }
    void send_pellets(const std::vector<Protocol::WirePellet>& pellets) {
        // Every chunk is a message with its own sequence number; 3001 pellets, for example, take
        // three.
        for (const auto& body : Protocol::encode_pellet_chunks(pellets))
            send_reliable(Protocol::S_PELLETS, body);
    }

    // Joins: connect, welcome (with `w`), join completes.
    void join(const Protocol::Welcome& w) {
        connect();
        send_welcome(w);
        // If `w` announces pellet chunks, the view is still waiting for them after this step and
        // joined_ stays empty.
        step(0.0);
    }
    void join() { join(welcome()); }

    // Client messages of one type received so far.
    std::vector<Protocol::Bytes> sent(uint8_t type) const {
        std::vector<Protocol::Bytes> out;
        for (const auto& b : received_)
            if (!b.empty() && b[0] == type) out.push_back(b);
        return out;
    }
    std::optional<Protocol::JoinRequest> last_join() const {
        const auto joins = sent(Protocol::C_JOIN);
        // Empty until a join has arrived; after a reconnect the newest one is the rejoin.
        if (joins.empty()) return std::nullopt;
        Protocol::JoinRequest r;
        Protocol::decode_join(joins.back(), r);
        return r;
    }

    double clock_ = 100.0;
    // The room-wide part of the snapshots sent.
    double snap_arena_ = 1800.0;
    RoundState snap_round_ = RoundState::PLAYING;
    double snap_clock_ = 0.0;
    Protocol::MemoryNetwork net_;
    std::shared_ptr<Protocol::MemoryTransport> server_;
    std::shared_ptr<NetWorldView> view_;
    int peer_ = 0;
    bool peer_gone_ = false;
    bool refuse_ = false;
    int transports_opened_ = 0;
    uint32_t seq_ = 0;
    std::vector<Protocol::Bytes> received_;
    std::vector<std::string> joined_;
    std::vector<std::string> reconnected_;
    std::vector<std::string> lost_;
    std::vector<bool> lost_reconnecting_;
};

}  // namespace zibble::test

namespace zibble::test {

// A match session that only holds the fields the view reads and writes.
using SessionStub = FakeSession;

}  // namespace zibble::test
