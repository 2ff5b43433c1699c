/*
 * Covers the small system helpers: files, hashing, base64, clock, JSON access, platform bridges,
 * program arguments and the allocator setting. File tests work on real files in a temporary
 * directory. The user data folder, the program arguments and the installed platform services are
 * process-wide, so tests that change them set them back by hand or through a scope object before
 * they end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/app_info.h"
#include "platform/sys/bridges.h"
#include "platform/sys/clock.h"
#include "platform/sys/fakes/bridge_fakes.h"
#include "platform/sys/files.h"
#include "platform/sys/hash.h"
#include "platform/sys/json.h"
#include "platform/sys/memory.h"
#include "sys/temp_dir.h"

namespace zibble {
namespace {

using testing_support::TempDir;

// Keeps only the permission bits, dropping the file type that stat stores in the same field. A
// failed stat gives 0, which matches none of the modes expected below.
unsigned mode_of(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777u) : 0u;
}

TEST(Files, AtomicWritesReadsAndDirectories) {
    TempDir dir;
    const std::string nested = dir.file("a/b/c");
    ASSERT_TRUE(make_dirs(nested, 0700));
    EXPECT_TRUE(dir_exists(nested));
    EXPECT_EQ(mode_of(nested), 0700u);

    const std::string f = path_join(nested, "x.txt");
    ASSERT_TRUE(write_file_atomic(f, "hello", 0600));
    EXPECT_EQ(mode_of(f), 0600u);
    // The temporary file used for the write must be gone once it has succeeded.
    EXPECT_FALSE(file_exists(f + ".tmp"));
    EXPECT_EQ(read_file(f), "hello");
    // "hello" has 5 bytes against a limit of 4; the answer is no value, not a shortened text.
    EXPECT_EQ(read_file(f, 4), std::nullopt);    // larger than allowed
    EXPECT_EQ(read_file(nested), std::nullopt);  // a directory
    ASSERT_TRUE(write_file_atomic(f, std::string(200000, 'z')));
    EXPECT_EQ(read_file(f)->size(), 200000u);

    ASSERT_TRUE(rename_file(f, path_join(nested, "y.txt")));
    ASSERT_TRUE(write_file_atomic(path_join(nested, "a.txt"), ""));
    // y.txt existed before a.txt, so this order shows that the listing is sorted by name.
    EXPECT_EQ(list_dir(nested), (std::vector<std::string>{"a.txt", "y.txt"}));
    EXPECT_TRUE(remove_file(path_join(nested, "y.txt")));
    // Removing what is not there counts as success, so callers need not check first.
    EXPECT_TRUE(remove_file(path_join(nested, "y.txt")));  // already gone
    EXPECT_FALSE(file_exists(path_join(nested, "y.txt")));
    EXPECT_EQ(path_join("a/", "/b"), "a/b");
    EXPECT_EQ(path_join("a", "b"), "a/b");
}

TEST(Files, UserDataFolderFollowsXdgAndTheOverride) {
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    // An empty override means none, which brings the XDG variable set above back into play.
    set_user_data_dir("");
    // This call comes before the two checks below because asking for the folder also creates it,
    // open to the owner alone.
    EXPECT_EQ(user_data_dir(), dir.file("zibble-room"));
    EXPECT_TRUE(dir_exists(dir.file("zibble-room")));
    EXPECT_EQ(mode_of(dir.file("zibble-room")), 0700u);
    EXPECT_EQ(user_data_path("profile.cfg"), dir.file("zibble-room/profile.cfg"));
    set_user_data_dir(dir.file("own"));
    // An override is used as it stands, without the "zibble-room" folder added under it.
    EXPECT_EQ(user_data_path("x"), dir.file("own/x"));
    set_user_data_dir("");
}

TEST(Hash, Sha256AndBase64) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 h;
    h.update("a");
    h.update("bc");
    EXPECT_EQ(h.finish_hex(), sha256_hex("abc"));
    // finish_hex resets the object, so a second call gives the digest of empty input and not the
    // previous one.
    EXPECT_EQ(h.finish_hex(), sha256_hex(""));  // starts again empty

    TempDir dir;
    const std::string f = dir.file("pack.zip");
    // 300000 bytes running through all 256 values, zero included, since 31 is odd. Reading the
    // file as text or stopping at a zero byte would change the digest.
    std::string big(300000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31);
    ASSERT_TRUE(write_file_atomic(f, big));
    EXPECT_EQ(sha256_file_hex(f), sha256_hex(big));
    EXPECT_EQ(sha256_file_hex(dir.file("missing")), std::nullopt);

    // One, two and three input bytes cover the three padding cases: two equals signs, one, and
    // none.
    const std::pair<const char*, const char*> pairs[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (const auto& [plain, coded] : pairs) {
        EXPECT_EQ(base64_encode(plain), coded);
        EXPECT_EQ(base64_decode(coded), plain);
    }
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end.
    const std::string binary("\x00\xff\x10 ok", 6);
    EXPECT_EQ(base64_decode(base64_encode(binary)), binary);
    // In turn: a length that is not a multiple of four, data after the padding, a lone character
    // carrying too few bits for a byte, a foreign character, padding at the front, and a space.
    for (const char* bad : {"Zg=", "Zg=a", "Z===", "Zm9v!A==", "=Zm9", "Zm 9"}) {
        EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
    }
}

TEST(Clock, MonotonicAndUtc) {
    const uint64_t a = monotonic_usec();
    const uint64_t b = monotonic_usec();
    EXPECT_LE(a, b);
    // An hour in microseconds. A clock counting from the system's boot would usually be past this,
    // one counting from the process start is not.
    EXPECT_LT(a, uint64_t{60} * 60 * 1000000);  // counted from the process start
    EXPECT_EQ(utc_datetime(0), "1970-01-01T00:00:00");
    // The fraction is dropped, not rounded: .9 still gives second 20 and not 21.
    EXPECT_EQ(utc_datetime(1700000000.9), "2023-11-14T22:13:20");
    EXPECT_GT(utc_now_seconds(), 1700000000.0);
    // The form 1970-01-01T00:00:00 has 19 characters, with no zone suffix.
    EXPECT_EQ(utc_datetime_now().size(), 19u);
}

TEST(Json, ParsingNeverThrowsAndMembersHaveDefaults) {
    EXPECT_EQ(parse_json("{\"a\":"), std::nullopt);
    EXPECT_EQ(parse_json(""), std::nullopt);
    const Json j = *parse_json(R"({"s":"x","n":2.5,"i":7,"b":true,"o":{}})");
    EXPECT_EQ(json_string(j, "s"), "x");
    // A member of the wrong kind gives the default just as a missing one does; the number is not
    // turned into text.
    EXPECT_EQ(json_string(j, "n", "d"), "d");
    EXPECT_EQ(json_number(j, "i"), 7.0);
    // 2.5 is cut to 2.
    EXPECT_EQ(json_int(j, "n"), 2);
    EXPECT_EQ(json_int(j, "s", -1), -1);
    EXPECT_TRUE(json_bool(j, "b"));
    EXPECT_EQ(json_member(j, "zz"), nullptr);
    // Asking a value that is not an object for a member gives null and does not throw.
    EXPECT_EQ(json_member(Json::array(), "s"), nullptr);
    // The byte 0xff is not valid UTF-8 and is written as U+FFFD, whose encoding is ef bf bd, so
    // that output never fails on bad text.
    EXPECT_EQ(to_json_text(Json(std::string("\xff"))), "\"\xef\xbf\xbd\"");
}

TEST(Bridges, DesktopDefaultsAnswerNothingAndFakesStandIn) {
    const PlatformServices& s = platform_services();
    EXPECT_FALSE(s.web->available());
    EXPECT_TRUE(s.web->eval("1+1").is_null());
    EXPECT_EQ(s.native->find("ZibbleNative"), nullptr);
    EXPECT_FALSE(s.vibrator->supported());
    EXPECT_EQ(s.display->safe_area(), PixelRect{});
    // Even a proper web link is turned down by the default bridge, while the default clipboard
    // does work and returns the text it was given.
    EXPECT_FALSE(s.links->open("https://example.org/"));
    EXPECT_TRUE(s.clipboard->set_text("copied"));
    EXPECT_EQ(s.clipboard->get_text(), "copied");
    EXPECT_TRUE(s.features->has("desktop"));
    EXPECT_TRUE(s.features->has("linux"));
    EXPECT_FALSE(s.features->has("web"));
#ifdef ZIBBLE_DEDICATED_SERVER
    EXPECT_TRUE(s.features->has("dedicated_server"));
#else
    EXPECT_FALSE(s.features->has("dedicated_server"));
#endif
#ifdef ZIBBLE_EXPORTED_BUILD
    EXPECT_TRUE(s.features->has("template"));
#else
    EXPECT_FALSE(s.features->has("template"));
#endif

    // The fakes are declared outside the block because the scope is handed their addresses; they
    // must outlive it, and their records are read after it closes.
    FakeWebPage page;
    page.answer("innerHeight", 700);
    FakeNativePlugin plugin;
    plugin.define_answer("can_share", true);
    FakeNativePlugins plugins;
    plugins.add("ZibbleNative", &plugin);
    FeatureTags mobile_web({"web", "web_android"});
    {
        // Bridges not named here stay null in the initialiser, and the default is used for them.
        ScopedPlatformServices scope({.web = &page, .native = &plugins, .features = &mobile_web});
        const PlatformServices& f = platform_services();
        // The answer was set for "innerHeight", so a script needs only to contain that text to
        // receive it.
        EXPECT_EQ(f.web->eval("window.innerHeight"), 700);
        EXPECT_TRUE(f.web->eval("other").is_null());
        NativePlugin* p = f.native->find("ZibbleNative");
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->has_method("can_share"));
        EXPECT_FALSE(p->has_method("share"));
        EXPECT_EQ(p->call("can_share", {}), true);
        // A method without a defined answer returns null, but the call is still recorded with its
        // arguments.
        EXPECT_TRUE(p->call("share", {"t", "x", "u"}).is_null());
        EXPECT_TRUE(f.features->has("web_android"));
        EXPECT_FALSE(f.vibrator->supported());  // not given: the default
    }
    EXPECT_FALSE(platform_services().web->available());
    // Both scripts count, the unanswered one included. The plugin likewise has two calls, as
    // has_method is not one.
    EXPECT_EQ(page.scripts.size(), 2u);
    ASSERT_EQ(plugin.calls.size(), 2u);
    EXPECT_EQ(plugin.calls[1].args, (std::vector<std::string>{"t", "x", "u"}));
}

TEST(Bridges, OnlyWebLinksMayBeOpened) {
    for (const char* ok : {"https://zibble.example/b/p1?n=Zed&b=12", "http://127.0.0.1:9090/"}) {
        EXPECT_TRUE(is_openable_link(ok)) << ok;
    }
    // Besides other schemes this refuses a scheme with no host, spaces and line breaks inside the
    // link, and text that looks like a command-line option.
    for (const char* bad : {"", "https://", "file:///etc/passwd", "javascript:alert(1)",
                            "https://a b", "https://a\nb", "ftp://x.org", "--help"}) {
        EXPECT_FALSE(is_openable_link(bad)) << bad;
    }
}

TEST(Bridges, OwnerOnlyCredentialFile) {
    TempDir dir;
    OwnerOnlyFileStore store(dir.file("credentials.json"));
    EXPECT_EQ(store.load("token"), std::nullopt);
    // Erasing a token that was never stored succeeds, even before the file exists.
    EXPECT_TRUE(store.erase("token"));
    ASSERT_TRUE(store.store("token", "secret-1"));
    ASSERT_TRUE(store.store("other", "x"));
    EXPECT_EQ(mode_of(store.path()), 0600u);
    EXPECT_EQ(store.load("token"), "secret-1");
    EXPECT_TRUE(store.erase("token"));
    EXPECT_EQ(store.load("token"), std::nullopt);
    // Erasing one name must leave the others in the shared file.
    EXPECT_EQ(store.load("other"), "x");

    // A damaged file reads as empty and is replaced whole by the next store.
    ASSERT_TRUE(write_file_atomic(store.path(), "{not json"));
    EXPECT_EQ(store.load("other"), std::nullopt);
    EXPECT_TRUE(store.store("token", "secret-2"));
    EXPECT_EQ(store.load("token"), "secret-2");
    // The damaged file was written above without asking for a mode, so the store has to set 0600
    // again and not inherit what it finds.
    EXPECT_EQ(mode_of(store.path()), 0600u);
}

TEST(AppInfo, UserArgumentsSkipTheProgramNameAndMatchWhole) {
    const char* argv[] = {"/usr/bin/zibble", "--client", "--server-url=ws://127.0.0.1:9080/ws",
                          nullptr};
    // The count of 3 leaves out the closing null pointer, and the program name is skipped, so two
    // arguments remain.
    set_user_args(3, argv);
    EXPECT_EQ(user_args(),
              (std::vector<std::string>{"--client", "--server-url=ws://127.0.0.1:9080/ws"}));
    EXPECT_TRUE(has_user_arg("--client"));
    // "--server" is the beginning of "--server-url=...", yet it must not match.
    EXPECT_FALSE(has_user_arg("--server"));
    EXPECT_FALSE(has_user_arg("--server-url="));  // a prefix is not the argument
    EXPECT_FALSE(has_user_arg("/usr/bin/zibble"));
    // The list is process-wide, so it is emptied for later tests.
    set_user_args({});
    EXPECT_TRUE(user_args().empty());
    // The version of the build: dotted numbers.
    EXPECT_FALSE(app_version().empty());
    EXPECT_EQ(app_version().find_first_not_of("0123456789."), std::string::npos) << app_version();
}

TEST(Memory, TheHugePageHeapIsAskedForOnceAndAnOperatorsChoiceStands) {
    // current is a pointer so that an unset variable (null) can be told from an empty one. An
    // empty wanted means there is nothing to change.
    struct Case {
        const char* current;
        std::optional<std::string> wanted;
    };
    // The setting is added after a colon, keeping what is there. If the name is already present
    // the answer is no value, whatever its number, so a 0 that switches it off is respected. That
    // also means a second pass over its own result asks for nothing more.
    const std::vector<Case> cases = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", std::nullopt},
        // Another name that only begins the same way is not the choice.
        {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tunables_with_huge_page_heap(c.current), c.wanted)
            << (c.current ? c.current : "(unset)");
}

}  // namespace
}  // namespace zibble
