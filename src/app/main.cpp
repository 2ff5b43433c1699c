// The one program: a game client, or, started without a display, the room server.
#include <cstdio>
#include <string>
#include <vector>

#include "app/client_loader.h"
#include "app/run_mode.h"
#include "app/server_entry.h"
#include "platform/sys/bridges.h"
#include "platform/sys/memory.h"

int main(int argc, char** argv) {
    zibble::RunContext ctx;
    // Drops the program name, so the mode checks and the server see user arguments only. This
    // needs argc to be at least 1.
    ctx.args.assign(argv + 1, argv + argc);
    ctx.headless = zibble::environment_is_headless();
    ctx.dedicated_server_build = zibble::FeatureTags::of_this_build().has("dedicated_server");

    if (zibble::decide_run_mode(ctx) == zibble::RunMode::Server) {
        // Called before run_server, while no server state exists yet; the client path never
        // reaches it.
        zibble::restart_with_huge_page_heap(argv);
        return zibble::run_server(ctx.args, ctx.headless);
    }
#ifdef ZIBBLE_HAS_CLIENT
    // The client gets the untouched argc and argv, program name included, not ctx.args.
    return zibble::run_client_module(argc, argv);
#else
    std::fputs("zibble: this build has no game client\n", stderr);
    return 1;
#endif
}
