// A live offline Rush match on the game screen, drawn by the GPU (Mesa) with
// the world and the overlay, checked by its pixels. The picture is kept in
// the build folder (hud_live_match.png).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game.h"
#include "platform/controls/button.h"
#include "platform/engine/backend.h"
#include "platform/engine/scene_tree.h"
#include "platform/gfx/frame_renderer.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/gl_fixture.h"
#include "platform/gfx/pixel_helpers.h"
#include "platform/gfx/render_target.h"
#include "platform/http/http_client.h"
#include "platform/sys/app_info.h"
#include "services/player_service.h"
#include "services/service_host.h"
#include "services/temp_dir.h"
#include "support/fake_session.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_board.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_profile.h"
#include "ui/widgets/ui_best_bar.h"
#include "ui/widgets/ui_minimap.h"
#include "view/local_world_view.h"

namespace zibble::ui {
namespace {

using gfx::test::pixel;
using gfx::test::Rgba;

// The test's GL context as the tree's window: the game screen draws the
// world only in a tree whose window has a context. Its height in window
// points may be below its pixels (a phone's screen scale).
class ContextWindow final : public Window {
  public:
    int w = 1280, h = 720, points_h = 720;
    bool open(const WindowOptions&, std::string*) override { return true; }
    void close() override {}
    bool is_open() const override { return true; }
    int width() const override { return w * points_h / h; }
    int height() const override { return points_h; }
    int drawable_width() const override { return w; }
    int drawable_height() const override { return h; }
    void begin_frame(float, float, float) override {}
    void swap() override {}
    void set_title(std::string_view) override {}
    bool vsync_active() const override { return false; }
    bool has_touchscreen() const override { return false; }
    void start_text_input() override {}
    void stop_text_input() override {}
    std::string video_driver() const override { return "test"; }
    std::string gl_version() const override {
        const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        return v ? v : "";
    }
};

class LiveMatch : public gfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        set_user_args(std::vector<std::string>{});
        Hud::forget_bench_flag();
        previous_main_ = SceneTree::set_main(&tree);
        tree.set_window(&window);
        tree.viewport().set_window_size(window.w, window.h);
        ServiceHost::set_http(&http);
        UiProfile::reset();
        UiProfile::loaded = true;
        PlayerService::get_service()->record_run("rush", 60, 0, true);  // a best to chase
        session.player_name = "Me";
        session.current_view = std::make_shared<LocalWorldView>(Mode::RUSH, "Me", 2, -1, -1, 777);
    }
    void TearDown() override {
        if (game) tree.root()->remove_child(game);
        PlayerService::destroy_service();
        ServiceHost::set_http(nullptr);
        UiProfile::reset();
        SceneTree::set_main(previous_main_);
        GlTest::TearDown();
    }
    gfx::Image draw() {
        return gfx::test::render_tree(renderer, tree, window.w, window.h, Color::black());
    }

    zibble::test::TempUserDir dir;
    http::HttpClient http;
    zibble::test::FakeSession session;
    ContextWindow window;
    SceneTree tree;
    gfx::FrameRenderer renderer;
    Game* game = nullptr;

  private:
    SceneTree* previous_main_ = nullptr;
};

TEST_F(LiveMatch, TheOverlayStandsOverTheDrawnArena) {
    game = tree.root()->add_child(std::make_unique<Game>());
    ASSERT_NE(game->renderer(), nullptr);
    Hud* hud = game->hud();
    ASSERT_NE(hud, nullptr);
    for (int i = 0; i < 120; ++i)  // two seconds of play
        tree.iteration(1.0 / 60);
    gfx::Image img = draw();
    ASSERT_TRUE(img.save_png(std::string(ZIBBLE_TEST_OUTPUT_DIR) + "/hud_live_match.png"));

    // The status area is on show: the mass pill with its number, the best
    // bar, the minimap, the timer pill, the pause button and the board.
    ASSERT_TRUE(hud->mass_pill()->visible());
    ASSERT_TRUE(hud->best_bar()->visible());
    ASSERT_TRUE(hud->timer_pill()->visible());
    ASSERT_TRUE(hud->board()->visible());
    EXPECT_FLOAT_EQ(hud->status_area()->opacity, 1.0f);
    EXPECT_EQ(hud->timer_label()->text(), UiAssets::fmt_time(game->view()->time_left));

    // The pill's navy fill, its white border at the left edge.
    const Rect2 pill = hud->mass_pill()->global_rect();
    const Rgba fill =
        pixel(img, static_cast<int>(pill.left() + 10), static_cast<int>(pill.center().y));
    EXPECT_LT(fill.r, 60);
    EXPECT_GT(fill.b, 80);
    const Rgba border =
        pixel(img, static_cast<int>(pill.left() + 1), static_cast<int>(pill.center().y));
    EXPECT_GT(border.r, 200);
    // The pause button's white face, with the navy pause bars in the middle.
    const Rect2 pause = hud->pause_button()->global_rect();
    const Rgba face =
        pixel(img, static_cast<int>(pause.left() + 20), static_cast<int>(pause.top() + 20));
    EXPECT_GT(face.r + face.g + face.b, 3 * 200);
    const Rgba bar =
        pixel(img, static_cast<int>(pause.center().x - 9), static_cast<int>(pause.center().y - 4));
    EXPECT_LT(bar.r, 80);
    // The timer pill: light text on its navy fill (the digits' white somewhere
    // across the middle).
    const Rect2 timer = hud->timer_label()->global_rect();
    int white = 0;
    for (int x = static_cast<int>(timer.left()); x < static_cast<int>(timer.right()); ++x) {
        const Rgba p = pixel(img, x, static_cast<int>(timer.center().y));
        white += p.r > 230 && p.g > 230 && p.b > 230;
    }
    EXPECT_GT(white, 10);
    // The board: its rows on a darker, bluer panel than the arena, and the
    // player's own row below the top five, framed in yellow.
    ASSERT_EQ(hud->board()->shown_rows(), 6);
    const Rect2 b = hud->board()->global_rect();
    const Rgba panel = pixel(img, static_cast<int>(b.left() + 8), static_cast<int>(b.center().y));
    EXPECT_GT(panel.b, panel.r + 40);
    EXPECT_LT(panel.r, 140);
    const HudBoard::Row& own = hud->board()->row(5);
    EXPECT_EQ(own.panel->theme_type_variation, "HighlightPanel");
    const Rect2 row = own.panel->global_rect();
    const Rgba frame =
        pixel(img, static_cast<int>(row.left() + 1), static_cast<int>(row.center().y));
    EXPECT_GT(frame.r, 200);
    EXPECT_GT(frame.g, 170);
    EXPECT_LT(frame.b, 140);
    // The minimap's navy disc.
    const Rect2 map = hud->minimap()->global_rect();
    const Rgba disc =
        pixel(img, static_cast<int>(map.center().x - 30), static_cast<int>(map.center().y + 30));
    EXPECT_GT(disc.b, disc.r + 40);
    // Below and around the overlay the arena is drawn, not the clear colour.
    const Rgba arena = pixel(img, 640, 560);
    EXPECT_GT(arena.r + arena.g + arena.b, 30);
}

TEST_F(LiveMatch, OnAShortPhoneTheRoomCodeStaysInsideItsButton) {
    // An upright phone of 720 by 1280 pixels at a screen scale of 2.5: short, so compact.
    window.w = 720;
    window.h = 1280;
    window.points_h = 512;
    tree.viewport().set_window_size(720, 1280);
    auto room = std::make_shared<zibble::test::RoomView>("WXWM", false);  // wide letters
    Hud* hud = tree.root()->add_child(std::make_unique<Hud>());
    hud->bind(room);
    for (int i = 0; i < 10; ++i) {
        tree.iteration(1.0 / 60);
        hud->refresh(1.0 / 60);
    }
    ASSERT_TRUE(hud->compact());
    ASSERT_FALSE(hud->landscape());
    gfx::Image img = draw();
    ASSERT_TRUE(img.save_png(std::string(ZIBBLE_TEST_OUTPUT_DIR) + "/hud_compact_phone.png"));

    // Just inside the button's outline on either side, across the label's
    // line, the button's white face: no letter runs under the outline.
    const Rect2 button = hud->room_button()->global_rect();
    const Rect2 label = hud->room_label()->global_rect();
    for (const int x :
         {static_cast<int>(button.left()) + 11, static_cast<int>(button.right()) - 12}) {
        for (int y = static_cast<int>(label.center().y) - 6; y <= label.center().y + 6; ++y) {
            const Rgba p = pixel(img, x, y);
            EXPECT_GT(p.r + p.g + p.b, 3 * 200) << "at " << x << ", " << y;
        }
    }
    tree.root()->remove_child(hud);
}

}  // namespace
}  // namespace zibble::ui
