#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/texture.h"
#include "platform/sys/json.h"

namespace zibble {
struct SnakeView;
}

namespace zibble::ui {

// One kill emote: a sprite sheet (frames left to right, top to bottom) or,
// without one, an item image moved by a named motion; and its sound. Empty
// texts are absent values. Paths are data paths ("assets/emotes/x.png").
struct EmoteRecord {
    std::string key;    // stable identifier; selects a sound override
    std::string name;   // display name ("Emote" when empty, see emote_name)
    std::string item;   // item image shown without a sheet ("star" when empty)
    std::string anim;   // motion of the item image ("bounce" when empty)
    std::string sheet;  // sprite sheet
    std::string sound;
    int frame_w = 256, frame_h = 256;
    int frames = 1;
    int cols = 1;
    double fps = 12.0;
    int icon_frame = 0;
    Json extra = Json::object();  // every other key of the file's element, as it was
};

// The catalogue of kill emotes and death quips: assets/emotes/emotes.json and
// quips.json when they hold any, else built-in tables. Loaded on first use and
// kept for the run. Ids are raw integers; every lookup wraps them to the
// table (the non-negative remainder: -1 is the last entry).
class UiEmotes {
  public:
    UiEmotes() = delete;

    static constexpr std::string_view DIR = "assets/emotes/";
    static constexpr int ICON_PX = 128;
    static constexpr int ICON_BUILDS_PER_FRAME = 2;

    static int emote_count();
    static int quip_count();
    static const EmoteRecord& emote(int64_t raw);
    static std::string emote_name(int64_t raw);
    static const std::string& quip(int64_t raw);
    // Whether the built-in emotes are in use (the file gave none).
    static bool using_placeholders();

    // The emote's still icon, cut from its sheet at most twice per frame
    // across all callers (ask again in a later frame); null while not cut
    // yet and for an emote without a usable sheet.
    static std::shared_ptr<gfx::Texture> try_icon(int64_t raw);
    static bool has_icon_cached(int64_t raw);

    // A snake's emote and quip: its own when it has one (0 or more), else
    // derived from its id; 0 without a snake.
    static int64_t snake_emote(const SnakeView* snake);
    static int64_t snake_quip(const SnakeView* snake);
    // The local player's: the session's choice, else the saved profile's.
    static int64_t my_emote();
    static int64_t my_quip();
    static void play_sound(int64_t raw, double volume_db = 0.0);

    // The wrapped index of a raw id in a table of `size` (0 for an empty one).
    static int wrap(int64_t raw, int size);
    // Forgets the tables and icons, so the next call loads again (tests).
    static void reset();
    // Reads a record from one element of emotes.json (normalised).
    static EmoteRecord normalize(const Json& element);
};

}  // namespace zibble::ui
