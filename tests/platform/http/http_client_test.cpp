/*
 * Tests an HTTP client against a fake server on the loopback address. The tests poll both sides
 * themselves, so the order of polls decides what each side has seen at a given moment. A request
 * goes in through start with a callback, and the answer or failure comes back through that
 * callback during a later poll of the client. The server records what arrived, which lets a test
 * check both ends of an exchange. One TLS test runs a separate openssl process as its server
 * instead.
 */
#include "platform/http/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/sys/files.h"
#include "support/fake_http_server.h"

// POSIX leaves it to the program to declare environ. It is passed to posix_spawnp below so that
// the child gets this process's environment.
extern char** environ;

namespace zibble::http {
namespace {

using test::FakeHttpServer;
using test::poll_until;
using Reply = FakeHttpServer::Reply;
namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so routes, recorded requests and transfers never
// carry over from one test to the next.
class HttpClientTest : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
    // that has no port.
    void SetUp() override { ASSERT_TRUE(server.listening()); }

    // Runs one request to completion and returns its answer.
    std::optional<Response> run(Request req,
                                std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // An empty result means either that start refused the request (id 0) or that the limit
        // passed without a completion. Callers therefore assert the optional before they read from
        // it. A failed transfer still yields a Response, with its failure field set.
        std::optional<Response> got;
        RequestId id = client.start(std::move(req), [&](const Response& r) { got = r; });
        if (id == 0) return std::nullopt;
        poll_until([&] { return got.has_value(); }, [&] { pump(); }, limit);
        return got;
    }

    // The server goes first, so an answer it writes can be picked up by the client in the same
    // round.
    void pump() {
        server.poll();
        client.poll();
    }

    // Stops right after the server answered, before the client has seen it.
    void client_then_server() {
        // This order matters: the server moves last, so its answer stays unread until the next
        // client.poll(). With pump's order the client could complete the transfer in the same
        // step, and the cancel and stop tests would miss the state they are about.
        client.poll();
        server.poll();
    }

    std::string url(const std::string& path) const { return server.url() + path; }

    // Returns a path where nothing exists yet and marks it for removal in TearDown. The process id
    // keeps parallel test processes apart: process 42 asking for "cut.bin" gets
    // zibble_http_test_42_cut.bin.
    fs::path temp_file(const std::string& name) {
        fs::path p = fs::temp_directory_path() /
                     ("zibble_http_test_" + std::to_string(::getpid()) + "_" + name);
        fs::remove(p);
        cleanup.push_back(p);
        return p;
    }

    // Removing a path that doesn't exist is not an error for fs::remove, so files the client has
    // already deleted need no special case.
    void TearDown() override {
        for (const auto& p : cleanup)
            fs::remove(p);
    }

    // Members are destroyed in reverse order, so the client goes away before the server it is
    // connected to.
    FakeHttpServer server;
    HttpClient client;
    std::vector<fs::path> cleanup;
};

TEST_F(HttpClientTest, PostsJsonWithHeadersAndReturnsStatusAndBody) {
    // The route is registered without the query. The request for ?x=1 must still match it, with
    // the query kept in target and left out of path.
    server.on("/internal/v1/verify", Reply::json("{\"ok\":true}"));
    Request req = Request::post_json(url("/internal/v1/verify?x=1"), "{\"player_id\":\"p1\"}");
    req.headers.push_back({"X-Internal-Key", "secret-key"});
    auto r = run(req);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok());
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "{\"ok\":true}");
    EXPECT_EQ(client.in_flight(), 0u);

    ASSERT_EQ(server.requests().size(), 1u);
    const auto& got = server.requests()[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path, "/internal/v1/verify");
    EXPECT_EQ(got.target, "/internal/v1/verify?x=1");
    EXPECT_EQ(got.body, "{\"player_id\":\"p1\"}");
    EXPECT_EQ(got.header("content-type"), "application/json");
    EXPECT_EQ(got.header("X-Internal-Key"), "secret-key");
}

TEST_F(HttpClientTest, GetSendsNoBody) {
    server.on("/config/remote.json", Reply::json("{\"version\":3}"));
    auto r = run(Request::get(url("/config/remote.json")));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok());
    EXPECT_EQ(r->body, "{\"version\":3}");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_TRUE(server.requests()[0].body.empty());
}

// The player API edits with PATCH and removes with DELETE.
TEST_F(HttpClientTest, PatchSendsItsBodyAndDeleteSendsNoneUnlessGiven) {
    server.on("/api/v1/players/me", Reply::json("{\"invites\":false}"));
    server.on("/api/v1/friends/p7", Reply::json("", 204));
    Request patch = Request::patch_json(url("/api/v1/players/me"), "{\"invites\":false}");
    patch.headers.push_back({"Authorization", "Bearer t"});
    auto r = run(patch);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok());
    EXPECT_EQ(r->body, "{\"invites\":false}");
    r = run(Request::del(url("/api/v1/friends/p7")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    // The del helper takes no body, so the test sets the field directly. The method must stay
    // DELETE even though a body is now sent.
    Request del_with_body = Request::del(url("/api/v1/friends/p7"));
    del_with_body.body = "{\"why\":1}";
    r = run(del_with_body);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok());

    ASSERT_EQ(server.requests().size(), 3u);
    const auto& p = server.requests()[0];
    EXPECT_EQ(p.method, "PATCH");
    EXPECT_EQ(p.body, "{\"invites\":false}");
    EXPECT_EQ(p.header("content-type"), "application/json");
    EXPECT_EQ(p.header("authorization"), "Bearer t");
    EXPECT_EQ(server.requests()[1].method, "DELETE");
    EXPECT_TRUE(server.requests()[1].body.empty());
    EXPECT_EQ(server.requests()[2].method, "DELETE");
    EXPECT_EQ(server.requests()[2].body, "{\"why\":1}");
}

// Bodies over 1 KiB must not wait for a "100 Continue" the server never sends.
TEST_F(HttpClientTest, LargePostBodyArrivesWholeWithoutExpect) {
    server.on("/internal/v1/match", Reply::json("{}"));
    // The 200000 letters plus 14 characters of JSON around them make 200014 bytes, far over the 1
    // KiB mark.
    std::string big = "{\"players\":\"" + std::string(200000, 'a') + "\"}";
    auto r = run(Request::post_json(url("/internal/v1/match"), big));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, big);
    EXPECT_FALSE(server.requests()[0].has_header("Expect"));
}

TEST_F(HttpClientTest, ErrorStatusesAreCompletedTransfersButNotOk) {
    struct Case {
        int status;
        std::string body;
    };
    // 299 and 300 sit on either side of the upper edge of ok(). The empty bodies of 401 and 204
    // show that a missing body alone is no transport failure.
    for (const Case& c : {Case{404, "{\"error\":\"no\"}"}, Case{500, "oops"}, Case{401, ""},
                          Case{204, ""}, Case{299, "x"}, Case{300, "y"}}) {
        SCOPED_TRACE(c.status);
        // Registering /s again has to replace the earlier reply, because each round expects its
        // own status and body.
        server.on("/s", Reply::json(c.body, c.status));
        auto r = run(Request::post_json(url("/s"), "{}"));
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->completed());
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->body, c.body);
        EXPECT_EQ(r->ok(), c.status >= 200 && c.status <= 299);
    }
    // A path without a route gets the fixture's 404.
    auto r = run(Request::get(url("/nowhere")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    EXPECT_FALSE(r->ok());
}

TEST_F(HttpClientTest, GarbageAndEmptyAnswersAreTransportFailures) {
    // Both replies must still reach the callback, as a failure with an error text. If the client
    // stayed silent, run would give up after its limit and return nothing, and ASSERT_TRUE(r)
    // would fail.
    for (const Reply& reply : {Reply::garbage(), Reply::close()}) {
        server.on("/bad", reply);
        auto r = run(Request::post_json(url("/bad"), "{}"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->failure, Failure::Transport);
        EXPECT_FALSE(r->ok());
        EXPECT_FALSE(r->error.empty());
        EXPECT_TRUE(r->body.empty());
    }
}

TEST_F(HttpClientTest, HangingServerTimesOutWithoutBlockingPolls) {
    server.on("/hang", Reply::hang());
    Request req = Request::post_json(url("/hang"), "{}");
    // Far below run's 10 second limit, so it is the client's own timeout that has to end the
    // transfer.
    req.timeout_seconds = 0.3;
    const auto begin = std::chrono::steady_clock::now();
    auto r = run(req);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->failure, Failure::Timeout);
    EXPECT_FALSE(r->ok());
    // The bound is 10 ms under the timeout to leave room for timer rounding. There is no explicit
    // upper bound; run's limit serves as one, since it would leave r empty.
    EXPECT_GE(waited, 0.29);
    EXPECT_EQ(server.count("/hang"), 1u);  // the request did arrive
    // The fixture notices that the client gave up.
    EXPECT_TRUE(poll_until([&] { return server.hanging() == 0; }, [&] { server.poll(); }));
}

TEST_F(HttpClientTest, RefusedConnectionIsAConnectFailure) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed sin_port asks the kernel for a free port, and getsockname then writes the chosen
    // number back into addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const int port = ntohs(addr.sin_port);
    ::close(fd);  // bound once, never listened on: connections are refused
    auto r = run(Request::get("http://127.0.0.1:" + std::to_string(port) + "/x"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->failure, Failure::Connect);
    // No status line ever arrived, so the status keeps the value 0.
    EXPECT_EQ(r->status, 0);
}

TEST_F(HttpClientTest, SizeCapHoldsWithAndWithoutLength) {
    const std::string body(10000, 'z');
    // With a length the client can know the size before the body comes. A chunked reply doesn't
    // announce it, so the client has to count bytes as they arrive. The cap must hold in both
    // cases.
    for (bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "with length");
        Reply reply = Reply::json(body);
        reply.chunked = chunked;
        server.on("/big", reply);

        Request req = Request::get(url("/big"));
        // The cap is 9999 for a body of 10000 bytes, so one byte too many is enough to fail. The
        // part already received must not show up in body.
        req.max_bytes = body.size() - 1;
        auto r = run(req);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->failure, Failure::TooLarge);
        EXPECT_TRUE(r->body.empty());

        req.max_bytes = body.size();  // exactly the cap is fine
        r = run(req);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->ok());
        EXPECT_EQ(r->body, body);
    }
}

TEST_F(HttpClientTest, DownloadWritesFileOnlyWhenOk) {
    std::string payload;
    // 7 and 256 share no factor, so the pattern runs through all 256 byte values, zero included,
    // before it repeats. For example, i = 37 gives 259 % 256 = 3. Code that stopped at a zero byte
    // or translated line ends would change the file.
    for (int i = 0; i < 30000; ++i)
        payload += static_cast<char>(i * 7 % 256);
    Reply file_reply = Reply::json(payload);
    file_reply.content_type = "application/octet-stream";
    file_reply.chunked = true;
    server.on("/ota/pack.zip", file_reply);
    server.on("/ota/missing.zip", Reply::json("not here", 404));

    const fs::path path = temp_file("pack.zip");
    Request req = Request::get(url("/ota/pack.zip"));
    req.download_path = path.string();
    auto r = run(req);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok());
    // With download_path set the content goes to the file, and body stays empty even on success.
    EXPECT_TRUE(r->body.empty());
    EXPECT_EQ(read_file(path.string()), payload);

    // Over the cap (chunked, so only the write callback can tell): no file left.
    req.max_bytes = 20000;
    // The path still holds the full 30000 bytes of the first run. The check that nothing exists
    // there afterwards means that a failed download also takes away the older file.
    r = run(req);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->failure, Failure::TooLarge);
    EXPECT_FALSE(fs::exists(path));

    // An error page is not the file.
    Request missing = Request::get(url("/ota/missing.zip"));
    missing.download_path = path.string();
    r = run(missing);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    EXPECT_FALSE(fs::exists(path));

    // A file that cannot be created refuses the request at once.
    Request nowhere = Request::get(url("/ota/pack.zip"));
    // temp_file returns a path it has just cleared, and nobody creates a directory there, so
    // pack.zip has no parent to be created in. start must return 0 and never run the callback.
    nowhere.download_path = (temp_file("no_such_dir") / "pack.zip").string();
    EXPECT_EQ(client.start(nowhere, [](const Response&) { ADD_FAILURE(); }), 0u);
}

TEST_F(HttpClientTest, RefusesUnsafeOrUnsupportedRequests) {
    // A refusal is an id of 0 straight from start. The callback fails the test if it ever runs, so
    // a refused request must not be reported a second way.
    auto refused = [&](Request req) {
        return client.start(std::move(req), [](const Response&) { ADD_FAILURE(); }) == 0;
    };
    EXPECT_TRUE(refused(Request::get("ftp://127.0.0.1/x")));
    EXPECT_TRUE(refused(Request::get("file:///etc/passwd")));
    EXPECT_TRUE(refused(Request::get("")));
    EXPECT_TRUE(refused(Request::get(url("/a\r\nX-Evil: 1"))));
    // A line break in a header value would end that header and begin another, here X-Evil. The
    // same goes for the URL above, which ends up in the request line.
    Request injected = Request::post_json(url("/a"), "{}");
    injected.headers.push_back({"X-Internal-Key", "k\r\nX-Evil: 1"});
    EXPECT_TRUE(refused(injected));
    // A colon in the name moves the border between name and value: "X-Key: v" with value "w" would
    // be sent as "X-Key: v: w" and read as a header X-Key.
    Request bad_name = Request::post_json(url("/a"), "{}");
    bad_name.headers.push_back({"X-Key: v", "w"});
    EXPECT_TRUE(refused(bad_name));
    EXPECT_EQ(client.in_flight(), 0u);
    // Upper-case schemes are fine.
    server.on("/a", Reply::json("{}"));
    auto r = run(Request::get("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/a"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok());
}

TEST_F(HttpClientTest, ManyTransfersAtOnce) {
    int served = 0;
    // The handler echoes the body, so every answer carries the number of its request and a mix-up
    // between transfers would show.
    server.on("/n", [&](const FakeHttpServer::Request& req) {
        ++served;
        return Reply::json(req.body);
    });
    // Sized before the first start, so the callbacks write into existing slots in whatever order
    // they finish. They take i by value because the loop variable is gone by then.
    std::vector<std::string> answers(12);
    int done = 0;
    for (int i = 0; i < 12; ++i) {
        EXPECT_NE(client.start(Request::post_json(url("/n"), std::to_string(i)),
                               [&, i](const Response& r) {
                                   answers[i] = r.body;
                                   ++done;
                               }),
                  0u);
    }
    // Nothing has been polled yet, so all twelve must count as in flight and none may have
    // completed inside start.
    EXPECT_EQ(client.in_flight(), 12u);
    ASSERT_TRUE(poll_until([&] { return done == 12; }, [&] { pump(); }));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(answers[i], std::to_string(i));
    EXPECT_EQ(served, 12);
    EXPECT_EQ(client.in_flight(), 0u);
}

TEST_F(HttpClientTest, CancelledStoppedOrDestroyedClientsCallNothing) {
    server.on("/slow", Reply::hang());
    server.on("/fast", Reply::json("{}"));
    int calls = 0;
    auto count = [&](const Response&) { ++calls; };

    // Cancelled before any poll, this request must not reach the server. The waits below depend on
    // that: they expect /fast to be counted once after the next request and twice after the one
    // following it.
    RequestId a = client.start(Request::get(url("/fast")), count);
    ASSERT_NE(a, 0u);
    EXPECT_TRUE(client.cancel(a));
    EXPECT_FALSE(client.cancel(a));
    EXPECT_EQ(client.in_flight(), 0u);

    // Answered by the server but not polled yet, then cancelled.
    RequestId b = client.start(Request::get(url("/fast")), count);
    ASSERT_TRUE(
        poll_until([&] { return server.count("/fast") == 1; }, [&] { client_then_server(); }));
    client.cancel(b);
    // Extra rounds give a completion that wrongly survived the cancel a chance to run and raise
    // calls.
    for (int i = 0; i < 50; ++i)
        pump();

    client.start(Request::get(url("/slow")), count);
    client.start(Request::get(url("/fast")), count);
    ASSERT_TRUE(poll_until([&] { return server.count("/slow") == 1 && server.count("/fast") == 2; },
                           [&] { client_then_server(); }));
    // At this moment one transfer is waiting on a silent server and the other has an answer the
    // client hasn't read. stop must drop both without a callback, and later starts must return 0.
    client.stop();
    EXPECT_TRUE(client.stopped());
    EXPECT_EQ(client.in_flight(), 0u);
    EXPECT_EQ(client.start(Request::get(url("/fast")), count), 0u);
    for (int i = 0; i < 50; ++i)
        pump();

    {
        // The counter lives outside this block, so a callback made during or after the destruction
        // of the client would still be counted.
        HttpClient other;
        other.start(Request::get(url("/fast")), count);
        other.start(Request::get(url("/slow")), count);
    }  // destroyed with both in flight
    for (int i = 0; i < 50; ++i)
        server.poll();
    EXPECT_EQ(calls, 0);
}

// A completion may end the client that runs it, or cancel the other transfer
// that ended in the same poll: nothing is called afterwards and nothing breaks.
TEST_F(HttpClientTest, CompletionsMayStopDestroyOrCancel) {
    server.on("/fast", Reply::json("{}"));

    enum class Action { Stop, Destroy, CancelOther };
    for (Action action : {Action::Stop, Action::Destroy, Action::CancelOther}) {
        // Held by pointer so that a completion can destroy it. The lambdas capture the pointer by
        // reference, which is why the loops below test it before each poll. With Destroy, the
        // client goes away while its own poll is still running, so that poll may not touch the
        // client after the callback returns.
        auto owned = std::make_unique<HttpClient>();
        int calls = 0;
        RequestId ids[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            ids[i] = owned->start(Request::get(url("/fast")), [&, i](const Response&) {
                ++calls;
                if (action == Action::Stop) owned->stop();
                if (action == Action::Destroy) owned.reset();
                // 1 - i picks the other request: completion 0 cancels ids[1] and completion 1
                // cancels ids[0]. Both ids are set before the first poll.
                if (action == Action::CancelOther) owned->cancel(ids[1 - i]);
            });
        }
        // Usually both are answered before the client looks again, so both end
        // in one poll; when they do not, the first completion acts on the other.
        ASSERT_TRUE(poll_until([&] { return server.count("/fast") >= 2; },
                               [&] {
                                   if (owned) owned->poll();
                                   server.poll();
                               }));
        // About 100 ms of further polling, so that a second completion would have time to turn up
        // before the count is checked.
        for (int i = 0; i < 100; ++i) {
            server.poll();
            if (owned) owned->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(calls, 1);
        // The next action waits for two /fast requests again, and leftovers from this round would
        // satisfy that wait at once.
        server.clear_requests();
    }
}

TEST_F(HttpClientTest, CompletionMayStartAnotherRequest) {
    server.on("/one", Reply::json("1"));
    server.on("/two", Reply::json("2"));
    std::string second;
    // The inner start runs while client.poll() is still delivering the first answer, so the client
    // must accept a new transfer in the middle of its own poll.
    client.start(Request::get(url("/one")), [&](const Response&) {
        client.start(Request::get(url("/two")), [&](const Response& r) { second = r.body; });
    });
    ASSERT_TRUE(poll_until([&] { return !second.empty(); }, [&] { pump(); }));
    EXPECT_EQ(second, "2");
}

// A server whose certificate nobody vouches for is refused: verification is on.
TEST(HttpClientTls, UntrustedCertificateIsRefused) {
    const fs::path dir = fs::temp_directory_path() / ("zibble_tls_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    const std::string gen =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    // Without a working openssl command there is no certificate to test with, so the test is
    // skipped, after its directory is removed.
    if (std::system(gen.c_str()) != 0) {
        fs::remove_all(dir);
        GTEST_SKIP() << "openssl command not available";
    }

    // s_server takes its port as an argument, so a socket bound to port 0 finds a number first.
    // addr keeps that port for the reachable check below.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    ::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    ::close(probe);

    const std::string accept = "127.0.0.1:" + std::to_string(port);
    std::vector<std::string> args = {"openssl", "s_server", "-quiet", "-www", "-accept",
                                     accept,    "-cert",    cert,     "-key", key};
    // argv points into the strings of args, so args must not change or go away before the spawn.
    // The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "openssl", nullptr, nullptr, argv.data(), environ), 0);

    // posix_spawnp returns before the child is listening. Without this wait the request could end
    // as Failure::Connect and say nothing about certificates.
    auto reachable = [&] {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        ::close(fd);
        return ok;
    };
    const bool up = poll_until(reachable, [] {});

    HttpClient client;
    std::optional<Response> got;
    // No fatal assertion may stand between the spawn and the cleanup: it would leave the function
    // at once, with the child running and the directory still there. The results are kept in up
    // and got and asserted afterwards.
    if (up) {
        client.start(Request::get("https://127.0.0.1:" + std::to_string(port) + "/"),
                     [&](const Response& r) { got = r; });
        poll_until([&] { return got.has_value(); }, [&] { client.poll(); });
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    fs::remove_all(dir);

    ASSERT_TRUE(up);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->failure, Failure::Transport);
    EXPECT_FALSE(got->ok());
    // Transport covers other failures too, so the error text must show that the certificate was
    // the reason.
    EXPECT_NE(got->error.find("certificate"), std::string::npos) << got->error;
}

// A gzip answer is decoded, and the size cap counts the decoded bytes: a
// small compressed body cannot expand past it.
TEST_F(HttpClientTest, GzipAnswersAreDecodedAndCappedAfterDecoding) {
    // One letter repeated 100000 times compresses to a tiny fraction, so the compressed and
    // decoded sizes can't be confused.
    Reply r = Reply::json(std::string(100000, 'a'));
    r.gzip = true;
    server.on("/z", r);
    Request req = Request::get(url("/z"));
    req.accept_gzip = true;
    auto got = run(req);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok());
    EXPECT_EQ(got->body.size(), 100000u);
    EXPECT_EQ(server.requests().back().header("Accept-Encoding"), "gzip");

    req.max_bytes = 50000;  // far above the compressed size, below the decoded
    got = run(req);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->failure, Failure::TooLarge);
}

// A connection dropped mid-body fails the transfer, and a download keeps no
// partial file.
TEST_F(HttpClientTest, ABodyCutOffMidwayFails) {
    Reply r = Reply::json(std::string(200000, 'b'));
    // The server stops after 70000 of 200000 bytes, so the client has received real data when the
    // connection ends.
    r.cut_after = 70000;
    server.on("/cut", r);
    const fs::path file = temp_file("cut.bin");
    Request req = Request::get(url("/cut"));
    req.download_path = file.string();
    auto got = run(req);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok());
    EXPECT_NE(got->failure, Failure::None);
    EXPECT_FALSE(fs::exists(file));
}

// A held answer comes only when the test releases it.
TEST_F(HttpClientTest, HeldAnswersWaitForTheirRelease) {
    Reply r = Reply::json("{\"late\":true}");
    r.held = true;
    server.on("/late", r);
    std::optional<Response> got;
    client.start(Request::get(url("/late")), [&](const Response& resp) { got = resp; });
    // Waits until the server holds the request. Otherwise the rounds below would prove nothing,
    // since the request might not have arrived yet.
    ASSERT_TRUE(poll_until([&] { return server.held() == 1; }, [&] { pump(); }));
    for (int i = 0; i < 20; ++i)
        pump();
    EXPECT_FALSE(got);
    EXPECT_EQ(server.release_held(), 1u);
    ASSERT_TRUE(poll_until([&] { return got.has_value(); }, [&] { pump(); }));
    EXPECT_EQ(got->body, "{\"late\":true}");
}

// A server whose self-signed certificate the client was told to trust.
TEST(HttpClientTls, ATrustedTestAuthorityIsAccepted) {
    const fs::path dir =
        fs::temp_directory_path() / ("zibble_tls_ok_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto files = FakeHttpServer::TlsFiles::make_self_signed(dir.string());
    FakeHttpServer server(files);
    ASSERT_TRUE(server.listening());
    server.on("/hello", Reply::json("{\"tls\":1}"));
    HttpClient client;
    // The trust is set on this client before its request starts. The second client gets no such
    // call and must refuse the same server, so the setting may not leak between clients.
    client.set_ca_file(files.cert_file);
    std::optional<Response> got;
    client.start(Request::get(server.url() + "/hello"), [&](const Response& r) { got = r; });
    poll_until([&] { return got.has_value(); },
               [&] {
                   server.poll();
                   client.poll();
               });
    // Without the trust the same server is refused.
    HttpClient plain;
    std::optional<Response> refused;
    plain.start(Request::get(server.url() + "/hello"), [&](const Response& r) { refused = r; });
    poll_until([&] { return refused.has_value(); },
               [&] {
                   server.poll();
                   plain.poll();
               });
    // Both exchanges are over, so the certificate files are no longer needed. Removing them before
    // the assertions means a failed one doesn't leave the directory behind.
    fs::remove_all(dir);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok()) << got->error;
    EXPECT_EQ(got->body, "{\"tls\":1}");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->failure, Failure::Transport);
}

}  // namespace
}  // namespace zibble::http
