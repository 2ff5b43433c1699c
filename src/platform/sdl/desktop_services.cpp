/*
 * Installs SDL's clipboard, link opener and display info, together with the desktop credential
 * store, as the platform services. The constructor builds them all in one Impl, hands out raw
 * pointers into it and keeps the set that was there before. The window is held by reference and
 * asked anew on each call, so it must outlive this object.
 */
#include "platform/sdl/desktop_services.h"

#include <SDL.h>

#include "platform/sdl/sdl_window.h"
#include "platform/sys/files.h"

namespace zibble {
namespace {

class SdlClipboard final : public Clipboard {
  public:
    std::string get_text() override {
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        // The buffer is the caller's to free, and only after the copy above; SDL_free() accepts
        // null.
        SDL_free(t);
        return out;
    }
    bool set_text(std::string_view text) override {
        return SDL_SetClipboardText(std::string(text).c_str()) == 0;
    }
};

class SdlLinkOpener final : public LinkOpener {
  public:
    bool open(std::string_view url) override {
        return is_openable_link(url) && SDL_OpenURL(std::string(url).c_str()) == 0;
    }
};

class SdlDisplayInfo final : public DisplayInfo {
  public:
    explicit SdlDisplayInfo(const Window& w) : window_(w) {}
    PixelRect screen_size() const override {
        SDL_DisplayMode mode{};
        // Only an SDL window knows its display.
        const auto* sdl = dynamic_cast<const SdlWindow*>(&window_);
        if (!sdl || !sdl->sdl_window()) return {};
        const int index = SDL_GetWindowDisplayIndex(sdl->sdl_window());
        if (index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0) return {};
        return {0, 0, mode.w, mode.h};
    }
    // A desktop screen has no cut-outs: all of it is safe.
    PixelRect safe_area() const override { return screen_size(); }
    PixelRect window_size() const override {
        return {0, 0, window_.drawable_width(), window_.drawable_height()};
    }

  private:
    const Window& window_;
};

}  // namespace

struct DesktopServices::Impl {
    explicit Impl(const Window& w) : display(w), credentials(user_data_path("credentials.json")) {}
    SdlClipboard clipboard;
    SdlLinkOpener links;
    SdlDisplayInfo display;
    DesktopCredentialStore credentials;
};

DesktopServices::DesktopServices(const Window& window) : impl_(std::make_unique<Impl>(window)) {
    // Web, native, vibrator and features stay null here; platform_services() fills them with the
    // defaults.
    PlatformServices s;
    s.clipboard = &impl_->clipboard;
    s.links = &impl_->links;
    s.display = &impl_->display;
    s.credentials = &impl_->credentials;
    previous_ = set_platform_services(s);
}

DesktopServices::~DesktopServices() {
    // Runs before impl_ is destroyed, so the installed set does not keep pointers into freed
    // bridges.
    set_platform_services(previous_);
}

}  // namespace zibble
