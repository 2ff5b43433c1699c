#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zibble {

// The addresses the command line may give. Of several "--api-base=" or
// "--server-url=" arguments the first one wins, for every reader (the
// session, the updater and the player service agree on one origin).

// The text after `prefix` of the first argument that begins with it.
std::optional<std::string> first_arg_value(const std::vector<std::string>& args,
                                           std::string_view prefix);
// The same for the last such argument (options where a later one overrides).
std::optional<std::string> last_arg_value(const std::vector<std::string>& args,
                                          std::string_view prefix);

// One trailing "/" removed.
std::string strip_one_slash(std::string_view text);

// "--api-base=": the value with one trailing "/" removed.
std::optional<std::string> api_base_arg(const std::vector<std::string>& args);
// "--server-url=": the value unchanged.
std::optional<std::string> server_url_arg(const std::vector<std::string>& args);

}  // namespace zibble
