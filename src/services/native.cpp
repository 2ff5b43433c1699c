/*
 * Passes share, push and room requests to the native plugin, or answers them from the page or with
 * fixed values in the web build. Native calls go through call_plugin, which turns an absent plugin
 * or method into null, and answer_bool or answer_text then turns that into the caller's fallback.
 * Two variables last for the run: the cached push support and whether permission was requested.
 * request_push depends on both, and reset_run_state clears them together.
 */
#include "services/native.h"

#include <vector>

#include "platform/sys/bridges.h"
#include "platform/sys/json.h"

namespace zibble {
namespace {

// -1 not asked yet, 0 no, 1 yes.
int push_support_cache = -1;
bool push_requested = false;

bool is_web() {
    return platform_services().features->has("web");
}

NativePlugin* plugin() {
    return platform_services().native->find(Native::SINGLETON);
}

// The plugin's answer, or null when the plugin or the method is missing or
// the method returned nothing.
Json call_plugin(std::string_view method, const std::vector<std::string>& args = {}) {
    NativePlugin* p = plugin();
    if (!p || !p->has_method(method)) return nullptr;
    return p->call(method, args);
}

// Numbers count as true unless 0; any other type, the text "true" included, is false.
bool answer_bool(const Json& answer) {
    if (answer.is_boolean()) return answer.get<bool>();
    if (answer.is_number()) return answer.get<double>() != 0.0;
    return false;
}

std::string answer_text(const Json& answer, std::string_view fallback) {
    if (answer.is_null()) return std::string(fallback);
    return json_to_string(answer).value_or(std::string(fallback));
}

// Shares through the page's Web Share API; any error in the page gives false.
// The arguments travel as JSON strings, so no text can change the script.
bool page_share(std::string_view title, std::string_view text, std::string_view url) {
    // Empty strings are falsy in the script and so stay out of the shared data. navigator.share
    // returns a promise whose rejection is swallowed, so true does not wait for the outcome.
    const std::string script =
        "(function(t,x,u){try{"
        "if(!navigator.share)return false;"
        "var d={};if(t)d.title=t;if(x)d.text=x;if(u)d.url=u;"
        "if(navigator.canShare&&!navigator.canShare(d))return false;"
        "navigator.share(d).catch(function(){});"
        "return true;}catch(e){return false;}})(" +
        to_json_text(Json(std::string(title))) + "," + to_json_text(Json(std::string(text))) + "," +
        to_json_text(Json(std::string(url))) + ")";
    const Json answer = platform_services().web->eval(script);
    return answer.is_boolean() && answer.get<bool>();
}

bool is_room_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool Native::can_share() {
    if (is_web()) {
        const Json answer = platform_services().web->eval("typeof navigator.share === 'function'");
        return answer.is_boolean() && answer.get<bool>();
    }
    return answer_bool(call_plugin("can_share"));
}

bool Native::share(std::string_view title, std::string_view text, std::string_view url) {
    if (is_web()) return page_share(title, text, url);
    if (!can_share()) return false;
    return answer_bool(
        call_plugin("share", {std::string(title), std::string(text), std::string(url)}));
}

bool Native::push_supported() {
    if (is_web()) return false;
    // The bool is stored as 0 or 1, so a "no" is cached as well and the negative value stays
    // reserved for "not asked".
    if (push_support_cache < 0) push_support_cache = answer_bool(call_plugin("push_supported"));
    return push_support_cache == 1;
}

void Native::request_push() {
    // Without support the flag stays false, so only a request that goes to the plugin uses up the
    // run's single attempt.
    if (push_requested || !push_supported()) return;
    push_requested = true;
    call_plugin("request_push");
}

std::string Native::push_token() {
    if (is_web()) return "";
    return answer_text(call_plugin("push_token"), "");
}

std::string Native::push_platform() {
    // The plugin is checked first because the feature tags below would otherwise name a platform
    // even where no plugin can deliver a token.
    if (is_web() || !plugin()) return "";
    std::string name = answer_text(call_plugin("push_platform"), "");
    if (!name.empty()) return name;
    const FeatureTags& tags = *platform_services().features;
    if (tags.has("ios")) return "ios";
    if (tags.has("android")) return "android";
    return "";
}

std::string Native::push_permission() {
    if (is_web()) return "unknown";
    return answer_text(call_plugin("push_permission"), "unknown");
}

std::string Native::take_launch_room() {
    if (is_web()) return "";
    return clean_room(answer_text(call_plugin("take_launch_room"), ""));
}

std::string Native::clean_room(std::string_view code) {
    auto is_space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!code.empty() && is_space(code.front()))
        code.remove_prefix(1);
    while (!code.empty() && is_space(code.back()))
        code.remove_suffix(1);
    // The length is checked after trimming, in bytes: " ab1 " has 3 left and becomes "AB1".
    if (code.size() < ROOM_MIN_LEN || code.size() > ROOM_MAX_LEN) return "";
    std::string out;
    out.reserve(code.size());
    for (char c : code) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // One bad character rejects the whole code instead of being skipped, so "AB-12" gives ""
        // and not "AB12".
        if (!is_room_char(c)) return "";
        out += c;
    }
    return out;
}

void Native::reset_run_state() {
    push_support_cache = -1;
    push_requested = false;
}

}  // namespace zibble
