#pragma once

namespace zibble {

// Hands the heap's free pages back to the operating system (glibc's
// malloc_trim); nothing elsewhere. Costs about a millisecond per hundred
// megabytes of heap: for after large frees, not every frame.
void release_free_memory();

}  // namespace zibble
