// The room server's log: one line per event, whatever text a client sends
// that ends up in a line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "net/server/room_log.h"
#include "room_server_harness.h"
#include "support/fake_http_server.h"

namespace zibble::test {
namespace {

TEST(RoomLog, EveryMessageStaysOneLine) {
    struct Case {
        std::string message;
        std::string expect;
    };
    const std::vector<Case> cases = {
        {"plain text", "plain text"},
        {"two\nlines", "two?lines"},
        {"carriage\rreturn", "carriage?return"},
        {"tab\tand\x1b[31mescape\x7f", "tab?and?[31mescape?"},
        {std::string("nul\0byte", 8), "nul?byte"},
        {"caf\xC3\xA9 \xE2\x80\x94 ok", "caf\xC3\xA9 \xE2\x80\x94 ok"},  // UTF-8 stays
        // Line breaks of other kinds: NEL and the other C1 controls, the line
        // and paragraph separators.
        {"x\xC2\x85[stats] rooms=1", "x?[stats] rooms=1"},
        {"c1 \xC2\x80\xC2\x9F end", "c1 ?? end"},
        {"x\xE2\x80\xA8[stats] rooms=1\xE2\x80\xA9", "x?[stats] rooms=1?"},
        {"\xC2\xA0nbsp and U+00A0 stay", "\xC2\xA0nbsp and U+00A0 stay"},
        {"lone \x85 byte", "lone \xEF\xBF\xBD byte"},  // ill-formed: the replacement character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_log_line(0, c.message), "[1970-01-01T00:00:00] " + c.expect) << c.expect;
    }
}

// A player id comes from the client as it is (only its ends are trimmed) and
// is written into the verification lines.
class RoomServerLogLines : public RoomServerHarness {
  protected:
    void SetUp() override {
        RoomServerHarness::SetUp();
        ASSERT_TRUE(api.listening());
        api.on("/internal/v1/verify", [](const FakeHttpServer::Request& r) {
            auto b = nlohmann::json::parse(r.body, nullptr, false);
            const bool ok = b.is_object() && b.value("token", "") == "good";
            return FakeHttpServer::Reply::json(ok ? R"({"ok":true})" : R"({"ok":false})");
        });
        api.on("/internal/v1/match", FakeHttpServer::Reply::json("{}"));
        settings.api_url = api.url();
        settings.internal_key = "key-for-the-log-test";
        start();
    }
    void join_as(const std::string& name, const std::string& player_id, const std::string& token) {
        auto& c = connect();
        c->send(Protocol::make_join(Protocol::ACTION_CREATE, "", 0, name, 0, -1, -1, 0, player_id,
                                    token));
        run(0.1);
        EXPECT_TRUE(poll_until([this] { return server().http_pending() == 0; },
                               [this] {
                                   api.poll();
                                   frame(0);
                               }));
    }
    FakeHttpServer api;
};

TEST_F(RoomServerLogLines, ForgedLineInAPlayerIdStaysInsideItsOwnLine) {
    const std::string forged = "[2026-01-01T00:00:00] shutdown complete";
    join_as("Mallory", "p1\n" + forged + "\r\nx", "bad");
    join_as("Trudy", "p2\n" + forged, "good");
    EXPECT_TRUE(logged("player p1?" + forged + "??x not verified, staying anonymous"));
    EXPECT_TRUE(logged("'Trudy' verified as player p2?" + forged));
    for (const std::string& line : log) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        EXPECT_EQ(line.rfind(forged, 0), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace zibble::test
