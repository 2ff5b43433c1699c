/*
 * Checks which vibrations reach the device for each kind of platform, and when. Two separate
 * clocks are at work: the gaps between taps and ticks follow now_ms, which tests move by hand,
 * while the later steps of a pattern follow the tree's time, which moves only by iteration. On a
 * native device the pulses are recorded by the fake vibrator; in a browser they become scripts
 * recorded by the fake page. A test picks the platform with use(), which also starts the haptics
 * state afresh.
 */
#include "ui/kit/haptics.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/sys/fakes/bridge_fakes.h"
#include "ui/kit/ui_profile.h"

namespace zibble::ui {
namespace {

// A device of a given kind, with a recording vibrator and page.
class Vibration : public test::KitTest {
  protected:
    void use(std::set<std::string> tags) {
        features = FeatureTags(std::move(tags));
        // The old scope has to end first: left to the assignment below, the new one would be built
        // before the old one is destroyed.
        services.reset();
        PlatformServices s;
        s.vibrator = &vibrator;
        s.web = &page;
        s.features = &features;
        services = std::make_unique<ScopedPlatformServices>(s);
        // Resetting also forgets the cached support level, so one test can go through several
        // platforms.
        Haptics::reset([this] { return now_ms; });
    }
    void SetUp() override {
        KitTest::SetUp();
        UiProfile::haptics = true;
        use({"mobile", "android"});
    }
    void TearDown() override {
        services.reset();
        // Drops the clock, which captures this fixture and would outlive it.
        Haptics::reset();
        UiProfile::haptics = true;
        KitTest::TearDown();
    }
    // Runs the tree up to `seconds` after the start in 1 ms steps.
    void run_until(double seconds) {
        while (tree.time() < seconds - 1e-9)
            tree.iteration(0.001);
    }
    // Plays one named effect and returns when each of its pulses was first seen, in seconds from
    // the call. Pulses already recorded are skipped by starting at the present count, and a pulse
    // sent within the call itself counts as 0.
    std::vector<double> pulse_times_of(void (*named)(), double until) {
        std::vector<double> times;
        const std::size_t start = vibrator.pulses.size();
        const double t0 = tree.time();
        named();
        std::size_t seen = start;
        while (tree.time() - t0 < until) {
            for (; seen < vibrator.pulses.size(); ++seen)
                times.push_back(tree.time() - t0);
            tree.iteration(0.001);
        }
        return times;
    }

    FakeVibrator vibrator;
    FakeWebPage page;
    FeatureTags features;
    std::unique_ptr<ScopedPlatformServices> services;
    int64_t now_ms = 5000;
};

TEST_F(Vibration, SupportByPlatform) {
    struct Case {
        std::set<std::string> tags;
        const char* page_answer;  // null: the page is not asked
        int level;
    };
    // Level 0 is no vibration, 1 the native vibrator, 2 the page. Only mobile browsers are asked,
    // and the answer is read by value: true and 1 mean yes, while the string "false" means no.
    const Case cases[] = {
        {{"desktop", "pc", "linux"}, nullptr, 0},
        {{"web"}, nullptr, 0},  // a desktop browser
        {{"web", "web_android", "web_mobile"}, "true", 2},
        {{"web", "web_ios"}, "\"false\"", 0},
        {{"web", "web_ios"}, "1", 2},
        {{"mobile", "android"}, nullptr, 1},
        {{"mobile", "ios"}, nullptr, 1},
    };
    for (const Case& c : cases) {
        page.scripts.clear();
        // Assigned in place, so the pointer handed to the services stays valid while answers and
        // scripts start empty.
        page = FakeWebPage();
        if (c.page_answer) page.answer("vibrate", *parse_json(c.page_answer));
        use(c.tags);
        EXPECT_EQ(Haptics::support(), c.level) << *c.tags.begin();
        EXPECT_EQ(page.scripts.size(), c.page_answer ? 1u : 0u);
        EXPECT_EQ(Haptics::support(), c.level);  // asked once
        EXPECT_LE(page.scripts.size(), 1u);
    }
}

TEST_F(Vibration, TheSwitchStopsEverythingAndIsReadEachTime) {
    EXPECT_TRUE(Haptics::enabled());
    UiProfile::haptics = false;
    EXPECT_FALSE(Haptics::enabled());
    Haptics::light();
    Haptics::celebrate();
    Haptics::tap();  // starts the tap gap all the same
    EXPECT_TRUE(vibrator.pulses.empty());
    UiProfile::haptics = true;
    now_ms += 30;
    // 30 ms after the tap made with the switch off: still inside the gap which that tap began.
    Haptics::tap();
    EXPECT_TRUE(vibrator.pulses.empty());
    // 61 ms after the first tap but only 31 after the refused one, so a refused tap does not
    // restart the gap.
    now_ms += 31;
    Haptics::tap();
    ASSERT_EQ(vibrator.pulses.size(), 1u);
    EXPECT_EQ(vibrator.pulses[0].ms, 10);
    EXPECT_DOUBLE_EQ(vibrator.pulses[0].amplitude, 0.25);
}

TEST_F(Vibration, TapsAndTicksKeepTheirGaps) {
    Haptics::tap();
    now_ms += 50;
    Haptics::tap();
    EXPECT_EQ(vibrator.pulses.size(), 1u);
    now_ms += 11;  // 61 after the first
    Haptics::tap();
    EXPECT_EQ(vibrator.pulses.size(), 2u);

    vibrator.pulses.clear();
    Haptics::tick();
    now_ms += 100;
    Haptics::tick();
    // 120 ms after the first tick this one plays, though the refused tick was only 20 ms ago.
    now_ms += 20;
    Haptics::tick();
    ASSERT_EQ(vibrator.pulses.size(), 2u);
    EXPECT_EQ(vibrator.pulses[0].ms, 8);
    EXPECT_DOUBLE_EQ(vibrator.pulses[0].amplitude, 0.15);
}

TEST_F(Vibration, PulsesAreClampedAndRisingGrows) {
    Haptics::pulse(10, 0.01);
    Haptics::pulse(10, 3.0);
    // The strength is held to at most 1, so 2.0 plays as 1.0. Length runs from 10 to 26 ms: 10 +
    // 16 × 0.5 = 18 for the middle one.
    Haptics::rising(2.0);
    Haptics::rising(0.5);
    Haptics::rising(0.0);
    ASSERT_EQ(vibrator.pulses.size(), 5u);
    EXPECT_DOUBLE_EQ(vibrator.pulses[0].amplitude, 0.05);
    EXPECT_DOUBLE_EQ(vibrator.pulses[1].amplitude, 1.0);
    EXPECT_EQ(vibrator.pulses[2].ms, 26);
    EXPECT_DOUBLE_EQ(vibrator.pulses[2].amplitude, 0.75);
    EXPECT_EQ(vibrator.pulses[3].ms, 18);
    EXPECT_EQ(vibrator.pulses[4].ms, 10);
}

TEST_F(Vibration, PatternStepsRunOnTimersThatIgnoreThePause) {
    tree.set_paused(true);
    // Lengths alternate between buzz and pause: 30 on, 20 off, 30 on. The first pulse goes out at
    // once and the second is due at 30 + 20 = 50 ms, hence the looks at 49 and 51.
    Haptics::pattern({30, 20, 30});
    ASSERT_EQ(vibrator.pulses.size(), 1u);
    EXPECT_DOUBLE_EQ(vibrator.pulses[0].amplitude, 0.6);
    run_until(0.049);
    EXPECT_EQ(vibrator.pulses.size(), 1u);
    run_until(0.051);
    ASSERT_EQ(vibrator.pulses.size(), 2u);
    EXPECT_EQ(vibrator.pulses[1].ms, 30);

    struct Named {
        void (*fn)();
        std::vector<double> starts;
    };
    const Named named[] = {
        {Haptics::celebrate, {0, 0.07, 0.14, 0.24}},
        {Haptics::nuke, {0, 0.24, 0.41}},
        {Haptics::kill, {0, 0.082}},
    };
    for (const Named& n : named) {
        const auto times = pulse_times_of(n.fn, 0.6);
        ASSERT_EQ(times.size(), n.starts.size());
        // Times are seen in 1 ms steps, so a start may read one step late; the half step more
        // takes up rounding.
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], n.starts[i], 0.0015);
    }
    vibrator.pulses.clear();
    Haptics::celebrate();
    run_until(tree.time() + 0.3);
    ASSERT_EQ(vibrator.pulses.size(), 4u);
    EXPECT_DOUBLE_EQ(vibrator.pulses[3].amplitude, 1.0);
    EXPECT_EQ(vibrator.pulses[3].ms, 60);
}

TEST_F(Vibration, ThePageGetsWholePatternsAndNoAmplitudes) {
    page.answer("typeof", true);
    use({"web", "web_android"});
    ASSERT_EQ(Haptics::support(), 2);
    // Asking for support ran a script of its own, which would otherwise be counted below.
    page.scripts.clear();
    Haptics::nuke();
    Haptics::light();
    ASSERT_EQ(page.scripts.size(), 2u);
    // One script carries the whole pattern, pauses included. The native starts of 0.24 and 0.41 s
    // above follow from the same numbers: 180 + 60 = 240, then 240 + 120 + 50 = 410.
    EXPECT_EQ(page.scripts[0], "navigator.vibrate([180,60,120,50,260])");
    EXPECT_EQ(page.scripts[1], "navigator.vibrate(14)");
    EXPECT_TRUE(vibrator.pulses.empty());
}

}  // namespace
}  // namespace zibble::ui
