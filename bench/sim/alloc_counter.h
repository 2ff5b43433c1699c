#pragma once

namespace zibble::bench {

// Heap allocations made by the whole program so far. Linking alloc_counter.cpp
// into a benchmark program replaces the global allocation functions with
// counting ones.
long allocations();

}  // namespace zibble::bench
