/*
 * Adapts the platform interfaces to C functions that the page's JavaScript provides. One
 * heap-allocated Impl owns the bridges; the constructor fills a PlatformServices table with
 * pointers into it, installs the table and keeps the one it replaced for the destructor. A request
 * then goes from the table to a bridge, which turns string views into terminated strings for the
 * page and converts its answers back. The copied clipboard text is the only bridge state that
 * changes between calls.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/backend.h"
#include "platform/sys/json.h"
#include "platform/web/web_services.h"

// The page's side: web/lib/page_bridge.js.
extern "C" {
char* zibble_page_eval(const char* script);
int zibble_page_mobile_kind();
void zibble_page_copy(const char* text);
int zibble_page_open(const char* url);
int zibble_page_can_vibrate();
void zibble_page_vibrate(int ms);
int zibble_page_screen_size(int want_height);
}

namespace zibble {
namespace {

class PageBridge final : public WebPage {
  public:
    bool available() const override { return true; }
    Json eval(std::string_view script) override {
        // A string_view need not end in a zero byte, so a temporary string supplies one; it lives
        // until the call returns.
        char* text = zibble_page_eval(std::string(script).c_str());
        // A null answer is parsed as JSON null, and text that does not parse becomes null too, so
        // callers cannot tell these from a script that yields null.
        auto value = parse_json(text ? text : "null");
        std::free(text);
        return value ? *value : Json(nullptr);
    }
};

// The page's clipboard can be written from the game but read only through a
// permission prompt and a promise, so reading answers what the game copied.
class PageClipboard final : public Clipboard {
  public:
    std::string get_text() override { return text_; }
    bool set_text(std::string_view text) override {
        text_ = std::string(text);
        zibble_page_copy(text_.c_str());
        // The page's copy function returns nothing, so true means handed over, not that the
        // browser accepted it.
        return true;
    }

  private:
    std::string text_;
};

class PageLinkOpener final : public LinkOpener {
  public:
    bool open(std::string_view url) override {
        // The link check comes first: a refused link never reaches the page.
        return is_openable_link(url) && zibble_page_open(std::string(url).c_str()) != 0;
    }
};

// The browser's vibration takes durations only: the amplitude plays no part.
class PageVibrator final : public Vibrator {
  public:
    bool supported() const override { return zibble_page_can_vibrate() != 0; }
    void vibrate(int milliseconds, double) override {
        if (milliseconds > 0) zibble_page_vibrate(milliseconds);
    }
};

// The canvas is the window; the page's safe area is read by the screens
// themselves (CSS environment insets), so the display reports none.
class PageDisplayInfo final : public DisplayInfo {
  public:
    explicit PageDisplayInfo(const Window& w) : window_(w) {}
    PixelRect screen_size() const override {
        return {0, 0, zibble_page_screen_size(0), zibble_page_screen_size(1)};
    }
    PixelRect safe_area() const override { return screen_size(); }
    PixelRect window_size() const override {
        return {0, 0, window_.drawable_width(), window_.drawable_height()};
    }

  private:
    // Held by reference, so the window must outlive this bridge.
    const Window& window_;
};

// A page offers no protected storage for credentials.
class NoCredentialStore final : public CredentialStore {
  public:
    bool available() const override { return false; }
    std::optional<std::string> load(std::string_view) override { return std::nullopt; }
    bool store(std::string_view, std::string_view) override { return false; }
    bool erase(std::string_view) override { return false; }
};

FeatureTags page_features() {
    std::set<std::string> tags = FeatureTags::of_this_build().all();
    const int kind = zibble_page_mobile_kind();
    // The bits are independent: 5 adds "web_ios" and "web_mobile", 0 adds nothing.
    if (kind & 1) tags.insert("web_ios");
    if (kind & 2) tags.insert("web_android");
    if (kind & 4) tags.insert("web_mobile");
    return FeatureTags(std::move(tags));
}

}  // namespace

struct WebServices::Impl {
    explicit Impl(const Window& w) : display(w), features(page_features()) {}
    PageBridge page;
    PageClipboard clipboard;
    PageLinkOpener links;
    PageVibrator vibrator;
    PageDisplayInfo display;
    NoCredentialStore credentials;
    FeatureTags features;
};

WebServices::WebServices(const Window& window) : impl_(std::make_unique<Impl>(window)) {
    PlatformServices s;
    s.web = &impl_->page;
    s.clipboard = &impl_->clipboard;
    s.links = &impl_->links;
    s.vibrator = &impl_->vibrator;
    s.display = &impl_->display;
    s.credentials = &impl_->credentials;
    s.features = &impl_->features;
    // The table holds raw pointers into the Impl, whose heap address stays fixed until
    // destruction.
    previous_ = set_platform_services(s);
    std::string tags;
    for (const auto& t : impl_->features.all())
        tags += (tags.empty() ? "" : " ") + t;
    std::printf("zibble: page bridge ready (features: %s)\n", tags.c_str());
    std::fflush(stdout);
}

WebServices::~WebServices() {
    // Runs before impl_ is freed, so the installed table stops pointing at the bridges first.
    // Nested instances must end in reverse order, or an older table would be put back.
    set_platform_services(previous_);
}

}  // namespace zibble
