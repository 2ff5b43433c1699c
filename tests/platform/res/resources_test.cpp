/*
 * Checks how res layers zip packs over a packaged root, using real files in temporary directories.
 * The fixture writes the packaged files, a test starts res over that root, mounts packs built on
 * the spot and reads back through the same resource names, so the text returned tells which layer
 * answered. The root, the mounted packs and the record of loaded names sit behind free functions
 * and are shared by the tests of one process, which is why the fixture stops res after each test.
 */
#include "platform/res/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "sys/temp_dir.h"
#include "sys/zip_builder.h"

namespace zibble {
namespace {

using testing_support::TempDir;
using testing_support::ZipBuilder;
using Names = std::vector<std::string>;

// A packaged resource root with two files, and a place for packs.
class Resources : public ::testing::Test {
  protected:
    // gtest builds a new fixture for each test, so a test may add files to its root without
    // another one seeing them.
    void SetUp() override {
        ASSERT_TRUE(make_dirs(path_join(game.path(), "assets/sfx")));
        ASSERT_TRUE(write_file_atomic(game.file("assets/sfx/eat.wav"), "packaged eat"));
        ASSERT_TRUE(write_file_atomic(game.file("assets/sfx/die.wav"), "packaged die"));
    }
    // The first test asserts that res is not started, which holds in any order only if the others
    // stop it. This runs before the two directories below are destroyed.
    void TearDown() override { res::stop(); }

    // Uses EXPECT because ASSERT macros need a function returning void. After a failed write the
    // test is marked failed but still gets the path and goes on.
    std::string pack(const std::string& name, const ZipBuilder& zip) {
        const std::string path = downloads.file(name);
        EXPECT_TRUE(write_file_atomic(path, zip.build()));
        return path;
    }

    TempDir game;
    TempDir downloads;
};

TEST_F(Resources, PlainFilesUntilStartedAndNothingCanBeMounted) {
    ASSERT_FALSE(res::started());
    const std::string p = pack("p1.pck", ZipBuilder().add("assets/sfx/eat.wav", "patched"));
    std::string why;
    // The pack is well formed, so the refusal comes from res not being started.
    EXPECT_FALSE(res::mount_pack(p, &why));
    EXPECT_FALSE(why.empty());
    // Relative to the working directory: the test's own root is not used.
    EXPECT_FALSE(res::read("assets/sfx/eat.wav").has_value());
}

TEST_F(Resources, APackShadowsPackagedFilesAndListingsMerge) {
    ASSERT_TRUE(res::start(game.path()));
    EXPECT_EQ(res::read("assets/sfx/eat.wav"), "packaged eat");

    const std::string p1 = pack("p1.pck", ZipBuilder()
                                              .add("assets/sfx/eat.wav", "patch one eat")
                                              .add("assets/sfx/new.wav", "patch one new")
                                              .add("scenes/menu.json", "{}"));
    const std::string p2 = pack("p2.pck", ZipBuilder().add("assets/sfx/new.wav", "patch two new"));
    ASSERT_TRUE(res::mount_pack(p1));
    ASSERT_TRUE(res::mount_pack(p2));
    // Had this moved p1 to the top, new.wav below would read "patch one new".
    EXPECT_TRUE(res::mount_pack(p1));  // mounted already: stays where it is

    EXPECT_EQ(res::read("assets/sfx/eat.wav"), "patch one eat");
    EXPECT_EQ(res::read("assets/sfx/new.wav"), "patch two new");  // the last mounted wins
    EXPECT_EQ(res::read("assets/sfx/die.wav"), "packaged die");
    EXPECT_EQ(res::read("./assets//sfx/die.wav"), "packaged die");
    EXPECT_TRUE(res::exists("scenes/menu.json"));
    EXPECT_FALSE(res::exists("assets/sfx"));  // a directory is no resource
    // eat.wav lies in the root and in p1, new.wav in both packs, yet each name is listed once and
    // in sorted order.
    EXPECT_EQ(res::list("assets/sfx"), (Names{"die.wav", "eat.wav", "new.wav"}));
    // Directories do appear in listings, although exists() denies them.
    EXPECT_EQ(res::list(""), (Names{"assets", "scenes"}));
    // Two, not three: the repeated mount added no entry. The newest pack comes first.
    ASSERT_EQ(res::mounted_packs().size(), 2u);
    EXPECT_NE(res::mounted_packs()[0].find("p2.pck"), std::string::npos);

    // Starting again over the root drops the packs.
    ASSERT_TRUE(res::start(game.path()));
    EXPECT_TRUE(res::mounted_packs().empty());
    EXPECT_EQ(res::read("assets/sfx/eat.wav"), "packaged eat");
}

TEST_F(Resources, PathsOutsideTheResourcesAreRefused) {
    ASSERT_TRUE(write_file_atomic(downloads.file("secret.txt"), "outside"));
    ASSERT_TRUE(res::start(game.path()));
    // Parent steps, backslashes, a drive prefix, an empty name and a bare slash must fail in the
    // validity check, in reading and in the existence test alike.
    for (const char* bad :
         {"../secret.txt", "assets/../../secret.txt", "assets\\sfx\\eat.wav", "c:/x", "", "/"}) {
        EXPECT_FALSE(res::is_valid_path(bad)) << bad;
        EXPECT_FALSE(res::read(bad).has_value()) << bad;
        EXPECT_FALSE(res::exists(bad)) << bad;
    }
    EXPECT_TRUE(res::is_valid_path("/assets/sfx/eat.wav"));
    // The explicit length keeps the zero byte and the 'x' in the name. Cut at the zero, its first
    // 18 characters would name a real file.
    EXPECT_FALSE(res::read(std::string("assets/sfx/eat.wav\0x", 20)).has_value());
}

TEST_F(Resources, DamagedPacksAreNotMounted) {
    ASSERT_TRUE(res::start(game.path()));
    const std::string whole = ZipBuilder().add("assets/sfx/eat.wav", std::string(200, 'p')).build();
    // The zip end record is the last 22 bytes, so cutting 30 removes it and the tail of the
    // directory before it.
    ASSERT_TRUE(write_file_atomic(downloads.file("cut.pck"), whole.substr(0, whole.size() - 30)));
    ASSERT_TRUE(write_file_atomic(downloads.file("text.pck"), std::string(300, 't')));
    for (const char* name : {"cut.pck", "text.pck", "missing.pck"}) {
        std::string why;
        EXPECT_FALSE(res::mount_pack(downloads.file(name), &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
    EXPECT_TRUE(res::mounted_packs().empty());
    EXPECT_EQ(res::read("assets/sfx/eat.wav"), "packaged eat");
}

TEST_F(Resources, ReadsAreRememberedAndCappedBySize) {
    // A file no other test reads: what was read is remembered for the run.
    ASSERT_TRUE(write_file_atomic(game.file("assets/sfx/hit.wav"), "packaged hit"));
    ASSERT_TRUE(res::start(game.path()));
    EXPECT_FALSE(res::was_loaded("assets/sfx/hit.wav"));
    // The file has 12 bytes. Over the cap there is no value at all, not the first five bytes, and
    // the refused read is not recorded as a load.
    EXPECT_FALSE(res::read("assets/sfx/hit.wav", 5).has_value());  // larger than asked
    EXPECT_FALSE(res::was_loaded("assets/sfx/hit.wav"));
    ASSERT_TRUE(res::read("assets/sfx/hit.wav").has_value());
    EXPECT_TRUE(res::was_loaded("./assets/sfx/hit.wav"));
    EXPECT_FALSE(res::read("assets/sfx/none.wav").has_value());
    EXPECT_FALSE(res::was_loaded("assets/sfx/none.wav"));
}

}  // namespace
}  // namespace zibble
