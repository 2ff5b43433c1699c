// The menu's notices and the ways into a match from outside it: reason
// texts, the toast's states, the page's link, pending joins and challenges.
#include "net/client/net_world_view.h"
#include "platform/sys/fakes/bridge_fakes.h"
#include "ui/menus/menu_fixture.h"
#include "ui/menus/menu_texts.h"
#include "ui/menus/social_fixture.h"
#include "ui/menus/ui_settings_panel.h"
#include "ui/widgets/ui_share.h"

namespace zibble::ui::test {
namespace {

using Notices = MenuTest;

TEST(MenuTexts, ReasonsReadAsThePlayersWordsInTheirOrder) {
    const std::string hundred(100, 'x');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"server_restart", "The server restarted for an update."},
        {"kicked_idle", "You were away too long."},
        {"AWAY", "You were away too long."},
        {"room_closed", "The room was closed."},
        {"reconnect_failed", "We couldn't reconnect to the room."},
        {"lan_host", "Couldn't make a Wi-Fi room. Is Wi-Fi on?"},
        {"room_not_found", "That room doesn't exist (any more)."},
        {"room_full", NetWorldView::describe("room_full")},
        {"kicked", NetWorldView::describe("kicked")},
        {"network", NetWorldView::describe("network")},
        {"Weird Thing", "Weird Thing"},
        {hundred, hundred},  // the online view gives it back unchanged
    };
    for (const auto& [reason, text] : cases)
        EXPECT_EQ(human_reason(reason), text) << reason;
    EXPECT_NE(human_reason("kicked"), "kicked");
}

TEST(MenuTexts, TheQueryKeepsTheLastOfAKeyAndDecodesValues) {
    const auto q = parse_query("?join=ab%20cd&&n=Kim+Lee&b&join=WXYZ&?x=1");
    EXPECT_EQ(q.at("join"), "WXYZ");
    EXPECT_EQ(q.at("n"), "Kim Lee");
    EXPECT_EQ(q.at("b"), "");
    EXPECT_EQ(q.at("?x"), "1");  // only one leading "?" goes
    EXPECT_EQ(q.size(), 4u);
    EXPECT_TRUE(parse_query("").empty());
    EXPECT_TRUE(parse_query("?").empty());
}

TEST(MenuTexts, LinkedNumbersAndNamesAreReadSafely) {
    for (const auto& [text, value] :
         std::vector<std::pair<std::string, long long>>{{"120", 120},
                                                        {"-5", -5},
                                                        {"+7", 7},
                                                        {"", 0},
                                                        {"12abc", 0},
                                                        {"1e9", 0},
                                                        {"99999999999999999999999", 0},
                                                        {" 3", 0}})
        EXPECT_EQ(parse_whole(text), value) << text;
    // Zero-width, direction overrides and controls go; the rest is trimmed and cut.
    EXPECT_EQ(clean_shown_name("\u202eKim\u200b \n Lee\u2066"), "Kim Lee");
    EXPECT_EQ(clean_shown_name("\u200b\u200b"), "");
    EXPECT_EQ(challenge_line("", 0), "A friend challenges you!");
    EXPECT_EQ(challenge_line("Kim", -3), "Kim challenges you!");
    EXPECT_EQ(challenge_line("Kim", 250), "Kim challenges you — beat 250!");
}

TEST_F(Notices, TheToastGoesFromConnectingToFailedAndCancelSendsNoFailure) {
    MainMenu* m = open_menu();
    m->open_party();
    for (char c : std::string("WXYZ"))
        m->type_code(c);
    m->on_join();
    EXPECT_EQ(m->toast(), MainMenu::Toast::Connecting);
    EXPECT_EQ(m->toast_title(), "Hang on!");
    EXPECT_EQ(m->toast_text(), "Connecting…");
    EXPECT_EQ(m->toast_button()->text(), "CANCEL");
    // Escape cancels: the session is asked, and no failure shows.
    key(Key::Escape);
    EXPECT_EQ(m->toast(), MainMenu::Toast::Hidden);
    EXPECT_EQ(session.calls.back(), "cancel");
    EXPECT_TRUE(m->party_open());

    m->on_join();
    session.failed.emit("");
    EXPECT_EQ(m->toast(), MainMenu::Toast::Failed);
    EXPECT_EQ(m->toast_text(), "Couldn't connect. Try again!");
    EXPECT_EQ(m->toast_button()->text(), "OK");
    // A status text does not replace the failure; OK hides it and cancels nothing.
    session.status.emit("Connecting…");
    EXPECT_EQ(m->toast(), MainMenu::Toast::Failed);
    session.calls.clear();
    key(Key::Return);
    EXPECT_EQ(m->toast(), MainMenu::Toast::Hidden);
    EXPECT_TRUE(session.calls.empty());
    // A status that arrives without a start opens the connecting state.
    session.status.emit("Connecting…");
    EXPECT_EQ(m->toast(), MainMenu::Toast::Connecting);
}

TEST_F(Notices, AClosedRoomShowsOnceWithRejoinWhenItHasACode) {
    for (const std::string code : {"ABCD", ""}) {
        SCOPED_TRACE(code);
        session.last_error = "kicked_idle";
        session.last_room_code = code;
        MainMenu* m = open_menu();
        EXPECT_EQ(m->toast(), MainMenu::Toast::RoomClosed);
        EXPECT_EQ(m->toast_title(), "Room closed!");
        EXPECT_EQ(m->toast_text(), "You were away too long.");
        EXPECT_EQ(m->rejoin_shown(), !code.empty());
        EXPECT_TRUE(session.last_error.empty());
        if (!code.empty()) {
            m->on_rejoin();
            EXPECT_EQ(session.calls.back(), "rejoin ABCD");
            EXPECT_EQ(m->toast(), MainMenu::Toast::Connecting);
        }
        // The next menu shows nothing.
        MainMenu* again = open_menu();
        EXPECT_EQ(again->toast(), MainMenu::Toast::Hidden);
    }
}

TEST_F(Notices, JoinCodeTakesOnlyFourCharactersAndNothingWhileConnecting) {
    MainMenu* m = open_menu();
    m->open_settings();
    for (const std::string code : {"ABC", "ABCDE", ""})
        m->join_code(code);
    EXPECT_TRUE(session.calls.empty());
    m->join_code("AB12");  // only the length is tested
    EXPECT_EQ(session.calls, std::vector<std::string>{"join AB12"});
    EXPECT_FALSE(m->settings_panel()->visible());
    EXPECT_EQ(m->toast_text(), "Connecting…");
    m->join_code("WXYZ");
    EXPECT_EQ(session.calls.size(), 1u);
}

TEST_F(Notices, APendingJoinFromAnInviteIsJoinedWhenTheMenuStarts) {
    UiInvites::pending_join = "QRST";
    open_menu();
    EXPECT_EQ(session.calls, std::vector<std::string>{"join QRST"});
    EXPECT_TRUE(UiInvites::pending_join.empty());
}

TEST_F(Notices, AChallengeRegistersTheFriendAndMakesARoomInItsMode) {
    MainMenu* m = open_menu();
    UiShare::pending_invite = {};
    m->on_challenge(Json{{"player_id", "p9"}, {"name", "Bo"}, {"online", false}}, Mode::RUSH);
    EXPECT_EQ(UiInvites::pending_challenge["player_id"], "p9");
    EXPECT_EQ(UiInvites::pending_challenge["name"], "Bo");
    EXPECT_EQ(UiShare::pending_invite.player_id, "p9");
    EXPECT_EQ(UiShare::pending_invite.name, "Bo");
    EXPECT_EQ(session.calls, std::vector<std::string>{"create rush"});
    EXPECT_EQ(m->create_mode(), Mode::RUSH);
    // After a failure the party room opens with RUSH 3:00 pressed.
    session.failed.emit("unreachable");
    m->on_toast_button();
    m->open_party();
    EXPECT_TRUE(m->mode_toggle(1)->button_pressed());
    // An online friend is not offered the room-ready invite.
    UiShare::pending_invite = {};
    m->on_toast_button();
    m->on_challenge(Json{{"player_id", "p1"}, {"online", true}}, Mode::ENDLESS);
    EXPECT_TRUE(UiShare::pending_invite.empty());
    EXPECT_EQ(UiInvites::pending_challenge["name"], "");
}

// The web build's page query, answered by a stand-in page.
class LinkedMenu : public Notices {
  protected:
    void SetUp() override {
        Notices::SetUp();
        PlatformServices s;
        s.web = &page;
        s.features = &tags;
        scope = std::make_unique<ScopedPlatformServices>(s);
    }
    void TearDown() override {
        Notices::TearDown();
        scope.reset();
    }
    FakeWebPage page;
    FeatureTags tags{{"web"}};
    std::unique_ptr<ScopedPlatformServices> scope;
};

TEST_F(LinkedMenu, AJoinLinkOpensThePartyRoomWithTheCodeAndJoinsNothing) {
    page.answer("location.search", "?join=wx%20yz");
    MainMenu* m = open_menu();
    EXPECT_TRUE(m->party_open());
    EXPECT_EQ(m->code(), "WXYZ");
    EXPECT_TRUE(session.calls.empty());
    EXPECT_FALSE(m->banner_shown());
}

TEST_F(LinkedMenu, AChallengeLinkShowsItsBanner) {
    struct Case {
        const char* query;
        const char* line;
    };
    for (const Case c : {Case{"?challenge=p7", "A friend challenges you!"},
                         Case{"?challenge=p7&n=%E2%80%AEKim&b=0", "Kim challenges you!"},
                         Case{"?challenge=p7&n=Kim&b=320", "Kim challenges you — beat 320!"},
                         Case{"?challenge=p7&n=Kim&b=1e99", "Kim challenges you!"}}) {
        SCOPED_TRACE(c.query);
        page = FakeWebPage();
        page.answer("location.search", c.query);
        MainMenu* m = open_menu();
        EXPECT_TRUE(m->banner_shown());
        EXPECT_EQ(m->banner_text(), c.line);
        EXPECT_FALSE(m->banner_head_shown());
    }
    page = FakeWebPage();
    page.answer("location.search", "?challenge=&n=Kim");
    EXPECT_FALSE(open_menu()->banner_shown());
}

TEST_F(LinkedMenu, TheNamePromptPassesItsTextsAsJsonAndTakesACleanAnswer) {
    tags = FeatureTags{{"web", "web_ios"}};
    UiProfile::loaded = true;
    const std::string tricky = "Kim\"); alert(1); (\"";
    UiProfile::player_name = tricky;
    page.answer("window.prompt", "  Neo   Lee ");
    MainMenu* m = open_menu();
    EXPECT_FALSE(m->name_field()->editable);
    click(m->name_field());
    ASSERT_FALSE(page.scripts.empty());
    EXPECT_EQ(page.scripts.back(),
              "window.prompt(\"What's your name? (max 12 letters)\", " + Json(tricky).dump() + ")");
    EXPECT_EQ(m->name_field()->text(), "Neo Lee");
    EXPECT_EQ(UiProfile::player_name, "Neo Lee");
}

// A challenge link in the web build with the real player service: the
// challenger's public profile, once it arrives, names the banner.
class LinkedSocialMenu : public SocialTest {
  protected:
    void SetUp() override {
        SocialTest::SetUp();
        PlatformServices s;
        s.credentials = &creds;
        s.web = &page;
        s.features = &web_tags;
        web_scope = std::make_unique<ScopedPlatformServices>(s);
    }
    void TearDown() override {
        // The page's services go first: the fixture's own lie beneath them.
        web_scope.reset();
        SocialTest::TearDown();
    }
    FakeWebPage page;
    FeatureTags web_tags{{"web"}};
    std::unique_ptr<ScopedPlatformServices> web_scope;
};

TEST_F(LinkedSocialMenu, TheChallengersProfileNamesTheBannerOnceItArrives) {
    page.answer("location.search", "?challenge=p7&n=Kim&b=320");
    struct Case {
        const char* answer;  // the public profile ("" for none)
        int status;
        const char* line;
        bool head;
    };
    for (const Case c : {
             // A name with a direction override and a zero-width space, cleaned;
             // the best rounded; the head of its skin.
             Case{R"({"name":"\u202eBo\u200b","skin":3,"best":{"endless":{"mass":451.6}}})", 200,
                  "Bo challenges you — beat 452!", true},
             // No name and no mass: the link's name and best stay.
             Case{R"({"best":{"endless":{}}})", 200, "Kim challenges you — beat 320!", false},
             // No such player: the banner as the link made it.
             Case{R"({"error":"not_found"})", 404, "Kim challenges you — beat 320!", false},
         }) {
        SCOPED_TRACE(c.answer);
        server.on("/api/v1/players/p7/public", Reply::json(c.answer, c.status));
        MainMenu* m = open_menu();
        ASSERT_TRUE(m->banner_shown());
        EXPECT_EQ(m->banner_text(), "Kim challenges you — beat 320!");
        settle();
        EXPECT_EQ(m->banner_text(), c.line);
        EXPECT_EQ(m->banner_head_shown(), c.head);
    }

    // An answer that comes after the menu is gone touches nothing.
    Reply held = Reply::json(R"({"name":"Late"})");
    held.held = true;
    server.on("/api/v1/players/p7/public", held);
    open_menu();
    ASSERT_TRUE(wait_held(1));
    tree.change_scene_to(nullptr);
    frame();
    server.release_held();
    settle();
    EXPECT_EQ(tree.current_scene(), nullptr);
}

}  // namespace
}  // namespace zibble::ui::test
