// The one program: a game client, or, started without a display, the room server.
#include <cstdio>
#include <string>
#include <vector>

#include "core/run_mode.h"

int main(int argc, char** argv) {
    zibble::RunContext ctx;
    ctx.args.assign(argv + 1, argv + argc);
    ctx.headless = zibble::environment_is_headless();

    if (zibble::decide_run_mode(ctx) == zibble::RunMode::Server) {
        std::puts("zibble: the room server is not part of this build yet");
        return 0;
    }
    std::puts("zibble: the game client is not part of this build yet");
    return 0;
}
