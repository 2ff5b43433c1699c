/*
 * Rebuilds a path part by part between slashes, dropping what adds nothing and giving up with an
 * empty string at the first forbidden part.
 */
#include "platform/res/resource_path.h"

namespace zibble::res {

std::string canonical_path(std::string_view path) {
    std::string out;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(at, slash - at);
        // Past the last part this is size + 1, which ends the loop: "a//./b" yields "a/b".
        at = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return {};
        for (const char c : part) {
            if (c == '\0' || c == '\\' || c == ':') return {};
        }
        if (!out.empty()) out.push_back('/');
        out.append(part);
    }
    return out;
}

}  // namespace zibble::res
