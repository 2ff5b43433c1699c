#include "platform/engine/engine.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/node.h"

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

}  // namespace
}  // namespace zibble
