/*
 * Decides whether a run flag was asked for, from the user arguments or the web page's query
 * string. The two named flags go through run_flag, and their versions without parameters supply
 * this run's arguments and the installed platform services.
 */
#include "platform/sys/run_flags.h"

#include <algorithm>

#include "platform/sys/app_info.h"
#include "platform/sys/bridges.h"

namespace zibble {

std::string page_query(const FeatureTags& features, WebPage& page) {
    if (!features.has("web") || !page.available()) return "";
    const Json search = page.eval("window.location.search");
    return search.is_string() ? search.get<std::string>() : std::string();
}

bool run_flag(const std::vector<std::string>& args, std::string_view arg,
              const FeatureTags& features, WebPage& page, std::string_view query_word) {
    // The argument must match whole, so "--bench=1" does not count. A match here answers without
    // asking the page.
    if (std::find(args.begin(), args.end(), arg) != args.end()) return true;
    return page_query(features, page).find(query_word) != std::string::npos;
}

bool bench_requested(const std::vector<std::string>& args, const FeatureTags& features,
                     WebPage& page) {
    return run_flag(args, "--bench", features, page, "bench");
}

bool debug_requested(const std::vector<std::string>& args, const FeatureTags& features,
                     WebPage& page) {
    return run_flag(args, "--debug", features, page, "debug");
}

bool bench_requested() {
    const PlatformServices& s = platform_services();
    // Both service pointers are dereferenced unchecked, so the services must be installed before
    // this is called.
    return bench_requested(user_args(), *s.features, *s.web);
}

bool debug_requested() {
    const PlatformServices& s = platform_services();
    return debug_requested(user_args(), *s.features, *s.web);
}

}  // namespace zibble
