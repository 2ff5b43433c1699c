#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zibble {

class FeatureTags;
class WebPage;

// What this run was started for, by one rule for every reader (the entry,
// the game screen, the renderer and the in-game overlay). A flag is asked for
// by its user argument or, in the web build, by its word anywhere in the
// page's query string (searched as text, not parsed: "?nobenchmark=1" asks too).

// The page's query string, the location's search part ("?a=1"); "" outside
// the web build or when the page answers none.
std::string page_query(const FeatureTags& features, WebPage& page);

bool run_flag(const std::vector<std::string>& args, std::string_view arg,
              const FeatureTags& features, WebPage& page, std::string_view query_word);

// The benchmark match: "--bench", or "bench" in the page query.
bool bench_requested(const std::vector<std::string>& args, const FeatureTags& features,
                     WebPage& page);
// The debug overlay: "--debug", or "debug" in the page query.
bool debug_requested(const std::vector<std::string>& args, const FeatureTags& features,
                     WebPage& page);

// The same with this run's user arguments and installed platform services.
bool bench_requested();
bool debug_requested();

}  // namespace zibble
