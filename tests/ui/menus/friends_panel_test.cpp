// The friends board and the invite panel against the real player service and
// a stand-in player API.
#include "platform/gfx/frame_renderer.h"
#include "platform/gfx/pixel_helpers.h"
#include "ui/menus/social_fixture.h"
#include "ui/menus/ui_friends_panel.h"

namespace zibble::ui::test {
namespace {

using Friends = SocialTest;

// Friend i has a best of 100 * (i + 1), so a higher number ranks higher. With presence, Friend0 is
// online and Friend1 sits in ROOM; without it those fields are left out, not set to false. The
// player's own row, added only when a name is given, has a best of 50 and ranks below every
// friend.
std::string friends_json(int n, bool presence, const std::string& me = "") {
    Json list = Json::array();
    for (int i = 0; i < n; ++i) {
        Json f = {{"player_id", "f" + std::to_string(i)},
                  {"name", "Friend" + std::to_string(i)},
                  {"skin", i},
                  {"best", 100 * (i + 1)},
                  {"games_together", i}};
        if (presence) {
            f["online"] = i == 0;
            f["in_room"] = i == 1;
            f["room"] = i == 1 ? "ROOM" : "";
        }
        list.push_back(f);
    }
    Json doc = {{"friends", list}};
    if (!me.empty()) doc["me"] = Json{{"player_id", "me1"}, {"name", me}, {"best", 50}};
    return doc.dump();
}

// Searches the page on show only and gives null for a friend on another page. The pointer refers
// to the panel's own row, so subtracting the address of row 0 gives the index that press_action()
// takes.
const UiFriendsPanel::Row* row_of(const UiFriendsPanel& p, const std::string& name) {
    for (int i = 0; i < UiFriendsPanel::PER_PAGE; ++i)
        if (p.row(i).name->text() == name) return &p.row(i);
    return nullptr;
}

TEST_F(Friends, ACachedListShowsAtOnceWithoutPresenceThenTheLiveOneAddsIt) {
    friends_reply = Reply::json(friends_json(2, true));
    MainMenu* m = open_menu();
    UiFriendsPanel* p = m->friends_panel();
    m->open_friends();
    // Nothing has been kept from an earlier load yet, so the first opening has to wait for the
    // server.
    EXPECT_EQ(p->state(), UiFriendsPanel::State::Loading);
    settle();
    ASSERT_EQ(p->state(), UiFriendsPanel::State::List);
    EXPECT_EQ(friends_asked, std::vector<std::string>{"/api/v1/friends?period=all&mode=endless"});
    p->close();

    // The second opening: the cached copy first, while the live answer is held back.
    friends_reply.held = true;
    m->open_friends();
    frame();
    ASSERT_EQ(p->state(), UiFriendsPanel::State::List);
    const auto* one = row_of(*p, "Friend1");
    ASSERT_NE(one, nullptr);
    // The kept copy holds the games count but no presence. Friend1 was in a room in the first
    // answer, yet is offered a challenge and not a join, since that room may be long gone.
    EXPECT_EQ(one->sub->text(), "Played together 1×");
    EXPECT_EQ(one->action->text(), "CHALLENGE");
    EXPECT_FALSE(row_of(*p, "Friend0")->dot->visible());
    // The request must have reached the server before the answers are released, otherwise there
    // would be nothing to release.
    ASSERT_TRUE(wait_held(1));
    server.release_held();
    settle();
    EXPECT_EQ(row_of(*p, "Friend1")->sub->text(), "In a room · Join");
    EXPECT_EQ(row_of(*p, "Friend1")->action->text(), "JOIN");
    EXPECT_EQ(row_of(*p, "Friend0")->sub->text(), "Online now");
    EXPECT_TRUE(row_of(*p, "Friend0")->dot->visible());
    // JOIN hides the panel and the menu joins the friend's room.
    p->press_action(static_cast<int>(row_of(*p, "Friend1") - &p->row(0)));
    EXPECT_FALSE(p->visible());
    EXPECT_EQ(session.calls, std::vector<std::string>{"join ROOM"});
}

TEST_F(Friends, AnAnswerForAnotherPeriodOrModeChangesNothing) {
    friends_reply = Reply::json(friends_json(3, true));
    friends_reply.held = true;
    MainMenu* m = open_menu();
    UiFriendsPanel* p = m->friends_panel();
    m->open_friends();
    ASSERT_TRUE(wait_held(1));
    // The period changes while the first request is still open, so two answers are under way. They
    // differ in length, three friends for all time and one for the week, which shows whose list
    // ended up on screen.
    p->set_period("week");  // the all-time answer is still out
    friends_reply.held = false;
    friends_reply.body = friends_json(1, true);
    server.release_held();
    // The week's answer may need more than one settle to arrive. The limit of 50 makes a lost
    // answer fail the check below and not hang the test.
    for (int i = 0; i < 50 && p->state() != UiFriendsPanel::State::List; ++i)
        settle();
    ASSERT_EQ(p->state(), UiFriendsPanel::State::List);
    EXPECT_EQ(p->entries().size(), 1u);  // the week's list, not the late all-time one
    EXPECT_EQ(p->period(), "week");
}

TEST_F(Friends, EntriesSortByRoundedBestAndPageFiveAtATime) {
    // A best can be a plain number or an object with a mass. The bests are 0, 10, 99.6, 30 and 40
    // for the friends and 45 for the player, so the order is 100, 45, 40, 30, 10, 0.
    Json list = Json::array();
    for (int i = 0; i < 5; ++i)
        list.push_back({{"player_id", "f" + std::to_string(i)},
                        {"name", "F" + std::to_string(i)},
                        {"best", i == 2 ? Json{{"mass", 99.6}} : Json(10 * i)}});
    friends_reply = Reply::json(
        Json{{"friends", list}, {"me", {{"player_id", "me1"}, {"name", "Kim"}, {"best", 45}}}}
            .dump());
    MainMenu* m = open_menu();
    UiFriendsPanel* p = m->friends_panel();
    m->open_friends();
    settle();
    ASSERT_EQ(p->entries().size(), 6u);
    EXPECT_EQ(UiFriendsPanel::best_of(p->entries()[0]), 100);  // 99.6 rounds up and leads
    EXPECT_EQ(p->row(0).name->text(), "F2");
    EXPECT_EQ(p->row(1).name->text(), "You (Kim)");
    EXPECT_EQ(p->row(1).sub->text(), "That's you!");
    EXPECT_FALSE(p->row(1).action->visible());
    // Six entries at five a page make two pages, the second with a single row.
    EXPECT_EQ(p->page_count(), 2);
    p->turn_page(-1);  // from the first page to the last
    EXPECT_EQ(p->page(), 1);
    // Ranks run on across pages: the first row of the second page comes after five others.
    EXPECT_EQ(p->row(0).rank->text(), "6");
    EXPECT_EQ(p->row(1).box->opacity, 0.0f);  // past the end: kept in place, unseen
    // An unseen row still takes up its place, so its button has to be disabled as well or it could
    // be pressed.
    EXPECT_TRUE(p->row(1).action->disabled);
    p->turn_page(1);
    EXPECT_EQ(p->page(), 0);

    // The same answer for a room: no own row, one page.
    p->close();
    p->open_invite("ABCD");
    settle();
    EXPECT_EQ(p->entries().size(), 5u);
    EXPECT_EQ(p->page_count(), 1);
    EXPECT_EQ(p->title(), "INVITE FRIENDS");
}

TEST_F(Friends, RowsWithoutANameShowAQuestionMark) {
    friends_reply = Reply::json(
        R"({"friends":[{"player_id":"f0","best":5}],"me":{"player_id":"me1","best":1}})");
    MainMenu* m = open_menu();
    UiFriendsPanel* p = m->friends_panel();
    m->open_friends();
    settle();
    // The friend's best of 5 beats the player's 1, so the nameless friend is row 0 and the own row
    // follows.
    ASSERT_EQ(p->entries().size(), 2u);
    EXPECT_EQ(p->row(0).name->text(), "?");
    EXPECT_EQ(p->row(1).name->text(), "You (?)");
}

TEST_F(Friends, EmptyOfflineAndKeptListsEachShowTheirState) {
    friends_reply = Reply::json(friends_json(0, true, "Kim"));
    MainMenu* m = open_menu();
    UiFriendsPanel* p = m->friends_panel();
    m->open_friends();
    settle();
    EXPECT_EQ(p->state(), UiFriendsPanel::State::Empty);  // the own row alone is no list
    EXPECT_EQ(p->state_title(), "No friends here yet!");
    EXPECT_EQ(p->state_button()->text(), "PARTY ROOM");
    p->close();

    // A failed load with nothing shown: the offline state; TRY AGAIN loads again.
    p->set_mode("rush");
    friends_reply = Reply::json("{}", 500);
    m->open_friends();
    settle();
    EXPECT_EQ(p->state(), UiFriendsPanel::State::Offline);
    EXPECT_EQ(p->state_button()->text(), "TRY AGAIN");
    friends_reply = Reply::json(friends_json(2, true));
    p->state_button()->pressed.emit();
    settle();
    EXPECT_EQ(p->state(), UiFriendsPanel::State::List);

    // A failed refresh keeps the list and says so.
    friends_reply = Reply::json("{}", 500);
    // 64 frames of a quarter second are 16 seconds. Nothing here asks for a load, so the panel has
    // to refresh by itself within that time and meet the error.
    for (int i = 0; i < 16 * 4; ++i)
        frame(0.25);
    settle();
    EXPECT_EQ(p->state(), UiFriendsPanel::State::List);
    EXPECT_EQ(p->note(), "Offline: showing your last list");
}

TEST_F(Friends, HidingTakesTwoTapsAndTheLastFriendLeavesTheEmptyState) {
    friends_reply = Reply::json(friends_json(2, false));
    MainMenu* m = open_menu();
    UiFriendsPanel* p = m->friends_panel();
    m->open_friends();
    settle();
    // Friend1 with 200 is row 0 and Friend0 with 100 is row 1. The first tap only asks; a second
    // tap on the same row hides the friend.
    p->press_hide(0);
    EXPECT_EQ(p->row(0).hide->text(), "SURE?");
    p->press_hide(1);  // the question moves to the other row
    EXPECT_EQ(p->row(0).hide->text(), "");
    EXPECT_EQ(p->row(1).hide->text(), "SURE?");
    p->press_hide(1);
    // Checked without settling first: the row goes at once and does not wait for the server.
    EXPECT_EQ(p->entries().size(), 1u);
    EXPECT_EQ(p->row(0).rank->text(), "1");
    // Two taps are needed again, so the question answered on the other row must not carry over to
    // this one.
    p->press_hide(0);
    p->press_hide(0);
    EXPECT_EQ(p->state(), UiFriendsPanel::State::Empty);
    settle();
    // One request for each hidden friend reaches the server, so the question taps sent nothing.
    EXPECT_EQ(server.count("/api/v1/friends/f1") + server.count("/api/v1/friends/f0"), 2u);
}

TEST_F(Friends, InvitesShowTheirProgressAndTheirErrorsAsNotes) {
    // The four friends cover the cases an invite row can be in: online, online with invites off,
    // already in the room, and offline. Di has by far the best score but is offline, so Al with 5
    // still comes first.
    Json list = Json::array();
    list.push_back({{"player_id", "a"}, {"name", "Al"}, {"online", true}, {"best", 5}});
    list.push_back({{"player_id", "b"}, {"name", "Bea"}, {"invites", false}, {"online", true}});
    list.push_back({{"player_id", "c"}, {"name", "Cy"}, {"in_room", true}, {"room", "ABCD"}});
    list.push_back({{"player_id", "d"}, {"name", "Di"}, {"best", 900}});
    friends_reply = Reply::json(Json{{"friends", list}}.dump());
    MainMenu* m = open_menu();
    UiFriendsPanel* p = m->friends_panel();
    p->open_invite("ABCD");
    settle();
    // Online first, each group by best.
    EXPECT_EQ(row_of(*p, "Al"), &p->row(0));
    // Cy's room is the very one the panel invites to, so the row says so and offers no invite.
    EXPECT_EQ(row_of(*p, "Cy")->action->text(), "HERE!");
    EXPECT_EQ(row_of(*p, "Cy")->sub->text(), "In this room!");
    EXPECT_EQ(row_of(*p, "Bea")->action->text(), "INVITES OFF");
    EXPECT_TRUE(row_of(*p, "Bea")->action->disabled);
    const int al = static_cast<int>(row_of(*p, "Al") - &p->row(0));
    p->press_action(al);
    // Read before settle(), while the request is still on its way; afterwards the label has moved
    // on to its final text.
    EXPECT_EQ(p->row(al).action->text(), "…") << p->row(al).name->text();
    p->press_action(al);  // a second press while sending does nothing
    settle();
    EXPECT_EQ(invites_sent.size(), 1u);
    EXPECT_EQ(parse_json(invites_sent[0]).value_or(Json())["room"], "ABCD");
    EXPECT_EQ(p->row(al).action->text(), "SENT ✓");
    EXPECT_EQ(p->note(), "Invite sent to Al!");

    struct Case {
        const char* error;
        const char* note;
    };
    const int di = static_cast<int>(row_of(*p, "Di") - &p->row(0));
    // The first three codes have notes of their own. The last one stands for a code the panel does
    // not know, which must fall back to the general note.
    for (const Case c : {Case{"invites_off", "Di has invites turned off."},
                         Case{"not_friends", "You can only invite friends you've played with."},
                         Case{"inbox_full", "Whoa, lots of invites! Try again in a minute."},
                         Case{"teapot", "Couldn't send the invite. Share the code instead!"}}) {
        invite_reply = Reply::json(Json{{"error", c.error}}.dump(), 400);
        p->press_action(di);
        settle();
        EXPECT_EQ(p->note(), c.note);
        // The button has to return to INVITE after an error, which is also what lets the next case
        // press the same row.
        EXPECT_EQ(p->row(di).action->text(), "INVITE");  // ready to try again
    }
    // An answer for a room the panel no longer shows marks nothing.
    invite_reply = Reply::json(R"({"ok":true})");
    // The answer is a success, but it is held back until the panel has moved on to another room.
    // Marking Di as invited then would be wrong, as nobody asked her to WXYZ.
    invite_reply.held = true;
    p->press_action(di);
    ASSERT_TRUE(wait_held(1));
    p->open_invite("WXYZ");
    settle();
    server.release_held();
    settle();
    EXPECT_EQ(p->note(), "");
    EXPECT_EQ(row_of(*p, "Di")->action->text(), "INVITE");
}

// The board on screen at a desktop window's shape and an upright phone's
// (kept as friends_1280x720.png and friends_720x1280.png): five rows on the
// card, the player's own row in its pale yellow.
TEST_F(Friends, TheBoardFitsTheScreenAtBothShapes) {
    // Five friends with bests from 100 to 500 fill the first page and leave the player's 50 alone
    // on the second.
    friends_reply = Reply::json(friends_json(5, true, "Kim"));
    gfx::FrameRenderer renderer;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1280, 720}, {720, 1280}}) {
        const std::string shape = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(shape);
        // The window gets its shape before the menu opens, so the menu is built for the size being
        // tested.
        tree.viewport().set_window_size(static_cast<float>(w), static_cast<float>(h));
        MainMenu* m = open_menu();
        UiFriendsPanel* p = m->friends_panel();
        m->open_friends();
        settle();
        for (int i = 0; i < 40; ++i)
            frame();
        ASSERT_EQ(p->state(), UiFriendsPanel::State::List);
        const gfx::Image img = gfx::test::render_tree(renderer, tree, w, h, Color::black());
        ASSERT_TRUE(img.save_png("friends_" + shape + ".png"));
        const Rect2 screen(0, 0, static_cast<float>(w), static_cast<float>(h));
        for (int i = 0; i < UiFriendsPanel::PER_PAGE; ++i) {
            const Rect2 r = p->row(i).box->global_rect();
            // end() is the first point past the rectangle, so one pixel is taken off to test the
            // last point that belongs to it.
            EXPECT_TRUE(screen.contains(r.pos) && screen.contains(r.end() - Vec2{1, 1}))
                << "row " << i;
        }
        // The own row (best 50, sixth of six) is on the second page; the
        // first page's rows are white.
        const Rect2 first = p->row(0).box->global_rect();
        const gfx::test::Rgba face = gfx::test::pixel(img, static_cast<int>(first.pos.x + 10),
                                                      static_cast<int>(first.center().y));
        // Blue is the channel that tells the rows apart: it is near 255 on a white row and 0xc4,
        // or 196, on the player's own. Red is high on both.
        EXPECT_GT(face.r, 235);
        EXPECT_GT(face.b, 235);
        p->turn_page(1);
        // The first picture still shows the old page, so the turned page needs a frame and a
        // second rendering before its pixels are read.
        frame();
        const gfx::Image next = gfx::test::render_tree(renderer, tree, w, h, Color::black());
        const Rect2 own = p->row(0).box->global_rect();
        EXPECT_EQ(p->row(0).name->text(), "You (Kim)");
        const gfx::test::Rgba yellow = gfx::test::pixel(next, static_cast<int>(own.pos.x + 10),
                                                        static_cast<int>(own.center().y));
        EXPECT_NEAR(yellow.r, 0xff, 12);
        EXPECT_NEAR(yellow.g, 0xf3, 12);
        EXPECT_NEAR(yellow.b, 0xc4, 12);
        // The panel is closed before the next shape, so the board is opened anew there.
        p->close();
    }
}

}  // namespace
}  // namespace zibble::ui::test
