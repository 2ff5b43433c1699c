#include <gtest/gtest.h>

#include "platform/engine/scene_tree.h"
#include "platform/gfx/frame_renderer.h"
#include "platform/gfx/gl_fixture.h"
#include "platform/gfx/image.h"
#include "platform/gfx/pixel_helpers.h"
#include "platform/sys/files.h"
#include "services/player_service_fixture.h"
#include "ui/widgets/ui_share.h"

namespace zibble::ui {
namespace {

// Sharing against a player service on a fake player API over loopback, with
// the page, the plugin and the clipboard of the test.
class Sharing : public test::PlayerServiceTest {
  protected:
    void SetUp() override {
        PlayerServiceTest::SetUp();
        PlatformServices s;
        s.credentials = &creds;
        s.native = &plugins;
        s.web = &page;
        s.features = &tags;
        s.clipboard = &clipboard;
        scope.reset();  // the fixture's services go back first
        scope = std::make_unique<ScopedPlatformServices>(s);
        plugins.add("ZibbleNative", &plugin);
        UiShare::reset();
    }
    void TearDown() override {
        UiShare::reset();
        PlayerServiceTest::TearDown();
    }
    void web() { tags = FeatureTags({"web", "web_android"}); }
    void native_share(bool works) {
        plugin.define_answer("can_share", true);
        plugin.define_answer("share", works);
    }
    LocalClipboard clipboard;
};

TEST_F(Sharing, WithoutAPlayerServiceTheTextsGoWithoutLinks) {
    ServiceHost::set_http(nullptr);
    EXPECT_EQ(UiShare::brag_link(), "");
    EXPECT_EQ(UiShare::invite_url("ABCD"), "");
    EXPECT_EQ(UiShare::share_invite("ABCD"), "copied");
    EXPECT_EQ(clipboard.get_text(), "Come zibble with me in Zibble Room! Room code: ABCD");
}

TEST_F(Sharing, BragAndInviteLinks) {
    make();
    // No player id yet: the brag link is the challenge link, the game's
    // address followed by "/".
    EXPECT_EQ(UiShare::brag_link(), server.url() + "/");
    EXPECT_EQ(UiShare::invite_url("ABCD"), server.url() + "/?join=ABCD");
    EXPECT_EQ(UiShare::brag_text(UiShare::card_info),
              "I reached 0 in Zibble Room (Endless). Can you beat me?");

    PlayerService::destroy_service();
    write_identity("p-1", "tok");
    make();
    UiShare::card_info = {"Ann Bo", 3, 240, "rush", 120, true};
    EXPECT_EQ(UiShare::brag_link(), server.url() + "/b/p-1?n=Ann%20Bo&b=240");
    EXPECT_EQ(UiShare::brag_text(UiShare::card_info),
              "I reached 240 in Zibble Room (Rush). Can you beat me?");
    // Whatever query the challenge link carries, the invite keeps its base;
    // the room code (a server's choice) is encoded.
    EXPECT_EQ(UiShare::invite_url("ABCD"), server.url() + "/?join=ABCD");
    EXPECT_EQ(UiShare::invite_url("A&b=9#x"), server.url() + "/?join=A%26b%3D9%23x");
}

TEST_F(Sharing, NativeSheetElseClipboardAndTheSavedCard) {
    make();
    native_share(true);
    EXPECT_EQ(UiShare::share_card(), "shared");
    ASSERT_FALSE(plugin.calls.empty());
    EXPECT_EQ(plugin.calls.back().method, "share");
    EXPECT_EQ(plugin.calls.back().args[0], "Zibble Room");

    native_share(false);
    EXPECT_EQ(UiShare::share_card(), "copied");  // no finished card: nothing to save
    EXPECT_EQ(clipboard.get_text(),
              "I reached 0 in Zibble Room (Endless). Can you beat me? " + server.url() + "/");
    EXPECT_FALSE(file_exists(user_data_path("brag_card.png")));

    UiShare::card_png = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(UiShare::share_card(), "saved+copied");
    EXPECT_EQ(read_file(user_data_path("brag_card.png")), std::string("\x89PNG"));
    // A card that cannot be written: copied only.
    ASSERT_TRUE(write_file_atomic(dir.file("blocker"), "a file, not a folder"));
    set_user_data_dir(dir.file("blocker/sub"));
    EXPECT_EQ(UiShare::share_card(), "copied");
    set_user_data_dir(dir.path());
    EXPECT_EQ(UiShare::share_text("  Hi", ""), "copied");
    EXPECT_EQ(clipboard.get_text(), "Hi");
}

TEST_F(Sharing, ThePageSharesOrItsRefusalFallsBackToTheClipboard) {
    web();
    make();
    page.answer("zibble-room-best.png", "shared");
    UiShare::card_png = {1, 2, 3};
    EXPECT_EQ(UiShare::share_card(), "shared");
    const std::string& script = page.scripts.back();
    EXPECT_NE(script.find("\"AQID\""), std::string::npos);    // the card, in Base64
    EXPECT_NE(script.find("AbortError"), std::string::npos);  // a refused sheet copies
    EXPECT_EQ(clipboard.get_text(), "");

    // Texts reach the page as JSON strings, whatever they hold.
    EXPECT_EQ(UiShare::share_text("say \"hi\"\n');alert(1);//", "x"), "shared");
    EXPECT_NE(page.scripts.back().find(R"("say \"hi\"\n');alert(1);//")"), std::string::npos);

    for (const char* answer : {"copied", "none", "error"}) {
        page = FakeWebPage();
        page.answer("zibble-room-best.png", answer);
        clipboard.set_text("");
        EXPECT_EQ(UiShare::share_card(), "copied") << answer;
        EXPECT_NE(clipboard.get_text().find("Can you beat me?"), std::string::npos);
    }
}

// The card is drawn off screen as the app draws: one frame at a time.
class Card : public gfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        previous_ = SceneTree::set_main(&tree);
        tree.viewport().set_window_size(64, 64);
        UiShare::reset();
    }
    void TearDown() override {
        UiShare::reset();
        SceneTree::set_main(previous_);
        GlTest::TearDown();
    }
    void frame() {
        tree.iteration(1.0 / 60);
        gfx::test::render_tree(renderer, tree, 64, 64, Color::black());
    }
    SceneTree tree;
    SceneTree* previous_ = nullptr;
    gfx::FrameRenderer renderer;
};

TEST_F(Card, OnlyTheCurrentCardKeepsItsPicture) {
    const BragInfo first{"One", 1, 50, "endless", {}, {}};
    const BragInfo second{"Two", 2, 99, "rush", 99, true};
    UiShare::prepare_card(first);
    UiShare::prepare_card(second);
    EXPECT_EQ(UiShare::card_info, second);
    for (int i = 0; i < 4 && UiShare::card_png.empty(); ++i)
        frame();
    ASSERT_FALSE(UiShare::card_png.empty());
    auto img = gfx::Image::decode(UiShare::card_png);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width(), 1200);
    EXPECT_EQ(img->height(), 630);
    // The first card's render finished too, but its picture was dropped: the
    // one kept shows the rush pill.
    EXPECT_TRUE(gfx::test::near_pixel(*img, 570, 501, {0x1b, 0x2a, 0x7a, 255}));
    EXPECT_TRUE(gfx::test::near_pixel(*img, 300, 330 - 207, {0x1b, 0x2a, 0x7a, 255}));
    EXPECT_TRUE(gfx::test::near_pixel(*img, 300, 330 - 194, {255, 255, 255, 255}));
    const auto top = gfx::test::pixel(*img, 980, 4);
    const auto bottom = gfx::test::pixel(*img, 980, 626);
    EXPECT_LT(top.g, bottom.g);  // the gradient runs from blue to light blue

    // The same record again renders nothing new.
    const auto png = UiShare::card_png;
    UiShare::prepare_card(second);
    EXPECT_EQ(UiShare::card_png, png);
    // During a render the card has no picture.
    UiShare::prepare_card(first);
    EXPECT_TRUE(UiShare::card_png.empty());
}

}  // namespace
}  // namespace zibble::ui
