#include "platform/engine/engine.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/app_http.h"
#include "platform/engine/desktop_services.h"
#include "platform/engine/node.h"
#include "platform/sys/bridges.h"
#include "platform/sys/files.h"
#include "support/fake_http_server.h"

namespace zibble {
namespace {

class Counter : public Node {
  public:
    explicit Counter(int& n) : Node("Counter"), n_(n) {}
    void process(double delta) override {
        ++n_;
        EXPECT_GE(delta, 0.0);
    }
    int& n_;
};

// Runs under SDL's offscreen driver: a real GLES context without a display.
TEST(Engine, OpensAnOpenGlEs3WindowAndRunsFramesUntilAskedToClose) {
    Engine engine;
    EngineOptions options;
    options.window.width = 320;
    options.window.height = 200;
    std::string error;
    ASSERT_TRUE(engine.start(options, &error)) << error;
    EXPECT_EQ(engine.window().gl_version().rfind("OpenGL ES 3", 0), 0u)
        << engine.window().gl_version();
    EXPECT_EQ(engine.tree().viewport().visible_size(), (ScreenPoint{320, 200}));

    int processed = 0;
    int drawn = 0;
    engine.tree().root()->add_child(std::make_unique<Counter>(processed));
    engine.set_draw_hook([&](SceneTree&, Window& w) {
        ++drawn;
        EXPECT_EQ(w.drawable_width(), 320);
    });
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(engine.run_frame());
    EXPECT_EQ(processed, 3);
    EXPECT_EQ(drawn, 3);

    // A close request from the system ends the loop with exit code 0.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(engine.run(), 0);
    EXPECT_EQ(processed, 4);
}

// The app's HTTP client answers on the main thread at the start of a frame,
// also while the game is paused (the player service ticks through pauses).
TEST(Engine, PollsTheAppsHttpClientEveryFrameAlsoWhilePaused) {
    test::FakeHttpServer server;
    ASSERT_TRUE(server.listening());
    server.on("/config/remote.json", test::FakeHttpServer::Reply::json("{\"version\":3}"));
    Engine engine;
    EngineOptions options;
    options.window.width = 64;
    options.window.height = 64;
    ASSERT_TRUE(engine.start(options));
    engine.tree().set_paused(true);
    int status = 0;
    uint64_t answered_in_frame = 0;
    ASSERT_NE(app_http().start(http::Request::get(server.url() + "/config/remote.json"),
                               [&](const http::Response& r) {
                                   status = r.status;
                                   answered_in_frame = engine.tree().frame();
                               }),
              0u);
    EXPECT_TRUE(test::poll_until([&] { return status != 0; },
                                 [&] {
                                     server.poll();
                                     ASSERT_TRUE(engine.run_frame());
                                 }));
    EXPECT_EQ(status, 200);
    EXPECT_GT(answered_in_frame, 0u);
    reset_app_http();
}
}  // namespace
}  // namespace zibble

namespace zibble {
namespace {

TEST(DesktopServices, InstallTheWindowsBridgesWhileTheyLive) {
    Engine engine;
    EngineOptions options;
    options.window.width = 300;
    options.window.height = 200;
    ASSERT_TRUE(engine.start(options));
    char tmpl[] = "/tmp/zibble-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    set_user_data_dir(tmpl);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");  // no session bus: the owner-only file
    {
        DesktopServices services(engine.window());
        const PlatformServices& s = platform_services();
        EXPECT_TRUE(s.clipboard->set_text("ROOM ABCD"));
        EXPECT_EQ(s.clipboard->get_text(), "ROOM ABCD");
        EXPECT_FALSE(s.links->open("file:///etc/passwd"));  // only web links
        EXPECT_EQ(s.display->window_size(), (PixelRect{0, 0, 300, 200}));
        EXPECT_EQ(s.display->safe_area(), s.display->screen_size());
        ASSERT_TRUE(s.credentials->store("token", "t-1"));
        EXPECT_EQ(s.credentials->load("token"), "t-1");
        EXPECT_TRUE(file_exists(std::string(tmpl) + "/credentials.json"));
        auto* store = dynamic_cast<DesktopCredentialStore*>(s.credentials);
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->uses_secret_service());
        EXPECT_FALSE(s.web->available());
        EXPECT_FALSE(s.vibrator->supported());
    }
    EXPECT_EQ(dynamic_cast<DesktopCredentialStore*>(platform_services().credentials), nullptr);
    std::filesystem::remove_all(tmpl);
    set_user_data_dir("");
}

}  // namespace
}  // namespace zibble
