/*
 * Tests the catalogue of emotes and quips: its built-in tables, the JSON files that replace them,
 * the choice made for a snake or the local player, and the icons cut from sheets. The catalogue is
 * static and keeps what it has loaded, so tests point the resource root at a folder, call reset(),
 * write files and then ask. The fixtures put the root back afterwards, because the shipped files
 * are tested from the source folder in the same program.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit_fixture.h"
#include "platform/gfx/gl_fixture.h"
#include "platform/gfx/image.h"
#include "platform/gfx/resources.h"
#include "platform/res/resources.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "support/fake_session.h"
#include "ui/kit/ui_emotes.h"
#include "ui/kit/ui_profile.h"
#include "view/world_view.h"

namespace zibble::ui {
namespace {

// The catalogue over a data folder of the test's own.
class Catalogue : public test::KitTest {
  protected:
    // The reset comes after the root has moved, so the next question to the catalogue reads this
    // folder and not tables kept from an earlier test.
    void SetUp() override {
        KitTest::SetUp();
        make_dirs(dir.file("assets/emotes"));
        make_dirs(dir.file("assets/sfx"));
        res::start(dir.path());
        UiEmotes::reset();
    }
    // Both the tables and the root are static; left as they are, they would point later tests at a
    // folder that goes away with this fixture.
    void TearDown() override {
        UiEmotes::reset();
        res::start(ZIBBLE_SOURCE_DIR);
        KitTest::TearDown();
    }
    void put(const std::string& path, const std::string& text) {
        ASSERT_TRUE(write_file_atomic(dir.file(path), text));
    }
    testing_support::TempDir dir;
};

TEST_F(Catalogue, BuiltInTablesWrapTheirIds) {
    EXPECT_TRUE(UiEmotes::using_placeholders());
    EXPECT_EQ(UiEmotes::emote_count(), 10);
    EXPECT_EQ(UiEmotes::quip_count(), 16);
    // Ids wrap both ways: -1 is the last of ten, and 10 and 200 both come out at 0.
    EXPECT_EQ(UiEmotes::emote(-1).key, "bullseye");
    EXPECT_EQ(UiEmotes::emote(10).key, "nom");
    EXPECT_EQ(UiEmotes::emote(200).key, "nom");
    EXPECT_EQ(UiEmotes::quip(16), "Yum yum!");
    EXPECT_EQ(UiEmotes::emote_name(4), "Crown Dance");
    EXPECT_EQ(UiEmotes::emote(0).sound, "assets/sfx/taunt_nom.wav");
}

TEST_F(Catalogue, SnakesWithoutAChoiceGetOnesFromTheirId) {
    SnakeView s;
    s.id = 5;
    // The emote is 7 × id + 3, wrapped to the table: 7 × 5 + 3 = 38, which leaves 8.
    EXPECT_EQ(UiEmotes::snake_emote(&s), 8);  // 38 mod 10
    EXPECT_EQ(UiEmotes::emote(UiEmotes::snake_emote(&s)).key, "zoom");
    EXPECT_EQ(UiEmotes::snake_quip(&s), 10);  // 26 mod 16
    EXPECT_EQ(UiEmotes::quip(10), "Catch me if you can!");
    s.emote = 200;
    s.quip = 0;
    // A chosen id comes back unwrapped, and emote() wraps it on lookup. Quip 0 is a real choice as
    // well; it is -1 that means none.
    EXPECT_EQ(UiEmotes::snake_emote(&s), 200);
    EXPECT_EQ(UiEmotes::snake_quip(&s), 0);
    s.emote = -1;
    s.id = -3;
    // The % operator alone would give -8 for -18, so a negative remainder has to be lifted by 10
    // to make 2.
    EXPECT_EQ(UiEmotes::snake_emote(&s), 2);  // (-21 + 3) mod 10, non-negative
    EXPECT_EQ(UiEmotes::snake_emote(nullptr), 0);
    EXPECT_EQ(UiEmotes::snake_quip(nullptr), 0);
}

TEST_F(Catalogue, TheLocalChoiceComesFromTheSessionElseTheProfile) {
    UiProfile::emote = 6;
    UiProfile::quip = 2;
    EXPECT_EQ(UiEmotes::my_emote(), 6);
    EXPECT_EQ(UiEmotes::my_quip(), 2);
    // The fake session installs itself when created, and from here on its choices win over the
    // profile's 6 and 2.
    zibble::test::FakeSession session;
    session.player_emote = 3;
    session.player_quip = 11;
    EXPECT_EQ(UiEmotes::my_emote(), 3);
    EXPECT_EQ(UiEmotes::my_quip(), 11);
    // The profile's fields are static and would carry these choices into later tests.
    UiProfile::reset();
}

TEST_F(Catalogue, FilesInEitherFormAndTheirNormalisedRecords) {
    // The emotes sit under a key of an object, while the quips below are a bare list; both forms
    // load. Of the seven entries the plain string is skipped without leaving a hole, so crown is
    // index 1.
    put("assets/emotes/emotes.json", R"({"emotes": [
        {"key": "a", "sheet": "a.png", "frame_size": {"x": 128, "y": 64}, "frames": 4.7,
         "cols": 2, "fps": 0.2, "sound": "pop", "mood": "sunny"},
        "not an emote",
        {"key": "crown", "sound_path": "assets/sfx/mine.wav", "frame_size": [200, 100, 5]},
        {"key": "b", "frame_size": 96, "sheet": "assets/other/b.png", "sound": "../../etc/passwd"},
        {"key": "c", "frame_size": 0, "frames": -3, "sheet": "../up.png"},
        {"key": "d", "frame_size": [7], "cols": 0},
        {"key": "e", "frame_size": "huge"}
    ]})");
    put("assets/emotes/pop.ogg", "x");
    put("assets/emotes/pop.mp3", "x");
    put("assets/sfx/taunt_fanfare.wav", "x");
    put("assets/emotes/quips.json", R"([{"text": 5}, "Hi", 7, {"nope": 1}, {"text": "Bye"}])");

    EXPECT_FALSE(UiEmotes::using_placeholders());
    ASSERT_EQ(UiEmotes::emote_count(), 6);
    const EmoteRecord& a = UiEmotes::emote(0);
    // A bare file name is looked up beside the catalogue; entry b below gives a path under assets
    // and keeps it as written.
    EXPECT_EQ(a.sheet, "assets/emotes/a.png");
    EXPECT_EQ(a.frame_w, 128);
    EXPECT_EQ(a.frame_h, 64);
    // The fraction is cut off, 4.7 to 4, and the frame rate of 0.2 is raised to 1.
    EXPECT_EQ(a.frames, 4);
    EXPECT_EQ(a.cols, 2);
    EXPECT_DOUBLE_EQ(a.fps, 1.0);
    EXPECT_EQ(a.sound, "assets/emotes/pop.ogg");  // .wav missing, .ogg before .mp3
    // Keys that have no field of their own are kept in extra.
    EXPECT_EQ(a.extra.value("mood", ""), "sunny");
    EXPECT_EQ(UiEmotes::emote_name(0), "Emote");

    const EmoteRecord& crown = UiEmotes::emote(1);
    EXPECT_EQ(crown.sound, "assets/sfx/taunt_fanfare.wav");  // the override wins
    EXPECT_EQ(crown.frame_w, 200);
    EXPECT_EQ(crown.frame_h, 100);
    EXPECT_EQ(crown.cols, 1);

    const EmoteRecord& b = UiEmotes::emote(2);
    EXPECT_EQ(b.frame_w, 96);
    EXPECT_EQ(b.frame_h, 96);
    EXPECT_EQ(b.sheet, "assets/other/b.png");
    EXPECT_EQ(b.sound, "");  // a path that climbs out is refused

    const EmoteRecord& c = UiEmotes::emote(3);
    // A size of 0 is a number and is raised to 1, while a short list or a text is no size at all
    // and gets the default of 256.
    EXPECT_EQ(c.frame_w, 1);  // at least one pixel
    EXPECT_EQ(c.frame_h, 1);
    EXPECT_EQ(c.frames, 1);
    // A sheet path that climbs out is refused like the sound above, and the record stays with an
    // empty sheet.
    EXPECT_EQ(c.sheet, "");
    EXPECT_EQ(UiEmotes::emote(4).frame_w, 256);  // a list too short: the default
    // Never 0, because the column count divides the frame index when a cell is located.
    EXPECT_EQ(UiEmotes::emote(4).cols, 1);
    EXPECT_EQ(UiEmotes::emote(5).frame_h, 256);

    // A number inside a text field becomes the text 5, but the bare 7 and the object without text
    // are dropped.
    ASSERT_EQ(UiEmotes::quip_count(), 3);
    EXPECT_EQ(UiEmotes::quip(0), "5");
    EXPECT_EQ(UiEmotes::quip(1), "Hi");
    EXPECT_EQ(UiEmotes::quip(2), "Bye");
}

TEST_F(Catalogue, FilesWithoutEntriesFallBackEachOnItsOwn) {
    // Valid JSON, but without an object in it, so the built-in emotes stay while the quips file is
    // used.
    put("assets/emotes/emotes.json", R"([1, "x", null])");
    put("assets/emotes/quips.json", R"({"quips": ["Only one"]})");
    EXPECT_TRUE(UiEmotes::using_placeholders());
    EXPECT_EQ(UiEmotes::emote_count(), 10);
    EXPECT_EQ(UiEmotes::quip_count(), 1);
    // The quips already loaded would be kept without this, and the broken file would not be read.
    UiEmotes::reset();
    put("assets/emotes/quips.json", "not json");
    EXPECT_EQ(UiEmotes::quip_count(), 16);
}

// Icons are cut from sheets, at most two a frame; a cell outside the sheet
// is no frame.
class EmoteIcons : public gfx::test::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        make_dirs(dir.file("assets/emotes"));
        res::start(dir.path());
        gfx::set_resource_root(dir.path());
        UiEmotes::reset();
        // The limit of cuts counts frames of the main tree, so the test installs its own. The
        // previous one goes back in TearDown, before this tree is destroyed.
        previous_ = SceneTree::set_main(&tree);
    }
    void TearDown() override {
        SceneTree::set_main(previous_);
        UiEmotes::reset();
        res::start(ZIBBLE_SOURCE_DIR);
        gfx::set_resource_root(ZIBBLE_SOURCE_DIR);
        GlTest::TearDown();
    }
    testing_support::TempDir dir;
    SceneTree tree;
    SceneTree* previous_ = nullptr;
};

TEST_F(EmoteIcons, AtMostTwoCutsAFrameAndNothingCachedPastThem) {
    gfx::Image sheet(64, 32);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 32; ++y)
            sheet.set_pixel(x, y, x < 32 ? Color(1, 0, 0) : Color(0, 0, 1));
    ASSERT_TRUE(sheet.save_png(dir.file("assets/emotes/s.png")));
    // The first entry asks for icon frame 9 of 2 and still gets an icon. The fourth asks for
    // column 2 of 3, which starts at x = 64, just past the 64-pixel sheet.
    ASSERT_TRUE(write_file_atomic(dir.file("assets/emotes/emotes.json"), R"([
        {"sheet": "s.png", "frame_size": 32, "frames": 2, "icon_frame": 9},
        {"sheet": "s.png", "frame_size": 32, "frames": 2},
        {"sheet": "s.png", "frame_size": 32, "frames": 2},
        {"sheet": "s.png", "frame_size": 32, "frames": 3, "cols": 3, "icon_frame": 2},
        {"item": "star"}])"));
    auto first = UiEmotes::try_icon(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), UiEmotes::ICON_PX);
    EXPECT_TRUE(UiEmotes::try_icon(1));
    EXPECT_EQ(UiEmotes::try_icon(2), nullptr);  // the third cut this frame
    // Null has two meanings here: a cut put off for this frame is not cached and can be asked for
    // again, while an icon that cannot exist is cached as missing.
    EXPECT_FALSE(UiEmotes::has_icon_cached(2));
    EXPECT_EQ(UiEmotes::try_icon(0), first);  // cached ones cost nothing
    tree.iteration(0.016);
    EXPECT_TRUE(UiEmotes::try_icon(2));
    EXPECT_EQ(UiEmotes::try_icon(3), nullptr);  // its cell lies outside the sheet
    EXPECT_TRUE(UiEmotes::has_icon_cached(3));
    EXPECT_EQ(UiEmotes::try_icon(4), nullptr);  // no sheet
    EXPECT_TRUE(UiEmotes::has_icon_cached(4));
}

// The game's own sheets, painted at build time: the same ten emotes as the
// built-in table, each with its sheet and sound, and icons cut from them.
using ShippedEmotes = gfx::test::GlTest;

TEST_F(ShippedEmotes, EveryEmoteHasItsSheetAndSound) {
    UiEmotes::reset();
    ASSERT_TRUE(res::exists("assets/emotes/emotes.json"));
    // Without this the built-in table could stand in for a missing or broken file and still pass
    // the key checks below.
    EXPECT_FALSE(UiEmotes::using_placeholders());
    ASSERT_EQ(UiEmotes::emote_count(), 10);
    const char* keys[] = {"nom",  "raspberry", "trombone", "laugh", "crown",
                          "coin", "trophy",    "slow",     "zoom",  "bullseye"};
    for (int i = 0; i < 10; ++i) {
        const EmoteRecord& e = UiEmotes::emote(i);
        SCOPED_TRACE(e.key);
        // The order counts as much as the names, since an emote's id is its index.
        EXPECT_EQ(e.key, keys[i]);
        EXPECT_TRUE(res::exists(e.sheet)) << e.sheet;
        EXPECT_TRUE(res::exists(e.sound)) << e.sound;
        auto sheet = gfx::Image::load(e.sheet);
        ASSERT_TRUE(sheet);
        EXPECT_GE(sheet->width(), e.cols * e.frame_w);
        // The row count rounds up: 10 frames in 4 columns would need (10 + 3) / 4 = 3 rows.
        EXPECT_GE(sheet->height(), (e.frames + e.cols - 1) / e.cols * e.frame_h);
        // Every frame has something in its middle.
        for (int f = 0; f < e.frames; ++f) {
            // Frames run left to right, then down: with 4 columns, frame 5 is column 1 of row 1.
            // Half a frame is added to reach its middle.
            const int x = (f % e.cols) * e.frame_w + e.frame_w / 2;
            const int y = (f / e.cols) * e.frame_h + e.frame_h / 2;
            EXPECT_GT(sheet->get_pixel(x, y).a, 0.5f) << "frame " << f;
        }
    }
    SceneTree tree;
    SceneTree* before = SceneTree::set_main(&tree);
    EXPECT_TRUE(UiEmotes::try_icon(0));
    // The local tree ends with this function, so it must not stay the main one.
    SceneTree::set_main(before);
    UiEmotes::reset();
}

}  // namespace
}  // namespace zibble::ui
