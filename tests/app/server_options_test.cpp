// The room server's settings as the entry reads them from the program's
// arguments and environment, checked on a started server.
#include "app/server_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/protocol/memory_transport.h"
#include "net/server/room_server.h"

namespace zibble {
namespace {

// Tests fill env, call started() and then read the settings or the log. The server is declared
// last and so destroyed first, while the network, clock and log that its hooks refer to still
// exist.
class ServerOptions : public ::testing::Test {
  protected:
    // A server started with the settings that `args` and `env` give on top of `base`.
    net::RoomServer& started(const std::vector<std::string>& args,
                             net::RoomServerSettings base = {}) {
        net::RoomServerHooks hooks;
        hooks.clock = &clock;
        // Keeps only what follows the first "] ", so tests can compare a message without its
        // prefix.
        hooks.log_sink = [this](const std::string& l) {
            log.push_back(l.substr(l.find("] ") + 2));
        };
        // Reports a real simulation as present, so a test that expects the stub has to ask for it
        // with --stub-sim.
        hooks.has_real_sim = [] { return true; };
        // Ignores the address and port and listens on the in-memory network, so the ports in the
        // cases never have to be free on the machine.
        hooks.make_transport = [this](const std::string&, int,
                                      std::string&) -> std::shared_ptr<Protocol::PacketTransport> {
            return net.listen();
        };
        // The old server goes before the log is emptied, so nothing it logs while ending can shift
        // log[0] and log[1] of the new one. References returned by an earlier started() are
        // invalid from here on.
        server.reset();
        log.clear();
        // A missing variable gives an empty string, so the settings code cannot tell unset from
        // empty.
        const EnvLookup lookup = [this](const char* name) {
            auto it = env.find(name);
            return it == env.end() ? std::string() : it->second;
        };
        server = std::make_unique<net::RoomServer>(server_settings_from(args, lookup, base), hooks);
        server->start();
        return *server;
    }

    Protocol::MemoryNetwork net;
    ManualServerClock clock;
    std::map<std::string, std::string> env;
    std::vector<std::string> log;
    std::unique_ptr<net::RoomServer> server;
};

TEST_F(ServerOptions, PortComesFromTheFirstNonZeroPortArgumentUnlessPreset) {
    struct Case {
        std::vector<std::string> args;
        int preset;
        int expect;
    };
    // Zero means not set, so the search passes over --port=0 and takes 7000. A negative number
    // ends the search and then gives the default, so -5 followed by 7000 yields 9080. A non-zero
    // preset beats the arguments: 6000 stays despite --port=7000.
    const std::vector<Case> cases = {
        {{"--port=0", "--port=7000"}, 0, 7000},
        {{"--port=7000", "--port=8000"}, 0, 7000},
        {{"--port=abc"}, 0, 9080},
        {{"--port=-5"}, 0, 9080},
        {{"--port=-5", "--port=7000"}, 0, 9080},  // a negative number is a number
        {{"--port 9590"}, 0, 9080},               // not the "--port=" form: ignored
        {{"--port=70x"}, 0, 70},                  // the leading number
        {{}, 0, 9080},
        {{"--port=7000"}, 6000, 6000},
        // Arguments after the separator are read first.
        {{"--port=7000", "--", "--port=7100"}, 0, 7100},
    };
    for (const Case& c : cases) {
        net::RoomServerSettings preset;
        preset.port = c.preset;
        EXPECT_EQ(started(c.args, preset).settings().port, c.expect)
            << ::testing::PrintToString(c.args);
    }
}

TEST_F(ServerOptions, SettingsFromTheCommandLineAndEnvironment) {
    env["ZIBBLE_API_URL"] = "http://elsewhere";
    env["ZIBBLE_INTERNAL_KEY"] = "sekrit";
    // For --bind and --shutdown-file the last value wins, unlike --port, where the first non-zero
    // one does. The --api-url argument beats the address in the environment, and an unknown
    // argument does not stop the start.
    const net::RoomServer& s = started(
        {"--bind=10.0.0.1", "--bind=127.0.0.1", "--stub-sim", "--shutdown-file=/tmp/a",
         "--shutdown-file=/tmp/zibble-none", "--api-url=http://127.0.0.1:7777//", "--unknown"});
    EXPECT_EQ(s.settings().bind_address, "127.0.0.1");
    EXPECT_TRUE(s.settings().force_stub_sim);
    EXPECT_EQ(s.settings().shutdown_file, "/tmp/zibble-none");
    EXPECT_EQ(s.settings().api_url, "http://127.0.0.1:7777/");  // one slash removed, only one
    EXPECT_EQ(s.settings().internal_key, "sekrit");
    // Ends the test here if the log is too short, before log[0] and log[1] are read out of range.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0],
              "Zibble Room server listening on 127.0.0.1:9080 (protocol v4, stub sim, 60 Hz sim, "
              "30 Hz snapshots)");
    EXPECT_EQ(log[1], "player API at http://127.0.0.1:7777/ (verify + match reports)");
    // The internal key is a secret, so no start-up line may contain it, not just the two compared
    // above.
    for (const auto& line : log)
        EXPECT_EQ(line.find("sekrit"), std::string::npos) << line;
}

TEST_F(ServerOptions, TrustedProxiesAndTheRateOfRoomCreates) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> proxies;
        double rate;
    };
    // Given but empty differs from not given: --trusted-proxies= clears the loopback pair instead
    // of keeping it. Likewise a rate of 0 is a value of its own, while text that is no number
    // falls back to 10.
    const std::vector<Case> cases = {
        {{}, {"127.0.0.1", "::1"}, 10.0},
        {{"--trusted-proxies=10.1.2.3,::1", "--room-creates-per-minute=2.5"},
         {"10.1.2.3", "::1"},
         2.5},
        {{"--trusted-proxies=", "--room-creates-per-minute=0"}, {}, 0.0},
        {{"--room-creates-per-minute=lots"}, {"127.0.0.1", "::1"}, 10.0},  // not a number: default
    };
    for (const Case& c : cases) {
        const net::RoomServer& s = started(c.args);
        EXPECT_EQ(s.settings().trusted_proxies, c.proxies) << ::testing::PrintToString(c.args);
        EXPECT_EQ(s.settings().room_creates_per_minute, c.rate) << ::testing::PrintToString(c.args);
    }
    // A proxy that is no address is reported at start-up.
    started({"--trusted-proxies=127.0.0.1,nginx.local"});
    // The whole line has to match, but it may stand anywhere in the log.
    EXPECT_NE(
        std::find(log.begin(), log.end(),
                  "WARNING: trusted proxy 'nginx.local' is not an address: X-Forwarded-For is "
                  "ignored"),
        log.end());
}

TEST_F(ServerOptions, EnvironmentFillsOnlyWhatIsStillUnset) {
    env["ZIBBLE_API_URL"] = "http://127.0.0.1:7000/";
    env["ZIBBLE_INTERNAL_KEY"] = "from-env";
    net::RoomServerSettings preset;
    // Only the key is preset. It therefore survives the environment's value, while the API
    // address, still unset, is taken from there without its trailing slash.
    preset.internal_key = "preset";
    const net::RoomServer& s = started({}, preset);
    EXPECT_EQ(s.settings().api_url, "http://127.0.0.1:7000");
    EXPECT_EQ(s.settings().internal_key, "preset");
}

TEST_F(ServerOptions, DefaultsWithoutKeyOrAddress) {
    env["ZIBBLE_INTERNAL_KEY"] = "";  // empty counts as absent
    // An empty --api-url= counts as not given, so the default address applies. The missing key
    // does not prevent the start; it only leaves players unverified.
    const net::RoomServer& s = started({"--api-url="});
    EXPECT_EQ(s.settings().api_url, "http://127.0.0.1:9090");
    EXPECT_TRUE(s.listening());
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "no ZIBBLE_INTERNAL_KEY: players stay anonymous, no match reports");
}

}  // namespace
}  // namespace zibble
