#pragma once

#include <cstdint>
#include <functional>

namespace zibble {
class Viewport;
}

namespace zibble::ui {

// How far to keep controls from each edge of the screen (notches, rounded
// corners, system bars), in the units of the viewport's visible rectangle.
struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
    constexpr bool operator==(const Insets&) const = default;
};

// Zero on desktops; on phones from the display's safe area; in the web build
// from a probe of the page, made at most once every 2 s.
class UiSafeArea {
  public:
    UiSafeArea() = delete;
    static constexpr int64_t WEB_CACHE_MS = 2000;

    static Insets insets(const Viewport* viewport);

    // The clock the web cache is timed by (milliseconds); the engine's
    // monotonic clock unless a test sets its own. Also forgets the cache.
    static void set_clock(std::function<int64_t()> now_ms);
};

}  // namespace zibble::ui
