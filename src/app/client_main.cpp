// The game client: everything that needs a display, drawing or sound. Built
// as a module that the executable loads only when it runs as the client.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/client_entry.h"
#include "app/game.h"
#include "app/service_driver.h"
#include "app/session.h"
#include "net/client/net_linger.h"
#include "platform/app_services.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/gfx/frame_renderer.h"
#include "platform/gfx/resources.h"
#include "platform/http/app_http.h"
#include "platform/res/resources.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sys/app_info.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "services/player_service.h"
#include "services/service_host.h"
#include "services/session_api.h"
#include "services/updater.h"
#include "ui/hud/hud.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/ui_invites.h"

namespace {

// The boot updater, made before anything reads a resource: it mounts a
// stored, verified patch pack while it is constructed.
std::unique_ptr<zibble::Updater> make_updater() {
    zibble::UpdaterSetup setup;
    setup.args = zibble::user_args();
    setup.features = zibble::FeatureTags::of_this_build();
    setup.app_version = zibble::app_version();
    setup.user_data_dir = zibble::user_data_dir();
    setup.http = &zibble::app_http();
    setup.packs.mount = [](const std::string& pack, std::string* error) {
        return zibble::res::mount_pack(pack, error);
    };
    setup.packs.was_loaded = [](std::string_view path) { return zibble::res::was_loaded(path); };
    setup.clock = [] { return zibble::monotonic_seconds(); };
    return std::make_unique<zibble::Updater>(std::move(setup));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int zibble_client_main(int argc, char** argv) {
    // The module keeps its own copy of the platform layer: the arguments are
    // taken again here for everything in the client that reads them.
    zibble::set_user_args(argc, argv);
    // Its clock counts from here, the client's start: the boot-health watch
    // measures its least time from it.
    zibble::monotonic_usec();

    // The game's resources below the working directory, ready for a patch
    // pack to be mounted over them before anything is loaded. Without the
    // pack layer the plain files are read.
    if (!zibble::res::start(".")) {
        std::fputs("zibble: resource packs are unavailable in this run\n", stderr);
    }
    zibble::gfx::set_resource_reader(
        [](std::string_view path) -> std::optional<std::vector<uint8_t>> {
            auto bytes = zibble::res::read(path);
            if (!bytes) return std::nullopt;
            return std::vector<uint8_t>(bytes->begin(), bytes->end());
        });

    zibble::ServiceHost::set_http(&zibble::app_http());
    std::unique_ptr<zibble::Updater> updater = make_updater();
    zibble::Updater::set_current(updater.get());

    zibble::Engine engine(zibble::make_sdl_backend);
    std::string error;
    if (!engine.start(zibble::EngineOptions{}, &error)) {
        std::fprintf(stderr, "zibble: cannot open the game window: %s\n", error.c_str());
        return 1;
    }
    zibble::AppServices services(engine.window());

    // Each frame draws the world through its camera, then the screen layers.
    // Made after the window, so its GL objects go while the context lives.
    zibble::gfx::FrameRenderer renderer;
    engine.set_draw_hook([&renderer](zibble::SceneTree& t, zibble::Window& w) {
        renderer.render(
            t, {static_cast<float>(w.drawable_width()), static_cast<float>(w.drawable_height())});
    });

    // Work that runs every frame, paused or not: the app's HTTP client answers
    // first, then sound fades (silent when there is no device).
    zibble::SceneTree& tree = engine.tree();
    tree.process_frame.connect([](double) { zibble::poll_app_http(); });
    // Closed online links stay polled for a moment so that their leave goes out.
    zibble::LingerList::instance().set_frame_signal(&tree.process_frame);
    zibble::AudioEngine audio;
    zibble::set_app_audio(&audio);
    tree.process_frame.connect([&audio](double delta) { audio.update(delta); });

    zibble::drive_client_services(tree, updater.get());

    // The session is there before the entry scene: its API base is ready for
    // the boot check.
    tree.add_singleton(std::make_unique<zibble::Session>());
    // The in-game overlay's ROOM button opens the invites layer's panel.
    zibble::ui::Hud::invite_panel = [](const std::string& code) {
        return zibble::ui::UiInvites::open_invite_panel(code);
    };
    tree.register_scene(std::string(zibble::ClientEntry::SCENE),
                        [] { return std::make_unique<zibble::ClientEntry>(); });
    tree.register_scene(std::string(zibble::Session::GAME_SCENE),
                        [] { return std::make_unique<zibble::Game>(); });
    tree.register_scene(std::string(zibble::Session::MENU_SCENE),
                        [] { return std::make_unique<zibble::ui::MainMenu>(); });
    tree.change_scene(std::string(zibble::ClientEntry::SCENE));

    std::printf("zibble: client running (video %s, %s, sound %s)\n",
                engine.window().video_driver().c_str(), engine.window().gl_version().c_str(),
                audio.has_device() ? audio.device_name().c_str() : "none");
    std::fflush(stdout);
    const int code = engine.run();
    // What the close reported (the player's presence going offline) still
    // leaves the machine.
    zibble::finish_service_requests(zibble::app_http(), 0.5);
    engine.set_draw_hook({});
    tree.process_frame.disconnect_all();
    tree.app_paused.disconnect_all();
    tree.app_resumed.disconnect_all();
    tree.close_requested.disconnect_all();
    tree.focus_lost.disconnect_all();
    zibble::stop_client_services();
    // The session closes its match before the services it reports to go.
    if (zibble::Node* session = tree.singleton(zibble::Session::NAME))
        tree.root()->remove_child(session);
    zibble::ui::Hud::invite_panel = nullptr;
    zibble::LingerList::instance().clear();
    zibble::LingerList::instance().set_frame_signal(nullptr);
    zibble::PlayerService::destroy_service();
    zibble::Updater::set_current(nullptr);
    updater.reset();
    zibble::ServiceHost::set_http(nullptr);
    zibble::reset_app_http();
    zibble::set_app_audio(nullptr);
    zibble::res::stop();
    return code;
}
