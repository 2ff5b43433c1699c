/*
 * Finds options in the argument list by literal prefix. The two scans differ only in direction,
 * and both named readers use the forward one, so an earlier argument hides a later one.
 */
#include "services/launch_args.h"

namespace zibble {

std::optional<std::string> first_arg_value(const std::vector<std::string>& args,
                                           std::string_view prefix) {
    for (const std::string& arg : args) {
        // Searching from position 0 tests the start alone. A bare "--api-base=" gives an empty
        // string, not nullopt.
        if (arg.rfind(prefix, 0) == 0) return arg.substr(prefix.size());
    }
    return std::nullopt;
}

std::optional<std::string> last_arg_value(const std::vector<std::string>& args,
                                          std::string_view prefix) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
    }
    return std::nullopt;
}

std::string strip_one_slash(std::string_view text) {
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    return std::string(text);
}

std::optional<std::string> api_base_arg(const std::vector<std::string>& args) {
    auto value = first_arg_value(args, "--api-base=");
    if (!value) return std::nullopt;
    return strip_one_slash(*value);
}

std::optional<std::string> server_url_arg(const std::vector<std::string>& args) {
    return first_arg_value(args, "--server-url=");
}

}  // namespace zibble
