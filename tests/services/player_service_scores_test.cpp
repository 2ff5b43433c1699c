/*
 * Checks how finished runs become a best score and queued uploads. record_run compares the rounded
 * mass with the best known from this device and the server, and an offline run above the start
 * mass is also added to the pending list in the profile file. With an identity, the frames run by
 * settle() and pass() post that list from the front, one item after another. A failed post leaves
 * its item first in line, a refused one drops it, and a best in the answer updates the service's
 * own.
 */
#include "core/game_config.h"
#include "services/player_service_fixture.h"

namespace zibble::test {
namespace {

TEST_F(PlayerServiceTest, OnlyOfflineRunsAboveTheStartMassAreQueued) {
    // The cases below sit right at a start mass of 10, so an override left by another test would
    // shift them.
    GameConfig::reset_overrides();
    ASSERT_EQ(GameConfig::START_MASS, 10.0);
    auto& s = make();
    struct Case {
        double mass;
        bool online;
        bool queued;
    };
    // The rounded mass decides: 10.4 becomes 10, which is not above the start mass, while 10.5
    // becomes 11 and is queued.
    for (const Case c : {Case{10.4, false, false}, Case{10.5, false, true},
                         Case{500.0, true, false}, Case{-3.0, false, false}}) {
        // The first run may find no profile file yet, so a missing one counts as an empty list.
        const std::size_t before =
            ProfileFile::read().value_or(ConfigFile()).get_array("pending", "scores").size();
        s.record_run("endless", c.mass, 1, c.online);
        const std::size_t after = ProfileFile::read()->get_array("pending", "scores").size();
        EXPECT_EQ(after - before, c.queued ? 1u : 0u) << c.mass;
    }
    const Json item = ProfileFile::read()->get_array("pending", "scores")[0];
    EXPECT_EQ(item["mode"], "endless");
    EXPECT_EQ(item["mass"], 11);
    EXPECT_EQ(item["kills"], 1);
    const std::string at = item["played_at"];
    // Twenty characters fit a UTC time in whole seconds, in the form YYYY-MM-DDTHH:MM:SSZ.
    ASSERT_EQ(at.size(), 20u) << at;
    EXPECT_EQ(at[10], 'T');
    EXPECT_EQ(at.back(), 'Z');
    // The online run still counts as the local best.
    EXPECT_EQ(s.best("endless"), 500);
}

TEST_F(PlayerServiceTest, RecordRunComparesWithTheCombinedBest) {
    ProfileFile::update([](ConfigFile& f) {
        f.set_value("best", "endless", 20);
        f.set_value("best", "server_endless", 100);
    });
    auto& s = make();
    std::vector<std::pair<std::string, int>> changed;
    s.best_changed.connect([&](const std::string& m, int b) { changed.emplace_back(m, b); });
    EXPECT_FALSE(s.record_run("endless", 60.0, 0, true));  // above local, below server
    // 60 beats the local 20, so the signal fires, but it carries the combined best, which is still
    // the server's 100.
    EXPECT_EQ(changed, (std::vector<std::pair<std::string, int>>{{"endless", 100}}));
    EXPECT_TRUE(s.record_run("endless", 100.5, 0, true));  // rounds to 101
    EXPECT_EQ(s.best("endless"), 101);
    EXPECT_EQ(s.best("rush"), 0);
    EXPECT_EQ(s.best("other"), 0);
    // A mode the service does not know sets no record, however large the mass.
    EXPECT_FALSE(s.record_run("other", 1000.0, 0, false));
}

TEST_F(PlayerServiceTest, TheQueueUploadsOneItemAtATimeInOrder) {
    write_identity("p7", "t7");
    server.on("/api/v1/scores", [](const Req& r) {
        const Json item = parse_json(r.body).value_or(Json());
        // The answer is one above the mass sent, so a best of 51 can only come from the server.
        // The endless value sits directly under "best", while rush has an object of its own.
        return Reply::json(R"({"best":{"mass":)" + std::to_string(item.value("mass", 0) + 1) +
                           R"(,"rush":{"mass":300}}})");
    });
    auto& s = make();
    s.record_run("endless", 40, 2, false);
    s.record_run("endless", 50, 3, false);
    settle();
    const auto posts = sent("POST", "/scores");
    ASSERT_EQ(posts.size(), 2u);
    // Comparing the raw text also fixes the order of the keys and masses without a decimal point.
    EXPECT_EQ(posts[0].body, R"({"mode":"endless","mass":40,"kills":2,"played_at":")" +
                                 body_of(posts[0])["played_at"].get<std::string>() + "\"}");
    EXPECT_EQ(body_of(posts[1])["mass"], 50);
    EXPECT_EQ(posts[0].header("Authorization"), "Bearer t7");
    EXPECT_EQ(s.best("endless"), 51);  // the server's answer
    EXPECT_EQ(s.best("rush"), 300);
    EXPECT_TRUE(ProfileFile::read()->get_array("pending", "scores").empty());
}

TEST_F(PlayerServiceTest, FailedUploadsBackOffAndRefusedItemsAreDropped) {
    write_identity("p7", "t7");
    // The first item uses up 500, 500 and 400, and the second gets a 200. The last entry stays
    // unused unless a fifth request is sent.
    std::vector<int> statuses = {500, 500, 400, 200, 200};
    std::size_t answered = 0;
    server.on("/api/v1/scores", [&](const Req&) {
        const int st = answered < statuses.size() ? statuses[answered] : 200;
        ++answered;
        return Reply::json("{}", st);
    });
    auto& s = make();
    s.submit_offline_score("rush", 30, 0);
    s.submit_offline_score("rush", 31, 0);
    settle();
    EXPECT_EQ(answered, 1u);  // 500: the item stays first
    EXPECT_EQ(ProfileFile::read()->get_array("pending", "scores").size(), 2u);
    pass(4.75);
    EXPECT_EQ(answered, 1u);
    pass(0.25);  // 5 s: second try, 500 again
    EXPECT_EQ(answered, 2u);
    pass(10.0);  // 10 s later: 400 drops the first item, the next goes at once
    EXPECT_EQ(answered, 4u);
    const auto posts = sent("POST", "/scores");
    EXPECT_EQ(body_of(posts[2])["mass"], 30);
    EXPECT_EQ(body_of(posts[3])["mass"], 31);
    EXPECT_TRUE(ProfileFile::read()->get_array("pending", "scores").empty());
}

TEST_F(PlayerServiceTest, TheQueueKeepsTheNewestTwentyAcrossRuns) {
    server.on("/api/v1/players", Reply::json("{}", 503));  // no identity: nothing leaves
    auto& s = make();
    // Masses 100 to 120 make 21 items, one over the limit, so the oldest goes and 101 comes first.
    for (int i = 0; i < 21; ++i)
        s.record_run("endless", 100 + i, i, false);
    settle();
    PlayerService::destroy_service();
    auto& next = make();
    (void)next;
    const Json scores = ProfileFile::read()->get_array("pending", "scores");
    ASSERT_EQ(scores.size(), 20u);
    EXPECT_EQ(scores[0]["mass"], 101);
    EXPECT_EQ(scores[19]["mass"], 120);
}

}  // namespace
}  // namespace zibble::test
