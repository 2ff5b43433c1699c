/*
 * Checks how arguments and two flags choose between client and server, and which remote config
 * path is used, through plain function calls that need no running app.
 */
#include "app/run_mode.h"

#include <gtest/gtest.h>

namespace zibble {
namespace {

TEST(RunMode, DecidesServerOrClient) {
    struct Case {
        std::vector<std::string> args;
        bool dedicated;
        bool headless;
        RunMode want;
    };
    // With no argument, headless alone selects the server; --client overrides headless but not the
    // dedicated flag, and --server wins even when --client follows it.
    const Case cases[] = {
        {{}, false, false, RunMode::Client},
        {{}, false, true, RunMode::Server},
        {{"--client"}, false, true, RunMode::Client},
        {{"--server"}, false, false, RunMode::Server},
        {{"--server", "--client"}, false, true, RunMode::Server},
        {{"--client"}, true, false, RunMode::Server},
    };
    for (const auto& c : cases) {
        RunContext ctx{c.args, c.dedicated, c.headless};
        EXPECT_EQ(decide_run_mode(ctx), c.want);
    }
}

TEST(RunMode, LastRemoteConfigArgumentWins) {
    EXPECT_EQ(server_remote_config_path({}), "server/static/config/remote.json");
    EXPECT_EQ(
        server_remote_config_path({"--remote-config=a.json", "--x", "--remote-config=b.json"}),
        "b.json");
}

}  // namespace
}  // namespace zibble
