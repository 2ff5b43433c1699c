/*
 * Checks how the player's profile is loaded, repaired and saved, and what happens to a file that
 * cannot be read as one. UiProfile, UiEmotes and Sfx keep their state outside any object, so the
 * fixture resets it around each test. Loading fills the fields from the file, sets the mute switch
 * and passes name and skin on to the session; saving merges the fields into what is on disk. Tests
 * therefore look at three places: the fields, the file read back through ConfigFile, and the fake
 * session.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/sys/config_file.h"
#include "platform/sys/files.h"
#include "services/profile_file.h"
#include "services/temp_dir.h"
#include "support/fake_session.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_emotes.h"
#include "ui/kit/ui_profile.h"

namespace zibble::ui {
namespace {

class Profile : public ::testing::Test {
  protected:
    void SetUp() override {
        UiProfile::reset();
        UiEmotes::reset();
        Sfx::set_muted(false);
    }
    void TearDown() override {
        UiProfile::reset();
        Sfx::set_muted(false);
    }
    // ASSERT_TRUE needs a function that returns void, and its failure leaves only this helper: the
    // test itself goes on.
    void write(const std::string& text) {
        ASSERT_TRUE(write_file_atomic(ProfileFile::path(), text));
    }
    std::string on_disk() { return read_file(ProfileFile::path()).value_or("<none>"); }

    // Built before SetUp runs, so the profile path already lies in the temporary directory when a
    // test first writes or loads.
    test::TempUserDir dir;
    test::FakeSession session;
};

TEST_F(Profile, AFirstStartMakesUpAPlayerAndWritesNothing) {
    UiProfile::load_profile();
    EXPECT_TRUE(UiProfile::loaded);
    EXPECT_FALSE(UiProfile::player_name.empty());
    EXPECT_GE(UiProfile::skin, 0);
    EXPECT_LT(UiProfile::skin, 20);
    EXPECT_EQ(UiProfile::emote, 0);
    EXPECT_EQ(UiProfile::quip, 0);
    EXPECT_TRUE(UiProfile::sound);
    EXPECT_TRUE(UiProfile::haptics);
    EXPECT_FALSE(Sfx::muted());
    EXPECT_FALSE(file_exists(ProfileFile::path()));
    EXPECT_EQ(session.player_name, UiProfile::player_name);
    EXPECT_EQ(session.player_skin, UiProfile::skin);
}

TEST_F(Profile, StoredValuesAreRepairedOnLoad) {
    struct Case {
        const char* file;
        int skin;  // -2: any random skin
        int emote, quip;
        bool muted;
        const char* name;  // null: a random one
    };
    // Each field has its own repair. A name is trimmed, and replaced if nothing is left; a skin
    // outside 0 to 19 is drawn anew; emote and quip wrap around and never go negative: -1 of 10
    // gives 9, 17 of 16 gives 1, -17 gives -17 + 32 = 15.
    const Case cases[] = {
        {"[player]\nname=\"  Ann  \"\nskin=25\n", -2, 0, 0, false, "Ann"},
        {"[player]\nname=\"Bo\"\nskin=5\nemote=-1\nquip=17\n", 5, 9, 1, false, "Bo"},
        {"[player]\nname=\"\\t\"\nskin=-7\nemote=23\n[settings]\nsound=false\n", -2, 3, 0, true,
         nullptr},
        // Ids beyond 32 bits wrap as stored: 2147483653 is 3 past a multiple of 10.
        {"[player]\nname=\"Cy\"\nskin=1\nemote=2147483653\nquip=-17\n", 1, 3, 15, false, "Cy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this the values loaded for the case before would still be in the fields.
        UiProfile::reset();
        write(c.file);
        UiProfile::load_profile();
        if (c.skin == -2) {
            EXPECT_GE(UiProfile::skin, 0);
            EXPECT_LT(UiProfile::skin, 20);
        } else {
            EXPECT_EQ(UiProfile::skin, c.skin);
        }
        EXPECT_EQ(UiProfile::emote, c.emote);  // 10 emotes, 16 quips
        EXPECT_EQ(UiProfile::quip, c.quip);
        EXPECT_EQ(Sfx::muted(), c.muted);
        if (c.name)
            EXPECT_EQ(UiProfile::player_name, c.name);
        else
            EXPECT_FALSE(UiProfile::player_name.empty());
    }
}

TEST_F(Profile, SavingKeepsThePlayerServicesKeysAndTheFileIsTheOwnersOnly) {
    write(
        "[account]\nplayer_id=\"p-1\"\n[best]\nendless=240\nrush=12.5\n"
        "[pending]\nscores=[{\"mode\":\"rush\",\"mass\":80}]\n[settings]\ninvites=false\n");
    UiProfile::load_profile();
    // The setter saves by itself: the file is read back below with no call to save_profile().
    UiProfile::set_sound(false);
    EXPECT_TRUE(Sfx::muted());
    ConfigFile f;
    ASSERT_TRUE(f.load(ProfileFile::path()));
    EXPECT_EQ(f.get_string("account", "player_id"), "p-1");
    EXPECT_EQ(f.get_int("best", "endless"), 240);
    EXPECT_DOUBLE_EQ(f.get_number("best", "rush"), 12.5);
    EXPECT_EQ(f.get_array("pending", "scores").size(), 1u);
    // The fallback is the opposite of the expected value, here and below, so a key lost in saving
    // fails the test and cannot pass as a default. The skin's -9 does the same, since no valid
    // skin is negative.
    EXPECT_FALSE(f.get_bool("settings", "invites", true));
    EXPECT_FALSE(f.get_bool("settings", "sound", true));
    EXPECT_TRUE(f.get_bool("settings", "haptics", false));
    EXPECT_EQ(f.get_string("player", "name"), UiProfile::player_name);
    EXPECT_EQ(f.get_int("player", "skin", -9), UiProfile::skin);
    struct stat st {};
    ASSERT_EQ(::stat(ProfileFile::path().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    UiProfile::set_sound(true);
    EXPECT_FALSE(Sfx::muted());
    UiProfile::set_haptics(false);
    ASSERT_TRUE(f.load(ProfileFile::path()));
    EXPECT_FALSE(f.get_bool("settings", "haptics", true));
    EXPECT_TRUE(f.get_bool("settings", "sound", false));
    EXPECT_EQ(f.get_int("best", "endless"), 240);
}

// A file that is there but is not a profile holds what it holds (an account,
// bests): loading leaves the defaults, and saving never writes over it.
TEST_F(Profile, AnUnreadableFileIsNeverWrittenOver) {
    // The length is given because the text holds zero bytes, at which a string built from the bare
    // literal would end.
    const std::string junk = std::string("\x89PNG\r\n\x1a\n\0\0garbage", 18);
    write(junk);
    // Set before the load so that a failed load can be seen to leave the fields alone, and so that
    // the save has something to write.
    UiProfile::player_name = "Kept";
    UiProfile::skin = 4;
    UiProfile::load_profile();
    EXPECT_EQ(UiProfile::player_name, "Kept");
    EXPECT_EQ(UiProfile::skin, 4);
    UiProfile::save_profile();
    bool kept = false;
    // The save puts the old content under a name with this prefix, then writes a fresh profile at
    // the usual path. The rest of the name is not fixed here, so the directory is searched, and
    // the content must match byte for byte.
    for (const std::string& name : list_dir(dir.path()))
        if (name.rfind("profile.cfg.damaged-", 0) == 0)
            kept = read_file(dir.file(name)).value_or("") == junk;
    EXPECT_TRUE(kept);
    ConfigFile f;
    ASSERT_TRUE(f.load(ProfileFile::path()));
    EXPECT_EQ(f.get_string("player", "name"), "Kept");
}

// Before the first load the fields hold nothing of the player's: a save then
// loads first, keeps what the caller set, and writes no blanks over the rest.
TEST_F(Profile, ASaveBeforeAnyLoadKeepsWhatIsOnDisk) {
    write("[best]\nendless=99\n[player]\nname=\"Old\"\nskin=7\nemote=3\n[settings]\nsound=false\n");
    // The only field set by the caller. It must win over the stored 7, while name, emote and sound
    // come from the file.
    UiProfile::skin = 2;
    UiProfile::save_profile();
    ConfigFile f;
    ASSERT_TRUE(f.load(ProfileFile::path()));
    EXPECT_EQ(f.get_int("best", "endless"), 99);
    EXPECT_EQ(f.get_string("player", "name"), "Old");
    EXPECT_EQ(f.get_int("player", "skin"), 2);
    EXPECT_EQ(f.get_int("player", "emote"), 3);
    EXPECT_FALSE(f.get_bool("settings", "sound", true));
    // The load inside the save takes full effect: the stored sound=false mutes, and the session
    // gets the merged player, the name from disk with the new skin.
    EXPECT_TRUE(Sfx::muted());
    EXPECT_EQ(session.player_name, "Old");
    EXPECT_EQ(session.player_skin, 2);

    // A switch flipped before any load changes that switch only.
    UiProfile::reset();
    // The stored sound is still false here, so the load that this triggers must not undo the new
    // value. Skin 2 comes from the save above.
    UiProfile::set_sound(true);
    ASSERT_TRUE(f.load(ProfileFile::path()));
    EXPECT_TRUE(f.get_bool("settings", "sound", false));
    EXPECT_FALSE(Sfx::muted());
    EXPECT_EQ(f.get_string("player", "name"), "Old");
    EXPECT_EQ(f.get_int("player", "skin"), 2);
}

}  // namespace
}  // namespace zibble::ui
