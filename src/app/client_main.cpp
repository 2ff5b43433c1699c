// The game client: everything that needs a display, drawing or sound. Built
// as a module that the executable loads only when it runs as the client.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

namespace {

// The entry scene until the app shell's start-up takes its place.
constexpr const char* ENTRY_SCENE = "scenes/main";

}  // namespace

extern "C" __attribute__((visibility("default"))) int zibble_client_main(int argc, char** argv) {
    // The module keeps its own copy of the platform layer: the arguments are
    // taken again here for everything in the client that reads them.
    zibble::set_user_args(argc, argv);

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
    zibble::AudioEngine audio;
    zibble::set_app_audio(&audio);
    tree.process_frame.connect([&audio](double delta) { audio.update(delta); });

    tree.register_scene(ENTRY_SCENE, [] { return std::make_unique<zibble::Node>("Main"); });
    tree.change_scene(ENTRY_SCENE);

    std::printf("zibble: client running (video %s, %s, sound %s)\n",
                engine.window().video_driver().c_str(), engine.window().gl_version().c_str(),
                audio.has_device() ? audio.device_name().c_str() : "none");
    std::fflush(stdout);
    const int code = engine.run();
    engine.set_draw_hook({});
    tree.process_frame.disconnect_all();
    zibble::reset_app_http();
    zibble::set_app_audio(nullptr);
    zibble::res::stop();
    return code;
}
