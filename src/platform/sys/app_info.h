#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zibble {

// The application's version string ("0.1.0"), as the build names it.
const std::string& app_version();

// The user arguments: the program's command-line arguments after its own
// name, kept by the entry for everything that reads them later (the game
// screen's "--bench" and "--debug", the session's "--server-url=", ...).
const std::vector<std::string>& user_args();
void set_user_args(std::vector<std::string> args);
void set_user_args(int argc, const char* const* argv);  // skips argv[0]
bool has_user_arg(std::string_view arg);

}  // namespace zibble
