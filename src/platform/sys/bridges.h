#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/json.h"

namespace zibble {

// The doors from the game to what lies around it: the web page, the native
// mobile plugin and the device. Each is a small interface; the platform
// installs its implementations once at start-up (platform_services()), tests
// install fakes. The defaults are what a desktop without a window has:
// no page, no plugin, no vibration, zero insets, a clipboard of its own.

// The browser page of the web build. On desktop it answers nothing.
class WebPage {
  public:
    virtual ~WebPage() = default;
    virtual bool available() const = 0;
    // Evaluates JavaScript in the page and answers its value (null when the
    // page answers nothing or there is no page).
    virtual Json eval(std::string_view script) = 0;
};

// A native plugin found by name, whose methods are called by name with text
// arguments. An answer of null means the method returned nothing.
class NativePlugin {
  public:
    virtual ~NativePlugin() = default;
    virtual bool has_method(std::string_view method) const = 0;
    virtual Json call(std::string_view method, const std::vector<std::string>& args) = 0;
};

// Where native plugins register; on desktop there are none.
class NativePlugins {
  public:
    virtual ~NativePlugins() = default;
    virtual NativePlugin* find(std::string_view name) = 0;
};

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual std::string get_text() = 0;
    virtual bool set_text(std::string_view text) = 0;
};

// Opens a link in the system browser.
class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    virtual bool open(std::string_view url) = 0;
};

// The device's handheld vibration.
class Vibrator {
  public:
    virtual ~Vibrator() = default;
    virtual bool supported() const = 0;
    // amplitude in [0, 1]
    virtual void vibrate(int milliseconds, double amplitude) = 0;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

// The display that shows the main window, in screen pixels.
class DisplayInfo {
  public:
    virtual ~DisplayInfo() = default;
    virtual PixelRect screen_size() const = 0;  // x and y are 0
    // The part of the screen free of notches, cut-outs and system bars.
    virtual PixelRect safe_area() const = 0;
    virtual PixelRect window_size() const = 0;  // x and y are 0
};

// Protected storage for credentials: the system's keychain, keystore or
// secret store, or a file only the owner can read.
class CredentialStore {
  public:
    virtual ~CredentialStore() = default;
    virtual bool available() const = 0;
    virtual std::optional<std::string> load(std::string_view key) = 0;
    virtual bool store(std::string_view key, std::string_view secret) = 0;
    virtual bool erase(std::string_view key) = 0;
};

// What platform this build runs on, by name: "desktop" and "pc" and the
// operating system ("linux", "windows", "macos") on desktop; "web" (with
// "web_android", "web_ios", "web_mobile" on phones) in the web build;
// "mobile" with "android" or "ios" natively; "dedicated_server" in a
// server-only build; "template" in an exported build (ZIBBLE_EXPORT), not in a
// development run.
class FeatureTags {
  public:
    FeatureTags() = default;
    explicit FeatureTags(std::set<std::string> tags) : tags_(std::move(tags)) {}
    bool has(std::string_view tag) const { return tags_.find(std::string(tag)) != tags_.end(); }
    const std::set<std::string>& all() const { return tags_; }

    // The tags of this build, from how it was compiled.
    static FeatureTags of_this_build();

  private:
    std::set<std::string> tags_;
};

// ----- the desktop's answers that need no window

class NoWebPage final : public WebPage {
  public:
    bool available() const override { return false; }
    Json eval(std::string_view) override { return nullptr; }
};

class NoNativePlugins final : public NativePlugins {
  public:
    NativePlugin* find(std::string_view) override { return nullptr; }
};

// A clipboard inside the process (no window system to share one with).
class LocalClipboard final : public Clipboard {
  public:
    std::string get_text() override { return text_; }
    bool set_text(std::string_view text) override {
        text_ = std::string(text);
        return true;
    }

  private:
    std::string text_;
};

class NoLinkOpener final : public LinkOpener {
  public:
    bool open(std::string_view) override { return false; }
};

class NoVibrator final : public Vibrator {
  public:
    bool supported() const override { return false; }
    void vibrate(int, double) override {}
};

// A display with nothing known: every size 0 (safe-area users answer zeros).
class NoDisplayInfo final : public DisplayInfo {
  public:
    PixelRect screen_size() const override { return {}; }
    PixelRect safe_area() const override { return {}; }
    PixelRect window_size() const override { return {}; }
};

// Credentials in a JSON file that only its owner may read or write
// (permission bits 0600, written through a temporary file and a rename).
class OwnerOnlyFileStore final : public CredentialStore {
  public:
    explicit OwnerOnlyFileStore(std::string path) : path_(std::move(path)) {}
    bool available() const override { return true; }
    std::optional<std::string> load(std::string_view key) override;
    bool store(std::string_view key, std::string_view secret) override;
    bool erase(std::string_view key) override;
    const std::string& path() const { return path_; }

  private:
    Json read() const;
    bool write(const Json& doc) const;
    std::string path_;
};

// Is a link one the system browser may be asked to open: http or https, no
// spaces or control characters.
bool is_openable_link(std::string_view url);

// ----- the installed services

struct PlatformServices {
    WebPage* web = nullptr;
    NativePlugins* native = nullptr;
    Clipboard* clipboard = nullptr;
    LinkOpener* links = nullptr;
    Vibrator* vibrator = nullptr;
    DisplayInfo* display = nullptr;
    CredentialStore* credentials = nullptr;
    const FeatureTags* features = nullptr;
};

// The services in force. Members never are null: missing ones are the
// defaults above (credentials: a file "credentials.json" in the user data folder).
const PlatformServices& platform_services();
// Installs services (null members fall back to the defaults). The objects
// must outlive their use; the previous set is returned.
PlatformServices set_platform_services(const PlatformServices& services);

// Installs services for a scope and puts the previous ones back after (tests).
class ScopedPlatformServices {
  public:
    explicit ScopedPlatformServices(const PlatformServices& services)
        : previous_(set_platform_services(services)) {}
    ~ScopedPlatformServices() { set_platform_services(previous_); }
    ScopedPlatformServices(const ScopedPlatformServices&) = delete;
    ScopedPlatformServices& operator=(const ScopedPlatformServices&) = delete;

  private:
    PlatformServices previous_;
};

}  // namespace zibble
