/*
 * Checks how an updater finds, fetches, stores and mounts patch packs. The first tests call its
 * static helpers directly: picking a manifest entry, verifying a file, listing a pack. The rest
 * script a local server's answers or place a finished patch on disk, launch an updater, and
 * compare its log, state.json, the patch folder and the list of mounted packs. That folder
 * outlives a launch, so a second launch in the same test starts from what the first one left
 * there.
 */
#include "services/updater_fixture.h"

namespace zibble::test {
namespace {

const std::string SHA(64, 'a');

TEST(UpdaterPickPatch, OnlyAValidEntryForTheVersionAndPlatform) {
    // Starts from an entry that is accepted as it stands and overrides the given fields, so a
    // refused row points at the field it changed.
    auto e = [](Json fields) {
        Json base = {{"patch", 3}, {"size", 100}, {"url", "/p/3.pck"}, {"sha256", SHA}};
        for (auto& [k, v] : fields.items())
            base[k] = v;
        return base;
    };
    struct Case {
        const char* name;
        Json version_value;
        int want;  // patch number, 0 for no entry
    };
    // The star entry stands in for a missing platform, not for a broken one: with a 63-digit
    // digest under linux the result is 0 although the star is good. Numbers are judged by value,
    // so 7.0 passes as 7 while 2.5 and the text "3" do not. The largest accepted size is 268435456
    // itself; one more is refused.
    const Case cases[] = {
        {"entry itself", e({}), 3},
        {"own platform", {{"linux", e({{"patch", 4}})}, {"*", e({})}}, 4},
        {"any platform", {{"*", e({{"patch", 5}})}}, 5},
        {"only another platform", {{"android", e({})}}, 0},
        {"broken own entry, good star",
         {{"linux", e({{"sha256", SHA.substr(1)}})}, {"*", e({})}},
         0},
        {"63 digits", e({{"sha256", SHA.substr(1)}}), 0},
        {"not hex", e({{"sha256", std::string(63, 'a') + "g"}}), 0},
        {"upper-case digest", e({{"sha256", std::string(64, 'A')}}), 3},
        {"size 0", e({{"size", 0}}), 0},
        {"size at the limit", e({{"size", 268435456}}), 3},
        {"size one above", e({{"size", 268435457}}), 0},
        {"patch 2.5", e({{"patch", 2.5}}), 0},
        {"patch 0", e({{"patch", 0}}), 0},
        {"patch 7.0", e({{"patch", 7.0}}), 7},
        {"patch as text", e({{"patch", "3"}}), 0},
        {"empty url", e({{"url", ""}}), 0},
        {"not an object", Json::array({e({})}), 0},
    };
    for (const Case& c : cases) {
        const Json manifest = {{"1.4.0", c.version_value}, {"1.3.0", e({{"patch", 9}})}};
        const Json got = Updater::pick_patch(manifest, "1.4.0", "linux");
        EXPECT_EQ(got.empty() ? 0 : got["patch"].get<int>(), c.want) << c.name;
        if (!got.empty()) {
            // This holds for upper and lower case alike; that the digest is returned in lower case
            // is checked after the loop with 'B'.
            EXPECT_EQ(got["sha256"], std::string(64, got["sha256"].get<std::string>()[0]));
            EXPECT_TRUE(got["size"].is_number_integer());
        }
    }
    EXPECT_TRUE(Updater::pick_patch(Json::array(), "1.4.0", "linux").empty());
    EXPECT_EQ(Updater::pick_patch({{"1.4.0", e({{"sha256", std::string(64, 'B')}})}}, "1.4.0",
                                  "linux")["sha256"],
              std::string(64, 'b'));
}

TEST_F(UpdaterTest, VerifyChecksLengthAndDigest) {
    const std::string data(200000, 'x');
    ASSERT_TRUE(write_file_atomic(dir.file("f"), data));
    const std::string sha = sha256_hex(data);
    std::string upper = sha;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(Updater::verify_file(dir.file("f"), 200000, sha));
    EXPECT_TRUE(Updater::verify_file(dir.file("f"), 200000, upper));
    // Length and digest are both required. Here the digest is right and the length one short; in
    // the next check it is the other way round.
    EXPECT_FALSE(Updater::verify_file(dir.file("f"), 199999, sha));
    EXPECT_FALSE(Updater::verify_file(dir.file("f"), 200000, sha256_hex("other")));
    EXPECT_FALSE(Updater::verify_file(dir.file("missing"), 0, sha256_hex("")));
    EXPECT_FALSE(Updater::verify_file(dir.file("f"), -1, ""));
}

TEST_F(UpdaterTest, PackListingsRefuseWhatCannotBeUsed) {
    using testing_support::ZipBuilder;
    auto write = [&](const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(write_file_atomic(dir.file(name), bytes));
        return Updater::pck_files(dir.file(name));
    };
    EXPECT_EQ(write("ok", ZipBuilder().add("assets/a.png", "x").add("b/c.txt", "yy").build()),
              (std::vector<std::string>{"assets/a.png", "b/c.txt"}));
    EXPECT_TRUE(write("short", std::string(63, 'P')).empty());
    ZipBuilder::Entry locked{"assets/a.png", "x", 1};
    EXPECT_TRUE(write("enciphered", ZipBuilder().add(locked).build()).empty());
    const std::string whole = ZipBuilder().add("assets/a.png", std::string(100, 'x')).build();
    // A zip ends with a record of at least 22 bytes that leads to its directory. Cutting 10 bytes
    // breaks that record while the entry's own data stays whole, and the listing must then be
    // empty rather than partial.
    EXPECT_TRUE(write("truncated", whole.substr(0, whole.size() - 10)).empty());
    // A zip without entries is just that 22-byte record. The 64 bytes of padding lift it over the
    // length refused as "short", so size alone does not explain the empty result.
    EXPECT_TRUE(write("empty", ZipBuilder().build() + std::string(64, '\0')).empty());
    EXPECT_TRUE(Updater::pck_files(dir.file("absent")).empty());

    // Three spellings lead to one relative name, the form in which loaded resources are named
    // further down, so pack entries and loaded resources can be compared.
    EXPECT_EQ(Updater::resource_for_pck_entry("res://assets/a.png"), "assets/a.png");
    EXPECT_EQ(Updater::resource_for_pck_entry("/assets/a.png"), "assets/a.png");
    EXPECT_EQ(Updater::resource_for_pck_entry("assets/a.png"), "assets/a.png");
}

// A manifest answer for this version and platform.
std::string manifest_of(const Json& entry) {
    return Json{{"1.4.0", {{"linux", entry}}}}.dump();
}

TEST_F(UpdaterTest, ANewPatchIsDownloadedVerifiedStoredAndMountedInsideTheWait) {
    const std::string bytes = pack({{"assets/items/boost.png", "new boost"}});
    server.on("/ota/manifest.json", Reply::json(manifest_of(entry(2, bytes, "/packs/p2.pck"))));
    server.on("/packs/p2.pck", Reply::json(bytes));
    server.on("/config/remote.json", Reply::json("{}", 404));
    auto& u = launch();
    boot();
    EXPECT_EQ(u.stored_patch(), 2);
    EXPECT_EQ(u.mounted_patch(), 2);
    ASSERT_EQ(mounted.size(), 1u);
    EXPECT_EQ(mounted[0], patches() + "/1.4.0-p2.pck");
    EXPECT_EQ(read_file(mounted[0]), bytes);
    EXPECT_FALSE(file_exists(mounted[0] + ".part"));
    EXPECT_TRUE(logged("downloading patch 2 (" + std::to_string(bytes.size()) + " bytes)"));
    EXPECT_TRUE(logged("patch 2 mounted"));
    EXPECT_EQ(state()["patch"], 2);
    // A mounted patch stays marked as booting until the boot is confirmed; a launch that finds the
    // mark counts a failed boot.
    EXPECT_EQ(state()["booting"], 2);
    EXPECT_EQ(state()["sha256"], sha256_hex(bytes));
    // Size and digest describe the pack's plain bytes, so the request must not invite a compressed
    // answer.
    EXPECT_FALSE(server.requests_to("/packs/p2.pck")[0].has_header("Accept-Encoding"));
    EXPECT_EQ(u.version_label(), "1.4.0 p2");

    // The boot counts once 3 s were spent past the entry scene, 5 s into the run.
    past_entry = true;
    // Eleven frames of 0.25 s give 2.75 s, still short of 3 s; the twelfth reaches it.
    for (int i = 0; i < 11; ++i)
        frame(0.25);
    EXPECT_EQ(state()["booting"], 2);
    frame(0.25);
    EXPECT_EQ(state()["booting"], 0);

    // The next launch verifies and mounts it again before anything loads.
    auto& next = launch();
    EXPECT_EQ(next.mounted_patch(), 2);
    EXPECT_EQ(mounted.size(), 1u);
    next.run(server.url());  // the same patch again: nothing is downloaded
    settle();
    EXPECT_EQ(server.count("/packs/p2.pck"), 1u);
}

TEST_F(UpdaterTest, APackThatReplacesALoadedResourceWaitsForTheNextLaunch) {
    const std::string bytes = pack({{"assets/items/boost.png", "new"}});
    server.on("/ota/manifest.json", Reply::json(manifest_of(entry(3, bytes, "/p3"))));
    server.on("/p3", Reply::json(bytes));
    // The pack contains this same path. A new pack that overlaps something already loaded is
    // stored but not mounted in the running game.
    loaded_resources = {"assets/items/boost.png"};
    auto& u = launch();
    boot();
    EXPECT_EQ(u.stored_patch(), 3);
    EXPECT_EQ(u.mounted_patch(), 0);
    EXPECT_TRUE(mounted.empty());
    EXPECT_TRUE(logged("patch 3 stored, applies at next launch"));
    EXPECT_EQ(u.log_lines().back().find("patch 3 next launch") != std::string::npos, true);
    launch();
    EXPECT_EQ(up->mounted_patch(), 3);
}

TEST_F(UpdaterTest, DownloadsThatFailOrDoNotVerifyAreRejected) {
    const std::string bytes = pack({{"assets/x.txt", std::string(5000, 'x')}});
    struct Case {
        const char* name;
        Reply reply;
        Json manifest_entry;
        const char* why;
    };
    Reply cut = Reply::json(bytes);
    cut.cut_after = 1000;
    Json wrong_sha = entry(4, bytes, "/p4");
    // Same length, other digest: the transfer completes and the refusal comes from verification,
    // hence the different reason in the log.
    wrong_sha["sha256"] = sha256_hex("other");
    Json short_size = entry(4, bytes, "/p4");
    short_size["size"] = bytes.size() - 1;
    Reply chunked = Reply::json(bytes);
    // A chunked answer announces no length. The manifest gives one byte fewer than is sent, so the
    // surplus can be noticed only as the body arrives.
    chunked.chunked = true;
    const Case cases[] = {
        {"dropped mid-way", cut, entry(4, bytes, "/p4"), "download failed"},
        {"not found", Reply::json("{}", 404), entry(4, bytes, "/p4"), "download failed"},
        {"wrong digest", Reply::json(bytes), wrong_sha, "verify failed"},
        {"longer than announced", chunked, short_size, "download failed"},
    };
    // All rows reuse patch 4. A rejected download does not blacklist its number, otherwise the
    // later rows would not be tried.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/ota/manifest.json", Reply::json(manifest_of(c.manifest_entry)));
        server.on("/p4", c.reply);
        auto& u = launch();
        boot();
        settle();
        EXPECT_TRUE(logged(std::string("patch 4 rejected (") + c.why + ")"));
        EXPECT_EQ(u.stored_patch(), 0);
        EXPECT_TRUE(mounted.empty());
        EXPECT_TRUE(list_dir(patches()) == std::vector<std::string>{"state.json"} ||
                    list_dir(patches()).empty())
            << ::testing::PrintToString(list_dir(patches()));
    }
}

TEST_F(UpdaterTest, PatchesComeOnlyOverHttpsOrFromThisMachine) {
    const std::string bytes = pack({{"a.txt", "a"}});
    server.on("/ota/manifest.json",
              Reply::json(manifest_of(entry(2, bytes, "http://updates.example/p2.pck"))));
    auto& u = launch();
    boot();
    EXPECT_TRUE(logged("patch 2 refused: patches come only over https"));
    EXPECT_EQ(u.stored_patch(), 0);
    // A manifest from a plain-http origin elsewhere is never asked for.
    auto& v = launch();
    v.run("http://192.0.2.1:1");
    EXPECT_TRUE(logged("/ota/manifest.json refused: patches come only over https"));
    up.reset();
}

TEST_F(UpdaterTest, ADownloadAfterTheWaitIsStoredForTheNextLaunch) {
    const std::string bytes = pack({{"a.txt", "a"}});
    Reply held = Reply::json(bytes);
    // The server keeps this answer back until release_held, which lets the test choose a moment
    // after the wait has ended.
    held.held = true;
    server.on("/ota/manifest.json", Reply::json(manifest_of(entry(2, bytes, "/p2"))));
    server.on("/p2", held);
    auto& u = launch();
    EXPECT_NEAR(boot(), 4.0, 0.051);
    ASSERT_EQ(server.release_held(), 1u);
    settle();
    EXPECT_EQ(u.stored_patch(), 2);
    EXPECT_EQ(u.mounted_patch(), 0);
    EXPECT_TRUE(logged("patch 2 stored, applies at next launch"));
}

// Stores patch n as a finished download would have, then launches.
struct StoredPatch : UpdaterTest {
    std::string bytes = pack({{"assets/x.txt", "patched"}});
    // Writes the pack and a state file that matches it in length and digest, replacing any earlier
    // state, blacklist included. A failed ASSERT in here leaves store but not the calling test.
    void store(int n, int booting = 0, int fails = 0) {
        make_dirs(patches());
        ASSERT_TRUE(write_file_atomic(patches() + "/1.4.0-p" + std::to_string(n) + ".pck", bytes));
        Json s = {
            {"app_version", "1.4.0"}, {"platform", "linux"},        {"patch", n},
            {"booting", booting},     {"blacklist", Json::array()}, {"sha256", sha256_hex(bytes)},
            {"size", bytes.size()}};
        if (fails) s["boot_fails"] = fails;
        ASSERT_TRUE(write_file_atomic(patches() + "/state.json", s.dump()));
    }
};

TEST_F(StoredPatch, TwoUnconfirmedBootsBlacklistThePatch) {
    store(2);
    launch();  // mounted, never confirmed
    EXPECT_EQ(up->mounted_patch(), 2);
    // Failures are counted at the start of the launch that follows. Two failed boots therefore
    // take three launches: mounted, retried as 1/2, then blacklisted.
    launch();
    EXPECT_TRUE(logged("patch 2 did not finish booting last time (1/2): trying it again"));
    EXPECT_EQ(up->mounted_patch(), 2);
    launch();
    EXPECT_TRUE(
        logged("patch 2 did not finish booting 2 times: blacklisted, using the built-in version"));
    EXPECT_EQ(up->mounted_patch(), 0);
    EXPECT_EQ(up->stored_patch(), 0);
    EXPECT_TRUE(mounted.empty());
    EXPECT_EQ(state()["blacklist"], Json::array({2}));
    EXPECT_FALSE(file_exists(patches() + "/1.4.0-p2.pck"));

    // The manifest naming it again downloads nothing.
    server.on("/ota/manifest.json", Reply::json(manifest_of(entry(2, bytes, "/p2"))));
    // A blacklisted number is skipped before its pack is requested, even though the manifest entry
    // is valid.
    boot();
    EXPECT_EQ(server.count("/p2"), 0u);
}

TEST_F(StoredPatch, ABootConfirmedByClosingAfterTheMenuCountsAtOnce) {
    store(2);
    launch();
    up->close_requested();  // still in the entry scene: not confirmed
    EXPECT_EQ(state()["booting"], 2);
    past_entry = true;
    // One frame past the entry scene is far below the 3 s of the timed rule, so it is the close
    // that confirms the boot.
    frame();
    up->close_requested();
    EXPECT_EQ(state()["booting"], 0);
}

TEST_F(StoredPatch, ACorruptedStoredPackIsDroppedAtStart) {
    store(2);
    std::string damaged = bytes;
    // One flipped bit leaves the length unchanged, so the digest alone can reveal the damage.
    damaged[damaged.size() / 2] ^= 1;
    ASSERT_TRUE(write_file_atomic(patches() + "/1.4.0-p2.pck", damaged));
    launch();
    EXPECT_TRUE(logged("stored patch 2 missing or corrupt: dropped"));
    EXPECT_EQ(up->mounted_patch(), 0);
    EXPECT_TRUE(mounted.empty());
    EXPECT_EQ(state()["patch"], 0);
    EXPECT_FALSE(file_exists(patches() + "/1.4.0-p2.pck"));
}

TEST_F(StoredPatch, ARefusedMountDropsThePatch) {
    store(2);
    // Set before the launch, because that is when a stored pack is mounted. A refused mount drops
    // the patch at once, unlike an unconfirmed boot, which gets a second try.
    refuse_mount = true;
    launch();
    EXPECT_TRUE(logged("patch 2 failed to mount: dropped"));
    EXPECT_EQ(state()["patch"], 0);
}

TEST_F(StoredPatch, ManifestEffectsOnTheStoredPatch) {
    store(4);
    launch();
    ASSERT_EQ(up->mounted_patch(), 4);
    // Patch 2 while 4 is mounted: 4 is dropped (its file stays until the next
    // construction), 2 is downloaded and stored for the next launch.
    const std::string two = pack({{"assets/y.txt", "two"}});
    server.on("/ota/manifest.json", Reply::json(manifest_of(entry(2, two, "/p2"))));
    server.on("/p2", Reply::json(two));
    boot();
    settle();
    EXPECT_TRUE(logged("patch 4 replaced by older patch 2 (rollback)"));
    EXPECT_TRUE(logged("patch 2 stored, applies at next launch"));
    EXPECT_TRUE(file_exists(patches() + "/1.4.0-p4.pck"));
    EXPECT_EQ(state()["patch"], 2);
    launch({"--ota"});
    EXPECT_FALSE(file_exists(patches() + "/1.4.0-p4.pck"));
    EXPECT_EQ(up->mounted_patch(), 2);

    // The version listed for another platform only: dropped.
    server.on("/ota/manifest.json",
              Reply::json(Json{{"1.4.0", {{"android", entry(5, two, "/p5")}}}}.dump()));
    boot();
    EXPECT_TRUE(logged("patch 2 no longer published: dropped (built-in version from next launch)"));
    EXPECT_EQ(state()["patch"], 0);

    // A listed version with a broken entry changes nothing.
    store(3);
    launch();
    Json broken = entry(6, two, "/p6");
    // pick_patch gives an empty result for this entry just as for a version listed for other
    // platforms only, yet the effects differ: the missing platform drops the stored patch, the
    // broken entry keeps patch 3. The two cases must stay distinguishable.
    broken["sha256"] = "abc";
    server.on("/ota/manifest.json", Reply::json(manifest_of(broken)));
    boot();
    EXPECT_EQ(state()["patch"], 3);
}

TEST_F(StoredPatch, ANewAppVersionStartsAFreshState) {
    store(2);
    ASSERT_TRUE(write_file_atomic(patches() + "/old.pck.part", "x"));
    UpdaterSetup s = setup();
    s.app_version = "1.5.0";
    up = std::make_unique<Updater>(std::move(s));
    EXPECT_EQ(up->mounted_patch(), 0);
    // The pack stored for 1.4.0 and the stray partial file are both removed: packs are bound to
    // the app version they were stored under.
    EXPECT_EQ(list_dir(patches()), std::vector<std::string>{"state.json"});
}

}  // namespace
}  // namespace zibble::test
