#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/http/http_client.h"
#include "platform/sys/app_info.h"
#include "platform/sys/fakes/bridge_fakes.h"
#include "support/fake_session.h"
#include "services/native.h"
#include "services/player_service.h"
#include "services/profile_file.h"
#include "services/service_host.h"
#include "services/temp_dir.h"
#include "support/fake_http_server.h"

namespace zibble::test {

// A player service against a fake player API on loopback, with a fake
// session, an in-memory credential store and a fresh user data folder. Time
// passes only through frame(delta).
class PlayerServiceTest : public ::testing::Test {
  protected:
    using Reply = FakeHttpServer::Reply;
    using Req = FakeHttpServer::Request;

    TempUserDir dir;
    MemoryCredentialStore creds;
    FakeNativePlugins plugins;
    FakeNativePlugin plugin;
    FakeWebPage page;
    FeatureTags tags{{"desktop", "pc", "linux"}};
    std::unique_ptr<ScopedPlatformServices> scope;
    FakeHttpServer server;
    http::HttpClient client;
    FakeSession session;
    std::vector<std::string> logged;
    PlayerService* svc = nullptr;
    int guests = 0;

    void SetUp() override {
        ASSERT_TRUE(server.listening());
        PlatformServices s;
        s.credentials = &creds;
        s.native = &plugins;
        s.web = &page;
        s.features = &tags;
        scope = std::make_unique<ScopedPlatformServices>(s);
        ServiceHost::set_http(&client);
        ServiceHost::set_log_sink([this](const std::string& l) { logged.push_back(l); });
        set_user_args(std::vector<std::string>{});
        Native::reset_run_state();
        session.base = server.url();
        session.player_name = "Zed";
        session.player_skin = 3;
        session.player_emote = 4;
        session.player_quip = 5;
        server.on("/api/v1/players", [this](const Req&) {
            ++guests;
            return Reply::json(R"({"player_id":"p)" + std::to_string(guests) + R"(","token":"tok)" +
                               std::to_string(guests) + R"("})");
        });
        server.on("/api/v1/players/me", [](const Req& r) {
            return r.method == "GET" ? Reply::json(R"({"invites":true,"name":"Zed"})")
                                     : Reply::json(R"({"patched":true})");
        });
        server.on("/api/v1/scores", Reply::json(R"({"ok":true})"));
    }

    void TearDown() override {
        PlayerService::destroy_service();
        ServiceHost::set_http(nullptr);
        ServiceHost::set_log_sink({});
        Native::reset_run_state();
    }

    // Makes the service; a frame ends, so it is in the tree.
    PlayerService& make() {
        svc = PlayerService::get_service();
        svc->end_frame();
        return *svc;
    }

    void frame(double delta = 0.0) {
        server.poll();
        client.poll();
        svc->tick(delta);
        svc->end_frame();
    }

    // Frames without time passing until no request is left in flight (or
    // only `left` of them, held by the server).
    void settle(std::size_t left = 0) {
        ASSERT_TRUE(poll_until(
            [&] { return client.in_flight() <= left && (left == 0 || server.held() == left); },
            [&] { frame(0.0); }));
        frame(0.0);
    }

    // Lets `seconds` pass in frames of 0.25 s, settling after each.
    void pass(double seconds, std::size_t left = 0) {
        for (double t = 0.0; t < seconds - 1e-9; t += 0.25) {
            frame(0.25);
            settle(left);
        }
    }

    std::vector<Req> sent(const std::string& method, const std::string& path) const {
        std::vector<Req> out;
        for (const auto& r : server.requests()) {
            if (r.method == method && r.path == "/api/v1" + path) out.push_back(r);
        }
        return out;
    }

    Json body_of(const Req& r) const { return parse_json(r.body).value_or(Json()); }

    std::string profile_text() const { return read_file(ProfileFile::path()).value_or(""); }

    // A profile file holding an identity, as an earlier run left it.
    void write_identity(const std::string& id, const std::string& token) {
        ProfileFile::update([&](ConfigFile& f) { f.set_value("account", "player_id", id); });
        creds.secrets[PlayerService::TOKEN_KEY] = token;
    }
};

}  // namespace zibble::test
