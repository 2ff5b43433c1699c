// Where the client looks for the room server and the player API.
#include "app/server_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session.h"
#include "platform/engine/scene_tree.h"
#include "platform/sys/app_info.h"
#include "platform/sys/fakes/bridge_fakes.h"
#include "services/service_host.h"

namespace zibble {
namespace {

// Handed to detect_server_url as the fallback, so a row that ends in this address took it from
// neither an argument nor the page.
const std::string DEFAULT_URL = "wss://play.example/ws";

// The table fills these fields by position, so a field added in the middle shifts the later values
// of each row. The two expected values have no default and must be given.
struct AddressCase {
    const char* what;
    std::vector<std::string> args;
    bool web = false;
    const char* protocol = "";  // the page's location, in the web build
    const char* host = "";
    const char* server_url;
    const char* api_base;
};

TEST(ServerAddress, ServerUrlAndApiBaseFollowTheArgumentsThenThePageThenTheDefault) {
    const std::vector<AddressCase> cases = {
        {"default", {}, false, "", "", "wss://play.example/ws", "https://play.example"},
        {"plain ws host and port without a path",
         {"--server-url=ws://10.0.0.5:9080"},
         false,
         "",
         "",
         "ws://10.0.0.5:9080",
         "http://10.0.0.5:9080"},
        {"the path goes, the port stays",
         {"--server-url=wss://rooms.example:8443/game/ws"},
         false,
         "",
         "",
         "wss://rooms.example:8443/game/ws",
         "https://rooms.example:8443"},
        {"the first --server-url= wins",
         {"--server-url=ws://a.example:1", "--server-url=ws://b.example:2"},
         false,
         "",
         "",
         "ws://a.example:1",
         "http://a.example:1"},
        {"--api-base= loses one trailing slash",
         {"--api-base=https://api.example/v/"},
         false,
         "",
         "",
         "wss://play.example/ws",
         "https://api.example/v"},
        {"the first --api-base= wins",
         {"--api-base=https://one.example", "--api-base=https://two.example/"},
         false,
         "",
         "",
         "wss://play.example/ws",
         "https://one.example"},
        {"a web page over https with a port",
         {},
         true,
         "https:",
         "game.example:8443",
         "wss://game.example:8443/ws",
         "https://game.example:8443"},
        {"a web page over http",
         {},
         true,
         "http:",
         "game.example",
         "ws://game.example/ws",
         "http://game.example"},
        {"a web page on localhost reaches the room server's own port",
         {},
         true,
         "http:",
         "localhost:8000",
         "ws://localhost:9080",
         "http://localhost:9080"},
        {"a web page on 127.0.0.1",
         {},
         true,
         "https:",
         "127.0.0.1:5173",
         "ws://127.0.0.1:9080",
         "http://127.0.0.1:9080"},
        {"a web page without a host",
         {},
         true,
         "https:",
         "",
         "wss://play.example/ws",
         "https://play.example"},
        {"the argument wins over the page",
         {"--server-url=ws://127.0.0.1:7000"},
         true,
         "https:",
         "game.example",
         "ws://127.0.0.1:7000",
         "http://127.0.0.1:7000"},
        {"a page outside the web build is not asked",
         {},
         false,
         "https:",
         "game.example",
         "wss://play.example/ws",
         "https://play.example"},
    };
    for (const AddressCase& c : cases) {
        // Names the row in a failure message, since all rows fail on the same source lines.
        SCOPED_TRACE(c.what);
        FakeWebPage page;
        // The page is given its answers even in rows outside the web build. In the last row it
        // offers game.example, so only the feature tag can keep that host out of the result.
        page.answer("location.protocol", c.protocol);
        page.answer("location.host", c.host);
        const FeatureTags tags = c.web ? FeatureTags({"web"}) : FeatureTags({"desktop"});
        const std::string url = detect_server_url(c.args, tags, page, DEFAULT_URL);
        EXPECT_EQ(url, c.server_url);
        // Takes the detected url instead of the expected one, so the two functions are tested as a
        // chain and one wrong URL can fail both checks.
        EXPECT_EQ(api_base_for(c.args, url), c.api_base);
    }
}

// Scheme and host decide together: http is flagged unless the host is loopback, written as a name,
// as IPv4 or as bracketed IPv6, and the https address passes although it is remote.
TEST(ServerAddress, OnlyPlainHttpToAnotherMachineSendsInTheClear) {
    EXPECT_TRUE(base_sends_in_clear("http://10.0.0.5:9080"));
    EXPECT_TRUE(base_sends_in_clear("http://game.example"));
    EXPECT_FALSE(base_sends_in_clear("https://game.example"));
    EXPECT_FALSE(base_sends_in_clear("http://127.0.0.1:9080"));
    EXPECT_FALSE(base_sends_in_clear("http://localhost:9080"));
    EXPECT_FALSE(base_sends_in_clear("http://[::1]:9080"));
}

// The session in a tree, with the given user arguments and a captured log.
struct SessionWithArgs {
    // Arguments and log sink are set before the session joins the tree, so anything it reads or
    // logs on arrival already meets them. The tree owns the session; the raw pointer is valid only
    // as long as the tree.
    explicit SessionWithArgs(std::vector<std::string> args) {
        set_user_args(std::move(args));
        ServiceHost::set_log_sink([this](const std::string& l) { log.push_back(l); });
        session = static_cast<Session*>(tree.add_singleton(std::make_unique<Session>()));
    }
    // The sink captures this, and members are destroyed in reverse order, so log goes before tree.
    // Were the sink still set, a line logged while the tree takes the session down would write to
    // a destroyed vector. The arguments are reset so the next test does not inherit them.
    ~SessionWithArgs() {
        ServiceHost::set_log_sink({});
        set_user_args(std::vector<std::string>{});
    }
    // Recognises the warning by the words "plain http". If its text loses them, the count is 0 and
    // the quiet cases below pass without proving anything.
    std::size_t warnings() const {
        std::size_t n = 0;
        for (const auto& l : log)
            n += l.find("plain http") != std::string::npos ? 1 : 0;
        return n;
    }
    SceneTree tree;
    Session* session = nullptr;
    std::vector<std::string> log;
};

TEST(ServerAddress, TheSessionWarnsOnceWhenItsDerivedApiBaseWouldSendTheTokenInTheClear) {
    {
        SessionWithArgs s({"--server-url=ws://10.0.0.5:9080"});
        EXPECT_EQ(s.session->server_url, "ws://10.0.0.5:9080");
        EXPECT_EQ(s.session->api_base(), "http://10.0.0.5:9080");
        // Asking a second time must give the same base without a second warning.
        EXPECT_EQ(s.session->api_base(), "http://10.0.0.5:9080");
        EXPECT_EQ(s.warnings(), 1u);
    }
    // Three reasons for silence: a loopback host, a wss address that yields an https base, and an
    // explicit --api-base=, which is accepted without a warning even though it is plain http to
    // another machine.
    for (const std::vector<std::string>& quiet : std::vector<std::vector<std::string>>{
             {"--server-url=ws://127.0.0.1:9080"},
             {"--server-url=wss://10.0.0.5/ws"},
             {"--server-url=ws://10.0.0.5:9080", "--api-base=http://10.0.0.6"},
         }) {
        SessionWithArgs s(quiet);
        s.session->api_base();
        EXPECT_EQ(s.warnings(), 0u) << quiet.front();
    }
}

TEST(ServerAddress, TheSessionIsTheCurrentOneWhileInTheTree) {
    EXPECT_EQ(SessionApi::current(), nullptr);
    {
        // The inner block destroys the tree before the last check, which shows that the current
        // session is cleared along with it.
        SessionWithArgs s({});
        EXPECT_EQ(SessionApi::current(), s.session);
        EXPECT_EQ(s.session->server_url, Session::default_server_url());
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(s.session->server_url.rfind("wss://", 0), 0u);
    }
    EXPECT_EQ(SessionApi::current(), nullptr);
}

}  // namespace
}  // namespace zibble
