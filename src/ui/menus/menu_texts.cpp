/*
 * Turns raw text from matches, links and records into what the menus show or use. Reason codes
 * pass through an ordered chain of tests that ends in a plain fallback; link text goes through
 * small parsers that answer an empty string or 0 instead of failing. The functions share no state,
 * so they can be called in any order.
 */
#include "ui/menus/menu_texts.h"

#include <charconv>
#include <cmath>

#include "core/utf8.h"
#include "net/client/net_world_view.h"
#include "net/protocol/codecs.h"
#include "services/url_text.h"
#include "ui/kit/ui_assets.h"

namespace zibble::ui {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

// The first match wins, so the order matters: the fixed phrases come before
// NetWorldView::describe(), and the loose connection words are tried only when that answers
// nothing. An unknown code under 80 bytes is shown as it came; a longer one becomes "Connection
// lost."
std::string human_reason(std::string_view reason) {
    const std::string l = lower(reason);
    if (has(l, "restart")) return "The server restarted for an update.";
    if (has(l, "idle") || has(l, "away")) return "You were away too long.";
    if (has(l, "room_closed")) return "The room was closed.";
    if (has(l, "reconnect_failed")) return "We couldn't reconnect to the room.";
    if (l == "lan_host") return "Couldn't make a Wi-Fi room. Is Wi-Fi on?";
    if (has(l, "room_not_found")) return "That room doesn't exist (any more).";
    std::string described = NetWorldView::describe(reason);
    if (!described.empty()) return described;
    for (const char* word : {"network", "connection", "lost", "timeout"})
        if (has(l, word)) return "Connection lost.";
    if (reason.size() < 80) return std::string(reason);
    return "Connection lost.";
}

std::map<std::string, std::string, std::less<>> parse_query(std::string_view query) {
    std::map<std::string, std::string, std::less<>> out;
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (piece.empty()) continue;
        // Without "=" the whole piece becomes the key: "?a=1&&b" gives a the value "1", skips the
        // empty piece and gives b the value "".
        const std::size_t eq = piece.find('=');
        const std::string key(piece.substr(0, eq));
        out[key] = eq == std::string_view::npos ? std::string() : uri_decode(piece.substr(eq + 1));
    }
    return out;
}

std::string clean_shown_name(std::string_view text) {
    std::string kept;
    for (std::size_t i = 0; i < text.size();) {
        // next_code_point() moves i on, which is why the loop header has no step.
        const char32_t cp = next_code_point(text, i);
        if (!Protocol::is_dropped_from_name(cp)) append_utf8(kept, cp);
    }
    return UiAssets::clean_name(kept);
}

long long parse_whole(std::string_view text) {
    // std::from_chars takes a minus sign but no plus, so a leading one is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long v = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Leftover text counts as failure: "12ab" parses 12 but stops early, so the answer is 0.
    if (err != std::errc() || end != text.data() + text.size()) return 0;
    return v;
}

long long json_int(const Json& v, const char* key, long long def) {
    const Json* it = json_member(v, key);
    if (!it || !it->is_number()) return def;
    if (it->is_number_integer()) return it->get<long long>();
    const double d = it->get<double>();
    // The bound keeps the cast defined: 12.9 gives 12, while NaN or 1e15 gives def.
    return std::isfinite(d) && std::abs(d) < 1e15 ? static_cast<long long>(d) : def;
}

std::string challenge_line(const std::string& name, long long best) {
    const std::string who = name.empty() ? "A friend" : name;
    if (best > 0) return who + " challenges you — beat " + std::to_string(best) + "!";
    return who + " challenges you!";
}

}  // namespace zibble::ui
