#include "platform/engine/engine.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/node.h"
#include "platform/http/app_http.h"
#include "platform/sdl/sdl_backend.h"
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
    Engine engine(make_sdl_backend);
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

// The app's HTTP client, polled from the frame signal as the client does,
// answers on the main thread within a frame, also while the game is paused
// (the player service ticks through pauses).
TEST(Engine, PollsTheAppsHttpClientEveryFrameAlsoWhilePaused) {
    test::FakeHttpServer server;
    ASSERT_TRUE(server.listening());
    server.on("/config/remote.json", test::FakeHttpServer::Reply::json("{\"version\":3}"));
    Engine engine(make_sdl_backend);
    EngineOptions options;
    options.window.width = 64;
    options.window.height = 64;
    ASSERT_TRUE(engine.start(options));
    engine.tree().process_frame.connect([](double) { poll_app_http(); });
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
