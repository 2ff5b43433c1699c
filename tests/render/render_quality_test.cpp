/*
 * Checks how the quality level is picked: from the command-line arguments, from the query of the
 * web page, or else from the platform's feature tags. Detection takes all three as parameters, so
 * a table of cases covers it, with a fake page answering in place of a browser. The second test
 * covers the level the program holds for its whole run.
 */
#include "render/render_quality.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/sys/bridges.h"
#include "platform/sys/fakes/bridge_fakes.h"

namespace zibble::test {
namespace {

TEST(RenderQuality, DetectionRules) {
    struct Case {
        std::vector<std::string> args;
        std::set<std::string> tags;
        std::optional<Json> query;  // the page's answer, when there is a page
        int want;
    };
    // A value other than high or low is passed over, so medium on a mobile ends at the mobile's
    // low. Of several arguments the first valid one counts, while a query that names both levels
    // gives low although high stands first.
    const std::vector<Case> cases = {
        {{}, {"desktop", "pc", "linux"}, std::nullopt, RenderQuality::HIGH},
        {{"--quality=low"}, {"desktop"}, std::nullopt, RenderQuality::LOW},
        {{"--quality=high"}, {"mobile", "android"}, std::nullopt, RenderQuality::HIGH},
        {{"--x", "--quality=low", "--quality=high"}, {"desktop"}, std::nullopt, RenderQuality::LOW},
        {{"--quality=medium"}, {"mobile"}, std::nullopt, RenderQuality::LOW},
        {{}, {"web"}, Json("?quality=high&quality=low"), RenderQuality::LOW},
        {{}, {"web", "web_android"}, Json("?quality=high"), RenderQuality::HIGH},
        {{}, {"web", "web_android"}, Json(""), RenderQuality::LOW},
        {{}, {"web", "web_ios"}, Json(nullptr), RenderQuality::LOW},
        {{}, {"web"}, Json(""), RenderQuality::HIGH},
        {{}, {"web"}, Json(42), RenderQuality::HIGH},
        // Only the web build asks its page.
        {{}, {"desktop"}, Json("?quality=low"), RenderQuality::HIGH},
    };
    for (const Case& c : cases) {
        FakeWebPage page;
        // A stored Json(nullptr) is a page that answers null; std::nullopt means no page at all,
        // and detection then gets a null pointer.
        if (c.query) page.answer("location.search", *c.query);
        EXPECT_EQ(RenderQuality::detect(c.args, FeatureTags(c.tags), c.query ? &page : nullptr),
                  c.want)
            << (c.args.empty() ? "" : c.args.back()) << " " << (c.query ? c.query->dump() : "-");
    }
}

TEST(RenderQuality, DecidedOnceForTheRun) {
    const int first = RenderQuality::level();
    EXPECT_EQ(RenderQuality::level(), first);
    EXPECT_EQ(RenderQuality::is_high(), first == RenderQuality::HIGH);
}

}  // namespace
}  // namespace zibble::test
