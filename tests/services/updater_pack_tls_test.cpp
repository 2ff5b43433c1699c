// A real pack served over loopback https, downloaded, verified, mounted
// through the resource layer, and its image read back.
#include "platform/gfx/image.h"
#include "platform/res/resources.h"
#include "services/updater_fixture.h"

namespace zibble::test {
namespace {

// Puts the real resource layer behind the updater in place of the fixture's recorder. Packaged and
// patched images share one path but differ in size, 2x2 against 3x2, so a width of 3 proves that
// the pack's copy was read.
TEST_F(UpdaterTest, APackOverHttpsIsMountedAndItsImageReadThroughTheResources) {
    testing_support::TempDir game;
    ASSERT_TRUE(make_dirs(game.path() + "/assets/items"));
    gfx::Image packaged(2, 2);
    packaged.fill(Color(0, 0, 1, 1));
    const auto packaged_png = packaged.encode_png();
    ASSERT_TRUE(write_file_atomic(game.file("assets/items/boost.png"),
                                  std::string(packaged_png.begin(), packaged_png.end())));
    // The packaged file must be in place first, so that the pack has something to cover.
    ASSERT_TRUE(res::start(game.path()));

    gfx::Image patched(3, 2);
    patched.fill(Color(1, 0, 0, 1));
    const auto png = patched.encode_png();
    const std::string bytes =
        pack({{"assets/items/boost.png", std::string(png.begin(), png.end())}});

    testing_support::TempDir certs;
    const auto tls = FakeHttpServer::TlsFiles::make_self_signed(certs.path());
    FakeHttpServer secure(tls);
    ASSERT_TRUE(secure.listening());
    // The certificate is self-signed, so the client has to be given it as its authority or the
    // handshake would fail.
    client.set_ca_file(tls.cert_file);
    // The outer key equals the app version that setup() reports; the entry carries the size and
    // SHA-256 of the exact bytes served.
    const Json manifest = {{"1.4.0", {{"*", entry(2, bytes, "/ota/p2.pck")}}}};
    secure.on("/ota/manifest.json", Reply::json(manifest.dump()));
    secure.on("/ota/p2.pck", Reply::json(bytes));
    secure.on("/config/remote.json", Reply::json("{}", 404));

    UpdaterSetup s = setup();
    s.packs.mount = [](const std::string& path, std::string* error) {
        return res::mount_pack(path, error);
    };
    s.packs.was_loaded = [](std::string_view path) { return res::was_loaded(path); };
    up = std::make_unique<Updater>(std::move(s));
    up->run(secure.url());
    ASSERT_TRUE(poll_until([&] { return up->done(); },
                           [&] {
                               // The fixture's frame() polls its plain server, so this loop drives
                               // the https one by hand and moves the clock itself.
                               secure.poll();
                               client.poll();
                               now += 0.05;
                               up->tick(0.05);
                           }));

    EXPECT_EQ(up->mounted_patch(), 2) << ::testing::PrintToString(up->log_lines());
    const auto read = res::read("assets/items/boost.png");
    ASSERT_TRUE(read);
    const auto image = gfx::Image::decode(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(read->data()), read->size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 3);
    EXPECT_EQ(image->get_rgba8(0, 0), patched.get_rgba8(0, 0));
    res::stop();
}

}  // namespace
}  // namespace zibble::test
