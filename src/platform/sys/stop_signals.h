#pragma once

namespace zibble {

// SIGTERM and SIGINT as a request to stop the process. The first one is only
// noted, for the program to act on at its next frame; a second one ends the
// process at once with exit status 1.
void catch_stop_signals();

// The name of the first stop signal caught ("SIGTERM" or "SIGINT"), or null
// while none came.
const char* stop_signal_caught();

}  // namespace zibble
