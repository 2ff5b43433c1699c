#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/headless_backend.h"
#include "platform/engine/node.h"

namespace zibble {
namespace {

using Log = std::vector<std::string>;

class Logger : public Node {
  public:
    explicit Logger(Log& log) : Node("Logger"), log_(log) {}
    void process(double) override { log_.push_back("process"); }
    Log& log_;
};

// The frame loop on a backend without a display: events, then the frame
// signal and the nodes, then drawing into the window, then showing it.
TEST(HeadlessEngine, RunsFramesInOrderOnTheBackendsWindow) {
    Engine engine(make_headless_backend);
    ASSERT_TRUE(engine.start(
        {.window = {.title = "Room", .width = 400, .height = 300}, .max_fps = 1000.0}));
    auto& window = dynamic_cast<HeadlessWindow&>(engine.window());
    EXPECT_EQ(engine.tree().window(), &window);
    EXPECT_EQ(window.title(), "Room");
    EXPECT_EQ(engine.tree().viewport().visible_size(), (ScreenPoint{400, 300}));

    Log log;
    engine.tree().process_frame.connect([&](double) { log.push_back("frame"); });
    engine.tree().root()->add_child(std::make_unique<Logger>(log));
    engine.set_draw_hook([&](SceneTree&, Window& w) {
        log.push_back("draw " + std::to_string(w.drawable_width()));
    });
    ASSERT_TRUE(engine.run_frame());
    engine.tree().set_paused(true);  // the frame signal still runs; the node does not
    ASSERT_TRUE(engine.run_frame());
    EXPECT_EQ(log, (Log{"frame", "process", "draw 400", "frame", "draw 400"}));
    EXPECT_EQ(window.frames_shown(), 2);

    engine.tree().quit(3);
    EXPECT_FALSE(engine.run_frame());
    EXPECT_EQ(engine.run(), 3);
    EXPECT_EQ(window.frames_shown(), 2);
}

TEST(HeadlessEngine, AWindowThatCannotOpenStopsTheStartWithItsReason) {
    Engine engine(make_headless_backend);
    EngineOptions options;
    options.window.width = 0;
    std::string error;
    EXPECT_FALSE(engine.start(options, &error));
    EXPECT_NE(error.find("window"), std::string::npos);
    EXPECT_FALSE(engine.run_frame());  // nothing runs before a start
}

}  // namespace
}  // namespace zibble
