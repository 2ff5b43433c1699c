// The client's services driven from the frame loop of a scene tree.
#include "app/service_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/client_entry.h"
#include "platform/engine/scene_tree.h"
#include "platform/http/http_client.h"
#include "platform/sys/app_info.h"
#include "platform/sys/fakes/bridge_fakes.h"
#include "platform/sys/files.h"
#include "platform/sys/hash.h"
#include "services/player_service.h"
#include "services/profile_file.h"
#include "services/service_host.h"
#include "services/temp_dir.h"
#include "services/updater.h"
#include "support/fake_http_server.h"
#include "support/fake_session.h"

namespace zibble::test {
namespace {

// A scene whose arrival makes the player service and asks for a guest, as
// the main menu does.
class SignUpScene final : public Node {
  public:
    SignUpScene() : Node("SignUpScene") {}
    void on_ready() override {
        if (PlayerService* ps = PlayerService::get_service()) ps->ensure_guest();
    }
};

// A scene that, once, asks for the friends board from the end of its frame,
// after the service's own end of frame was queued.
class FriendsLaterScene final : public Node {
  public:
    FriendsLaterScene() : Node("FriendsLaterScene") {}
    void process(double) override {
        if (asked_) return;
        asked_ = true;
        call_deferred([] { PlayerService::get_service()->get_friends("all", "rush"); });
    }

  private:
    bool asked_ = false;
};

class ServiceDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.listening());
        PlatformServices s;
        s.credentials = &creds_;
        s.native = &plugins_;
        s.web = &page_;
        s.features = &tags_;
        scope_ = std::make_unique<ScopedPlatformServices>(s);
        set_user_args(std::vector<std::string>{});
        ServiceHost::set_http(&http_);
        session_.base = server_.url();
        tree_.process_frame.connect([this](double) {
            server_.poll();
            http_.poll();
        });
    }
    void TearDown() override {
        tree_.process_frame.disconnect_all();
        stop_client_services();
        PlayerService::destroy_service();
        ServiceHost::set_http(nullptr);
    }

    void frames(int n, double dt) {
        for (int i = 0; i < n; ++i) {
            now_ += dt;
            tree_.iteration(dt);
        }
    }

    TempUserDir dir_;
    MemoryCredentialStore creds_;
    FakeNativePlugins plugins_;
    FakeWebPage page_;
    FeatureTags tags_{{"desktop", "pc", "linux"}};
    std::unique_ptr<ScopedPlatformServices> scope_;
    FakeHttpServer server_;
    http::HttpClient http_;
    FakeSession session_;
    SceneTree tree_;
    double now_ = 10.0;  // seconds since program start
};

TEST_F(ServiceDriverTest, AServiceMadeByAnArrivingSceneSendsAtTheEndOfThatFrame) {
    server_.on("/api/v1/players", FakeHttpServer::Reply::json(R"({"player_id":"p1","token":"t"})"));
    tree_.register_scene("scenes/signup", [] { return std::make_unique<SignUpScene>(); });
    drive_client_services(tree_, nullptr);
    tree_.change_scene("scenes/signup");
    frames(1, 1.0 / 60.0);  // the scene arrives at the end of this frame
    ASSERT_NE(PlayerService::existing(), nullptr);
    EXPECT_EQ(http_.in_flight(), 1u);  // the sign-up is on its way
    EXPECT_TRUE(poll_until([&] { return PlayerService::existing()->has_identity(); },
                           [&] { frames(1, 0.0); }));
}

TEST_F(ServiceDriverTest, EndOfFrameAnswersComeAtTheEndOfTheFrameThatAskedForThem) {
    ProfileFile::update([](ConfigFile& f) {
        f.set_value("cache", "friends", Json{{"all:rush", {{"friends", Json::array()}}}});
    });
    server_.on("/api/v1/players", FakeHttpServer::Reply::hang());
    drive_client_services(tree_, nullptr);
    PlayerService* ps = PlayerService::get_service();
    std::vector<std::string> got;
    ps->friends_loaded.connect([&](const std::string& key, const Json&) { got.push_back(key); });
    ps->friends_failed.connect(
        [&](const std::string& key, const std::string& why) { got.push_back(key + " " + why); });
    tree_.register_scene("scenes/friends", [] { return std::make_unique<FriendsLaterScene>(); });
    tree_.change_scene("scenes/friends");
    frames(1, 1.0 / 60.0);  // the scene arrives
    ASSERT_TRUE(got.empty());
    frames(1, 1.0 / 60.0);  // it asks, from the end of this frame
    EXPECT_EQ(got, (std::vector<std::string>{"all:rush", "all:rush no_identity"}));
}

TEST_F(ServiceDriverTest, TheBootWatchCountsOnlyTimeSpentInAScenePastTheEntry) {
    // A verified pack stored by an earlier run, mounted as the updater is made.
    const std::string pack = "pack bytes";
    make_dirs(dir_.path() + "/patches");
    ASSERT_TRUE(write_file_atomic(dir_.path() + "/patches/1.0.0-p1.pck", pack));
    const Json state = {
        {"app_version", "1.0.0"}, {"platform", "linux"},        {"patch", 1},
        {"booting", 0},           {"blacklist", Json::array()}, {"sha256", sha256_hex(pack)},
        {"size", pack.size()}};
    ASSERT_TRUE(write_file_atomic(dir_.path() + "/patches/state.json", to_json_text(state)));
    UpdaterSetup setup;
    setup.args = {"--ota"};
    setup.features = tags_;
    setup.app_version = "1.0.0";
    setup.platform = "linux";
    setup.user_data_dir = dir_.path();
    setup.http = &http_;
    setup.packs.mount = [](const std::string&, std::string*) { return true; };
    setup.clock = [this] { return now_; };
    setup.print = [](const std::string&) {};
    Updater updater(std::move(setup));
    ASSERT_EQ(updater.mounted_patch(), 1);
    auto booting = [&] {
        const auto text = read_file(dir_.path() + "/patches/state.json").value_or("");
        return parse_json(text).value_or(Json()).value("booting", -1);
    };
    ASSERT_EQ(booting(), 1);

    drive_client_services(tree_, &updater);
    tree_.register_scene(std::string(ClientEntry::SCENE), [] { return std::make_unique<Node>(); });
    tree_.register_scene("scenes/menu", [] { return std::make_unique<Node>(); });
    frames(4, 1.0);  // no scene yet
    tree_.change_scene(ClientEntry::SCENE);
    frames(5, 1.0);  // the entry scene
    EXPECT_EQ(booting(), 1);
    tree_.change_scene("scenes/menu");
    frames(3, 1.0);
    EXPECT_EQ(booting(), 1);  // the frame of the switch was still in the entry scene
    frames(1, 1.0);
    EXPECT_EQ(booting(), 0);
}

}  // namespace
}  // namespace zibble::test
