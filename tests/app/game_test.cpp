// The game screen's frame, its measurements and how it ends a match.
#include "app/game.h"

#include <cmath>
#include <sstream>

#include "app/session_fixture.h"
#include "platform/controls/label.h"
#include "platform/engine/input_event.h"
#include "platform/sys/fakes/bridge_fakes.h"
#include "ui/input/input_controller.h"
#include "view/local_world_view.h"

namespace zibble::test {
namespace {

// Runs the real game screen inside a session, with a marker scene standing in for the menu, and
// checks what it measures, how it reads input and when it gives up the match. The screen's clock
// is replaced by one that steps a fixed amount per reading, so measured work times depend only on
// how often the clock is read. Its benchmark lines are collected in the fixture instead of being
// printed. Tests start a match through the session, run frames to bring the screen in, then
// compare the screen, the session and the view they share.
class GameTest : public SessionTest {
  protected:
    void register_scenes() override {
        tree_.register_scene(std::string(Session::GAME_SCENE), [this] {
            auto game = std::make_unique<Game>();
            // Every reading of the clock is 250 µs after the one before.
            game->clock_usec = [this] { return usec_ += 250; };
            game->bench_output = [this](const std::string& l) { bench_lines_.push_back(l); };
            return game;
        });
        tree_.register_scene(std::string(Session::MENU_SCENE), marker_scene("MenuScene"));
    }
    // Null whenever another scene is current, so a non-null check also proves that the game screen
    // is up.
    Game* game() const { return dynamic_cast<Game*>(tree_.current_scene()); }

    // Lives in the fixture and not in the screen, so the clock keeps rising when a test opens
    // several game screens in turn.
    uint64_t usec_ = 0;
    std::vector<std::string> bench_lines_;
};

TEST_F(GameTest, TheCullRectangleGrowsByAQuarterOfItsWidthOnEverySide) {
    // A quarter of the width, 400 / 4 = 100, is added on the top and bottom too, not a quarter of
    // the height. The corner moves to (-300, -200) and the size grows by 200 each way, to 600 by
    // 400.
    const WorldRect r = cull_rect_for(WorldRect(-200, -100, 400, 200));
    EXPECT_EQ(r, WorldRect(-300, -200, 600, 400));
    // Equal growth on opposite sides keeps the centre where it was, here at the origin.
    EXPECT_FLOAT_EQ(r.left() + r.size.x / 2, 0.0f);
    EXPECT_FLOAT_EQ(r.top() + r.size.y / 2, 0.0f);
}

TEST_F(GameTest, WithoutAViewItStartsAnOfflineEndlessMatch) {
    // The last mode is set to Rush so that the Endless match below can't come from it: the
    // fallback ignores the remembered mode.
    session_->last_mode = Mode::RUSH;
    tree_.change_scene(Session::GAME_SCENE);
    frame();
    frame();
    ASSERT_NE(game(), nullptr);
    auto view = std::dynamic_pointer_cast<LocalWorldView>(game()->view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->mode, Mode::ENDLESS);
    // The fallback match has to be handed to the session as well, so that both hold the same view.
    EXPECT_EQ(view, session_->view());
    ASSERT_FALSE(log_.empty());
    EXPECT_NE(log_.front().find("Game started without a view; starting offline Endless."),
              std::string::npos);
}

TEST_F(GameTest, TheBenchmarkPrintsOneLineASecondWithTheFramesWorkAndTheMatchsSize) {
    set_user_args(std::vector<std::string>{"--bench"});
    session_->start_bench();
    // A frame of no length brings the screen in without adding to the measured second. The next
    // three frames reach 0.75 s and print nothing; the fourth completes the second.
    frame(0.0);
    ASSERT_NE(game(), nullptr);
    EXPECT_TRUE(game()->bench());
    ASSERT_NE(game()->debug_label(), nullptr);  // shown without "--debug"
    EXPECT_EQ(game()->debug_label()->text(), "");
    for (int i = 0; i < 3; ++i)
        frame(0.25);
    EXPECT_TRUE(bench_lines_.empty());
    frame(0.25);
    ASSERT_EQ(bench_lines_.size(), 1u);

    // Five clock readings a frame, 250 µs apart: each part 0.25 ms, the frame 1 ms.
    const std::string& line = bench_lines_[0];
    std::istringstream in(line);
    std::vector<std::string> fields;
    std::string word;
    in >> word;
    EXPECT_EQ(word, "BENCH");
    // Splits the line at its spaces and compares the part before each "=", which fixes both the
    // names and the order of the fields.
    while (in >> word)
        fields.push_back(word);
    const std::vector<std::string> keys = {
        "fps", "work_avg", "work_p95", "work_max", "frame_max", "input", "view",   "render",
        "hud", "view_s",   "render_s", "hud_s",    "snakes",    "segs",  "pellets"};
    ASSERT_EQ(fields.size(), keys.size()) << line;
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(fields[i].substr(0, fields[i].find('=')), keys[i]) << line;
    // Only the part before the match's size has fixed numbers. Five readings enclose four gaps of
    // 0.25 ms, hence 1 ms of work a frame, and four frames of 0.25 ms give each part's sum of 1.
    EXPECT_EQ(line.substr(0, line.find(" snakes=")),
              "BENCH fps=4.0 work_avg=1.00 work_p95=1.00 work_max=1.00 frame_max=250.0 "
              "input=0.25 view=0.25 render=0.25 hud=0.25 view_s=1 render_s=1 hud_s=1");

    // No frame has run since the line was made, so the view still holds the counts that were
    // printed.
    auto view = session_->view();
    long long segs = 0;
    // Sums body_count and not the size of body, whose entries past body_count are stale.
    for (const auto& s : view->get_snakes())
        segs += s->body_count;
    EXPECT_NE(line.find(" snakes=" + std::to_string(view->get_snakes().size()) + " segs=" +
                        std::to_string(segs) + " pellets=" + std::to_string(view->pellet_count)),
              std::string::npos)
        << line;
    EXPECT_EQ(view->get_snakes().size(), 14u);
    EXPECT_NE(game()->debug_label()->text().find("FPS 4   worst frame 250.0 ms"),
              std::string::npos);
}

TEST_F(GameTest, TheOverlayIsMadeOnlyWhenAskedForAndThePageHearsTheFrameRate) {
    session_->start_offline(Mode::ENDLESS);
    frame(0.0);
    ASSERT_NE(game(), nullptr);
    EXPECT_EQ(game()->debug_label(), nullptr);
    EXPECT_FALSE(game()->bench());

    set_user_args(std::vector<std::string>{"--debug"});
    // A new match is started after each change of the arguments, so that a fresh screen decides
    // whether to make the label.
    session_->start_offline(Mode::ENDLESS);
    frame(0.0);
    ASSERT_NE(game()->debug_label(), nullptr);
    EXPECT_FALSE(game()->bench());

    // In the web build the page's query asks, and the page is told the rate.
    set_user_args(std::vector<std::string>{});
    FakeWebPage page;
    // "debug" occurs here only inside a longer word, yet the label is expected: the query is
    // searched for the text, not parsed into parameters.
    page.answer("location.search", "?x=nodebugger");
    const FeatureTags web({"web"});
    PlatformServices services;
    services.web = &page;
    services.features = &web;
    // Declared after the page and the tags it refers to, so it is destroyed before them.
    ScopedPlatformServices scoped(services);
    session_->start_offline(Mode::ENDLESS);
    frame(0.0);
    ASSERT_NE(game()->debug_label(), nullptr);
    // Eight frames of 0.25 s close two windows of one second, so the page is told the rate twice.
    for (int i = 0; i < 8; ++i)
        frame(0.25);
    std::vector<std::string> fps;
    for (const auto& s : page.scripts)
        if (s.find("__zibble_fps") != std::string::npos) fps.push_back(s);
    EXPECT_EQ(fps,
              (std::vector<std::string>{"window.__zibble_fps = 4.0", "window.__zibble_fps = 4.0"}));
    // Neither the overlay nor the web page's rate turns on the benchmark's output.
    EXPECT_TRUE(bench_lines_.empty());
}

TEST_F(GameTest, ALossEndsTheMatchUnlessTheViewReconnectsByItself) {
    // Offline: a loss, with no reason, ends the match at once.
    session_->start_offline(Mode::ENDLESS);
    frame();
    // An empty reason code leads to the general message below, whereas the kick further down
    // leaves its own code as the error.
    session_->view()->connection_lost.emit("");
    EXPECT_EQ(session_->last_error, "Lost connection to the room.");
    EXPECT_EQ(session_->last_room_code, "");
    EXPECT_EQ(session_->view(), nullptr);
    frame();
    EXPECT_EQ(scene(), "MenuScene");

    // Online: a dropped link is retried by the view; the game screen stays.
    join_match("WXYZ");
    ASSERT_NE(game(), nullptr);
    // Keeping the pointer lets the test show that the session still holds the same view object
    // during the retries, not a new one.
    const auto view = std::dynamic_pointer_cast<NetWorldView>(session_->view());
    server_->disconnect_peer(peer_);
    frames(0.2);
    EXPECT_TRUE(view->reconnecting());
    EXPECT_EQ(session_->view(), view);
    EXPECT_EQ(scene(), "Game");

    // The view comes back, then the server kicks the player: that loss is final.
    frames(1.5);
    welcome("WXYZ");
    frames(0.2);
    EXPECT_FALSE(view->reconnecting());
    refuse(Protocol::E_KICKED);
    frames(0.2);
    // The room's code is kept after an online loss, unlike the offline loss above, which leaves it
    // empty.
    EXPECT_EQ(session_->last_room_code, "WXYZ");
    EXPECT_EQ(session_->last_error, "kicked");
    EXPECT_EQ(session_->view(), nullptr);
    EXPECT_EQ(scene(), "MenuScene");
    EXPECT_TRUE(failed_.empty());
}

TEST_F(GameTest, ThePlayerSteersTheOfflineSnakeWithTheKeys) {
    session_->start_offline(Mode::ENDLESS);
    frame();
    ASSERT_NE(game(), nullptr);
    ASSERT_NE(game()->input(), nullptr);
    EXPECT_EQ(game()->input()->name(), "Input");
    const auto view = session_->view();
    const double start = view->get_snake(view->local_id)->angle;
    auto turned_by = [&] {
        // Folds the difference into [-pi, pi], so that crossing the wrap is not taken for almost a
        // full turn: from 3.0 to -3.0 is -6.0 raw, but about 0.28 folded.
        return std::remainder(view->get_snake(view->local_id)->angle - start, 2 * M_PI);
    };
    tree_.push_input(InputEvent::key_event(Key::D, PhysicalKey::D, true));
    for (int i = 0; i < 8; ++i)
        frame();
    // D is released before A is pressed, so the two keys never act together and the second turn is
    // measured from where the first one ended.
    tree_.push_input(InputEvent::key_event(Key::D, PhysicalKey::D, false));
    frame();
    const double right = turned_by();
    EXPECT_GT(right, 0.3);  // clockwise on screen: toward +y
    tree_.push_input(InputEvent::key_event(Key::A, PhysicalKey::A, true));
    for (int i = 0; i < 8; ++i)
        frame();
    // Compared with the angle reached under D and not with the start, since turning back need not
    // go past the first heading.
    EXPECT_LT(turned_by(), right - 0.3);
}

TEST_F(GameTest, ThePlatformsBackRequestLeavesTheMatch) {
    session_->start_offline(Mode::ENDLESS);
    frame();
    ASSERT_NE(game(), nullptr);
    tree_.notify_back_request();
    frame();
    // Frames have to run after the request before the menu is the current scene.
    frame();
    EXPECT_EQ(session_->view(), nullptr);
    EXPECT_EQ(scene(), "MenuScene");
}

}  // namespace
}  // namespace zibble::test
