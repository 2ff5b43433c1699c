/*
 * Lets a test play the room server by hand against a real session. Starting a match makes a view
 * through make_net_view, whose transport connects to the in-memory network; the server end stores
 * each packet, and the test replies with welcome() or refuse(). Nothing moves between calls:
 * frame() advances the clock, runs the tree and then polls the server, so a reply needs a further
 * frame() before the session can act on it. Signals, log lines and dialled URLs collect in vectors
 * for comparison.
 */
#pragma once

// The match session in a scene tree whose online views reach a scripted room
// server over an in-memory network, every view on one clock that moves only
// when the test says so.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "net/client/net_world_view.h"
#include "net/protocol/client_messages.h"
#include "net/protocol/memory_transport.h"
#include "net/protocol/server_messages.h"
#include "platform/engine/scene_tree.h"
#include "platform/sys/app_info.h"
#include "services/service_host.h"

namespace zibble::test {

// Stands for a scene: a node named after it.
inline SceneFactory marker_scene(std::string name) {
    // The name is captured by value because the tree calls the factory after this function has
    // returned.
    return [name] { return std::make_unique<Node>(name); };
}

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_user_args(std::vector<std::string>{});
        ServiceHost::set_log_sink([this](const std::string& l) { log_.push_back(l); });
        server_ = net_.listen();
        server_->peer_connected.connect([this](int p) { peer_ = p; });
        server_->packet_received.connect([this](int p, Protocol::ByteSpan b) {
            // A span does not own its bytes, so they are copied to remain readable after the
            // callback.
            received_.push_back({p, Protocol::Bytes(b.begin(), b.end())});
        });
        register_scenes();
        session_ = static_cast<Session*>(tree_.add_singleton(std::make_unique<Session>()));
        session_->server_url = "ws://rooms.test/ws";
        session_->make_net_view = [this] {
            auto view = std::make_shared<NetWorldView>();
            // A view made in the middle of a test starts at the current time; frame() moves it
            // from then on.
            view->debug_clock = clock_;
            view->diag_enabled = false;
            view->transport_factory =
                [this](const std::string& url) -> std::shared_ptr<Protocol::PacketTransport> {
                urls_.push_back(url);
                // A null transport plays a connection that cannot be opened. The URL is recorded
                // first, so refused attempts appear in urls_ too.
                return refuse_ ? nullptr : net_.connect();
            };
            // Sharing ownership keeps each view alive, and its clock moving, after the session has
            // dropped it.
            views_.push_back(view);
            return view;
        };
        session_->status.connect([this](const std::string& s) { status_.push_back(s); });
        session_->failed.connect([this](const std::string& r) { failed_.push_back(r); });
    }
    // The sink captures this, and log_ is destroyed before tree_, so it must be unset before the
    // members go.
    void TearDown() override {
        ServiceHost::set_log_sink({});
        set_user_args(std::vector<std::string>{});
    }

    // Runs before the session joins the tree. An override replaces both scenes, so it must
    // register every scene its tests switch to.
    virtual void register_scenes() {
        tree_.register_scene(std::string(Session::GAME_SCENE), marker_scene("GameScene"));
        tree_.register_scene(std::string(Session::MENU_SCENE), marker_scene("MenuScene"));
    }

    // One frame of the tree; the clock of every view moves with it.
    void frame(double dt = 1.0 / 60.0) {
        clock_ += dt;
        for (auto& v : views_)
            v->debug_clock = clock_;
        tree_.iteration(dt);
        // Polled after the tree, so the server can pick up what the client sent during this same
        // frame.
        server_->poll();
    }
    void frames(double seconds, double dt = 0.05) {
        // Adding 0.5 rounds to the nearest count, so a quotient slightly under a whole number
        // loses no frame: 0.1 s at 0.05 gives 2.5, cut to 2 frames.
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i)
            frame(dt);
    }

    std::string scene() const {
        const Node* s = tree_.current_scene();
        return s ? s->name() : "";
    }

    // --- the server's side ---
    void send_reliable(uint8_t type, const Protocol::Bytes& body) {
        // Goes to the peer that connected last, so the client must have connected before anything
        // is sent.
        server_->send_packet(peer_, Protocol::frame_reliable(type, seq_++, body),
                             Protocol::CH_RELIABLE, true);
    }
    void welcome(const std::string& code = "ABCD") {
        Protocol::Welcome w;
        w.your_id = 1;
        w.token = 77;
        w.code = code;
        w.tick = 1000;
        w.arena_radius = 1800.0;
        w.round_state = RoundState::PLAYING;
        // Each welcome opens a new stream, so its reliable packets are numbered from 0 again;
        // otherwise a rejoin would continue the count of the previous connection.
        seq_ = 0;
        send_reliable(Protocol::S_WELCOME, Protocol::encode_welcome_body(w));
    }
    void refuse(int error_code) {
        send_reliable(Protocol::S_ERROR, Protocol::encode_error_body(error_code, "no"));
    }
    // The join requests the server got, in order.
    std::vector<Protocol::JoinRequest> joins() const {
        std::vector<Protocol::JoinRequest> out;
        for (const auto& r : received_) {
            // The empty check must come first because bytes[0] is read next. Joins that fail to
            // decode are left out, so the size counts well-formed requests only.
            if (r.bytes.empty() || r.bytes[0] != Protocol::C_JOIN) continue;
            Protocol::JoinRequest j;
            if (Protocol::decode_join(r.bytes, j) == Protocol::JoinParse::Ok) out.push_back(j);
        }
        return out;
    }
    // A start that reaches the server and is welcomed: the match runs.
    void join_match(const std::string& code = "ABCD") {
        session_->create_room(Mode::ENDLESS);
        frame();
        frame();
        welcome(code);
        frame();
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_NE(session_->view(), nullptr);
        frame();  // the scene switch
    }

    struct Received {
        int peer;
        Protocol::Bytes bytes;
    };

    SceneTree tree_;
    Session* session_ = nullptr;
    double clock_ = 100.0;
    Protocol::MemoryNetwork net_;
    std::shared_ptr<Protocol::MemoryTransport> server_;
    int peer_ = 0;
    uint32_t seq_ = 0;
    bool refuse_ = false;
    std::vector<Received> received_;
    std::vector<std::shared_ptr<NetWorldView>> views_;
    std::vector<std::string> urls_;
    std::vector<std::string> status_;
    std::vector<std::string> failed_;
    std::vector<std::string> log_;
};

}  // namespace zibble::test
