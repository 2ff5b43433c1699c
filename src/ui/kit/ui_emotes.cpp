/*
 * Reads the emote and quip tables into one static catalogue, falling back to built-in tables where
 * a file yields no entries, and answers lookups from it. The lookups call load() first, which does
 * its work once; reset() swaps in a blank catalogue, so the next lookup loads again. normalize()
 * turns a file element into a record with bounded numbers and checked paths, and the icon cutting
 * relies on those bounds. Icons are cut lazily under a per-frame budget and kept by wrapped index.
 * The catalogue has no lock, so calls must not overlap between threads.
 */
#include "ui/kit/ui_emotes.h"

#include <algorithm>
#include <map>

#include "platform/engine/scene_tree.h"
#include "platform/gfx/image.h"
#include "platform/res/resources.h"
#include "services/session_api.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_profile.h"
#include "view/world_view.h"

namespace zibble::ui {
namespace {

struct Placeholder {
    const char* key;
    const char* name;
    const char* item;
    const char* anim;
    const char* sound;
};
constexpr Placeholder PLACEHOLDER_EMOTES[] = {
    {"nom", "Nom Nom", "donut", "chomp", "assets/sfx/taunt_nom.wav"},
    {"raspberry", "Pbbbt!", "lollipop", "wobble", "assets/sfx/taunt_raspberry.wav"},
    {"trombone", "Wah Wah", "hunter", "droop", "assets/sfx/taunt_trombone.wav"},
    {"laugh", "Hehehe", "star", "laugh", "assets/sfx/taunt_laugh.wav"},
    {"crown", "Crown Dance", "crown", "dance", "assets/sfx/taunt_fanfare.wav"},
    {"coin", "Ka-ching", "coin", "flip", "assets/sfx/taunt_kaching.wav"},
    {"trophy", "Trophy Flex", "trophy", "pump", "assets/sfx/taunt_fanfare.wav"},
    {"slow", "Too Slow", "timer", "shake", "assets/sfx/taunt_tick.wav"},
    {"zoom", "Zoom Zoom", "boost", "zoom", "assets/sfx/taunt_zoom.wav"},
    {"bullseye", "Bullseye", "target", "boing", "assets/sfx/taunt_boing.wav"},
};

constexpr const char* PLACEHOLDER_QUIPS[] = {
    "Yum yum!",
    "Too slow!",
    "Nom nom nom!",
    "Better luck next time!",
    "Zibble zibble!",
    "Was that your best?",
    "Thanks for the snack!",
    "You tasted like broccoli.",
    "Oops! Did I do that?",
    "Bye bye, noodle!",
    "Catch me if you can!",
    "That was too easy!",
    "Buffet's open!",
    "Not even close!",
    "I'm the boss of this room!",
    "Are you even trying?",
};

// Sound overrides by key, for records from the file.
constexpr std::pair<const char*, const char*> SOUND_OVERRIDES[] = {
    {"trophy", "assets/sfx/taunt_fanfare.wav"},
    {"crown", "assets/sfx/taunt_fanfare.wav"},
    {"fire", "assets/sfx/taunt_zoom.wav"},
    {"turtle", "assets/sfx/taunt_tick.wav"},
};

// Together the two limits keep the cell arithmetic in cut_icon() inside an int: the largest offset
// is 99999 * 8192 = 819191808. Raising either one needs that product checked again.
constexpr int MAX_FRAME_PX = 8192;
constexpr int MAX_FRAMES = 100000;

struct Catalogue {
    bool loaded = false;
    bool placeholders = true;
    std::vector<EmoteRecord> emotes;
    std::vector<std::string> quips;
    // Keyed by wrapped index, so raw ids -1 and 9 share one entry in a table of ten.
    std::map<int, std::shared_ptr<gfx::Texture>> icons;  // null: settled none
    uint64_t cut_frame = ~uint64_t{0};
    int cuts = 0;
};

Catalogue& cat() {
    static Catalogue c;
    return c;
}

std::optional<Json> read_json(std::string_view path) {
    auto text = res::read(path, std::size_t{1} << 20);
    if (!text) return std::nullopt;
    return parse_json(*text);
}

// The list a file holds: the file's value itself, or its key `key`.
const Json* list_of(const Json& doc, const char* key) {
    // An object without an array under `key` gives null, which load() treats like a missing file.
    if (doc.is_object()) {
        const Json* inner = json_member(doc, key);
        return inner && inner->is_array() ? inner : nullptr;
    }
    return doc.is_array() ? &doc : nullptr;
}

// A path as the data files name it: "res://" dropped; a path that does not
// start at the root of the data files ("assets/...") is inside the emotes
// folder. Nothing for a path that climbs out ("..") or is otherwise refused.
std::string data_path(std::string_view p) {
    if (p.rfind("res://", 0) == 0) p.remove_prefix(6);
    std::string full =
        p.rfind("assets/", 0) == 0 ? std::string(p) : std::string(UiEmotes::DIR) + std::string(p);
    return res::is_valid_path(full) ? full : std::string();
}

bool has_extension(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // The dot must come after the last slash, so a dot in a folder name, as in "assets/v1.2/nom",
    // is not taken for an extension.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

int clamp_int(const Json& v, int fallback, int lo, int hi) {
    if (!v.is_number()) return fallback;
    const double d = v.get<double>();
    // NaN is the one value unequal to itself; it would pass through the clamp and make the cast
    // undefined. Other numbers are clamped while still doubles, so 1e300 ends up as `hi`.
    if (!(d == d)) return fallback;
    return static_cast<int>(std::clamp(d, static_cast<double>(lo), static_cast<double>(hi)));
}

std::string text_of(const Json& o, const char* key) {
    const Json* v = json_member(o, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

void load() {
    Catalogue& c = cat();
    if (c.loaded) return;
    // Set before reading, so a missing or unreadable file is not tried again at every lookup.
    c.loaded = true;
    if (auto doc = read_json(std::string(UiEmotes::DIR) + "emotes.json")) {
        if (const Json* list = list_of(*doc, "emotes")) {
            for (const Json& e : *list)
                if (e.is_object()) c.emotes.push_back(UiEmotes::normalize(e));
        }
    }
    // The tables are never mixed: a single object in the file's list replaces all the built-in
    // emotes. Quips are decided separately further down.
    c.placeholders = c.emotes.empty();
    if (c.placeholders) {
        // These records skip normalize(), so they keep the default frame numbers and an empty
        // sheet, and try_icon() gives null for them.
        for (const Placeholder& p : PLACEHOLDER_EMOTES) {
            EmoteRecord r;
            r.key = p.key;
            r.name = p.name;
            r.item = p.item;
            r.anim = p.anim;
            r.sound = p.sound;
            c.emotes.push_back(std::move(r));
        }
    }
    if (auto doc = read_json(std::string(UiEmotes::DIR) + "quips.json")) {
        if (const Json* list = list_of(*doc, "quips")) {
            for (const Json& q : *list) {
                if (q.is_string()) {
                    c.quips.push_back(q.get<std::string>());
                } else if (const Json* t = q.is_object() ? json_member(q, "text") : nullptr) {
                    // A "text" that is not a string is kept as its JSON text, so the number 42
                    // becomes the quip "42".
                    c.quips.push_back(t->is_string() ? t->get<std::string>() : to_json_text(*t));
                }
            }
        }
    }
    if (c.quips.empty()) c.quips.assign(std::begin(PLACEHOLDER_QUIPS), std::end(PLACEHOLDER_QUIPS));
}

std::shared_ptr<gfx::Texture> cut_icon(const EmoteRecord& r) {
    auto sheet = gfx::Image::load(r.sheet);
    if (!sheet || sheet->empty()) return nullptr;
    // A negative icon_frame becomes the first frame and one past the end the last. With 4 columns
    // of 256 by 256 cells, frame 5 lies at x = 256, y = 256.
    const int frame = std::clamp(r.icon_frame, 0, r.frames - 1);
    const int x = (frame % r.cols) * r.frame_w;
    const int y = (frame / r.cols) * r.frame_h;
    // A cell that reaches outside the sheet is no frame.
    if (x + r.frame_w > sheet->width() || y + r.frame_h > sheet->height()) return nullptr;
    gfx::Image cell = sheet->region(x, y, r.frame_w, r.frame_h);
    // Premultiplying before the resize weights colours by their alpha, so the hidden colour of
    // clear pixels does not bleed into the edges when pixels are blended. The texture flag below
    // must agree with it.
    cell.premultiply();
    return gfx::Texture::create(cell.resized(UiEmotes::ICON_PX, UiEmotes::ICON_PX),
                                {.premultiplied = true});
}

}  // namespace

int UiEmotes::wrap(int64_t raw, int size) {
    if (size <= 0) return 0;
    // The remainder takes the sign of `raw`: for size 10, -23 gives -3, and adding the size makes
    // it 7.
    const int64_t m = raw % size;
    return static_cast<int>(m < 0 ? m + size : m);
}

// The element must be an object, since its members are walked by key; load() checks this before
// calling.
EmoteRecord UiEmotes::normalize(const Json& e) {
    EmoteRecord r;
    for (auto it = e.begin(); it != e.end(); ++it) {
        static const char* const known[] = {"key",    "name",  "item",       "anim",
                                            "sheet",  "sound", "sound_path", "frame_size",
                                            "frames", "cols",  "fps",        "icon_frame"};
        if (std::find_if(std::begin(known), std::end(known),
                         [&](const char* k) { return it.key() == k; }) == std::end(known))
            r.extra[it.key()] = it.value();
    }
    r.key = text_of(e, "key");
    r.name = text_of(e, "name");
    r.item = text_of(e, "item");
    r.anim = text_of(e, "anim");
    // A refused path leaves the sheet empty, so the emote counts as one without a sheet.
    if (std::string sheet = text_of(e, "sheet"); !sheet.empty()) r.sheet = data_path(sheet);

    std::string sound = text_of(e, "sound");
    // Later sources win: "sound_path" replaces "sound", and an override for the key replaces both,
    // but only when its file exists.
    if (std::string alt = text_of(e, "sound_path"); !alt.empty()) sound = alt;
    for (const auto& [key, file] : SOUND_OVERRIDES)
        if (r.key == key && res::exists(file)) sound = file;
    if (!sound.empty()) {
        sound = data_path(sound);
        if (!sound.empty() && !has_extension(sound)) {
            // The first file found wins, so a .wav is preferred to an .ogg of the same name. If
            // none exists the path stays without an extension.
            for (const char* ext : {"wav", "ogg", "mp3"}) {
                if (res::exists(sound + "." + ext)) {
                    sound += std::string(".") + ext;
                    break;
                }
            }
        }
    }
    r.sound = sound;

    // Frame size: one number, [w, h] or {"w", "h"} (or "x", "y"); at least 1
    // pixel either way, whatever the file says.
    if (const Json* fs = json_member(e, "frame_size")) {
        // An array with fewer than two entries, or a value of another type, leaves the record's
        // default of 256 by 256.
        if (fs->is_array() && fs->size() >= 2) {
            r.frame_w = clamp_int((*fs)[0], 256, 1, MAX_FRAME_PX);
            r.frame_h = clamp_int((*fs)[1], 256, 1, MAX_FRAME_PX);
        } else if (fs->is_object()) {
            const Json* w = json_member(*fs, "w");
            if (!w) w = json_member(*fs, "x");
            const Json* h = json_member(*fs, "h");
            if (!h) h = json_member(*fs, "y");
            r.frame_w = w ? clamp_int(*w, 256, 1, MAX_FRAME_PX) : 256;
            r.frame_h = h ? clamp_int(*h, 256, 1, MAX_FRAME_PX) : 256;
        } else if (fs->is_number()) {
            r.frame_w = r.frame_h = clamp_int(*fs, 256, 1, MAX_FRAME_PX);
        }
    }
    const Json none;
    auto member = [&](const char* k) -> const Json& {
        const Json* v = json_member(e, k);
        return v ? *v : none;
    };
    r.frames = clamp_int(member("frames"), 1, 1, MAX_FRAMES);
    // `frames` must be read first because it is the fallback here: a sheet without "cols" is one
    // row. Both are at least 1, as the division and remainder in cut_icon() require.
    r.cols = clamp_int(member("cols"), r.frames, 1, MAX_FRAMES);
    const Json& fps = member("fps");
    r.fps = fps.is_number() ? std::clamp(fps.get<double>(), 1.0, 1000.0) : 12.0;
    // Negative values are let through here; cut_icon() clamps them against the record's own frame
    // count.
    r.icon_frame = clamp_int(member("icon_frame"), 0, -MAX_FRAMES, MAX_FRAMES);
    return r;
}

int UiEmotes::emote_count() {
    load();
    return static_cast<int>(cat().emotes.size());
}

int UiEmotes::quip_count() {
    load();
    return static_cast<int>(cat().quips.size());
}

const EmoteRecord& UiEmotes::emote(int64_t raw) {
    load();
    // The table is never empty after load(), so index 0 at least exists. The reference holds until
    // reset().
    return cat().emotes[wrap(raw, emote_count())];
}

std::string UiEmotes::emote_name(int64_t raw) {
    const EmoteRecord& r = emote(raw);
    return r.name.empty() ? "Emote" : r.name;
}

const std::string& UiEmotes::quip(int64_t raw) {
    load();
    return cat().quips[wrap(raw, quip_count())];
}

bool UiEmotes::using_placeholders() {
    load();
    return cat().placeholders;
}

// Also true for an emote settled as having no icon, which lets a caller tell that null from one
// that means "ask again later".
bool UiEmotes::has_icon_cached(int64_t raw) {
    load();
    return cat().icons.count(wrap(raw, emote_count())) != 0;
}

std::shared_ptr<gfx::Texture> UiEmotes::try_icon(int64_t raw) {
    load();
    Catalogue& c = cat();
    const int index = wrap(raw, emote_count());
    if (auto it = c.icons.find(index); it != c.icons.end()) return it->second;
    const EmoteRecord& r = c.emotes[index];
    // Settled without touching the budget, so emotes without a sheet do not delay the others.
    if (r.sheet.empty()) {
        c.icons[index] = nullptr;
        return nullptr;
    }
    const SceneTree* tree = SceneTree::main();
    const uint64_t frame = tree ? tree->frame() : 0;
    if (frame != c.cut_frame) {
        c.cut_frame = frame;
        c.cuts = 0;
    }
    // Nothing is stored here, so the same emote is tried again once the frame number changes.
    if (c.cuts >= ICON_BUILDS_PER_FRAME) return nullptr;
    ++c.cuts;
    auto icon = cut_icon(r);
    // A failed cut is stored as null too, so a broken sheet is not loaded again at each request.
    c.icons[index] = icon;
    return icon;
}

int64_t UiEmotes::snake_emote(const SnakeView* s) {
    if (!s) return 0;
    // Returned as it is, possibly beyond the table; the lookups wrap it.
    if (s->emote >= 0) return s->emote;
    const int n = std::max(emote_count(), 1);
    // With ten emotes, id 4 gives (4 * 7 + 3) % 10 = 1. As 7 and 10 share no factor, ten
    // consecutive ids get ten different emotes.
    return (static_cast<int64_t>(wrap(s->id, n)) * 7 + 3) % n;
}

int64_t UiEmotes::snake_quip(const SnakeView* s) {
    if (!s) return 0;
    if (s->quip >= 0) return s->quip;
    const int n = std::max(quip_count(), 1);
    // With sixteen quips, id 4 gives (4 * 5 + 1) % 16 = 5. The other multiplier and offset keep
    // the quip from simply following the emote.
    return (static_cast<int64_t>(wrap(s->id, n)) * 5 + 1) % n;
}

int64_t UiEmotes::my_emote() {
    if (const SessionApi* s = SessionApi::current()) return s->player_emote;
    return UiProfile::emote;
}

int64_t UiEmotes::my_quip() {
    if (const SessionApi* s = SessionApi::current()) return s->player_quip;
    return UiProfile::quip;
}

void UiEmotes::play_sound(int64_t raw, double volume_db) {
    const EmoteRecord& r = emote(raw);
    if (!r.sound.empty()) Sfx::play_path(r.sound, volume_db);
}

void UiEmotes::reset() {
    // Ends references handed out by emote() and quip(); icons that callers still hold stay alive
    // through their shared pointers.
    cat() = Catalogue{};
}

}  // namespace zibble::ui
