/*
 * Settles the drawing tier: level() gathers the run's own inputs once and hands them to detect(),
 * which returns at the first rule that matches.
 */
#include "render/render_quality.h"

#include "platform/sys/app_info.h"
#include "platform/sys/bridges.h"

namespace zibble {

int RenderQuality::detect(const std::vector<std::string>& args, const FeatureTags& features,
                          WebPage* page) {
    for (const std::string& a : args) {
        if (a == "--quality=low") return LOW;
        if (a == "--quality=high") return HIGH;
    }
    if (features.has("web") && page) {
        Json search = page->eval("window.location.search");
        if (search.is_string()) {
            const std::string q = search.get<std::string>();
            if (q.find("quality=low") != std::string::npos) return LOW;
            if (q.find("quality=high") != std::string::npos) return HIGH;
        }
    }
    if (features.has("web_android") || features.has("web_ios") || features.has("mobile"))
        return LOW;
    return HIGH;
}

int RenderQuality::level() {
    // The initializer runs on the first call alone, so platform_services() must have its features
    // set by then; arguments or tags that change later have no effect.
    static const int decided = [] {
        const PlatformServices& s = platform_services();
        return detect(user_args(), *s.features, s.web);
    }();
    return decided;
}

}  // namespace zibble
