/*
 * Writes small JSON documents to a temporary folder, applies them with apply_config_file() and
 * checks the overrides, the version and the log line. The result is -1 for a refused document, 0
 * for a missing file and otherwise the number of overrides. The values live in static members of
 * GameConfig, so they are reset before and after each test.
 */
#include "services/tuning_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/game_config.h"

namespace zibble {
namespace {

class ConfigFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameConfig::reset_overrides();
        GameConfig::CONFIG_VERSION = 0;
        // Process id and test name keep tests that run in parallel out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("zibble_config_file_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        GameConfig::reset_overrides();
        GameConfig::CONFIG_VERSION = 0;
        std::filesystem::remove_all(dir_);
    }
    std::string write(const std::string& name, const std::string& text) {
        auto p = dir_ / name;
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // apply() reads it.
        std::ofstream(p) << text;
        return p.string();
    }
    int apply(const std::string& path) {
        return apply_config_file(path, version_,
                                 [this](const std::string& l) { log_.push_back(l); });
    }

    std::filesystem::path dir_;
    int64_t version_ = 0;
    std::vector<std::string> log_;
};

TEST_F(ConfigFileTest, MissingFileChangesNothingAndLogsNothing) {
    EXPECT_EQ(apply((dir_ / "absent.json").string()), 0);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(version_, 0);
}

TEST_F(ConfigFileTest, DocumentIsAppliedAndLogged) {
    const auto path = write("remote.json", R"({"version": 7, "tuning": {"BASE_SPEED": 300}})");
    EXPECT_EQ(apply(path), 1);
    EXPECT_DOUBLE_EQ(GameConfig::BASE_SPEED, 300.0);
    EXPECT_EQ(version_, 7);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], "config " + path + ": v7, 1 overrides");
}

// A power duration map may name one kind twice (in two spellings); the entry
// that comes later in the document wins, whatever the keys' sort order.
TEST_F(ConfigFileTest, PowerDurationEntriesApplyInDocumentOrder) {
    struct Case {
        const char* durations;
        double shield;
    };
    // Sorted keys would run " 1", "SHIELD", "shield". In the first case that order would end on 20
    // instead of 10, and in the third on 10 instead of 30, so those two catch a parser that loses
    // document order. " 1" is the shield's number with a space in front.
    const Case cases[] = {
        {R"({"shield": 20, "SHIELD": 10})", 10.0},
        {R"({"SHIELD": 10, "shield": 20})", 20.0},
        {R"({"SHIELD": 10, " 1": 30})", 30.0},
        {R"({" 1": 30, "SHIELD": 10, "magnet": 40})", 10.0},
    };
    for (const auto& c : cases) {
        const auto path = write("remote.json", std::string(R"({"version": 1, "tuning": )") +
                                                   R"({"POWER_DURATION": )" + c.durations + "}}");
        // The whole map counts as one override, however many entries it has.
        EXPECT_EQ(apply(path), 1) << c.durations;
        EXPECT_DOUBLE_EQ(GameConfig::power_duration(PowerUp::SHIELD), c.shield) << c.durations;
    }
}

TEST_F(ConfigFileTest, BadDocumentsAreRefusedWithZeroOverrides) {
    const auto good = write("good.json", R"({"version": 3, "tuning": {"BASE_SPEED": 300}})");
    // A good document goes first, so the loop can show that a refusal keeps both the earlier speed
    // and version 3, which the log line then names.
    ASSERT_EQ(apply(good), 1);
    log_.clear();
    for (const std::string text :
         {"not json", R"({"tuning": [1, 2]})", "[]", R"({"version": "x"})"}) {
        const auto path = write("bad.json", text);
        EXPECT_EQ(apply(path), -1) << text;
        EXPECT_DOUBLE_EQ(GameConfig::BASE_SPEED, 300.0) << text;
        EXPECT_EQ(version_, 3);
        EXPECT_EQ(log_.back(), "config " + path + ": v3, 0 overrides");
    }
    EXPECT_EQ(apply(dir_.string()), -1);  // a folder cannot be read as a document
}

}  // namespace
}  // namespace zibble
