/*
 * Runs a real PlayerService through a real HttpClient against a scripted HTTP server on loopback,
 * with the menus in the same scene tree. The set-up installs the fakes, adds the routes and signs
 * a guest in, so a test body starts with an identity. frame() carries requests and answers one
 * turn further, and the waiting helpers repeat it without advancing the clock. The friends and
 * invites routes read their reply members when a request arrives, so a test can change an answer
 * midway.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/http/http_client.h"
#include "platform/sys/app_info.h"
#include "platform/sys/fakes/bridge_fakes.h"
#include "services/native.h"
#include "services/service_host.h"
#include "support/fake_http_server.h"
#include "ui/menus/menu_fixture.h"

namespace zibble::ui::test {

// The menus' social screens against the real player service, which talks to
// a stand-in player API on loopback. Time passes only through frames.
class SocialTest : public MenuTest {
  protected:
    using Reply = zibble::test::FakeHttpServer::Reply;
    using Req = zibble::test::FakeHttpServer::Request;

    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_TRUE(server.listening());
        PlatformServices s;
        s.credentials = &creds;
        s.features = &tags;
        scope = std::make_unique<ScopedPlatformServices>(s);
        ServiceHost::set_http(&client);
        ServiceHost::set_log_sink([](const std::string&) {});
        set_user_args(std::vector<std::string>{});
        Native::reset_run_state();
        session.base = server.url();
        server.on("/api/v1/players", Reply::json(R"({"player_id":"me1","token":"tok1"})"));
        server.on("/api/v1/players/me", Reply::json(R"({"invites":true,"name":"Kim"})"));
        server.on("/api/v1/friends", [this](const Req& r) {
            friends_asked.push_back(r.target);
            return friends_reply;
        });
        server.on("/api/v1/invites", [this](const Req& r) {
            if (r.method == "POST") {
                invites_sent.push_back(r.body);
                return invite_reply;
            }
            return Reply::json(R"({"invites":[]})");
        });
        svc = PlayerService::get_service();
        ASSERT_NE(svc, nullptr);
        svc->end_frame();
        svc->ensure_guest();
        settle();
        ASSERT_TRUE(svc->has_identity());
    }
    // The menus go first, while the service still exists, then the service, while its client is
    // still installed. The host's client pointer is cleared because client dies with the fixture.
    void TearDown() override {
        MenuTest::TearDown();
        PlayerService::destroy_service();
        ServiceHost::set_http(nullptr);
        ServiceHost::set_log_sink({});
        scope.reset();
    }

    // One frame of the app: the player API's answers, the service, the tree.
    void frame(double dt = 1.0 / 60) {
        server.poll();
        client.poll();
        svc->tick(dt);
        tree.iteration(dt);
        svc->end_frame();
    }
    // Frames without time passing until no request is in flight.
    void settle() {
        // Runs at least three frames, since a request may start only during a frame and
        // in_flight() would still be 0 before it. The cap of 2000 turns, each sleeping 0.5 ms
        // while waiting, ends a stuck wait after about a second of sleep.
        for (int i = 0; i < 2000 && (client.in_flight() > 0 || i < 3); ++i) {
            frame(0.0);
            if (client.in_flight() > 0) usleep(500);
        }
        frame(0.0);
    }

    // Frames until the stand-in holds `n` answers back.
    bool wait_held(std::size_t n) {
        // Sleeps for about 2 s at most (4000 times 0.5 ms) and then returns false, so the caller
        // has to check the result.
        for (int i = 0; i < 4000; ++i) {
            if (server.held() >= n) return true;
            frame(0.0);
            usleep(500);
        }
        return false;
    }

    zibble::test::FakeHttpServer server;
    http::HttpClient client;
    MemoryCredentialStore creds;
    FeatureTags tags{{"desktop", "pc", "linux"}};
    std::unique_ptr<ScopedPlatformServices> scope;
    PlayerService* svc = nullptr;
    Reply friends_reply = Reply::json(R"({"friends":[]})");
    Reply invite_reply = Reply::json(R"({"ok":true})");
    std::vector<std::string> friends_asked;
    std::vector<std::string> invites_sent;
};

}  // namespace zibble::ui::test
