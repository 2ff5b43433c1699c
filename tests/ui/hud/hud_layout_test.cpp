// The layout: short screens and landscape, the sizes they bring, and cards
// fitted into the room the screen has.
#include <gtest/gtest.h>

#include "hud_fixture.h"
#include "platform/controls/button.h"
#include "ui/widgets/ui_minimap.h"
#include "ui/widgets/ui_nuke_button.h"
#include "ui/widgets/ui_power_ring.h"
#include "ui/widgets/ui_punch_toast.h"

namespace zibble::ui {
namespace {

using test::HudTest;

// Resizes the window under the overlay and checks what is laid out again: compact sizes below a
// height of 560, the room button's parent in landscape and upright, and the scale of a card in the
// area left for it. A new size reaches the overlay through the viewport, and the tests read the
// result from the overlay's getters. The web test swaps the platform services as well, because
// there the page's answer goes before the window's height. The card tests first open a card by a
// death or a key, since a visible card is what they measure.
class HudLayout : public HudTest {
  protected:
    void window(float w, float h) {
        tree.viewport().set_window_size(w, h);  // the overlay lays out again
    }
};

TEST_F(HudLayout, A559PixelHighWindowIsShortAnd560IsNot) {
    local();
    window(1280, 559);
    start();
    EXPECT_TRUE(hud->compact());
    EXPECT_EQ(hud->layout_key(), 3);  // compact and landscape
    EXPECT_FLOAT_EQ(hud->minimap()->custom_minimum_size.x, 168.0f * 0.78f);
    EXPECT_FLOAT_EQ(hud->nuke_button()->size().x, 144.0f);
    EXPECT_FLOAT_EQ(hud->ring(0)->custom_minimum_size.x, 140.0f);
    // The step is 0.94 of the ring's size, 140 * 0.94 = 131.6, so it has to change together with
    // the ring.
    EXPECT_FLOAT_EQ(hud->ring_step(), 131.6f);
    EXPECT_EQ(hud->punch_toast()->font_size, 40);
    EXPECT_EQ(hud->board()->top(), 3);

    // One pixel more with the same width: compact goes, landscape stays, and the key drops from 3
    // to 1.
    window(1280, 560);
    EXPECT_FALSE(hud->compact());
    EXPECT_EQ(hud->layout_key(), 1);
    EXPECT_FLOAT_EQ(hud->minimap()->custom_minimum_size.x, 168.0f);
    EXPECT_FLOAT_EQ(hud->ring_step(), 157.92f);
    EXPECT_EQ(hud->punch_toast()->font_size, 42);
}

TEST_F(HudLayout, OnTheWebOnlyThePagesInnerHeightCounts) {
    struct Case {
        Json inner;  // the page's answer
        float window_h;
        bool compact;
    };
    // A page height of 540 makes a 720 window compact, 600 keeps a 500 window from being compact,
    // and a null answer falls back to the window's own 500.
    const Case cases[] = {{540, 720, true}, {600, 500, false}, {nullptr, 500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner.dump());
        FakeWebPage web_page;
        web_page.answer("innerHeight", c.inner);
        FeatureTags web_tags({"web"});
        PlatformServices s = platform_services();
        s.web = &web_page;
        s.features = &web_tags;
        // Declared last, so it is destroyed first, while the page and the tags that s points to
        // still exist.
        ScopedPlatformServices in_page(s);
        window(1280, c.window_h);
        if (!hud) start();
        // One pixel more is a new size on the same side of 560 (721 or 501), so the layout is
        // worked out with this round's page in place. The overlay is started in the first round
        // and kept for the others.
        window(1280, c.window_h + 1);  // lays out again
        EXPECT_EQ(hud->compact(), c.compact);
    }
}

TEST_F(HudLayout, TurningTheWindowMovesTheRoomButton) {
    view->room_code = "WXYZ";
    local();
    start();
    ASSERT_TRUE(hud->landscape());
    EXPECT_EQ(hud->room_button()->parent(), hud->top_center());
    window(720, 1280);
    EXPECT_FALSE(hud->landscape());
    EXPECT_EQ(hud->room_button()->parent(), hud->top_left());
    EXPECT_EQ(hud->room_button()->index_in_parent(), 2u);  // after the pill and the best bar
    window(1280, 720);
    EXPECT_EQ(hud->room_button()->parent(), hud->top_center());
    // The button still works where it went.
    frame();
    click(hud->room_button());
    EXPECT_EQ(clipboard.get_text(), "WXYZ");
}

TEST_F(HudLayout, CardsAreFittedIntoTheCardAreaWithinTheirClamp) {
    local();
    start();
    view->at(1).alive = false;
    view->snake_died.emit(1, -1, zibble::Vec2{}, 10.0);
    // The death card opens 0.75 s after the death, so it is up and can be measured after 0.8 s.
    run(0.8);
    HudDeathCard& card = *hud->death_card();
    ASSERT_TRUE(card.visible());

    struct Case {
        float w, h, scale;  // scale 0: whatever fits, between the bounds
    };
    // The first window would need a scale below 0.4 and the second one above 1.25, so both stop at
    // the bounds. The third falls between them and shows the fit itself.
    for (const Case c : {Case{300, 200, 0.4f}, Case{4000, 3000, 1.25f}, Case{1000, 500, 0.0f}}) {
        SCOPED_TRACE(c.w);
        window(c.w, c.h);
        const Rect2 area = hud->card_area();
        const Vec2 need = card.card()->combined_minimum_size();
        const float scale = card.holder()->content_scale;
        if (c.scale > 0.0f) {
            EXPECT_FLOAT_EQ(scale, c.scale);
        } else {
            EXPECT_GT(scale, 0.4f);
            EXPECT_LT(scale, 1.25f);
            // The tighter side decides: the smaller ratio of room to need keeps both width and
            // height inside the area.
            EXPECT_NEAR(std::min(area.size.x / need.x, area.size.y / need.y), scale, 1e-4);
        }
        const Rect2 placed = card.card()->global_rect();
        EXPECT_NEAR(placed.center().x, area.center().x, 0.5f);
        EXPECT_NEAR(placed.center().y, area.center().y, 0.5f);
        EXPECT_NEAR(placed.size.x, need.x * scale, 0.5f);
    }
    // Scaled, RESPAWN is pressed where it is seen.
    window(1000, 500);
    // At a scale of about 1 the click would hit the button even if input ignored the scale, so the
    // card must really be smaller here.
    ASSERT_LT(card.holder()->content_scale, 0.99f);
    click(card.respawn_button());
    EXPECT_EQ(view->respawns, 1);
}

TEST_F(HudLayout, ACardThatGrowsIsFittedAgainAtTheEndOfTheFrame) {
    local();
    start();
    press_key(Key::P);
    HudPauseCard& card = *hud->pause_card();
    const Rect2 before = card.card()->global_rect();
    // The window keeps its size, so only the card's own growth can bring about the new fit.
    card.title()->add_font_size_override("font_size", 160);  // a far larger title
    draw_layout();
    frame();
    const Rect2 after = card.card()->global_rect();
    EXPECT_GT(after.size.y, before.size.y);
    EXPECT_NEAR(after.center().y, hud->card_area().center().y, 0.5f);
}

}  // namespace
}  // namespace zibble::ui
