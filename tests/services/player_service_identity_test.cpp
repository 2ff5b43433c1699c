/*
 * Checks how the player service gains, keeps and loses its guest identity, and how the profile
 * stays in step between session, file and server. A test first sets up the server's handlers and
 * the stored files, because the service picks up a saved identity as make() starts it. settle()
 * then runs frames without time passing until the requests are done, while pass() moves time on so
 * that retries fall due. Held answers keep a request in flight while the test changes something
 * under it, and settle(1) waits for just that state. What must outlast a run is read back from
 * ProfileFile and the credential store.
 */
#include "services/player_service_fixture.h"

namespace zibble::test {
namespace {

TEST_F(PlayerServiceTest, SignsUpOnceThenRefreshesAndUploadsTheProfile) {
    auto& s = make();
    std::string ready;
    s.identity_ready.connect([&](const std::string& id) { ready = id; });
    s.ensure_guest();
    s.ensure_guest();  // a creation is in flight: nothing more
    settle();

    ASSERT_EQ(sent("POST", "/players").size(), 1u);
    const Req signup = sent("POST", "/players")[0];
    // Sign-up carries just the name and the skin; emote, quip and the invites switch follow in the
    // PATCH checked below.
    EXPECT_EQ(body_of(signup), (Json{{"name", "Zed"}, {"skin", 3}}));
    EXPECT_EQ(signup.header("Accept"), "application/json");
    EXPECT_EQ(signup.header("Content-Type"), "application/json");
    EXPECT_FALSE(signup.has_header("Authorization"));

    EXPECT_EQ(ready, "p1");
    EXPECT_TRUE(s.has_identity());
    EXPECT_EQ(session.player_id, "p1");
    EXPECT_EQ(session.player_token, "tok1");

    // The new identity refreshes its record and uploads the whole profile.
    ASSERT_EQ(sent("GET", "/players/me").size(), 1u);
    EXPECT_EQ(sent("GET", "/players/me")[0].header("Authorization"), "Bearer tok1");
    EXPECT_FALSE(sent("GET", "/players/me")[0].has_header("Content-Type"));
    ASSERT_EQ(sent("PATCH", "/players/me").size(), 1u);
    EXPECT_EQ(body_of(sent("PATCH", "/players/me")[0]),
              (Json{{"invites", true}, {"name", "Zed"}, {"skin", 3}, {"emote", 4}, {"quip", 5}}));
    // The PATCH handler is the one that answers with "patched", so me() must have taken in the
    // upload's answer and not only the GET's.
    EXPECT_EQ(s.me().value("patched", false), true);

    // The token lives in the credential store only: not in the file, not in a log.
    EXPECT_EQ(creds.secrets[PlayerService::TOKEN_KEY], "tok1");
    auto cfg = ProfileFile::read();
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->get_string("account", "player_id"), "p1");
    EXPECT_EQ(cfg->get_string("account", "token"), "");
    EXPECT_EQ(profile_text().find("tok1"), std::string::npos);
    for (const auto& line : logged)
        EXPECT_EQ(line.find("tok1"), std::string::npos) << line;

    // A later run takes the identity from the file and the store.
    PlayerService::destroy_service();
    // The session is emptied so that the token can come back only through the new service, not as
    // a leftover of the first run.
    session.player_id.clear();
    session.player_token.clear();
    auto& again = make();
    EXPECT_TRUE(again.has_identity());
    EXPECT_EQ(session.player_token, "tok1");
    // With an identity loaded this must not sign up again, so the count of POSTs stays at one.
    again.ensure_guest();
    settle();
    EXPECT_EQ(sent("POST", "/players").size(), 1u);
}

TEST_F(PlayerServiceTest, TheFirstRequestWaitsForTheEndOfItsFrame) {
    // make() is not used here because it would end the frame, and the point is what happens before
    // that.
    svc = PlayerService::get_service();
    svc->ensure_guest();
    EXPECT_EQ(client.in_flight(), 0u);
    svc->end_frame();
    EXPECT_EQ(client.in_flight(), 1u);
    settle();
    EXPECT_EQ(sent("POST", "/players").size(), 1u);
}

TEST_F(PlayerServiceTest, WithoutAnHttpClientThereIsNoService) {
    ServiceHost::set_http(nullptr);
    EXPECT_EQ(PlayerService::get_service(), nullptr);
}

TEST_F(PlayerServiceTest, AGuestAnswerWithoutATokenIsRetriedWithBackOff) {
    int calls = 0;
    server.on("/api/v1/players", [&](const Req&) {
        ++calls;
        if (calls == 1) return Reply::json(R"({"player_id":"p9"})");
        if (calls == 2) return Reply::garbage();
        // Spaces alone would be useless anyway, but this answer is also ten bytes over the size
        // limit; like the two before it, it must lead to another try.
        if (calls == 3) return Reply::json(std::string(PlayerService::MAX_ANSWER_BYTES + 10, ' '));
        return Reply::json(R"({"player_id":"p9","token":"t9"})");
    });
    auto& s = make();
    s.ensure_guest();
    settle();
    EXPECT_FALSE(s.has_identity());
    // Retries come 5, 10 and 20 s apart.
    pass(4.75);
    EXPECT_EQ(calls, 1);
    // The second try falls at 5.0 s, so 0.25 s of the next wait is already spent here. The 9.5 s
    // that follow reach 9.75 of 10 s and nothing is sent; the 0.75 s after them cross the mark and
    // leave 0.5 s counted towards the 20 s wait.
    pass(0.5);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(s.online());  // garbage is no answer
    pass(9.5);
    EXPECT_EQ(calls, 2);
    pass(0.75);
    EXPECT_EQ(calls, 3);
    pass(20.25);
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(s.has_identity());
    EXPECT_EQ(s.player_id(), "p9");
}

TEST_F(PlayerServiceTest, A401ForgetsTheIdentityAndSignsUpAgain) {
    write_identity("old", "stale-token");
    server.on("/api/v1/players/me", [](const Req& r) {
        // Only the stale token is refused, so the new guest's requests to the same path succeed.
        if (r.header("Authorization") == "Bearer stale-token") return Reply::json("{}", 401);
        return Reply::json(R"({"invites":true})");
    });
    auto& s = make();
    ASSERT_TRUE(s.has_identity());
    s.ensure_guest();
    settle();
    // One 401 clears the identity from the service, the session, the credential store and the
    // file. The sign-up does not follow at once but waits for the back-off, hence no POST yet.
    EXPECT_FALSE(s.has_identity());
    EXPECT_EQ(session.player_id, "");
    EXPECT_EQ(session.player_token, "");
    EXPECT_EQ(creds.secrets.count(PlayerService::TOKEN_KEY), 0u);
    EXPECT_EQ(ProfileFile::read()->get_string("account", "player_id"), "");
    EXPECT_EQ(sent("POST", "/players").size(), 0u);

    pass(5.0);  // the retry after the back-off makes a new guest
    ASSERT_EQ(sent("POST", "/players").size(), 1u);
    EXPECT_EQ(s.player_id(), "p1");
    EXPECT_EQ(sent("GET", "/players/me").back().header("Authorization"), "Bearer tok1");
}

TEST_F(PlayerServiceTest, AnAnswerForAReplacedIdentityIsDropped) {
    write_identity("old", "stale-token");
    Reply late = Reply::json(R"({"name":"from the old identity","invites":false})");
    // The server keeps this answer until release_held, so it arrives when another identity is
    // already in place.
    late.held = true;
    server.on("/api/v1/players/me", [&](const Req& r) {
        if (r.method == "GET" && r.header("Authorization") == "Bearer stale-token") return late;
        return Reply::json(R"({"invites":true})");
    });
    server.on("/api/v1/scores", [](const Req& r) {
        return Reply::json("{}", r.header("Authorization") == "Bearer stale-token" ? 401 : 200);
    });
    auto& s = make();
    s.get_me();
    s.submit_offline_score("endless", 40, 1);
    settle(1);  // the old identity's GET is held; its score got a 401
    EXPECT_FALSE(s.has_identity());
    // The held GET stays in flight all this time, so settling has to allow for one open request.
    pass(5.0, 1);
    ASSERT_EQ(s.player_id(), "p1");
    // Counted before the late answer is let go: its name and its invites value must change nothing
    // and must not cause another upload.
    const int64_t patches = static_cast<int64_t>(sent("PATCH", "/players/me").size());

    ASSERT_EQ(server.release_held(), 1u);
    settle();
    EXPECT_NE(s.me().value("name", ""), "from the old identity");
    EXPECT_TRUE(s.invites_enabled());
    EXPECT_TRUE(s.has_identity());
    EXPECT_EQ(static_cast<int64_t>(sent("PATCH", "/players/me").size()), patches);
    // The score went up under the new identity.
    EXPECT_EQ(sent("POST", "/scores").back().header("Authorization"), "Bearer tok1");
}

TEST_F(PlayerServiceTest, AServerInvitesValueYieldsToAPendingLocalSwitch) {
    write_identity("p7", "t7");
    Reply me = Reply::json(R"({"invites":false})");
    // The server's false has to arrive after the two local switches, so it is held back until they
    // are made.
    me.held = true;
    server.on("/api/v1/players/me",
              [&](const Req& r) { return r.method == "GET" ? me : Reply::json("{}"); });
    auto& s = make();
    std::vector<bool> changes;
    s.invites_setting_changed.connect([&](bool on) { changes.push_back(on); });
    s.get_me();
    settle(1);
    s.set_invites_enabled(false);
    s.set_invites_enabled(true);  // back on: an edit is still pending
    ASSERT_EQ(server.release_held(), 1u);
    settle();
    EXPECT_TRUE(s.invites_enabled());
    // The two entries come from the local switches. The server's false, arriving while the edit
    // was pending, added no third one.
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));

    // Settled, the server's value is taken.
    pass(0.5);
    // The handler captures me by reference, so from here on a GET is answered at once, still with
    // invites false.
    me.held = false;
    s.get_me();
    settle();
    EXPECT_FALSE(s.invites_enabled());
    EXPECT_EQ(changes.back(), false);
}

TEST_F(PlayerServiceTest, AnEditDuringAnUploadIsUploadedRightAfter) {
    write_identity("p7", "t7");
    int patches = 0;
    server.on("/api/v1/players/me", [&](const Req& r) {
        if (r.method != "PATCH") return Reply::json("{}");
        ++patches;
        Reply reply = Reply::json("{}");
        // Only the first PATCH is held, which leaves time for the rename while it is in flight.
        reply.held = patches == 1;
        return reply;
    });
    auto& s = make();
    s.update_me();
    settle(1);
    session.player_name = "Renamed";
    s.profile_changed();
    ASSERT_EQ(server.release_held(), 1u);
    settle();  // the answer leaves the profile dirty: a second PATCH at once
    ASSERT_EQ(patches, 2);
    EXPECT_EQ(body_of(sent("PATCH", "/players/me").back())["name"], "Renamed");
    // The default is true, so a missing flag would fail as well: the service must have stored
    // false.
    EXPECT_FALSE(ProfileFile::read()->get_bool("pending", "profile", true));
}

TEST_F(PlayerServiceTest, ProfileUploadAnswersTable) {
    struct Case {
        int status;
        bool stays_pending;
    };
    // A 400 or 403 is a final refusal, and sending the same profile again would not help, so the
    // flag is cleared. After 401, 429 or 500 a later try can succeed, so the profile stays
    // pending.
    for (const Case c :
         {Case{400, false}, Case{403, false}, Case{401, true}, Case{429, true}, Case{500, true}}) {
        SCOPED_TRACE(c.status);
        // The service lives on from one case to the next. It is destroyed before the file is
        // written, so that make() starts from this case's state.
        PlayerService::destroy_service();
        write_identity("p7", "t7");
        ProfileFile::update([](ConfigFile& f) { f.set_value("pending", "profile", false); });
        server.on("/api/v1/players/me", Reply::json("{}", c.status));
        auto& s = make();
        s.update_me(Json{{"extra", 1}});
        settle();
        // Keys handed to update_me travel in the same PATCH.
        EXPECT_EQ(body_of(sent("PATCH", "/players/me").back())["extra"], 1);
        EXPECT_EQ(ProfileFile::read()->get_bool("pending", "profile", false), c.stays_pending);
    }
}

// The move happens while the service starts: no request and no further frame is needed after
// make().
TEST_F(PlayerServiceTest, AnOldTokenInTheFileMovesToTheStore) {
    ProfileFile::update([](ConfigFile& f) {
        f.set_value("account", "player_id", "p5");
        f.set_value("account", "token", "file-token");
    });
    auto& s = make();
    EXPECT_TRUE(s.has_identity());
    EXPECT_EQ(creds.secrets[PlayerService::TOKEN_KEY], "file-token");
    EXPECT_EQ(ProfileFile::read()->get_string("account", "token"), "");
}

TEST_F(PlayerServiceTest, WithoutProtectedStorageTheTokenStaysInTheFile) {
    creds.present = false;
    auto& s = make();
    s.ensure_guest();
    settle();
    // With no store to hold it, the file is the one place from which a later run can get the token
    // back.
    EXPECT_EQ(ProfileFile::read()->get_string("account", "token"), "tok1");
    EXPECT_TRUE(creds.secrets.empty());
}

TEST_F(PlayerServiceTest, SavingKeepsTheLocalProfilesKeys) {
    ProfileFile::update([](ConfigFile& f) {
        f.set_value("player", "name", "Ann");
        f.set_value("player", "skin", 12);
        f.set_value("player", "emote", -1);
        f.set_value("settings", "sound", false);
        f.set_value("settings", "haptics", true);
    });
    auto& s = make();
    // Recording a run is just a way to make the service save. It must update the file in place,
    // because the local profile keeps its own keys there.
    s.record_run("rush", 44.0, 2, false);
    auto cfg = ProfileFile::read();
    ASSERT_TRUE(cfg);
    EXPECT_EQ(*cfg->get("player", "name"), Json("Ann"));
    EXPECT_EQ(*cfg->get("player", "skin"), Json(12));
    EXPECT_EQ(*cfg->get("player", "emote"), Json(-1));
    EXPECT_EQ(*cfg->get("settings", "sound"), Json(false));
    EXPECT_EQ(*cfg->get("settings", "haptics"), Json(true));
    // This key was not set above: the service adds its own setting, on by default, beside the
    // existing ones.
    EXPECT_EQ(*cfg->get("settings", "invites"), Json(true));
    EXPECT_EQ(cfg->get_int("best", "rush"), 44);
}

TEST_F(PlayerServiceTest, ADamagedProfileIsReadAsEmptyAndValuesOfTheWrongKindAsDefaults) {
    // The text parses, but the values have the wrong kinds: a string and a boolean where numbers
    // belong, an object in place of the score list, and a list and a string in the cache.
    ASSERT_TRUE(write_file_atomic(ProfileFile::path(),
                                  "[best]\nendless=\"77\"\nrush=true\n[pending]\nscores={\"a\":1}\n"
                                  "[cache]\nfriends=[1,2]\nme=\"x\"\n"));
    auto& s = make();
    EXPECT_EQ(s.best("endless"), 77);  // converted
    EXPECT_TRUE(s.me().is_object());
    EXPECT_TRUE(s.me().empty());
    s.get_friends("all", "endless");  // no cached answer of the wrong kind
    int loaded = 0;
    s.friends_loaded.connect([&](const std::string&, const Json&) { ++loaded; });
    frame();
    EXPECT_EQ(loaded, 0);
}

}  // namespace
}  // namespace zibble::test
