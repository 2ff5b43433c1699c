#include "platform/sys/memory.h"

#include <algorithm>
#include <cstdlib>  // defines __GLIBC__ with glibc
#include <fstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__) && defined(__GLIBC__)
#include <sys/auxv.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace zibble {

namespace {
constexpr const char* kHeapTunable = "glibc.malloc.hugetlb";
#if defined(__linux__) && defined(__GLIBC__)
// Set for the restarted program alone, so that it never restarts again
// whatever the C library makes of its tunables. Its value is the process's
// name, which a start through /proc/self/exe would turn into "exe".
constexpr const char* kRestartedMark = "ZIBBLE_HEAP_RESTARTED";
#endif
}  // namespace

void release_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::optional<std::string> tunables_with_huge_page_heap(const char* current) {
    const std::string have = current ? current : "";
    // Entries are "name=value" joined by ':'.
    std::size_t at = 0;
    while (at <= have.size()) {
        const std::size_t end = std::min(have.find(':', at), have.size());
        const std::string entry = have.substr(at, end - at);
        if (entry.rfind(std::string(kHeapTunable) + "=", 0) == 0) return std::nullopt;
        at = end + 1;
    }
    const std::string ask = std::string(kHeapTunable) + "=1";
    return have.empty() ? ask : have + ":" + ask;
}

void restart_with_huge_page_heap(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
    if (const char* name = std::getenv(kRestartedMark)) {
        prctl(PR_SET_NAME, name, 0, 0, 0);
        unsetenv(kRestartedMark);  // not handed on to what the program starts
        return;
    }
    // A setuid start may have its tunables dropped.
    if (getauxval(AT_SECURE) != 0) return;
    const char* before = std::getenv("GLIBC_TUNABLES");
    const std::optional<std::string> tunables = tunables_with_huge_page_heap(before);
    if (!tunables) return;
    std::string mode;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), mode);
    // "always" gives huge pages without asking, "never" not even then.
    if (mode.find("[madvise]") == std::string::npos) return;
    const std::string saved = before ? before : "";
    if (setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
    char name[16] = {};  // the kernel's limit, with the terminating zero
    prctl(PR_GET_NAME, name, 0, 0, 0);
    setenv(kRestartedMark, name, 1);
    execv("/proc/self/exe", argv);
    unsetenv(kRestartedMark);
    if (before)
        setenv("GLIBC_TUNABLES", saved.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}

}  // namespace zibble
