/*
 * Keeps the version string and the user arguments in statics made on first use. Setting arguments
 * replaces the whole list, which references from user_args() then show.
 */
#include "platform/sys/app_info.h"

#include <algorithm>

#ifndef ZIBBLE_APP_VERSION
#define ZIBBLE_APP_VERSION "0.0.0"
#endif

namespace zibble {
namespace {

std::vector<std::string>& args_store() {
    static std::vector<std::string> args;
    return args;
}

}  // namespace

const std::string& app_version() {
    static const std::string version = ZIBBLE_APP_VERSION;
    return version;
}

const std::vector<std::string>& user_args() {
    return args_store();
}

void set_user_args(std::vector<std::string> args) {
    args_store() = std::move(args);
}

void set_user_args(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // A null argv gives an empty list, and null entries are skipped.
    for (int i = 1; i < argc && argv; ++i) {
        if (argv[i]) args.emplace_back(argv[i]);
    }
    set_user_args(std::move(args));
}

bool has_user_arg(std::string_view arg) {
    const auto& a = args_store();
    // Matches whole arguments: "--bench" does not find "--bench=5".
    return std::find(a.begin(), a.end(), arg) != a.end();
}

}  // namespace zibble
