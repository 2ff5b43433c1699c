#pragma once

namespace zibble {

// The file name of the client module, next to the executable.
inline constexpr const char* CLIENT_MODULE = "zibble_client.so";

// Loads the client module (window, drawing, sound and the game's screens) and
// runs it with the program's arguments; answers its exit code, or 1 when the
// module cannot be loaded. The room server never calls this, so it runs
// without loading any display, graphics or sound library.
int run_client_module(int argc, char** argv);

}  // namespace zibble
