/*
 * Checks the reader that lists the file names in a zip pack, from memory or from disk. ZipBuilder
 * makes one good pack and many that differ from a good one in a single respect, and the reader
 * must answer those with an empty list and not with the names it could still make out.
 */
#include "platform/sys/pack_index.h"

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

// Files bigger than the smallest pack, so only the damage decides.
const std::string kBody(80, 'x');

TEST(PackIndex, ListsFilesInDirectoryOrderFromMemoryAndFromDisk) {
    const std::string zip = ZipBuilder()
                                .add("scenes/", "")
                                .add("scenes/main.json", kBody)
                                .add(std::string("assets/a.png\0junk", 17), kBody)
                                .add("b.txt", "")
                                .comment("built by the patch tool")
                                .build();
    // The directory entry "scenes/" is left out while the empty file b.txt stays, and the name
    // holding a zero byte ends before it.
    const Names want{"scenes/main.json", "assets/a.png", "b.txt"};
    EXPECT_EQ(list_pack_entries_in(zip), want);

    TempDir dir;
    ASSERT_TRUE(write_file_atomic(dir.file("p.pck"), zip));
    EXPECT_EQ(list_pack_entries(dir.file("p.pck")), want);
    EXPECT_TRUE(list_pack_entries(dir.file("missing.pck")).empty());
}

TEST(PackIndex, DamagedOrUnknownPacksListNothing) {
    const std::string good = ZipBuilder().add("a.txt", kBody).add("b.txt", kBody).build();
    ASSERT_EQ(list_pack_entries_in(good).size(), 2u);

    // The last two numbers are the zip flag bits and the version needed to extract: bit 0 marks
    // encryption, bit 6 strong encryption, and 20 stands for version 2.0.
    ZipBuilder::Entry enciphered{"a.txt", kBody, 1, 20};
    ZipBuilder::Entry strong{"a.txt", kBody, 1u << 6, 20};
    ZipBuilder::Entry too_new{"a.txt", kBody, 0, 63};
    ZipBuilder::Entry long_path{std::string(MAX_PACK_PATH + 1, 'p'), kBody, 0, 20};
    ZipBuilder::Entry longest_path{std::string(MAX_PACK_PATH, 'p'), kBody, 0, 20};
    // The longest permitted path passes, which pins the limit exactly: one character more is
    // refused in the table below.
    ASSERT_EQ(list_pack_entries_in(ZipBuilder().add(longest_path).build()).size(), 1u);

    std::string not_zip = good;
    not_zip[0] = 'Q';
    std::string no_end = good;
    // Without a comment the end record is exactly the last 22 bytes.
    no_end.resize(good.size() - 22);
    std::string cut_directory = good;
    // Removes ten bytes just before the end record, so the directory size and offset it announces
    // no longer fit the bytes in front of it.
    cut_directory.erase(good.size() - 22 - 10, 10);  // the end record stays whole

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"shorter than the smallest pack", good.substr(0, MIN_PACK_BYTES - 1)},
        {"no zip entry at the start", not_zip},
        {"no end record", no_end},
        {"directory runs past the end record", cut_directory},
        {"more entries announced than present",
         ZipBuilder().add("a.txt", kBody).announce(3).build()},
        {"zip64 entry count", ZipBuilder().add("a.txt", kBody).announce(0xffff).build()},
        {"split over disks", ZipBuilder().add("a.txt", kBody).disk(1).build()},
        {"enciphered entry", ZipBuilder().add("b.txt", kBody).add(enciphered).build()},
        {"strongly enciphered entry", ZipBuilder().add(strong).build()},
        {"needs a newer zip version", ZipBuilder().add(too_new).build()},
        {"path longer than the limit", ZipBuilder().add(long_path).build()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(list_pack_entries_in(c.bytes).empty()) << c.what;
    }
}

// Cuts at every length from 0 to one byte short. The one-byte comment makes the last cut telling:
// the end record is then whole, but the comment it announces is missing.
TEST(PackIndex, EveryTruncationOfAPackIsRefused) {
    const std::string zip =
        ZipBuilder().add("a.txt", kBody).add("dir/b.txt", kBody).comment("c").build();
    for (std::size_t n = 0; n < zip.size(); ++n) {
        EXPECT_TRUE(list_pack_entries_in(zip.substr(0, n)).empty()) << n;
    }
}

}  // namespace
}  // namespace zibble
