/*
 * Checks the margins that keep content clear of notches and system bars, given in viewport units
 * as left, top, right, bottom. Native platforms derive them from the display's safe rectangle,
 * browsers from a script run on the page, whose answer is cached against a clock the tests move by
 * hand. Both are scaled by viewport size over source size.
 */
#include <gtest/gtest.h>

#include "platform/engine/viewport.h"
#include "platform/sys/fakes/bridge_fakes.h"
#include "ui/kit/ui_safe_area.h"

namespace zibble::ui {
namespace {

class SafeArea : public ::testing::Test {
  protected:
    void use(std::set<std::string> tags) {
        features = FeatureTags(std::move(tags));
        PlatformServices s;
        s.web = &page;
        s.display = &display;
        s.features = &features;
        services = std::make_unique<ScopedPlatformServices>(s);
        UiSafeArea::set_clock([this] { return now_ms; });
    }
    void TearDown() override {
        services.reset();
        // Removes the clock, which captures this fixture.
        UiSafeArea::set_clock({});
    }
    const Viewport& viewport(float w, float h) {
        // Held by pointer, so references returned earlier survive the vector's growth.
        viewports.push_back(std::make_unique<Viewport>());
        viewports.back()->set_window_size(w, h);
        return *viewports.back();
    }
    std::vector<std::unique_ptr<Viewport>> viewports;

    FakeWebPage page;
    FakeDisplayInfo display;
    FeatureTags features;
    std::unique_ptr<ScopedPlatformServices> services;
    int64_t now_ms = 10000;
};

TEST_F(SafeArea, DesktopsAndMissingViewportsHaveNone) {
    use({"desktop", "pc", "linux"});
    display.screen = {0, 0, 1000, 2000};
    // Would leave 100 pixels at top and bottom, so the zeros below come from the platform being a
    // desktop.
    display.safe = {0, 100, 1000, 1800};
    const Viewport& v = viewport(1280, 720);
    EXPECT_EQ(UiSafeArea::insets(&v), Insets{});
    use({"web"});
    // With no viewport there is nothing to scale to, and the page is not even asked.
    EXPECT_EQ(UiSafeArea::insets(nullptr), Insets{});
    EXPECT_TRUE(page.scripts.empty());
}

TEST_F(SafeArea, NativeInsetsScaleFromWindowPixels) {
    use({"mobile", "android"});
    display.screen = {0, 0, 1000, 2000};
    display.window = {0, 0, 1000, 2000};
    display.safe = {0, 0, 912, 2000};  // ends 88 pixels before the right edge
    const Viewport& half = viewport(500, 1000);
    Insets in = UiSafeArea::insets(&half);
    // 1000 - 912 = 88 window pixels, halved because the viewport is 500 wide for a window of 1000.
    EXPECT_FLOAT_EQ(in.right, 44);
    EXPECT_FLOAT_EQ(in.left, 0);
    display.window = {};  // the screen's size stands in
    // Position and size: the right edge is at 30 + 940 = 970, leaving 30, and the bottom at 60 +
    // 1840 = 1900, leaving 100. Halved, that gives 15, 30, 15, 50.
    display.safe = {30, 60, 940, 1840};
    in = UiSafeArea::insets(&half);
    EXPECT_EQ(in, (Insets{15, 30, 15, 50}));
    // An empty safe rectangle counts as no information, not as a margin over the whole width.
    display.safe = {0, 0, 0, 2000};
    EXPECT_EQ(UiSafeArea::insets(&half), Insets{});
}

TEST_F(SafeArea, ThePageIsProbedAtMostEveryTwoSeconds) {
    use({"web", "web_ios"});
    // Four insets, then the page's width and height: the left one becomes 47 × 1280 / 390 =
    // 154.26.
    page.answer("safe-area-inset", "47,20,0,34,390,844");
    const Viewport& wide = viewport(1280, 720);
    Insets in = UiSafeArea::insets(&wide);
    EXPECT_NEAR(in.left, 154.26, 0.01);
    EXPECT_NEAR(in.top, 20.0 * 720 / 844, 1e-4);
    EXPECT_NEAR(in.bottom, 34.0 * 720 / 844, 1e-4);
    ASSERT_EQ(page.scripts.size(), 1u);
    // Within 2 s the answer stands, scaled for the earlier size.
    now_ms += 1999;
    const Viewport& narrow = viewport(640, 720);
    EXPECT_EQ(UiSafeArea::insets(&narrow), in);
    EXPECT_EQ(page.scripts.size(), 1u);
    // Exactly 2000 ms after the probe the answer has expired, and the new one is scaled for the
    // narrow viewport.
    now_ms += 1;
    EXPECT_NEAR(UiSafeArea::insets(&narrow).left, 47.0 * 640 / 390, 1e-3);
    EXPECT_EQ(page.scripts.size(), 2u);
}

TEST_F(SafeArea, BadPageAnswersGiveZerosAndAreCachedToo) {
    use({"web"});
    const Viewport& v = viewport(1280, 720);
    for (const Json& answer :
         {Json(nullptr), Json("1,2,3"), Json(7), Json("0,0,0,0,1,1"), Json("x,2,3,4,0,0")}) {
        page = FakeWebPage();
        page.answer("safe-area-inset", answer);
        // Beyond the 2 s cache, so each answer is really fetched.
        now_ms += 5000;
        const Insets in = UiSafeArea::insets(&v);
        if (answer == Json("x,2,3,4,0,0")) {
            // A field that is not a number counts as 0; sizes at least 1.
            EXPECT_EQ(in, (Insets{0, 2 * 720.0f, 3 * 1280.0f, 4 * 720.0f}));
        } else {
            EXPECT_EQ(in, Insets{});
        }
        // A second call must not probe again, even when the answer was unusable.
        EXPECT_EQ(UiSafeArea::insets(&v), in);
        EXPECT_EQ(page.scripts.size(), 1u);
    }
}

}  // namespace
}  // namespace zibble::ui
