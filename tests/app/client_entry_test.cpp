// The client's entry: the boot check, then the benchmark or the menu.
#include "app/client_entry.h"

#include <unistd.h>

#include "app/service_driver.h"
#include "app/session_fixture.h"
#include "platform/engine/screen_layer.h"
#include "platform/http/http_client.h"
#include "services/updater.h"
#include "support/fake_http_server.h"
#include "view/local_world_view.h"

namespace zibble::test {
namespace {

// Runs the client's entry scene in the fixture's scene tree, one explicit frame at a time, and
// checks where it goes next. With no updater set, the entry leaves at once for the menu or, given
// "--bench", the benchmark match. With one from make_updater, it stays as the current scene until
// the boot check is answered or its time budget runs out. Simulated time comes from the frame
// lengths, while the requests travel over real loopback sockets that move only when a frame polls
// them.
class ClientEntryTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        tree_.register_scene(std::string(ClientEntry::SCENE),
                             [] { return std::make_unique<ClientEntry>(); });
    }
    void TearDown() override {
        // The handler connected in make_updater captures the fixture, so it goes before anything
        // it uses is torn down.
        tree_.process_frame.disconnect_all();
        stop_client_services();
        // The global pointer is cleared before the updater it refers to is destroyed; the other
        // order would leave it dangling.
        Updater::set_current(nullptr);
        updater_.reset();
        SessionTest::TearDown();
    }

    // A boot updater whose requests go to the fake update server, on a clock
    // that moves with the frames.
    void make_updater() {
        UpdaterSetup setup;
        setup.features = FeatureTags({"desktop", "pc", "linux"});
        setup.app_version = "1.0.0";
        setup.user_data_dir = "/nonexistent-zibble-test-dir";
        setup.http = &http_;
        setup.clock = [this] { return clock_; };
        setup.print = [this](const std::string& l) { updater_log_.push_back(l); };
        updater_ = std::make_unique<Updater>(std::move(setup));
        Updater::set_current(updater_.get());
        // Server and client share the test's thread, so both have to be polled every frame;
        // otherwise no request would be received or answered.
        tree_.process_frame.connect([this](double) {
            update_server_.poll();
            http_.poll();
        });
        drive_client_services(tree_, updater_.get());
    }

    ClientEntry* entry() const { return dynamic_cast<ClientEntry*>(tree_.current_scene()); }

    FakeHttpServer update_server_;
    http::HttpClient http_;
    std::unique_ptr<Updater> updater_;
    std::vector<std::string> updater_log_;
};

TEST_F(ClientEntryTest, WithoutAnUpdaterItGoesToTheMenuOrTheBenchmarkAtOnce) {
    // The entry comes in at the end of a frame and goes on at the end of that same frame.
    tree_.change_scene(ClientEntry::SCENE);
    frame();
    EXPECT_EQ(scene(), "MenuScene");

    set_user_args(std::vector<std::string>{"--bench"});
    tree_.change_scene(ClientEntry::SCENE);
    frame();
    auto bench = std::dynamic_pointer_cast<LocalWorldView>(session_->view());
    ASSERT_NE(bench, nullptr);
    EXPECT_TRUE(bench->is_bench());
    EXPECT_EQ(scene(), "GameScene");
}

TEST_F(ClientEntryTest, TheBootCheckIsAwaitedWithoutHoldingUpFramesAndAsksTheSessionsApiBase) {
    ASSERT_TRUE(update_server_.listening());
    update_server_.on("/config/remote.json", FakeHttpServer::Reply::hang());
    // The base ends in a slash while the request is counted under "/config/remote.json", so
    // joining the two must not produce a double slash.
    set_user_args(std::vector<std::string>{"--api-base=" + update_server_.url() + "/"});
    make_updater();
    tree_.change_scene(ClientEntry::SCENE);
    frame();
    ASSERT_NE(entry(), nullptr);
    ASSERT_TRUE(updater_->ran());
    ScreenLayer* label = entry()->updating_layer();
    ASSERT_NE(label, nullptr);

    const uint64_t first = tree_.frame();
    // The steps add up to 0.4, 0.6, 3.6 and 4.1 s, which puts one check on each side of the
    // half-second label delay and of the 4 s budget.
    frames(0.4);
    EXPECT_FALSE(label->visible());
    frames(0.2);
    EXPECT_TRUE(label->visible());  // "Updating…" after half a second
    EXPECT_EQ(label->order(), 128);
    frames(3.0);
    EXPECT_EQ(scene(), "Main");
    EXPECT_FALSE(entry()->went_on());
    EXPECT_GT(tree_.frame() - first, 60u);  // frames went on meanwhile
    frames(0.5);                            // the 4 s budget runs out
    EXPECT_TRUE(updater_->done());
    EXPECT_EQ(scene(), "MenuScene");
    ASSERT_EQ(update_server_.count("/config/remote.json"), 1u);
}

TEST_F(ClientEntryTest, AQuickBootCheckNeverShowsTheLabel) {
    update_server_.on("/config/remote.json", FakeHttpServer::Reply::json("{}", 404));
    set_user_args(std::vector<std::string>{"--api-base=" + update_server_.url()});
    make_updater();
    tree_.change_scene(ClientEntry::SCENE);
    bool label_seen = false;
    // At most 400 frames of 1 ms make 0.4 s of simulated time, less than the label's half second,
    // while the 5 ms sleeps give the sockets up to about 2 s of real time.
    for (int i = 0; i < 400 && scene() != "MenuScene"; ++i) {
        frame(0.001);
        // entry() turns null once the menu has replaced the entry scene, which can happen in the
        // frame just run.
        if (entry() && entry()->updating_layer())
            label_seen = label_seen || entry()->updating_layer()->visible();
        usleep(5000);
    }
    EXPECT_EQ(scene(), "MenuScene");
    EXPECT_TRUE(updater_->done());
    EXPECT_FALSE(label_seen);
}

}  // namespace
}  // namespace zibble::test
