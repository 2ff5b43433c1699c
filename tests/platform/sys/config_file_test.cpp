/*
 * Checks ConfigFile, a document of sections holding typed keys that is kept as text on disk.
 * Values go in through set_value, become text through to_text or save, and return through parse or
 * load; the typed getters then convert or fall back. Several tests make that round trip with a
 * second object, so that nothing can pass merely because it was still in memory. Damaged text,
 * unusable names and failed writes must each leave the remaining data as it was.
 */
#include "platform/sys/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sys/files.h"
#include "sys/temp_dir.h"

namespace zibble {
namespace {

using testing_support::TempDir;

TEST(ConfigFile, TypedValuesSurviveTheTextForm) {
    ConfigFile cfg;
    ASSERT_TRUE(cfg.set_value("account", "player_id", "p-1"));
    ASSERT_TRUE(cfg.set_value("best", "endless", 240));
    ASSERT_TRUE(cfg.set_value("best", "ratio", 0.5));
    ASSERT_TRUE(cfg.set_value("settings", "sound", false));
    ASSERT_TRUE(cfg.set_value("pending", "scores", Json::array({Json{{"mass", 12}}})));
    // The line break and the quotes have to be escaped in the text form, which holds one key per
    // line; raw, the value would be torn in two.
    ASSERT_TRUE(cfg.set_value("cache", "me", Json{{"name", "Zed\n\"q\""}, {"invites", true}}));

    ConfigFile back;
    back.parse(cfg.to_text());
    // Writing the parsed copy again must give the same text, so repeated loading and saving does
    // not drift.
    EXPECT_EQ(back.to_text(), cfg.to_text());
    // 240 must not come back as 240.0, even though get_int would hide the difference.
    EXPECT_TRUE(back.get("best", "endless")->is_number_integer());
    EXPECT_EQ(back.get_int("best", "endless"), 240);
    EXPECT_DOUBLE_EQ(back.get_number("best", "ratio"), 0.5);
    EXPECT_FALSE(back.get_bool("settings", "sound", true));
    EXPECT_EQ(back.get_array("pending", "scores")[0]["mass"], 12);
    EXPECT_EQ(back.get_object("cache", "me")["name"], "Zed\n\"q\"");
    // Sections keep the order in which they were first set, not an alphabetical one.
    EXPECT_EQ(back.sections(),
              (std::vector<std::string>{"account", "best", "settings", "pending", "cache"}));
}

TEST(ConfigFile, ReadsConvertToTheAskedKindOrFallBack) {
    ConfigFile cfg;
    cfg.parse(
        "[s]\nint=12\nreal=2.9\nneg=-2.9\nyes=true\nnumtext=\"7\"\ntext=\"abc\"\n"
        "arr=[1]\nobj={}\nbig=1e300\n");
    EXPECT_EQ(cfg.get_int("s", "int"), 12);
    // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, where rounding down would
    // give -3.
    EXPECT_EQ(cfg.get_int("s", "real"), 2);
    EXPECT_EQ(cfg.get_int("s", "neg"), -2);
    EXPECT_EQ(cfg.get_int("s", "yes"), 1);
    EXPECT_EQ(cfg.get_int("s", "numtext"), 7);
    EXPECT_EQ(cfg.get_int("s", "text", -1), -1);
    EXPECT_EQ(cfg.get_int("s", "arr", -1), -1);
    // 1e300 does not fit in 64 bits and is held at the largest value.
    EXPECT_EQ(cfg.get_int("s", "big"), INT64_MAX);
    EXPECT_EQ(cfg.get_int("s", "missing", 5), 5);
    EXPECT_EQ(cfg.get_string("s", "int"), "12");
    EXPECT_EQ(cfg.get_string("s", "yes"), "true");
    EXPECT_EQ(cfg.get_string("s", "obj", "none"), "none");
    EXPECT_TRUE(cfg.get_bool("s", "int"));
    // "abc" asks for true as the fallback, so a plain false for unreadable text would be noticed.
    EXPECT_TRUE(cfg.get_bool("s", "text", true));  // not a boolean text: the fallback
    // The wrong kind for an array or object gives an empty one.
    EXPECT_TRUE(cfg.get_array("s", "obj").empty());
    EXPECT_TRUE(cfg.get_object("s", "arr").is_object());
}

TEST(ConfigFile, DamagedLinesCostNothingElseAndAreKeptAsTheyWere) {
    ConfigFile cfg;
    cfg.parse(
        "orphan=1\n[a]\nok=1\nbroken={\"x\":\n no equals sign\n; a comment\n[b]\nk=\"v\"\n"
        "ok=2\n[a]\nlate=3\nok=4\n");
    // Keys before the first header belong to the section with the empty name.
    EXPECT_EQ(cfg.get_int("", "orphan"), 1);
    // The second [a] header continues the first one: ok goes from 1 to 4, and late joins the same
    // section.
    EXPECT_EQ(cfg.get_int("a", "ok"), 4);  // the last one wins
    EXPECT_EQ(cfg.get_int("a", "late"), 3);
    // An unreadable value gives null from get, yet has_key still reports the key, so the two calls
    // answer different questions.
    EXPECT_EQ(cfg.get("a", "broken"), nullptr);
    EXPECT_TRUE(cfg.has_key("a", "broken"));
    EXPECT_EQ(cfg.get_string("b", "k"), "v");
    const std::string text = cfg.to_text();
    EXPECT_NE(text.find("broken={\"x\":\n"), std::string::npos) << text;
    // rfind with position 0 tests for a prefix. The orphan must be written first, since after a
    // header it would be read back into that section.
    EXPECT_EQ(text.rfind("orphan=1\n", 0), 0u) << text;

    // Setting the key replaces the damaged value.
    cfg.set_value("a", "broken", 9);
    EXPECT_EQ(cfg.get_int("a", "broken"), 9);
}

TEST(ConfigFile, NamesTheTextFormCannotHoldAreRefused) {
    ConfigFile cfg;
    // Written out, these names would not read back as the same key: "a=b" would split at its first
    // equals sign, and "[x" starts like a header.
    for (const char* key : {"", "a=b", "line\nbreak", " padded", "[x", ";c", "#c"}) {
        EXPECT_FALSE(cfg.set_value("s", key, 1)) << key;
    }
    EXPECT_FALSE(cfg.set_value("bad]", "k", 1));
    EXPECT_FALSE(cfg.set_value("two\nlines", "k", 1));
    // A refused set_value must not leave an empty section behind either.
    EXPECT_TRUE(cfg.sections().empty());
    EXPECT_TRUE(cfg.set_value("odd name.x", "key.with:chars", 1));
    ConfigFile back;
    back.parse(cfg.to_text());
    EXPECT_EQ(back.get_int("odd name.x", "key.with:chars"), 1);
}

// Two writers share the profile: each loads the file, sets its own keys and
// saves it whole.
TEST(ConfigFile, EachWriterKeepsTheOthersTypedKeys) {
    TempDir dir;
    const std::string path = dir.file("profile.cfg");
    {
        ConfigFile service;
        // The result is ignored on purpose, since load returns false for a missing file.
        service.load(path);  // missing: an empty document
        service.set_value("account", "player_id", "p-9");
        service.set_value("best", "endless", 321);
        service.set_value("cache", "friends",
                          Json{{"all:endless", Json{{"friends", Json::array()}}}});
        service.set_value("settings", "invites", false);
        ASSERT_TRUE(service.save(path));
    }
    {
        ConfigFile profile;
        ASSERT_TRUE(profile.load(path));
        // Loading before setting is what keeps the other writer's keys: save writes the whole
        // document, so one that had not been loaded would erase them. Both writers also put a key
        // into "settings", which must be merged and not replaced.
        profile.set_value("player", "name", "Zed");
        profile.set_value("player", "skin", 4);
        profile.set_value("settings", "sound", true);
        ASSERT_TRUE(profile.save(path));
    }
    ConfigFile after;
    ASSERT_TRUE(after.load(path));
    EXPECT_EQ(after.get_value("account", "player_id"), "p-9");
    EXPECT_TRUE(after.get("best", "endless")->is_number_integer());
    EXPECT_EQ(after.get_int("best", "endless"), 321);
    EXPECT_TRUE(after.get("cache", "friends")->is_object());
    EXPECT_EQ(after.get_value("settings", "invites"), false);
    EXPECT_EQ(after.get_value("settings", "sound"), true);
    EXPECT_EQ(after.get_int("player", "skin"), 4);
}

TEST(ConfigFile, AFailedWriteLeavesThePreviousFileWhole) {
    TempDir dir;
    const std::string path = dir.file("profile.cfg");
    ConfigFile cfg;
    cfg.set_value("best", "endless", 100);
    ASSERT_TRUE(cfg.save(path));
    const std::string before = *read_file(path);

    // The temporary file cannot be made (a directory stands in its place).
    std::filesystem::create_directory(path + ".tmp");
    cfg.set_value("best", "endless", 200);
    EXPECT_FALSE(cfg.save(path));
    EXPECT_EQ(*read_file(path), before);

    ConfigFile reread;
    EXPECT_TRUE(reread.load(path));
    EXPECT_EQ(reread.get_int("best", "endless"), 100);
    // save does not create missing parent directories.
    EXPECT_FALSE(ConfigFile().save(dir.file("no/such/dir/profile.cfg")));
    EXPECT_FALSE(reread.load(dir.file("missing.cfg")));
    // reread held "best" until now; a failed load empties the document and does not keep the old
    // contents.
    EXPECT_TRUE(reread.sections().empty());
}

}  // namespace
}  // namespace zibble
