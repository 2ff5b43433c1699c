/*
 * Checks what Native answers when the plugin, one of its methods or the page gives nothing usable,
 * and what it hands on when they do answer. A fixture test calls install to put the fakes behind
 * the platform services, scripts answers on plugin or page, and then reads back the recorded calls
 * or scripts. Native remembers some answers between calls, so the fixture resets that state before
 * and after its tests. The services hold pointers to the fixture's members, which lets a test
 * change tags or plugins after install.
 */
#include "services/native.h"

#include <gtest/gtest.h>

#include "platform/sys/fakes/bridge_fakes.h"

namespace zibble {
namespace {

// Installs a plugin registry, a page and feature tags for one test.
struct NativeFixture : ::testing::Test {
    FakeNativePlugins plugins;
    FakeNativePlugin plugin;
    FakeWebPage page;
    FeatureTags tags{{"mobile", "android"}};
    std::unique_ptr<ScopedPlatformServices> scope;

    // Passing false leaves the registry in place but empty, as in a build without the plugin.
    void install(bool with_plugin = true) {
        if (with_plugin) plugins.add("ZibbleNative", &plugin);
        PlatformServices s;
        s.native = &plugins;
        s.web = &page;
        s.features = &tags;
        scope = std::make_unique<ScopedPlatformServices>(s);
    }
    void SetUp() override { Native::reset_run_state(); }
    void TearDown() override {
        scope.reset();
        Native::reset_run_state();
    }
};

TEST_F(NativeFixture, WithoutThePluginEveryCallFallsBack) {
    install(false);
    EXPECT_FALSE(Native::can_share());
    EXPECT_FALSE(Native::share("t", "x", "u"));
    EXPECT_FALSE(Native::push_supported());
    EXPECT_EQ(Native::push_token(), "");
    EXPECT_EQ(Native::push_platform(), "");  // on Android too
    EXPECT_EQ(Native::push_permission(), "unknown");
    EXPECT_EQ(Native::take_launch_room(), "");
    // The "no" is cached: a plugin registering later is not asked again.
    plugin.define_answer("push_supported", true);
    plugins.add("ZibbleNative", &plugin);
    EXPECT_FALSE(Native::push_supported());
    // The late plugin saw no call at all, so the cached no was the whole answer.
    EXPECT_TRUE(plugin.calls.empty());
}

TEST_F(NativeFixture, AMissingMethodOrANullAnswerFallsBack) {
    install();
    plugin.define_answer("push_permission", nullptr);
    EXPECT_EQ(Native::push_permission(), "unknown");
    EXPECT_EQ(Native::push_token(), "");  // not defined at all
    // Unlike push support, the token and the permission are not cached: an answer defined later
    // shows in the next call.
    plugin.define_answer("push_token", "tok-1");
    EXPECT_EQ(Native::push_token(), "tok-1");
    plugin.define_answer("push_permission", "granted");
    EXPECT_EQ(Native::push_permission(), "granted");
}

TEST_F(NativeFixture, ShareAsksCanShareFirstAndPassesItsArguments) {
    install();
    plugin.define_answer("share", true);
    // An undefined can_share counts as no, so share gives up although the plugin's own share would
    // return true.
    EXPECT_FALSE(Native::share("Zibble Room", "my best", "https://x/b/1"));  // no can_share
    plugin.define_answer("can_share", false);
    EXPECT_FALSE(Native::share("Zibble Room", "my best", "https://x/b/1"));
    plugin.define_answer("can_share", true);
    EXPECT_TRUE(Native::share("Zibble Room", "my best", "https://x/b/1"));
    ASSERT_EQ(plugin.calls.back().method, "share");
    EXPECT_EQ(plugin.calls.back().args,
              (std::vector<std::string>{"Zibble Room", "my best", "https://x/b/1"}));
}

TEST_F(NativeFixture, PushSupportIsAskedOnceAndPermissionRequestedOnce) {
    install();
    int asked = 0;
    plugin.define("push_supported", [&](const std::vector<std::string>&) {
        ++asked;
        return Json(true);
    });
    plugin.define_answer("request_push", nullptr);
    for (int i = 0; i < 3; ++i)
        Native::request_push();
    // The three requests above and this call share a single question to the plugin.
    EXPECT_TRUE(Native::push_supported());
    EXPECT_EQ(asked, 1);
    int requests = 0;
    for (const auto& c : plugin.calls)
        requests += c.method == "request_push";
    EXPECT_EQ(requests, 1);
}

TEST_F(NativeFixture, PushPlatformFallsBackToTheOperatingSystem) {
    install();
    plugin.define_answer("push_platform", "");
    EXPECT_EQ(Native::push_platform(), "android");
    // Assigning to tags switches the system without a new install, and the plugin's empty answer
    // still leads to the fallback.
    tags = FeatureTags({"mobile", "ios"});
    EXPECT_EQ(Native::push_platform(), "ios");
    tags = FeatureTags({"desktop", "linux"});
    EXPECT_EQ(Native::push_platform(), "");
    plugin.define_answer("push_platform", "fcm");
    EXPECT_EQ(Native::push_platform(), "fcm");
}

TEST_F(NativeFixture, LaunchRoomIsCleaned) {
    install();
    plugin.define_answer("take_launch_room", "  ab12 ");
    EXPECT_EQ(Native::take_launch_room(), "AB12");
    // The dash is not stripped out: one bad character inside rejects the whole code.
    plugin.define_answer("take_launch_room", "A-B1");
    EXPECT_EQ(Native::take_launch_room(), "");
}

TEST(NativeCleanRoom, KeepsThreeToEightAsciiLettersAndDigits) {
    // Length counts after trimming, so " ab12 " has four characters and passes. Spaces inside are
    // not trimmed: "a b c" fails although it is five long.
    const std::pair<const char*, const char*> cases[] = {
        {" ab12 ", "AB12"},
        {"\tqwer\n", "QWER"},
        {"abcdefgh", "ABCDEFGH"},
        {"abc", "ABC"},
        {"ab", ""},
        {"abcdefghi", ""},
        {"ab-1", ""},
        {"", ""},
        {"   ", ""},
        {"AB\xC3\x84", ""},  // non-ASCII letter
        {"a b c", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Native::clean_room(in), out) << in;
}

TEST_F(NativeFixture, TheWebBuildSharesThroughThePageAndNeverPushes) {
    tags = FeatureTags({"web"});
    install();
    // The plugin would say yes, so the empty call list below shows that these web calls do not
    // consult it.
    plugin.define_answer("push_supported", true);
    plugin.define_answer("take_launch_room", "ABCD");
    EXPECT_FALSE(Native::push_supported());
    EXPECT_EQ(Native::push_permission(), "unknown");
    EXPECT_EQ(Native::push_token(), "");
    EXPECT_EQ(Native::push_platform(), "");
    EXPECT_EQ(Native::take_launch_room(), "");
    EXPECT_TRUE(plugin.calls.empty());

    page.answer("navigator.share", true);
    EXPECT_TRUE(Native::share("", "a \"quoted\" text\n</script>", "https://x/?a=1&b=2"));
    const std::string& script = page.scripts.back();
    // Arguments arrive as JSON strings: an empty title, the rest escaped.
    EXPECT_NE(script.find(R"(("","a \"quoted\" text\n</script>","https://x/?a=1&b=2"))"),
              std::string::npos)
        << script;
    // An empty string is false in JavaScript, so an empty title is left out of the share data.
    EXPECT_NE(script.find("if(t)d.title=t"), std::string::npos);
}

TEST_F(NativeFixture, OnlyTheBooleanTrueFromThePageCounts) {
    tags = FeatureTags({"web"});
    install();
    // This is the string "true", not the boolean, and it must not pass as a yes.
    page.answer("navigator", "true");
    EXPECT_FALSE(Native::share("t", "x", "u"));
    EXPECT_FALSE(Native::can_share());
}

}  // namespace
}  // namespace zibble
