#pragma once

#include <string>
#include <vector>

namespace zibble {

class FeatureTags;
class WebPage;

// Whether this run draws the world at the high or the low tier. Decided the
// first time it is asked and kept for the run: "--quality=low" or
// "--quality=high" (the first one given), else in the web build the page's
// query ("quality=low" before "quality=high"), else low on phones and high
// everywhere else.
class RenderQuality {
  public:
    RenderQuality() = delete;

    enum : int { LOW = 0, HIGH = 1 };

    static int level();
    static bool is_high() { return level() == HIGH; }

    // The rule itself, for given arguments, platform tags and page (which may be null).
    static int detect(const std::vector<std::string>& args, const FeatureTags& features,
                      WebPage* page);
};

}  // namespace zibble
