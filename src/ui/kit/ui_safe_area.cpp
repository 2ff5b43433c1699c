/*
 * Works out how far controls must stay from the screen edges, in the viewport's visible units.
 * insets() picks the source by feature tag: the page probe on the web, the display's safe area on
 * mobile, zeros elsewhere. The web tag is tested first, so a phone browser is measured through its
 * page. Web results go through one shared cache, timed by a clock that set_clock can replace;
 * native results are computed anew on each call.
 */
#include "ui/kit/ui_safe_area.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/viewport.h"
#include "platform/sys/bridges.h"
#include "platform/sys/clock.h"

namespace zibble::ui {
namespace {

// Measures the page's CSS safe-area insets with an invisible probe element.
constexpr const char* PROBE = R"JS((function(){try{
var d=document.createElement('div');
d.style.cssText='position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;'+
'padding-top:env(safe-area-inset-top);padding-right:env(safe-area-inset-right);'+
'padding-bottom:env(safe-area-inset-bottom);padding-left:env(safe-area-inset-left);';
document.body.appendChild(d);var s=getComputedStyle(d);
var n=function(v){var x=parseFloat(v);return isFinite(x)?x:0;};
var l=n(s.paddingLeft),t=n(s.paddingTop),r=n(s.paddingRight),b=n(s.paddingBottom);
var w=window.innerWidth||1,h=window.innerHeight||1;
d.parentNode.removeChild(d);
return [l,t,r,b,w,h].join(',');}catch(e){return '0,0,0,0,1,1';}})())JS";

struct WebCache {
    // A negative left marks the cache as empty, so the first call probes whatever the clock says.
    Insets result{-1, -1, -1, -1};
    int64_t probed_ms = -100000;
    std::function<int64_t()> now = [] { return monotonic_msec(); };
};

WebCache& cache() {
    static WebCache c;
    return c;
}

// A field that is not a number counts as 0.
double field_number(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return (end == s.c_str() || !std::isfinite(v)) ? 0.0 : v;
}

// Page insets are scaled by visible size over page size: 44 px at the top of a page 800 px high,
// in a viewport 1600 units high, gives 44 * 1600 / 800 = 88.
Insets web_insets(float w, float h) {
    WebCache& c = cache();
    const int64_t now = c.now();
    if (c.result.left >= 0 && now - c.probed_ms < UiSafeArea::WEB_CACHE_MS) return c.result;
    // Stamped before the answer is known: a malformed answer is cached as zeros and asked for
    // again only after WEB_CACHE_MS.
    c.probed_ms = now;
    Insets out;
    const Json answer = platform_services().web->eval(PROBE);
    if (answer.is_string()) {
        std::vector<std::string> fields(1);
        for (char ch : answer.get_ref<const std::string&>()) {
            if (ch == ',')
                fields.emplace_back();
            else
                fields.back().push_back(ch);
        }
        if (fields.size() == 6) {
            // At least 1, because both sizes are divisors below.
            const double iw = std::max(field_number(fields[4]), 1.0);
            const double ih = std::max(field_number(fields[5]), 1.0);
            out.left = static_cast<float>(field_number(fields[0]) * w / iw);
            out.top = static_cast<float>(field_number(fields[1]) * h / ih);
            out.right = static_cast<float>(field_number(fields[2]) * w / iw);
            out.bottom = static_cast<float>(field_number(fields[3]) * h / ih);
        }
    }
    c.result = out;
    return out;
}

Insets native_insets(float w, float h) {
    const DisplayInfo& d = *platform_services().display;
    const PixelRect screen = d.screen_size();
    const PixelRect safe = d.safe_area();
    if (screen.width <= 0 || screen.height <= 0 || safe.width <= 0 || safe.height <= 0) return {};
    PixelRect win = d.window_size();
    if (win.width <= 0 || win.height <= 0) win = screen;
    const float sx = w / static_cast<float>(win.width);
    const float sy = h / static_cast<float>(win.height);
    // Right and bottom are what the safe rectangle leaves over: screen height 2400, safe y 100 and
    // height 2200 leave 100 px below, or 50 units when sy is 0.5.
    return {static_cast<float>(std::max(safe.x, 0)) * sx,
            static_cast<float>(std::max(safe.y, 0)) * sy,
            static_cast<float>(std::max(screen.width - (safe.x + safe.width), 0)) * sx,
            static_cast<float>(std::max(screen.height - (safe.y + safe.height), 0)) * sy};
}

}  // namespace

Insets UiSafeArea::insets(const Viewport* viewport) {
    if (!viewport) return {};
    const auto size = viewport->visible_size();
    const FeatureTags& tags = *platform_services().features;
    if (tags.has("web")) return web_insets(size.x, size.y);
    if (!tags.has("mobile")) return {};
    return native_insets(size.x, size.y);
}

// Replaces the whole cache, so the next web call probes again. An empty function brings back the
// monotonic clock.
void UiSafeArea::set_clock(std::function<int64_t()> now_ms) {
    WebCache& c = cache();
    c = WebCache{};
    if (now_ms) c.now = std::move(now_ms);
}

}  // namespace zibble::ui
