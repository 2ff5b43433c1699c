// The invites layer: its queue of toasts and their times on a stepped clock,
// joins from the menu and from a match, launch rooms, and the challenge's
// invite once the player is in a room.
#include "platform/gfx/frame_renderer.h"
#include "platform/gfx/pixel_helpers.h"
#include "support/fake_session.h"
#include "ui/menus/social_fixture.h"
#include "ui/menus/ui_friends_panel.h"

namespace zibble::ui::test {
namespace {

class Invites : public SocialTest {
  protected:
    void SetUp() override {
        SocialTest::SetUp();
        UiInvites::clock = [this] { return now; };
        layer = UiInvites::ensure();
        ASSERT_NE(layer, nullptr);
        frame();
        ASSERT_TRUE(layer->is_inside_tree());
    }
    void pass(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.25) {
            now += 0.25;
            frame(0.25);
        }
    }
    static Json invite(const std::string& room, const std::string& from = "") {
        Json i = {{"room", room}};
        if (!from.empty()) i["from"] = Json{{"name", from}, {"skin", 3}};
        return i;
    }
    void in_room(const std::string& code) {
        session.current_view = std::make_shared<zibble::test::RoomView>(code, false);
    }
    double now = 100.0;
    UiInvites* layer = nullptr;
};

TEST_F(Invites, OneToastARoomAndTheQueueShowsTheNextAfterLaterOrTheTimeOut) {
    svc->invite_received.emit(invite("AAAA", "Bo"));
    svc->invite_received.emit(invite("AAAA", "Bo"));  // the same room: no second toast
    svc->invite_received.emit(invite("BBBB"));
    svc->invite_received.emit(Json{{"from", {{"name", "X"}}}});  // no room: dropped
    ASSERT_TRUE(layer->toast_shown());
    EXPECT_EQ(layer->toast_title(), "Bo");
    EXPECT_EQ(layer->toast_text(), "invited you to room AAAA!");
    EXPECT_EQ(layer->queued(), 1u);
    EXPECT_DOUBLE_EQ(layer->toast_left(), UiInvites::TOAST_SECONDS);  // 45 s in the menu
    layer->later_button()->pressed.emit();
    EXPECT_EQ(layer->toast_title(), "Join room BBBB?");
    EXPECT_EQ(layer->toast_text(), "A friend invited you!");
    pass(44.75);
    EXPECT_TRUE(layer->toast_shown());
    pass(0.5);
    EXPECT_FALSE(layer->toast_shown());

    // During a match a toast lasts 20 s, and one for the room already entered is skipped.
    in_room("CCCC");
    svc->invite_received.emit(invite("CCCC"));
    EXPECT_FALSE(layer->toast_shown());
    svc->invite_received.emit(invite("DDDD"));
    EXPECT_DOUBLE_EQ(layer->toast_left(), UiInvites::TOAST_SECONDS_MATCH);
    svc->invite_received.emit(invite("EEEE"));
    in_room("EEEE");  // meanwhile the player went into that room
    layer->later_button()->pressed.emit();
    EXPECT_FALSE(layer->toast_shown());
}

TEST_F(Invites, JoinAtTheMenuGoesThroughTheMenuAndDuringAMatchLeavesItFirst) {
    // Nobody listens: the session joins itself.
    svc->invite_received.emit(invite("AAAA"));
    layer->join_button()->pressed.emit();
    EXPECT_EQ(session.calls, std::vector<std::string>{"join AAAA"});
    session.calls.clear();

    // The menu listens to the layer.
    MainMenu* m = open_menu();
    svc->invite_received.emit(invite("BBBB"));
    svc->invite_received.emit(invite("CCCC"));
    layer->join_button()->pressed.emit();
    EXPECT_EQ(session.calls, std::vector<std::string>{"join BBBB"});
    EXPECT_EQ(m->toast(), MainMenu::Toast::Connecting);
    EXPECT_EQ(layer->queued(), 0u);  // JOIN empties the queue
    // While the menu connects, another accepted invite does nothing.
    svc->invite_received.emit(invite("DDDD"));
    layer->join_button()->pressed.emit();
    EXPECT_EQ(session.calls.size(), 1u);

    // In a match: the code waits for the menu, and the match is left.
    session.calls.clear();
    in_room("EEEE");
    svc->invite_received.emit(invite("FFFF"));
    layer->join_button()->pressed.emit();
    EXPECT_EQ(session.calls, std::vector<std::string>{"leave"});
    EXPECT_EQ(UiInvites::pending_join, "FFFF");
    session.current_view.reset();
    session.calls.clear();
    open_menu();
    EXPECT_EQ(session.calls, std::vector<std::string>{"join FFFF"});
}

TEST_F(Invites, ALaunchRoomJoinsAtTheMenuAndTakesTheToastsPlaceInAMatch) {
    svc->launch_room.emit("ABCD");
    EXPECT_EQ(session.calls, std::vector<std::string>{"join ABCD"});
    session.calls.clear();
    svc->launch_room.emit("ABCDE");  // not four characters: nothing
    EXPECT_TRUE(session.calls.empty());

    in_room("WXYZ");
    svc->invite_received.emit(invite("AAAA", "Bo"));
    svc->launch_room.emit("QRST");
    EXPECT_EQ(layer->toast_title(), "Join room QRST?");
    layer->later_button()->pressed.emit();
    EXPECT_FALSE(layer->toast_shown());  // the replaced toast does not come back
    svc->launch_room.emit("WXYZ");       // the room the player is in
    EXPECT_FALSE(layer->toast_shown());
}

TEST_F(Invites, AChallengeSendsOneInviteOnceThePlayerIsInARoom) {
    UiInvites::set_pending_challenge(Json{{"player_id", "f7"}, {"name", "Bo"}});
    pass(2.0);
    EXPECT_TRUE(invites_sent.empty());
    in_room("ROOM");
    frame();
    EXPECT_TRUE(UiInvites::pending_challenge.is_null());
    settle();
    ASSERT_EQ(invites_sent.size(), 1u);
    EXPECT_EQ(parse_json(invites_sent[0]).value_or(Json()), (Json{{"to", "f7"}, {"room", "ROOM"}}));
    EXPECT_TRUE(layer->note_shown());
    EXPECT_EQ(layer->note_text(), "Invite sent to Bo! Room ROOM");
    pass(3.75);
    EXPECT_FALSE(layer->note_shown());
    settle();
    EXPECT_EQ(invites_sent.size(), 1u);

    // Invites off: the note names the ROOM button and the code.
    invite_reply = Reply::json(R"({"error":"invites_off"})", 403);
    UiInvites::set_pending_challenge(Json{{"player_id", "f8"}});
    frame();
    settle();
    EXPECT_EQ(layer->note_text(), "your friend has invites off. Tap ROOM ROOM to share the code!");

    // A room that never comes: dropped after 40 s without a word.
    session.current_view.reset();
    UiInvites::set_pending_challenge(Json{{"player_id", "f9"}});
    pass(39.5);
    EXPECT_FALSE(UiInvites::pending_challenge.is_null());
    pass(1.0);
    EXPECT_TRUE(UiInvites::pending_challenge.is_null());
}

TEST_F(Invites, TheInvitePanelOpensForARoomAndHidesWhenTheRoomChanges) {
    EXPECT_FALSE(UiInvites::open_invite_panel(""));
    in_room("ABCD");
    ASSERT_TRUE(UiInvites::open_invite_panel("ABCD"));
    ASSERT_NE(layer->panel(), nullptr);
    EXPECT_TRUE(layer->panel()->visible());
    EXPECT_EQ(layer->panel()->invite_room(), "ABCD");
    frame();
    EXPECT_TRUE(layer->panel()->visible());
    session.current_view.reset();  // the match ended
    frame();
    EXPECT_FALSE(layer->panel()->visible());
}

TEST_F(Invites, TheToastShowsOnScreenWithItsBellTilted) {
    open_menu();
    svc->invite_received.emit(invite("ABCD", "Bo"));
    for (int i = 0; i < 40; ++i)
        frame();
    gfx::FrameRenderer renderer;
    const gfx::Image img = gfx::test::render_tree(renderer, tree, 1280, 720, Color::black());
    ASSERT_TRUE(img.save_png("invite_toast_1280x720.png"));
    const Rect2 join = layer->join_button()->global_rect();
    EXPECT_GE(join.pos.y, 100.0f);  // below the top edge's 100 units
    EXPECT_LE(join.end().x, 1280.0f);
    // JOIN's green face, left of its text.
    const gfx::test::Rgba face = gfx::test::pixel(img, static_cast<int>(join.pos.x + 16),
                                                  static_cast<int>(join.center().y + 8));
    EXPECT_GT(face.g, 150);
    EXPECT_LT(face.r, 120);
    // The bell over the picture's corner leans: drawn a quarter radian clockwise.
    auto* bell = dynamic_cast<controls::Control*>(
        layer->join_button()->parent()->child(0)->find_child("Bell"));
    ASSERT_NE(bell, nullptr);
    const auto& x = bell->draw_transform().x_axis;
    EXPECT_NEAR(std::atan2(x.y, x.x), 0.25f, 1e-3f);
}

}  // namespace
}  // namespace zibble::ui::test
