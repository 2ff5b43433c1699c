/*
 * Builds the room server's settings in one pass over the reordered arguments, then fills gaps from
 * the environment. Each argument is matched against a known prefix, and the rest of its text goes
 * through a small parser that copes with malformed input without failing. What is already in the
 * base settings decides whether the port, the API base and the key can still be changed.
 */
#include "app/server_options.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace zibble {

namespace {

// "--port=" takes the leading number of its text; anything else counts as 0.
int parse_port(std::string_view text) {
    // One optional sign, then digits up to the first other character: "80x" gives 80, "x80" gives
    // 0.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t v = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        // Capped at each step, so a long run of digits stays at 1000000 and cannot overflow.
        v = std::min<int64_t>(v * 10 + (text[i] - '0'), 1000000);
    }
    if (!digits) return 0;
    return static_cast<int>(negative ? -v : v);
}

// A whole number or decimal, nothing else; false leaves `out` alone.
bool parse_number(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The end pointer must reach the end of the text, so "12x" is refused; v == v is false only
    // for NaN.
    if (end != text.c_str() + text.size() || !(v == v)) return false;
    out = v;
    return true;
}

std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= text.size() && !text.empty()) {
        // Without a further comma the piece runs to the end of the text, and the next start lies
        // past it, which ends the loop. Empty pieces are dropped: "a,,b" gives "a" and "b".
        const std::size_t comma = std::min(text.find(',', at), text.size());
        if (comma > at) out.push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

bool value_of(const std::string& arg, std::string_view prefix, std::string& out) {
    if (arg.rfind(prefix, 0) != 0) return false;
    out = arg.substr(prefix.size());
    return true;
}

}  // namespace

std::string process_env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

net::RoomServerSettings server_settings_from(const std::vector<std::string>& args,
                                             const EnvLookup& env, net::RoomServerSettings base) {
    net::RoomServerSettings s = std::move(base);
    std::vector<std::string> ordered;
    auto sep = std::find(args.begin(), args.end(), "--");
    if (sep != args.end()) ordered.assign(sep + 1, args.end());
    // Without a separator, sep is the end and this copies all arguments. The "--" itself lands in
    // neither part.
    ordered.insert(ordered.end(), args.begin(), sep);

    for (const std::string& arg : ordered) {
        std::string v;
        if (value_of(arg, "--port=", v)) {
            // A negative number also counts as set here, so later ports are ignored, and it
            // becomes 0 after the loop.
            if (s.port == 0) s.port = parse_port(v);
        } else if (value_of(arg, "--bind=", v)) {
            s.bind_address = v;
        } else if (arg == "--stub-sim") {
            s.force_stub_sim = true;
        } else if (value_of(arg, "--shutdown-file=", v)) {
            s.shutdown_file = v;
        } else if (value_of(arg, "--api-url=", v)) {
            s.api_url = v;
        } else if (value_of(arg, "--trusted-proxies=", v)) {
            s.trusted_proxies = split_commas(v);
        } else if (value_of(arg, "--room-creates-per-minute=", v)) {
            // Text that is no number keeps the earlier limit.
            parse_number(v, s.room_creates_per_minute);
        }
    }
    if (s.port < 0) s.port = 0;

    // An empty EnvLookup falls back to the process's environment.
    auto lookup = [&env](const char* name) { return env ? env(name) : process_env(name); };
    if (s.api_url.empty()) s.api_url = lookup("ZIBBLE_API_URL");
    if (s.internal_key.empty()) s.internal_key = lookup("ZIBBLE_INTERNAL_KEY");
    return s;
}

}  // namespace zibble
