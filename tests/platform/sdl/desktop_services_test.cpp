/*
 * Runs the desktop bridges against a live SDL engine window and checks that they are in force just
 * as long as the DesktopServices object exists. The engine has to be started first because the
 * services are built from its window, and the inner block destroys them while the engine still
 * lives.
 */
#include "platform/sdl/desktop_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/engine.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sys/bridges.h"
#include "platform/sys/files.h"

namespace zibble {
namespace {

TEST(DesktopServices, InstallTheWindowsBridgesWhileTheyLive) {
    Engine engine(make_sdl_backend);
    EngineOptions options;
    options.window.width = 300;
    options.window.height = 200;
    ASSERT_TRUE(engine.start(options));
    char tmpl[] = "/tmp/zibble-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // Set before the services exist, so that the credential file lands in the temporary directory
    // and not in the user's own data folder.
    set_user_data_dir(tmpl);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");  // no session bus: the owner-only file
    {
        DesktopServices services(engine.window());
        const PlatformServices& s = platform_services();
        EXPECT_TRUE(s.clipboard->set_text("ROOM ABCD"));
        EXPECT_EQ(s.clipboard->get_text(), "ROOM ABCD");
        EXPECT_FALSE(s.links->open("file:///etc/passwd"));  // only web links
        EXPECT_EQ(s.display->window_size(), (PixelRect{0, 0, 300, 200}));
        EXPECT_EQ(s.display->safe_area(), s.display->screen_size());
        ASSERT_TRUE(s.credentials->store("token", "t-1"));
        EXPECT_EQ(s.credentials->load("token"), "t-1");
        EXPECT_TRUE(file_exists(std::string(tmpl) + "/credentials.json"));
        // The cast shows which implementation is installed; the same cast after the block gives
        // null because another store is back in place.
        auto* store = dynamic_cast<DesktopCredentialStore*>(s.credentials);
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->uses_secret_service());
        EXPECT_FALSE(s.web->available());
        EXPECT_FALSE(s.vibrator->supported());
    }
    EXPECT_EQ(dynamic_cast<DesktopCredentialStore*>(platform_services().credentials), nullptr);
    std::filesystem::remove_all(tmpl);
    // The override is process-wide, so it is cleared for later tests.
    set_user_data_dir("");
}

}  // namespace
}  // namespace zibble
