/*
 * Turns the running executable's own path into the path of the module beside it, opens that with
 * dlopen and hands control to its C entry, whose result becomes the return value.
 */
#include "app/client_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace zibble {
namespace {

std::string executable_dir() {
    char buf[PATH_MAX];
    // readlink writes no terminating null, so the string is built from the returned count. A
    // failed or empty read falls back to the working directory.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int run_client_module(int argc, char** argv) {
    const std::string path = executable_dir() + "/" + CLIENT_MODULE;
    // RTLD_NOW resolves the module's functions here, so a missing one ends in the message below
    // instead of failing in the middle of a game.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "zibble: the game client cannot be loaded: %s\n", dlerror());
        return 1;
    }
    using Entry = int (*)(int, char**);
    auto entry = reinterpret_cast<Entry>(dlsym(module, "zibble_client_main"));
    if (!entry) {
        std::fprintf(stderr, "zibble: %s has no client entry\n", path.c_str());
        return 1;
    }
    // The module stays loaded until the process ends.
    return entry(argc, argv);
}

}  // namespace zibble
