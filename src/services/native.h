#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zibble {

// The game's door to the native mobile plugin "ZibbleNative": the share
// sheet, push permission and token, and the room code the app was opened
// with. A static facade: the plugin is looked up afresh at every call
// (through platform_services().native), each method is probed before it is
// called, and a missing plugin or method, or a null answer, gives a fixed
// fallback. In the web build push is always off and sharing goes to the
// page's share function.
class Native {
  public:
    static constexpr std::string_view SINGLETON = "ZibbleNative";
    static constexpr std::size_t ROOM_MIN_LEN = 3;
    static constexpr std::size_t ROOM_MAX_LEN = 8;

    static bool can_share();
    // True when the share sheet was opened (not that the user shared).
    static bool share(std::string_view title, std::string_view text, std::string_view url);
    // Asked of the plugin once per run and cached (no plugin: no).
    static bool push_supported();
    // Asks the plugin for permission at most once per run, and only when
    // push is supported.
    static void request_push();
    static std::string push_token();
    // The plugin's answer; when it is empty, "ios" or "android" by the
    // platform; "" without a plugin.
    static std::string push_platform();
    static std::string push_permission();  // "unknown" when nothing answers
    // The room code the app was opened with, handed out once by the plugin,
    // cleaned by clean_room.
    static std::string take_launch_room();
    // Trimmed and upper-cased; "" unless 3 to 8 ASCII letters or digits.
    static std::string clean_room(std::string_view code);

    // Forgets the push support answer and the permission request (tests).
    static void reset_run_state();
};

}  // namespace zibble
