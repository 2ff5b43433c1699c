/*
 * Checks how the profile file is shared, repaired and kept, using a temporary user data folder and
 * a captured log. ProfileFile::update() changes some keys and leaves the rest, and
 * ProfileFile::read() then shows what reached the disk. Damage is written directly with
 * write_file_atomic(), past the profile code.
 */
#include "services/profile_file.h"

#include <gtest/gtest.h>

#include "platform/sys/files.h"
#include "services/service_host.h"
#include "services/temp_dir.h"

namespace zibble {
namespace {

struct ProfileFileTest : ::testing::Test {
    test::TempUserDir dir;
    std::vector<std::string> logged;
    void SetUp() override {
        // The sink holds this fixture's pointer, so TearDown() must replace it before the fixture
        // is destroyed.
        ServiceHost::set_log_sink([this](const std::string& l) { logged.push_back(l); });
    }
    void TearDown() override { ServiceHost::set_log_sink({}); }
};

TEST_F(ProfileFileTest, EachWriterKeepsTheOthersTypedKeys) {
    ASSERT_TRUE(ProfileFile::update([](ConfigFile& f) {
        f.set_value("account", "player_id", "p-1");
        f.set_value("pending", "scores", Json::array({{{"mode", "rush"}, {"mass", 40}}}));
        f.set_value("settings", "invites", false);
    }));
    ASSERT_TRUE(ProfileFile::update([](ConfigFile& f) {
        f.set_value("player", "name", "Zed");
        f.set_value("player", "skin", 7);
        // The first writer also used the "settings" section, so keeping "invites" shows that
        // sections are merged key by key.
        f.set_value("settings", "sound", false);
    }));
    auto cfg = ProfileFile::read();
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->get_string("account", "player_id"), "p-1");
    EXPECT_EQ(cfg->get_array("pending", "scores")[0]["mass"], 40);
    EXPECT_EQ(*cfg->get("settings", "invites"), Json(false));
    EXPECT_EQ(*cfg->get("settings", "sound"), Json(false));
    EXPECT_EQ(*cfg->get("player", "skin"), Json(7));
    EXPECT_TRUE(logged.empty());
}

TEST_F(ProfileFileTest, ADamagedFileIsKeptAsideNeverOverwritten) {
    // The length is given because the text holds a zero byte; without it the string would end
    // after 9 of its 12 bytes.
    const std::string damaged = std::string("\x01\x02garbage\0zz", 12);
    ASSERT_TRUE(write_file_atomic(ProfileFile::path(), damaged));
    EXPECT_FALSE(ProfileFile::read().has_value());
    ASSERT_TRUE(ProfileFile::update([](ConfigFile& f) { f.set_value("best", "rush", 12); }));

    std::string aside;
    // The suffix of the kept copy is not fixed, so it is found by its prefix.
    for (const auto& name : list_dir(dir.path())) {
        if (name.rfind("profile.cfg.damaged-", 0) == 0) aside = dir.file(name);
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(read_file(aside), damaged);
    EXPECT_EQ(ProfileFile::read()->get_int("best", "rush"), 12);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("kept as"), std::string::npos);
}

TEST_F(ProfileFileTest, DamageIsToldFromASingleBadLine) {
    // One unreadable line costs nothing else: the file is a profile still.
    ASSERT_TRUE(write_file_atomic(ProfileFile::path(),
                                  "[account]\nplayer_id=\"p-2\"\ntoken={broken\nnonsense\n"));
    ASSERT_TRUE(ProfileFile::update([](ConfigFile& f) { f.set_value("best", "endless", 3); }));
    auto cfg = ProfileFile::read();
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->get_string("account", "player_id"), "p-2");
    EXPECT_EQ(cfg->get_int("best", "endless"), 3);
    // An empty log shows that the file was not set aside as damaged, as that would have been
    // logged.
    EXPECT_TRUE(logged.empty());
    // Text of which no line reads as a profile at all is damage.
    ASSERT_TRUE(write_file_atomic(ProfileFile::path(), "just some words\nand more\n"));
    EXPECT_FALSE(ProfileFile::read().has_value());
}

}  // namespace
}  // namespace zibble
