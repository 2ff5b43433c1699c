#pragma once

#include <optional>
#include <string>

namespace zibble {

// Hands the heap's free pages back to the operating system (glibc's
// malloc_trim); nothing elsewhere. Costs about a millisecond per hundred
// megabytes of heap: for after large frees, not every frame.
void release_free_memory();

// Starts the program again, once and in the same process, with glibc's
// allocator asked to place its heap on transparent huge pages, where the
// system gives them only to memory that asks (its "madvise" mode). A room
// server's working set is spread over the whole heap (every connection's
// buffers, every room's state), and with 4 KiB pages its walks wait on
// address translation. Returns when it does not restart: not Linux with
// glibc, a setuid start, the choice already made in GLIBC_TUNABLES (an
// operator's `glibc.malloc.hugetlb=0` stays), huge pages not offered on
// request, or the restart failed (the program then runs as it is).
void restart_with_huge_page_heap(char** argv);

// The GLIBC_TUNABLES value that asks for the huge-page heap, keeping what
// `current` (null when unset) already sets; nothing when it already names
// the heap's huge-page choice.
std::optional<std::string> tunables_with_huge_page_heap(const char* current);

}  // namespace zibble
