#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/sys/json.h"

namespace zibble::ui {

// What the menus say for a reason code a match failed or ended with.
std::string human_reason(std::string_view reason);

// A web page's query ("?join=ABCD&n=Kim"): one leading "?" dropped, pieces
// split at "&" (empty ones skipped), each at its first "=" into a key and a
// percent-decoded value ("" without "="); a later piece with the same key wins.
std::map<std::string, std::string, std::less<>> parse_query(std::string_view query);

// A name that came from a link or the player API, cleaned for showing:
// control, zero-width and direction-override characters dropped, then
// trimmed and cut like a player's name; may be "".
std::string clean_shown_name(std::string_view text);

// A whole number written in a link ("b"): digits with an optional sign, in
// range; 0 for anything else.
long long parse_whole(std::string_view text);

// A record's whole-number member (a real one within 1e15 cut toward zero), or
// the default when missing, of another kind or larger; unlike the platform's
// json_int, which clamps, a record's figure out of range counts as absent.
long long json_int(const Json& v, const char* key, long long def);

// The challenge banner's line.
std::string challenge_line(const std::string& name, long long best);

}  // namespace zibble::ui
