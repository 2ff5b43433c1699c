// The room server as a process with an internal key: a real client is
// verified, and at a graceful shutdown the final match report is posted and
// waited for, but never longer than the grace and its extra wait, however
// slow the player API is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "server_process.h"
#include "support/fake_http_server.h"

namespace zibble::test {
namespace {

using nlohmann::json;
using Seconds = std::chrono::duration<double>;

const std::string kKey = "proc-internal-key-93d2";
const std::string kVerify = "/internal/v1/verify";
const std::string kMatch = "/internal/v1/match";

class RoomServerReportsProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(api.listening());
        dir_ = std::filesystem::temp_directory_path() /
               ("zibble_reports_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        shutdown_file_ = (dir_ / "shutdown").string();
        api.on(kVerify, FakeHttpServer::Reply::json(R"({"ok":true})"));
        api.on(kMatch, FakeHttpServer::Reply::json("{}"));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void launch() {
        port_ = free_loopback_port();
        server_ = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--server", "--stub-sim", "--port=" + std::to_string(port_),
                                     "--bind=127.0.0.1", "--shutdown-file=" + shutdown_file_,
                                     "--api-url=" + api.url()},
            std::vector<std::string>{"ZIBBLE_INTERNAL_KEY=" + kKey});
        ASSERT_TRUE(server_->started());
        ASSERT_TRUE(wait([&] { return server_->has_line("Zibble Room server listening on"); }))
            << server_->all_output();
    }

    // Polls the clients and, unless told not to, the stand-in API, while the
    // clients keep sending inputs.
    bool wait(const std::function<bool()>& done, double seconds = 10.0) {
        const auto until = SteadyClock::now() + std::chrono::milliseconds(int(seconds * 1000));
        auto next_input = SteadyClock::now();
        while (SteadyClock::now() < until) {
            if (serve_api) api.poll();
            if (SteadyClock::now() >= next_input) {
                ++seq_;
                for (auto& c : clients_)
                    if (c->open && !c->closed && c->got.welcomes > 0) c->input(seq_);
                next_input += std::chrono::milliseconds(33);
            }
            std::vector<WsTestClient*> all;
            for (auto& c : clients_)
                all.push_back(c.get());
            if (pump_until(io_, all, done, 0.005)) return true;
            if (server_ && server_->exit_code() && !done()) return false;
        }
        return done();
    }

    // A client that creates a room as player `player_id`, once verified.
    WsTestClient& verified_player(const std::string& name, const std::string& player_id) {
        clients_.push_back(std::make_unique<WsTestClient>(io_));
        WsTestClient& c = *clients_.back();
        EXPECT_TRUE(c.ws.connect("ws://127.0.0.1:" + std::to_string(port_) + "/ws"));
        EXPECT_TRUE(wait([&] { return c.open || c.closed; }));
        c.send(Protocol::make_join(Protocol::ACTION_CREATE, "", 0, name, 4, -1, -1, 0, player_id,
                                   "tok-" + player_id));
        EXPECT_TRUE(wait([&] {
            return c.got.welcomes == 1 &&
                   server_->has_line("'" + name + "' verified as player " + player_id);
        })) << server_->all_output();
        return c;
    }

    // Starts the graceful shutdown; answers how long the process took to end
    // after it said it was shutting down.
    double shut_down_and_time() {
        std::ofstream(shutdown_file_) << "go";
        EXPECT_TRUE(wait([&] { return server_->has_line("shutting down: telling"); }));
        const auto began = SteadyClock::now();
        EXPECT_TRUE(wait([&] { return server_->exit_code().has_value(); }));
        const double took = Seconds(SteadyClock::now() - began).count();
        EXPECT_EQ(server_->exit_code().value_or(-1), 0);
        EXPECT_TRUE(server_->has_line("shutdown complete"));
        return took;
    }

    void expect_final_shutdown_report(const std::string& player_id) {
        ASSERT_TRUE(wait([&] { return api.count(kMatch) == 1; }, 2.0));
        const FakeHttpServer::Request r = api.requests_to(kMatch)[0];
        EXPECT_EQ(r.header("X-Internal-Key"), kKey);
        json body = json::parse(r.body);
        EXPECT_EQ(body["reason"], "shutdown");
        ASSERT_EQ(body["players"].size(), 1u);
        EXPECT_EQ(body["players"][0]["player_id"], player_id);
        EXPECT_EQ(body["players"][0]["final"], true);
        EXPECT_GT(body["players"][0]["seconds"].get<double>(), 0.0);
    }

    void expect_key_never_printed() {
        for (const auto& line : server_->lines()) {
            EXPECT_EQ(line.find(kKey), std::string::npos) << line;
            EXPECT_EQ(line.find("tok-"), std::string::npos) << line;
        }
    }

    FakeHttpServer api;
    bool serve_api = true;
    std::filesystem::path dir_;
    std::string shutdown_file_;
    int port_ = 0;
    std::unique_ptr<ServerProcess> server_;
    WsIo io_;
    std::deque<std::unique_ptr<WsTestClient>> clients_;
    int seq_ = 0;
};

TEST_F(RoomServerReportsProcess, ShutdownWaitsPastTheGraceForALateAnswer) {
    launch();
    verified_player("Alice", "p1");
    ASSERT_EQ(api.count(kVerify), 1u);
    EXPECT_EQ(api.requests_to(kVerify)[0].header("X-Internal-Key"), kKey);
    wait([] { return false; }, 0.5);  // some presence to report

    // The stand-in reads nothing for 1.8 s after the shutdown began, then
    // answers: the server waits for it beyond its 1 s grace.
    std::ofstream(shutdown_file_) << "go";
    ASSERT_TRUE(wait([&] { return server_->has_line("shutting down: telling"); }));
    const auto began = SteadyClock::now();
    serve_api = false;
    wait([] { return false; }, 1.8);
    EXPECT_FALSE(server_->exit_code().has_value()) << server_->all_output();
    serve_api = true;
    ASSERT_TRUE(wait([&] { return server_->exit_code().has_value(); }));
    const double took = Seconds(SteadyClock::now() - began).count();
    EXPECT_EQ(server_->exit_code().value_or(-1), 0);
    EXPECT_LT(took, 2.9);
    expect_final_shutdown_report("p1");
    expect_key_never_printed();
}

TEST_F(RoomServerReportsProcess, HangingApiIsOutwaitedWithinTheBound) {
    launch();
    verified_player("Bob", "p2");
    wait([] { return false; }, 0.5);  // some presence to report
    api.on(kMatch, FakeHttpServer::Reply::hang());

    const double took = shut_down_and_time();
    // One second of grace, at most two more for the report; its own 4 s
    // time-out is not waited for.
    EXPECT_GT(took, 2.8);
    EXPECT_LT(took, 3.8);
    expect_final_shutdown_report("p2");
    expect_key_never_printed();
}

}  // namespace
}  // namespace zibble::test
