/*
 * Gives the interface its images, power-up looks, cleaned names and codes, and time text. The
 * head, item and power icon lookups build or fetch a path and end in tex, the one place that fills
 * the image cache. Player names are decoded from UTF-8 first so that limits count characters and
 * not bytes, while room codes are filtered byte by byte.
 */
#include "ui/kit/ui_assets.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/palette.h"
#include "core/utf8.h"
#include "services/session_api.h"

namespace zibble::ui {
namespace {

constexpr std::array<std::string_view, 20> ADJ = {
    "Zippy",  "Silly", "Mega", "Lil",   "Turbo", "Zibbly", "Happy", "Sneaky", "Bouncy", "Fuzzy",
    "Speedy", "Jolly", "Tiny", "Super", "Comfy", "Giggly", "Sunny", "Lucky",  "Cosmic", "Snappy"};
constexpr std::array<std::string_view, 20> NOUN = {
    "Noodle", "Bean",   "Pickle",   "Taco",    "Muffin",   "Zibbles", "Bubbles",
    "Waffle", "Sprout", "Nugget",   "Mochi",   "Pretzel",  "Biscuit", "Jelly",
    "Button", "Pebble", "Dumpling", "Gumdrop", "Sprinkle", "Puddle"};

// Built on the first call, so it is ready however early an image is asked for. The transparent
// comparison lets find take a string_view without making a string.
std::map<std::string, std::shared_ptr<gfx::Texture>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<gfx::Texture>, std::less<>> c;
    return c;
}

size_t code_points(std::string_view s) {
    size_t n = 0;
    // next_code_point moves i forward itself; the loop header only counts.
    for (size_t i = 0; i < s.size(); ++n)
        next_code_point(s, i);
    return n;
}

std::u32string trimmed(const std::u32string& s) {
    size_t a = 0, b = s.size();
    // Everything up to code 32 counts as blank, so tabs and line breaks go too. An all-blank text
    // ends with a equal to b and gives "".
    while (a < b && s[a] <= 32)
        ++a;
    while (b > a && s[b - 1] <= 32)
        --b;
    return s.substr(a, b - a);
}

}  // namespace

std::shared_ptr<gfx::Texture> UiAssets::tex(std::string_view path) {
    auto& c = cache();
    if (auto it = c.find(path); it != c.end()) return it->second;
    auto t = gfx::Texture::load(path, {});
    c.emplace(std::string(path), t);
    return t;
}

bool UiAssets::is_cached(std::string_view path) {
    return cache().count(path) != 0;
}

std::shared_ptr<gfx::Texture> UiAssets::head(int64_t skin_index) {
    return tex("assets/heads/" + std::string(Palette::skin(skin_index).head) + ".png");
}

std::shared_ptr<gfx::Texture> UiAssets::item(std::string_view name) {
    return tex("assets/items/" + std::string(name) + ".png");
}

std::shared_ptr<gfx::Texture> UiAssets::power_icon(PowerUp kind) {
    const std::string_view path = GameConfig::power_icon(kind);
    // An empty path marks a kind without an icon, and stopping here keeps "" out of the cache.
    // power_color makes the same test, so icon and colour agree on which kinds have a look.
    return path.empty() ? nullptr : tex(path);
}

Color UiAssets::power_color(PowerUp kind) {
    if (GameConfig::power_icon(kind).empty()) return Color::white();
    return GameConfig::power_color(kind);
}

std::string UiAssets::power_name(PowerUp kind) {
    switch (kind) {
        case PowerUp::SHIELD:
            return "SHIELD";
        case PowerUp::MAGNET:
            return "MAGNET";
        case PowerUp::SPEED:
            return "SPEED";
        case PowerUp::PUNCH:
            return "PUNCH";
        default:
            return "";
    }
}

std::string UiAssets::random_name(Rng* rng) {
    Rng own;
    Rng& r = rng ? *rng : own;
    // "Zippy Noodle" has exactly 12 characters and passes; "Speedy Dumpling" has 15 and is drawn
    // again. After 20 misses a single noun is used, which fits because the longest has 8. Each try
    // takes two numbers, so how far a caller's generator advances varies.
    for (int tries = 0; tries < 20; ++tries) {
        const uint32_t a = r.next_u32() % ADJ.size();
        const uint32_t n = r.next_u32() % NOUN.size();
        std::string name = std::string(ADJ[a]) + " " + std::string(NOUN[n]);
        if (code_points(name) <= static_cast<size_t>(NAME_MAX_CHARS)) return name;
    }
    return std::string(NOUN[r.next_u32() % NOUN.size()]);
}

std::string UiAssets::clean_name(std::string_view text) {
    std::u32string cps;
    for (size_t i = 0; i < text.size();)
        cps.push_back(next_code_point(text, i));
    std::u32string kept;
    for (char32_t c : trimmed(cps)) {
        if (c < 32 || c == 127) continue;
        // Compares with the last kept character and not the last one read, so two spaces with a
        // dropped tab between them still become one. A tab directly between letters vanishes and
        // joins them.
        if (c == U' ' && !kept.empty() && kept.back() == U' ') continue;
        kept.push_back(c);
    }
    if (kept.size() > static_cast<size_t>(NAME_MAX_CHARS)) kept.resize(NAME_MAX_CHARS);
    std::string out;
    // The cut can fall just after a space: 11 letters, a space and more text leave a trailing
    // blank at 12, so a second trim is needed.
    for (char32_t c : trimmed(kept))
        append_utf8(out, c);
    return out;
}

std::string UiAssets::clean_code(std::string_view text) {
    std::string out;
    for (char ch : text) {
        // Only accepted letters count toward the length. For example "o-7b" gives "B", since O,
        // the dash and the digit are not in CODE_LETTERS.
        if (out.size() >= static_cast<size_t>(GameConfig::ROOM_CODE_LEN)) break;
        const char up = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
        if (CODE_LETTERS.find(up) != std::string_view::npos) out.push_back(up);
    }
    return out;
}

std::string UiAssets::fmt_time(double seconds) {
    // The round's time comes off the wire: a value that is not a number, or
    // too large for a whole count, must not reach an integer conversion.
    double s = std::isfinite(seconds) ? std::ceil(seconds) : 0.0;
    if (s < 0.0) s = 0.0;
    // The limit keeps the cast in range and the text far below the buffer's 48 bytes.
    if (s > 1e15) s = 1e15;
    const auto whole = static_cast<long long>(s);
    char buf[48];
    // Rounding up happens before the split, so 59.2 becomes 60 and shows "1:00", and 0.1 still
    // shows "0:01". Minutes are not turned into hours: 3600 gives "60:00".
    std::snprintf(buf, sizeof buf, "%lld:%02lld", whole / 60, whole % 60);
    return buf;
}

bool UiAssets::js_truthy(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        return !(s.empty() || s == "false" || s == "0");
    }
    // Null, arrays and objects count as false.
    return false;
}

SessionApi* UiAssets::session() {
    return SessionApi::current();
}

}  // namespace zibble::ui
