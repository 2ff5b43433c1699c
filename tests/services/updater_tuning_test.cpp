/*
 * Checks the tuning side of the updater: a document cached on disk is applied as soon as run is
 * called, a fetched one replaces it if it arrives within the 4 s wait, and a later one is cached
 * for the next launch. The tests script the server, launch, and read the config version,
 * GameConfig, the log and the cache file. The last test covers when patches are enabled and how
 * the setup's defaults are filled.
 */
#include "services/updater_fixture.h"

namespace zibble::test {
namespace {

const char* DOC5 = R"({"version":5,"tuning":{"BASE_SPEED":300,"BOOST_SPEED":600}})";
// Lacks BOOST_SPEED, so going from 5 to 6 shows whether overrides are replaced or merged.
const char* DOC6 = R"({"version":6,"tuning":{"BASE_SPEED":320}})";

TEST_F(UpdaterTest, NoCacheAndNoAnswerEndsAfterTheBudgetAndALateDocumentWaitsForTheNextLaunch) {
    Reply late = Reply::json(DOC6);
    late.held = true;
    server.on("/config/remote.json", late);
    server.on("/ota/manifest.json", Reply::json("{}", 404));
    auto& u = launch();
    std::vector<bool> label;
    u.label_changed.connect([&](bool on) { label.push_back(on); });
    int finished = 0;
    u.finished.connect([&] { ++finished; });
    // The trailing slash must not end up doubled in the request paths: release_held below finds
    // the config request, so its path matched.
    u.run(server.url() + "/");
    EXPECT_FALSE(u.done());
    double shown_at = -1;
    ASSERT_TRUE(poll_until([&] { return u.done(); },
                           [&] {
                               frame();
                               // Keeps the first moment of visibility, in seconds from the clock's
                               // start at 10.
                               if (u.label_visible() && shown_at < 0) shown_at = now - 10.0;
                           }));
    EXPECT_NEAR(now - 10.0, 4.0, 0.051);
    EXPECT_NEAR(shown_at, 0.5, 0.051);
    EXPECT_EQ(label, (std::vector<bool>{true, false}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(u.config_version(), 0);
    ASSERT_FALSE(u.log_lines().empty());
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(u.log_lines().back().rfind("boot check 4.0", 0), 0u) << u.log_lines().back();

    // At 6 s the document arrives: cached, not applied.
    now += 2.0;
    ASSERT_EQ(server.release_held(), 1u);
    settle();
    EXPECT_EQ(GameConfig::BASE_SPEED, 281.0);
    EXPECT_EQ(u.config_version(), 0);
    EXPECT_EQ(parse_json(read_file(base() + "remote_config.json").value_or("")), parse_json(DOC6));
    // A second run does nothing.
    const auto lines = u.log_lines().size();
    u.run(server.url());
    EXPECT_EQ(u.log_lines().size(), lines);
    EXPECT_EQ(finished, 1);

    // The next launch applies it first thing.
    server.on("/config/remote.json", Reply::json("{}", 503));
    auto& next = launch();
    next.run(server.url());
    EXPECT_EQ(next.config_version(), 6);
    EXPECT_EQ(GameConfig::BASE_SPEED, 320.0);
}

TEST_F(UpdaterTest, TheCachedDocumentThenTheFetchedOneEachReplacingTheLast) {
    ASSERT_TRUE(write_file_atomic(base() + "remote_config.json", DOC5));
    server.on("/config/remote.json", Reply::json(DOC6));
    auto& u = launch({});
    u.run(server.url());
    EXPECT_EQ(u.config_version(), 5);  // the cache, at once
    EXPECT_EQ(GameConfig::BOOST_SPEED, 600.0);
    boot();
    EXPECT_EQ(u.config_version(), 6);
    EXPECT_EQ(GameConfig::BASE_SPEED, 320.0);
    EXPECT_EQ(GameConfig::BOOST_SPEED, 562.0);  // only in 5: back at its default
    EXPECT_TRUE(logged("remote config v6: 1 overrides"));
    EXPECT_FALSE(u.label_visible());
    EXPECT_EQ(u.version_label(), "1.4.0 c6");
}

TEST_F(UpdaterTest, FetchedDocumentsTable) {
    struct Case {
        const char* name;
        Reply reply;
        bool cached;
        int64_t version;
    };
    Reply gz = Reply::json(DOC6);
    gz.gzip = true;
    // Compresses to a few hundred bytes, decodes past the cap.
    Reply bomb = Reply::json(R"({"version":7,"pad":")" + std::string(300000, ' ') + "\"}");
    bomb.gzip = true;
    // A lower version is accepted, so a published step back takes effect. The refused rows keep
    // version 5, which came from the cache, and leave the cached document as it was.
    const Case cases[] = {
        {"gzip", gz, true, 6},
        {"lower version", Reply::json(R"({"version":2,"tuning":{}})"), true, 2},
        {"array tuning", Reply::json(R"({"version":8,"tuning":[1,2]})"), false, 5},
        {"text version", Reply::json(R"({"version":"9"})"), false, 5},
        {"not json", Reply::json("{oops"), false, 5},
        {"decodes past the cap", bomb, false, 5},
        {"not found", Reply::json(DOC6, 404), false, 5},
        {"garbage", Reply::garbage(), false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewritten per row, since an accepted document overwrites the cache.
        ASSERT_TRUE(write_file_atomic(base() + "remote_config.json", DOC5));
        server.on("/config/remote.json", c.reply);
        auto& u = launch({});
        boot();
        EXPECT_EQ(u.config_version(), c.version);
        const auto cache = parse_json(read_file(base() + "remote_config.json").value_or(""));
        EXPECT_EQ(cache != parse_json(DOC5), c.cached);
    }
    // This line stems from the "not found" row, which is not the last one, so all printed lines
    // are searched.
    EXPECT_NE(std::find(printed.begin(), printed.end(),
                        "[updater] /config/remote.json: no answer (result 0, http 404)"),
              printed.end());
}

TEST_F(UpdaterTest, AnswersWithinHalfASecondNeverShowTheLabel) {
    server.on("/config/remote.json", Reply::json(DOC6));
    server.on("/ota/manifest.json", Reply::json("{}"));
    auto& u = launch();
    int shown = 0;
    // Adds 1 for switching on and 0 for switching off.
    u.label_changed.connect([&](bool on) { shown += on; });
    EXPECT_LT(boot(), 0.5);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(server.count("/ota/manifest.json"), 1u);
}

TEST_F(UpdaterTest, NoOriginEndsTheWaitAtOnce) {
    auto& u = launch();
    // Without an origin, run finishes the wait by itself, no frame needed, and sends nothing.
    u.run("");
    EXPECT_TRUE(u.done());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdaterTest, TheServersTuningFile) {
    auto& u = launch({"--server"});
    // The result is the number of overrides applied, 0 for a missing file and -1 for an unusable
    // one. A missing file is also silent in the log, while a bad one is reported.
    EXPECT_EQ(u.apply_config_file(dir.file("missing.json")), 0);
    EXPECT_TRUE(u.log_lines().empty());
    ASSERT_TRUE(write_file_atomic(dir.file("bad.json"), R"({"tuning":"no"})"));
    EXPECT_EQ(u.apply_config_file(dir.file("bad.json")), -1);
    EXPECT_TRUE(logged("config " + dir.file("bad.json") + ": v0, 0 overrides"));
    ASSERT_TRUE(write_file_atomic(dir.file("good.json"), DOC5));
    EXPECT_EQ(u.apply_config_file(dir.file("good.json")), 2);
    EXPECT_EQ(u.config_version(), 5);
    EXPECT_EQ(printed.back(), "[updater] config " + dir.file("good.json") + ": v5, 2 overrides");
}

TEST_F(UpdaterTest, WhenPatchesAreUsed) {
    struct Case {
        std::vector<std::string> args;
        std::set<std::string> tags;
        bool enabled;
    };
    // Patches need either the template tag or --ota. Refusals win over both: --no-ota, --server,
    // and the web and dedicated_server tags, the last three even with --ota given.
    const Case cases[] = {
        {{}, {"desktop"}, false},
        {{"--ota"}, {"desktop"}, true},
        {{}, {"desktop", "template"}, true},
        {{"--no-ota"}, {"desktop", "template"}, false},
        {{"--server", "--ota"}, {"desktop"}, false},
        {{"--ota"}, {"web", "template"}, false},
        {{"--ota"}, {"dedicated_server", "template"}, false},
    };
    for (const Case& c : cases) {
        Updater u(setup(c.args, FeatureTags(c.tags)));
        EXPECT_EQ(u.patches_enabled(), c.enabled) << ::testing::PrintToString(c.args);
    }
    Updater dir_arg(setup({"--ota-dir=/a/", "--ota-dir=/b//"}));
    EXPECT_EQ(dir_arg.base_dir(), "/b//");  // the last wins, one slash removed, one added
    Updater defaults(setup({}));
    EXPECT_EQ(defaults.base_dir(), base());
    UpdaterSetup bare = setup({});
    bare.app_version.clear();
    EXPECT_EQ(Updater(bare).app_version(), "0.0.0");
}

}  // namespace
}  // namespace zibble::test
