#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "core/color.h"
#include "core/game_config.h"
#include "core/rng.h"
#include "platform/gfx/texture.h"
#include "platform/sys/json.h"

namespace zibble {
class SessionApi;
}

namespace zibble::ui {

// The interface's shared basics: images of heads and items (loaded once by
// path and kept for the run, a missing file remembered as missing), player
// names and room codes, what stands for a power-up kind, countdown times, the
// truth of a web page's answers and the app-wide match session.
class UiAssets {
  public:
    UiAssets() = delete;

    static constexpr std::string_view CODE_LETTERS = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    // The longest player name in characters (code points). (POSIX takes the
    // plain name NAME_MAX for a macro.)
    static constexpr int NAME_MAX_CHARS = 12;
    static constexpr std::array<std::string_view, 10> FOOD = {
        "apple", "strawberry", "orange", "grape",   "cherry",
        "donut", "lollipop",   "candy",  "macaron", "cookie"};

    // The image at a path of the game's data files; null when there is none.
    static std::shared_ptr<gfx::Texture> tex(std::string_view path);
    // assets/heads/<head>.png of a skin (the index wraps over the skins).
    static std::shared_ptr<gfx::Texture> head(int64_t skin_index);
    // assets/items/<name>.png.
    static std::shared_ptr<gfx::Texture> item(std::string_view name);
    static std::shared_ptr<gfx::Texture> power_icon(PowerUp kind);
    static Color power_color(PowerUp kind);       // white for NONE
    static std::string power_name(PowerUp kind);  // "" for NONE
    // Whether the cache holds an entry (an image or a settled none) for a path.
    static bool is_cached(std::string_view path);

    // Two words ("Zippy Noodle") of at most NAME_MAX_CHARS characters, drawn from
    // `rng` (used as it is) or, without one, from a generator seeded by the system.
    static std::string random_name(Rng* rng = nullptr);
    // Trimmed, control characters dropped, runs of spaces made one, cut to
    // NAME_MAX_CHARS characters; may be "".
    static std::string clean_name(std::string_view text);
    // Upper case, only CODE_LETTERS, at most ROOM_CODE_LEN of them.
    static std::string clean_code(std::string_view text);
    // "m:ss" of the seconds rounded up, at least 0 (a time that is not a
    // number counts as 0).
    static std::string fmt_time(double seconds);
    // The truth of a value a page script answered: true, a number other than
    // 0, or a text other than "", "false" and "0".
    static bool js_truthy(const Json& value);
    // The app-wide match session; null when none is installed.
    static SessionApi* session();
};

}  // namespace zibble::ui
