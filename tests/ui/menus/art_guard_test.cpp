// The menus' animated art, and the orientation guard of phones' browsers.
#include "platform/controls/button.h"
#include "platform/sys/fakes/bridge_fakes.h"
#include "support/fake_session.h"
#include "ui/kit/sfx.h"
#include "ui/menus/menu_fixture.h"
#include "ui/menus/ui_background.h"
#include "ui/menus/ui_orientation_guard.h"
#include "ui/menus/ui_snake_preview.h"
#include "ui/menus/ui_title.h"

namespace zibble::ui::test {
namespace {

using Art = MenuTest;

// Positions are shares of the screen height with y growing downwards, so things rise as y falls.
// Two backdrops that share nothing must still agree on names and columns, so the starting layout
// has to be the same for every instance.
TEST_F(Art, EveryBackdropStartsAlikeAndRecyclesWhatLeavesTheTop) {
    UiBackground a, b;
    a.advance(0.0);
    b.advance(0.0);
    ASSERT_EQ(a.bubbles().size(), 10u);
    ASSERT_EQ(a.foods().size(), 16u);
    for (std::size_t i = 0; i < a.foods().size(); ++i) {
        EXPECT_EQ(a.foods()[i].name, b.foods()[i].name);
        EXPECT_EQ(a.foods()[i].x, b.foods()[i].x);
    }
    // Over a long time every food leaves the top and comes back from below.
    bool came_back = false, bubble_wrapped = false;
    // Long enough for the slowest bubble (0.006 heights a second) to go round.
    for (int i = 0; i < 15000; ++i) {
        // The positions are noted before each step because a wrap can only be seen by comparing: y
        // shrinks on an ordinary step and jumps up when an item returns to the bottom.
        std::vector<float> before;
        for (const auto& f : a.foods())
            before.push_back(f.y);
        std::vector<float> bubbles_before;
        for (const auto& bb : a.bubbles())
            bubbles_before.push_back(bb.y);
        // 15000 steps of 1/60 s make 250 seconds, in which the slowest bubble rises 0.006 * 250 =
        // 1.5 heights.
        a.advance(1.0 / 60);
        for (std::size_t k = 0; k < before.size(); ++k) {
            const float y = a.foods()[k].y;
            if (y > before[k]) {
                // The food must have been at the top limit of -0.12 before it was moved. The extra
                // 0.01 leaves room for the distance of the last step.
                EXPECT_LT(before[k], -0.12f + 0.01f);
                EXPECT_FLOAT_EQ(y, 1.12f);
                came_back = true;
            }
            EXPECT_GT(y, -0.13f);
        }
        for (std::size_t k = 0; k < bubbles_before.size(); ++k) {
            if (a.bubbles()[k].y > bubbles_before[k]) {
                EXPECT_FLOAT_EQ(a.bubbles()[k].y, 1.25f);
                bubble_wrapped = true;
            }
        }
    }
    EXPECT_TRUE(came_back);
    EXPECT_TRUE(bubble_wrapped);
}

TEST_F(Art, TheSnakePreviewSqueezesItsSpacingButNotBelowItsFloor) {
    auto p = std::make_unique<UiSnakePreview>();
    // The layer takes ownership of the preview; the plain pointer is kept to read it afterwards.
    UiSnakePreview* preview = layer_for_test(std::move(p));
    struct Case {
        float w, h;
        bool drawn;
        float spacing_in_r;  // spacing as a share of the radius
    };
    // The height stays at 200, so the width alone decides: full spacing at 1000, squeezed at 300,
    // on the floor at 60 and nothing drawn at 9. A share of 0 on a drawn case means strictly
    // between the two limits.
    for (const Case c : {Case{1000, 200, true, 0.78f}, Case{300, 200, true, 0.0f},
                         Case{60, 200, true, 0.45f}, Case{9, 200, false, 0}}) {
        preview->set_rect(Rect2(0, 0, c.w, c.h));
        preview->layout({1280, 720});
        preview->lay_out();
        EXPECT_EQ(!preview->points().empty(), c.drawn) << c.w;
        if (!c.drawn) continue;
        // The height caps the radius at 0.16 * 200 = 32. When the cap applies, the head has radius
        // 32 and the tail 0.72 * 32 = 23.04.
        const float r = std::min(preview->radius, 0.16f * c.h);
        EXPECT_EQ(preview->points().size(), 15u);
        EXPECT_FLOAT_EQ(preview->radii().front(), r);
        EXPECT_FLOAT_EQ(preview->radii().back(), 0.72f * r);
        if (c.spacing_in_r > 0) {
            EXPECT_FLOAT_EQ(preview->spacing(), c.spacing_in_r * r) << c.w;
        } else {
            EXPECT_LT(preview->spacing(), 0.78f * r);
            EXPECT_GT(preview->spacing(), 0.45f * r);
        }
    }
    preview->segments = 1;  // fewer than two still divides safely
    preview->set_rect(Rect2(0, 0, 400, 200));
    preview->layout({1280, 720});
    preview->lay_out();
    // One segment would leave no gap between points to share the width over, so two points are
    // laid out at least.
    EXPECT_EQ(preview->points().size(), 2u);
    preview->set_skin(7);
    EXPECT_EQ(preview->skin(), 7);
}

TEST_F(Art, AStillTitleRestsAtItsTilt) {
    UiTitle t;
    t.wobble = 0.0f;
    // The clock value is arbitrary: with no wobble the time must not matter and only the tilt of
    // -0.05 is left.
    t.set_clock(12.3);
    EXPECT_FLOAT_EQ(t.sway(), -0.05f);
    t.wobble = 1.0f;
    EXPECT_NE(t.sway(), -0.05f);
}

// A phone's browser, with a stand-in page.
class Guard : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        PlatformServices s;
        // The services hold pointers to the fixture's fields, so a test can change the page or
        // assign new tags later and the code under test sees it at once.
        s.web = &page;
        s.features = &tags;
        scope = std::make_unique<ScopedPlatformServices>(s);
    }
    void TearDown() override {
        // A test may end with the tree paused by the guard or by itself, so the pause is lifted
        // before the base fixture takes the menu down.
        tree.set_paused(false);
        MenuTest::TearDown();
        // The fake services go last, so whatever runs while the menu is taken down still finds
        // them.
        scope.reset();
    }
    UiOrientationGuard* guard() { return UiOrientationGuard::instance(); }
    FakeWebPage page;
    FeatureTags tags{{"web", "web_android"}};
    std::unique_ptr<ScopedPlatformServices> scope;
};

TEST_F(Guard, OnlyPhonesBrowsersHaveAGuardAndTheMenuMakesItOnce) {
    struct Case {
        std::set<std::string> tags;
        bool mobile;
    };
    for (const Case& c : {Case{{"web", "web_mobile"}, true}, Case{{"web", "web_ios"}, true},
                          Case{{"web"}, false}, Case{{"desktop", "linux"}, false}}) {
        tags = FeatureTags(c.tags);
        EXPECT_EQ(UiOrientationGuard::is_mobile_web(), c.mobile);
    }
    tags = FeatureTags({"desktop"});
    page.scripts.clear();
    // Away from a phone's browser the request must be a silent no-op: no script reaches the page.
    UiOrientationGuard::request_landscape_fullscreen();
    EXPECT_TRUE(page.scripts.empty());
    EXPECT_FALSE(UiOrientationGuard::fullscreen_supported());
    open_menu();
    EXPECT_EQ(guard(), nullptr);

    tags = FeatureTags({"web", "web_android"});
    open_menu();
    open_menu();
    ASSERT_NE(guard(), nullptr);
    // The guard hangs under the tree's root beside the menu scene, so it outlives a scene change.
    // The second opening has to find the existing one, and counting by name would reveal a
    // duplicate.
    int guards = 0;
    for (std::size_t i = 0; i < tree.root()->child_count(); ++i)
        guards += tree.root()->child(i)->name() == UiOrientationGuard::NAME;
    EXPECT_EQ(guards, 1);
    // Every start asks the page for fullscreen in landscape.
    page.scripts.clear();
    dynamic_cast<MainMenu*>(tree.current_scene())->on_play();
    // This has to stop the test on failure, because back() on an empty list is undefined.
    ASSERT_FALSE(page.scripts.empty());
    EXPECT_NE(page.scripts.back().find("requestFullscreen"), std::string::npos);
}

TEST_F(Guard, PortraitPausesAnOfflineMatchAndUndoesOnlyItsOwnPause) {
    open_menu();
    ASSERT_NE(guard(), nullptr);
    // Between one and 1.05 times as tall as wide: no card.
    tree.viewport().set_window_size(1000, 1040);
    // 1040 / 1000 is 1.04, just under the limit of 1.05, so a nearly square window is left alone.
    step(0.05);
    EXPECT_FALSE(guard()->overlay_shown());

    // The room code tells the two kinds of match apart: an empty one means offline, which may be
    // paused.
    session.current_view = std::make_shared<zibble::test::RoomView>("", false);  // offline
    tree.viewport().set_window_size(720, 1280);
    step(0.05);
    EXPECT_TRUE(guard()->overlay_shown());
    EXPECT_TRUE(tree.paused());
    tree.viewport().set_window_size(1280, 720);
    step(0.05);
    EXPECT_FALSE(guard()->overlay_shown());
    EXPECT_FALSE(tree.paused());

    // The player's own pause stays.
    tree.set_paused(true);
    tree.viewport().set_window_size(720, 1280);
    step(0.05);
    // The tree was already paused when the card came up, so the guard must not count the pause as
    // its own. If it did, turning the phone back would end the player's pause.
    EXPECT_FALSE(guard()->paused_by_me());
    tree.viewport().set_window_size(1280, 720);
    step(0.05);
    EXPECT_TRUE(tree.paused());
    // Cleared by hand, or the online check below would see this pause and fail.
    tree.set_paused(false);

    // An online match runs on under the card.
    session.current_view = std::make_shared<zibble::test::RoomView>("ABCD", false);
    tree.viewport().set_window_size(720, 1280);
    step(0.05);
    EXPECT_TRUE(guard()->overlay_shown());
    EXPECT_FALSE(tree.paused());
}

// The first button under `node` whose text is `text`.
controls::Button* find_button(Node& node, const std::string& text) {
    // Looks at the node itself first, then goes through the children depth first in order. The
    // result is null when no button matches, so callers must check it.
    if (auto* b = dynamic_cast<controls::Button*>(&node); b && b->text() == text) return b;
    for (std::size_t i = 0; i < node.child_count(); ++i) {
        if (controls::Button* found = find_button(*node.child(i), text)) return found;
    }
    return nullptr;
}

TEST_F(Guard, ThePortraitCardFitsAPhonesScreen) {
    page.answer("screen.orientation.lock", true);  // fullscreen and a lock on offer
    for (const Vec2 screen : {Vec2{390, 844}, Vec2{360, 640}, Vec2{720, 1280}, Vec2{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(screen.x) + " x " + std::to_string(screen.y));
        tree.viewport().set_window_size(screen.x, screen.y);
        // The menu is opened again for each size while the guard from the first round stays, so
        // the card has to adapt to a new screen and not only fit the one it was made on.
        open_menu();
        step(0.05);
        ASSERT_NE(guard(), nullptr);
        ASSERT_TRUE(guard()->overlay_shown());
        for (std::size_t i = 0; i < guard()->child_count(); ++i) {
            // The rectangles are read straight afterwards, so the layout is run here by hand.
            // Children that are not controls have no rectangle and are skipped.
            if (auto* c = dynamic_cast<controls::Control*>(guard()->child(i))) c->layout(screen);
        }
        controls::Button* go = find_button(*guard(), "GO FULLSCREEN");
        ASSERT_NE(go, nullptr);
        // The whole card (the phone, the title, the line and the button) is
        // on the screen, the button at a size a thumb can press.
        auto* card = dynamic_cast<controls::Control*>(go->parent());
        ASSERT_NE(card, nullptr);
        const Rect2 r = card->global_rect();
        EXPECT_GE(r.pos.x, 0.0f);
        EXPECT_GE(r.pos.y, 0.0f);
        EXPECT_LE(r.pos.x + r.size.x, screen.x);
        EXPECT_LE(r.pos.y + r.size.y, screen.y);
        EXPECT_NEAR(r.center().x, screen.x / 2, 1.0f);
        // On the narrowest screen, 360 wide, the button must be wider than 144.
        EXPECT_GT(go->global_rect().size.x, screen.x * 0.4f);
    }
}

}  // namespace
}  // namespace zibble::ui::test
