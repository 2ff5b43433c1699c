/*
 * Runs the player service against a fake HTTP server and checks what it sends, what it signals and
 * what it leaves in the profile file. Each test arranges the identity, session or platform tags
 * and then drives the service with frame(), pass() and settle(), so that a wait of minutes can be
 * pinned to a quarter of a second. Where a test changes identity midway, it calls
 * destroy_service() and make() again, because the running service was built without it. Several
 * server handlers read local variables by reference, which lets a test change the answers between
 * polls.
 */
#include "services/player_service_fixture.h"

namespace zibble::test {
namespace {

// The first friend carries presence fields beside a lasting one ("best"), so a test can tell what
// the cache drops from what it keeps. The slash in "f/2" is there for the path encoding check when
// that friend is hidden.
constexpr const char* FRIENDS = R"({"friends":[
    {"player_id":"f1","name":"Ann","online":true,"in_room":true,"room":"ABCD","best":10},
    {"player_id":"f/2","name":"Bo","online":false}],
  "me":{"player_id":"p7","online":true,"room":"ABCD"}})";

TEST_F(PlayerServiceTest, FriendsComeFromTheCacheFirstAndNeverShowPresenceFromIt) {
    write_identity("p7", "t7");
    server.on("/api/v1/friends", Reply::json(FRIENDS));
    auto& s = make();
    std::vector<std::pair<std::string, Json>> loaded;
    s.friends_loaded.connect(
        [&](const std::string& key, const Json& data) { loaded.emplace_back(key, data); });
    s.get_friends("week", "rush");
    settle();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(sent("GET", "/friends")[0].target, "/api/v1/friends?period=week&mode=rush");
    // Period and mode joined by a colon form the key, both in the signal and in the cache section
    // of the profile.
    EXPECT_EQ(loaded[0].first, "week:rush");
    EXPECT_EQ(loaded[0].second["friends"][0]["online"], true);  // the fresh answer, whole

    // Presence goes stale, so the stored copy loses it in the friend entries and in "me" alike,
    // while "best" stays. The signal above still carried the answer with presence in it.
    const Json cached = ProfileFile::read()->get_object("cache", "friends")["week:rush"];
    EXPECT_FALSE(cached["friends"][0].contains("online"));
    EXPECT_FALSE(cached["friends"][0].contains("room"));
    EXPECT_FALSE(cached["me"].contains("online"));
    EXPECT_EQ(cached["friends"][0]["best"], 10);

    // Offline: the cached list, at the end of the frame, then the failure.
    server.on("/api/v1/friends", Reply::close());
    std::vector<std::string> failed;
    s.friends_failed.connect(
        [&](const std::string&, const std::string& r) { failed.push_back(r); });
    s.get_friends("week", "rush");
    // Still one: the cached list is not signalled from inside the call, so a caller may connect or
    // update its own state right after asking.
    EXPECT_EQ(loaded.size(), 1u);
    frame();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_FALSE(loaded[1].second["friends"][0].contains("in_room"));
    settle();
    EXPECT_EQ(failed, std::vector<std::string>{"offline"});

    server.on("/api/v1/friends", Reply::json("{}", 502));
    // The server did answer this time, so the reason is built from the status, 502 giving
    // "error_502", where a dropped connection gave "offline".
    s.get_friends("all", "endless", false);
    settle();
    EXPECT_EQ(failed.back(), "error_502");

    // Hiding a friend takes it out of every cached list and tells the server.
    s.hide_friend("f/2");
    settle();
    // The id has to stay one path segment: sent raw, "f/2" would read as two.
    EXPECT_EQ(sent("DELETE", "/friends/f%2F2").size(), 1u);
    EXPECT_EQ(ProfileFile::read()->get_object("cache", "friends")["week:rush"]["friends"].size(),
              1u);
}

TEST_F(PlayerServiceTest, LargeCachedBoardsStillLeaveAProfileTheNextRunReads) {
    // As an earlier run left it: two boards, each within the answer cap, cached
    // together make a file larger than any single answer.
    write_identity("p7", "t7");
    // Each name is 9/16 of the cap, so one board fits within it while two come to 18/16 and exceed
    // it. A reader that applied the answer cap to the whole profile would fail on this file.
    const std::string big(PlayerService::MAX_ANSWER_BYTES * 9 / 16, 'x');
    const Json board = {{"friends", Json::array({{{"player_id", "f1"}, {"name", big}}})}};
    ProfileFile::update([&](ConfigFile& f) {
        f.set_value("best", "endless", 40);
        f.set_value("cache", "friends", Json{{"all:endless", board}, {"week:endless", board}});
    });
    // Guards the test itself: if the file were no larger than the cap, the checks below would
    // prove nothing.
    ASSERT_GT(profile_text().size(), PlayerService::MAX_ANSWER_BYTES);

    auto& s = make();
    EXPECT_TRUE(s.has_identity());
    EXPECT_EQ(s.player_id(), "p7");
    EXPECT_EQ(s.best("endless"), 40);
    // 41 beats the stored 40, so the run gives the service something to save over the large file.
    s.record_run("endless", 41.0, 1, true);  // a save keeps the file in place
    for (const auto& line : logged)
        EXPECT_EQ(line.find("could not be read"), std::string::npos) << line;
}

TEST_F(PlayerServiceTest, FriendsWithoutIdentityAnswerTheCacheThenNoIdentity) {
    // The raw answer is stored here with its presence fields still in it. The signal must come
    // without "online", so presence is stripped when the cache is read too, and not just when it
    // is written.
    ProfileFile::update([](ConfigFile& f) {
        f.set_value("cache", "friends",
                    Json{{"all:endless", parse_json(FRIENDS).value_or(Json())}});
    });
    // The creation request never gets its answer, so no identity can arrive during the test and
    // change the outcome.
    server.on("/api/v1/players", Reply::hang());
    auto& s = make();
    std::vector<std::string> order;
    s.friends_loaded.connect([&](const std::string&, const Json& d) {
        order.push_back("loaded");
        EXPECT_FALSE(d["friends"][0].contains("online"));
    });
    s.friends_failed.connect([&](const std::string&, const std::string& r) { order.push_back(r); });
    s.get_friends("all", "endless");
    EXPECT_TRUE(order.empty());
    frame();
    // Both signals come in the same frame, list first, so a screen can show the cached friends
    // before it learns of the failure.
    EXPECT_EQ(order, (std::vector<std::string>{"loaded", "no_identity"}));
    // A guest creation started.
    EXPECT_TRUE(poll_until([&] { return server.count("/api/v1/players") == 1; }, [&] { frame(); }));
}

TEST_F(PlayerServiceTest, InvitesAnswerTheServersErrorOrTheirOwn) {
    auto& s = make();
    std::vector<std::pair<bool, std::string>> got;
    auto cb = [&](bool ok, const std::string& e) { got.emplace_back(ok, e); };
    s.send_invite("f1", "ABCD", cb);  // no identity: nothing sent
    // Read without a frame in between: with no identity the callback runs before send_invite()
    // returns.
    EXPECT_EQ(got.back(), (std::pair<bool, std::string>{false, "offline"}));
    write_identity("p7", "t7");
    // The first service was made before the identity existed, so a new one has to be built to use
    // it.
    PlayerService::destroy_service();
    auto& t = make();
    struct Case {
        Reply reply;
        bool ok;
        std::string error;
    };
    // A refusal reports the server's own error text when the body has one, as with 403 and
    // "invites_off". A body that is not JSON falls back to the status, 500 giving "error_500", and
    // a closed connection counts as "offline".
    const Case cases[] = {
        {Reply::json("{}", 201), true, ""},
        {Reply::json(R"({"error":"invites_off"})", 403), false, "invites_off"},
        {Reply::json(R"({"error":""})", 409), false, "error_409"},
        {Reply::json("not json", 500), false, "error_500"},
        {Reply::close(), false, "offline"},
    };
    for (const Case& c : cases) {
        server.on("/api/v1/invites", c.reply);
        t.send_invite("f1", "ABCD", cb);
        settle();
        EXPECT_EQ(got.back(), (std::pair<bool, std::string>{c.ok, c.error}));
    }
    // The first service sent nothing, so entry 0 is the first invite of the loop.
    EXPECT_EQ(body_of(sent("POST", "/invites")[0]), (Json{{"to", "f1"}, {"room", "ABCD"}}));
}

TEST_F(PlayerServiceTest, TheInboxAnnouncesEachInviteOnceAndFollowsThePollHint) {
    write_identity("p7", "t7");
    // The last entry is a bare number, which must be skipped without upsetting the others. Since
    // the handler dumps this variable at each request, assigning to it later changes the next
    // answer.
    Json answer = Json::parse(R"({"poll":2,"invites":[
        {"invite_id":"i1","room":"ABCD","from":{"name":"Ann","skin":2}},
        {"invite_id":"i2"},
        {"room":"WXYZ"}, {"room":"QQQQ"}, 7]})");
    server.on("/api/v1/invites", [&](const Req&) { return Reply::json(answer.dump()); });
    auto& s = make();
    std::vector<std::string> rooms;
    s.invite_received.connect([&](const Json& i) { rooms.push_back(i["room"]); });
    pass(1.75);
    EXPECT_EQ(server.count("/api/v1/invites"), 0u);
    pass(0.25);  // first poll after 2 s
    EXPECT_EQ(server.count("/api/v1/invites"), 1u);
    // No "room": never; no id: only the first of them.
    EXPECT_EQ(rooms, (std::vector<std::string>{"ABCD", "WXYZ"}));
    pass(5.0);  // "poll" 2 gives 5 s
    EXPECT_EQ(server.count("/api/v1/invites"), 2u);
    // The second answer repeated the same invites, and none was announced again.
    EXPECT_EQ(rooms.size(), 2u);

    answer = Json::parse(R"({"poll":300})");
    // The wait in force still comes from the previous answer, so this poll is due after 5 s; the
    // new hint of 300 counts from here on.
    pass(5.0);
    EXPECT_EQ(server.count("/api/v1/invites"), 3u);
    pass(59.75);
    EXPECT_EQ(server.count("/api/v1/invites"), 3u);
    pass(0.25);  // 300 gives 60 s
    EXPECT_EQ(server.count("/api/v1/invites"), 4u);

    // Switching invites off stops the polls at once.
    s.set_invites_enabled(false);
    // Twice the longest wait of 60 s, so a poll that was merely delayed would show up.
    pass(120.0);
    EXPECT_EQ(server.count("/api/v1/invites"), 4u);
    s.set_invites_enabled(true);
    // Switching back on polls at once instead of sitting out the 60 s left from the last hint.
    pass(0.5);
    EXPECT_EQ(server.count("/api/v1/invites"), 5u);
}

TEST_F(PlayerServiceTest, PresenceReportsPlacesAndBacksOff) {
    write_identity("p7", "t7");
    int status = 200;
    server.on("/api/v1/presence", [&](const Req&) { return Reply::json("{}", status); });
    auto& s = make();
    (void)s;
    pass(0.5);
    ASSERT_EQ(sent("POST", "/presence").size(), 1u);
    EXPECT_EQ(body_of(sent("POST", "/presence")[0]), (Json{{"state", "menu"}}));

    // Joining a room is reported at the next frame; LAN rooms and odd codes are the menu.
    session.current_view = std::make_shared<RoomView>("ABCD", false);
    pass(0.25);
    EXPECT_EQ(body_of(sent("POST", "/presence").back()),
              (Json{{"state", "in_room"}, {"room", "ABCD"}}));
    EXPECT_EQ(svc->current_room(), "ABCD");
    // No frame runs until the view is reset, so these two views are checked through current_room()
    // alone and cause no reports.
    session.current_view = std::make_shared<RoomView>("ABCD", true);
    EXPECT_EQ(svc->current_room(), "");
    session.current_view = std::make_shared<RoomView>("ABCDE", false);
    EXPECT_EQ(svc->current_room(), "");
    session.current_view.reset();
    pass(0.25);
    EXPECT_EQ(body_of(sent("POST", "/presence").back()), (Json{{"state", "menu"}}));
    const std::size_t n = sent("POST", "/presence").size();
    pass(29.75);
    EXPECT_EQ(sent("POST", "/presence").size(), n);
    pass(0.25);  // the same place again after 30 s
    EXPECT_EQ(sent("POST", "/presence").size(), n + 1);

    // A missing endpoint waits 10 minutes, unless the player changes place.
    status = 404;
    // This report, due after the usual 30 s, is the one that meets the 404 and starts the long
    // wait.
    pass(30.0);
    EXPECT_EQ(sent("POST", "/presence").size(), n + 2);
    pass(300.0);
    EXPECT_EQ(sent("POST", "/presence").size(), n + 2);
    session.current_view = std::make_shared<RoomView>("QWER", false);
    // The change of place overrides the wait although the server still answers 404.
    pass(0.25);
    EXPECT_EQ(sent("POST", "/presence").size(), n + 3);

    // Paused: one offline report, then nothing until resumed.
    status = 200;
    svc->app_paused();
    settle();
    EXPECT_EQ(body_of(sent("POST", "/presence").back()), (Json{{"state", "offline"}}));
    // Longer than both the 30 s repeat and the 10 minute wait, so the silence can come only from
    // being paused.
    pass(700.0);
    EXPECT_EQ(sent("POST", "/presence").size(), n + 4);
    svc->app_resumed();
    pass(0.25);
    EXPECT_EQ(sent("POST", "/presence").size(), n + 5);
}

TEST_F(PlayerServiceTest, PollBackOffTable) {
    write_identity("p7", "t7");
    int status = 500;
    server.on("/api/v1/invites", [&](const Req&) { return Reply::json("{}", status); });
    // Presence is answered normally, so the failures are confined to the invite polls.
    server.on("/api/v1/presence", Reply::json("{}"));
    auto& s = make();
    (void)s;
    // Failing without a good answer: 20, 40, 80, 120 s apart after the first at 2 s.
    std::vector<double> at;
    double t = 0.0;
    // The bound is 263 s, one second past the last expected poll at 262.
    while (t < 2.0 + 20 + 40 + 80 + 120 + 1) {
        const std::size_t before = server.count("/api/v1/invites");
        // Quarter seconds add up exactly in binary, which is why the recorded times can be
        // compared with == below.
        pass(0.25);
        t += 0.25;
        if (server.count("/api/v1/invites") > before) at.push_back(t);
    }
    // The gap doubles from 20 s and stops at 120, where a further doubling would give 160.
    EXPECT_EQ(at, (std::vector<double>{2.0, 22.0, 62.0, 142.0, 262.0}));
    // After a good answer (10 s), a 401 waits 120 s and keeps the identity.
    status = 200;
    // The loop ended at 263 s and the next poll is due at 262 + 120 = 382, hence 119. Its good
    // answer has no "poll" hint, so the following poll comes 10 s later.
    pass(119.0);  // the poll at 382 s
    status = 401;
    pass(10.0);  // the poll at 392 s
    EXPECT_TRUE(svc->has_identity());
    const std::size_t n = server.count("/api/v1/invites");
    // One 401 right after a good answer brings the full 120 s, not the 20 s that the first failure
    // got above.
    pass(119.75);
    EXPECT_EQ(server.count("/api/v1/invites"), n);
    pass(0.25);
    EXPECT_EQ(server.count("/api/v1/invites"), n + 1);
}

TEST_F(PlayerServiceTest, LaunchRoomsAndPushDevicesGoThroughTheBridge) {
    tags = FeatureTags({"mobile", "android"});
    plugins.add("ZibbleNative", &plugin);
    // One code is taken per check, so four checks use up the list. " ab12 " is trimmed and put in
    // capitals, and "bad-code" is dropped without stopping the checks after it.
    std::vector<std::string> codes = {" ab12 ", "", "bad-code", "QWER"};
    std::size_t next = 0;
    plugin.define("take_launch_room", [&](const std::vector<std::string>&) {
        return Json(next < codes.size() ? codes[next++] : "");
    });
    plugin.define_answer("push_supported", true);
    plugin.define_answer("request_push", nullptr);
    std::string token = "push-1";
    plugin.define("push_token", [&](const std::vector<std::string>&) { return Json(token); });
    int device_status = 200;
    server.on("/api/v1/devices", [&](const Req&) { return Reply::json("{}", device_status); });

    auto& s = make();
    std::vector<std::string> launched;
    s.launch_room.connect([&](const std::string& c) { launched.push_back(c); });
    pass(4.0);  // launch checks every second, even without an identity
    EXPECT_EQ(launched, (std::vector<std::string>{"AB12", "QWER"}));
    // Without an identity there is no player to register the token for, so it is held back.
    EXPECT_EQ(server.count("/api/v1/devices"), 0u);

    write_identity("p7", "t7");
    PlayerService::destroy_service();
    auto& t = make();
    pass(2.0);
    ASSERT_EQ(sent("POST", "/devices").size(), 1u);
    EXPECT_EQ(body_of(sent("POST", "/devices")[0]),
              (Json{{"platform", "android"}, {"token", "push-1"}}));
    EXPECT_EQ(ProfileFile::read()->get_string("account", "push_token"), "push-1");
    pass(10.0);
    EXPECT_EQ(sent("POST", "/devices").size(), 1u);  // the same token is not sent again

    token = "push-2";
    device_status = 400;  // refused: never sent again either
    // The token is looked at again as time passes, so a change is noticed within these 5 s without
    // any call from the test.
    pass(5.0);
    EXPECT_EQ(sent("POST", "/devices").size(), 2u);
    pass(20.0);
    EXPECT_EQ(sent("POST", "/devices").size(), 2u);

    token = "push-3";
    device_status = 503;  // a failure waits 60 s
    pass(5.0);
    EXPECT_EQ(sent("POST", "/devices").size(), 3u);
    // The send falls at the end of the 5 s above, so 59.75 s and then 0.25 s close in on the 60 s
    // retry from both sides.
    pass(59.75);
    EXPECT_EQ(sent("POST", "/devices").size(), 3u);
    pass(0.25);
    EXPECT_EQ(sent("POST", "/devices").size(), 4u);

    t.request_push();
    t.request_push();
    int asked = 0;
    for (const auto& c : plugin.calls)
        asked += c.method == "request_push";
    // The count covers the whole test, so it also shows that neither service asked for permission
    // by itself.
    EXPECT_EQ(asked, 1);
}

TEST_F(PlayerServiceTest, DiagnosticsGoWithoutTheTokenAndKeepTheReportsOwnValues) {
    write_identity("p7", "t7");
    auto& s = make();
    // "platform" is also a field the service fills in, so this report collides with it on purpose:
    // the report's value must win, while fields it lacks, such as the player id, are added.
    s.post_diag(Json{{"room", "ABCD"}, {"platform", "mine"}, {"rtt_ms_p50", 40}});
    settle();
    const auto posts = sent("POST", "/diag");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_FALSE(posts[0].has_header("Authorization"));
    const Json body = body_of(posts[0]);
    EXPECT_EQ(body["platform"], "mine");
    EXPECT_EQ(body["player_id"], "p7");
    EXPECT_EQ(body["rtt_ms_p50"], 40);
    EXPECT_EQ(body["app_version"], app_version());
    EXPECT_EQ(body["patch"], 0);
    EXPECT_EQ(body["config_version"], 0);
    // The service's own value is still "linux", which shows that "mine" above came from the
    // report.
    EXPECT_EQ(s.diag_context()["platform"], "linux");
}

TEST_F(PlayerServiceTest, LinksEncodeWhatTheyCarry) {
    session.base = "https://api.example";
    session.player_name = "Zed & Co";
    auto& s = make();
    EXPECT_EQ(s.brag_url(), "");
    EXPECT_EQ(s.challenge_url(), "https://api.example/");
    PlayerService::destroy_service();
    write_identity("id with/slash", "t");
    // The best score ends up as b=321 in the challenge link.
    ProfileFile::update([](ConfigFile& f) { f.set_value("best", "endless", 321); });
    auto& t = make();
    EXPECT_EQ(t.brag_url(), "https://api.example/b/id%20with%2Fslash");
    // The name must be encoded because a raw "&" in "Zed & Co" would end the n parameter early.
    EXPECT_EQ(t.challenge_url(),
              "https://api.example/?challenge=id%20with%2Fslash&n=Zed%20%26%20Co&b=321");

    // The web build links to the page's own folder.
    tags = FeatureTags({"web"});
    // The page answers with its origin and its path; the file name is cut from the path, so
    // "/game/index.html" leaves "/game/".
    page.answer("location.origin", Json::array({"https://play.example", "/game/index.html"}));
    // rfind() with position 0 tests for a prefix. The service was made before the tags changed, so
    // the link is built from the platform as it is at the call.
    EXPECT_EQ(t.challenge_url().rfind("https://play.example/game/?challenge=", 0), 0u);
    FakeWebPage root;
    root.answer("location.origin", Json::array({"https://play.example", "/"}));
    PlatformServices ps = platform_services();
    ps.web = &root;
    ScopedPlatformServices at_root(ps);
    // A page at the root must not produce a double slash before the query.
    EXPECT_EQ(t.challenge_url().rfind("https://play.example/?challenge=", 0), 0u);
}

TEST_F(PlayerServiceTest, TheApiBaseTakesTheFirstArgumentAndOnlyLoopbackFromThePage) {
    set_user_args(
        std::vector<std::string>{"--api-base=http://127.0.0.1:1/", "--api-base=http://x"});
    auto& s = make();
    // The first of the repeated arguments wins, and its trailing slash is cut so that paths can be
    // appended.
    EXPECT_EQ(s.api_base(), "http://127.0.0.1:1");
    PlayerService::destroy_service();
    // The argument would otherwise still be there for the next service and hide the session's
    // base.
    set_user_args(std::vector<std::string>{});
    EXPECT_EQ(make().api_base(), server.url());  // the session's

    tags = FeatureTags({"web"});
    // The accepted values are percent-decoded, may follow other parameters and may keep a path.
    // The host must match as a whole, so "localhost.evil.example" is refused, and so is https even
    // on loopback. A refused value leaves the session's base in use.
    const std::pair<const char*, const char*> cases[] = {
        {"?api=http%3A%2F%2F127.0.0.1%3A8080%2F", "http://127.0.0.1:8080"},
        {"?x=1&api=http://localhost/v", "http://localhost/v"},
        {"?api=http://localhost.evil.example", ""},
        {"?api=https://127.0.0.1", ""},
        {"?api=http://10.0.0.2:80", ""},
        {"?api=javascript:alert(1)", ""},
    };
    for (const auto& [query, want] : cases) {
        PlayerService::destroy_service();
        FakeWebPage q;
        q.answer("location.search", query);
        PlatformServices ps = platform_services();
        ps.web = &q;
        ScopedPlatformServices with(ps);
        EXPECT_EQ(make().api_base(), *want ? std::string(want) : server.url()) << query;
    }
}

TEST_F(PlayerServiceTest, NoApiBaseFailsAtOnceAndRetriesForTheWholeRun) {
    session.base = "";
    auto& s = make();
    s.ensure_guest();
    // Checked before any frame runs, so the failure is settled within the call and not by a
    // timeout.
    EXPECT_EQ(client.in_flight(), 0u);
    EXPECT_FALSE(s.online());
    pass(5.0);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace zibble::test
