#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zibble::test {

// A small HTTP/1.1 server on a loopback port for tests, standing in for
// servers outside the system (the player API, the update server). It runs
// inside the test process without threads: call poll() from the test's wait
// loop. Every request is recorded; each route answers with a fixed reply or
// a handler's, and a reply can also be garbage, a hang, an early close, a
// gzip-compressed body, a body cut off mid-way, or an answer held back until
// the test releases it (a delay that needs no wall clock). With TLS files it
// speaks HTTPS, with a certificate the test trusts.
class FakeHttpServer {
  public:
    struct Request {
        std::string method;
        std::string target;  // as sent, query included
        std::string path;    // target without the query
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        // Case-insensitive; empty when absent.
        std::string header(const std::string& name) const;
        bool has_header(const std::string& name) const;
    };

    enum class Behaviour {
        Answer,   // a normal HTTP answer
        Hang,     // read the request, then never answer (until the client gives up)
        Garbage,  // bytes that are no HTTP at all, then close
        Close,    // close without a byte
    };

    struct Reply {
        int status = 200;
        std::string body;
        std::string content_type = "application/json";
        Behaviour behaviour = Behaviour::Answer;
        bool chunked = false;  // send the body chunked, without a length
        bool gzip = false;     // compress the body ("Content-Encoding: gzip")
        // Announce the whole body but send only this many bytes of it, then
        // drop the connection.
        std::size_t cut_after = static_cast<std::size_t>(-1);
        // Keep the answer back until release_held().
        bool held = false;

        static Reply json(std::string body, int status = 200);
        static Reply hang();
        static Reply garbage();
        static Reply close();
    };

    using Handler = std::function<Reply(const Request&)>;

    // A self-signed certificate for "localhost" and 127.0.0.1, written as PEM
    // files: trust cert_file (HttpClient::set_ca_file) to reach the server.
    struct TlsFiles {
        std::string cert_file;
        std::string key_file;
        static TlsFiles make_self_signed(const std::string& dir);
    };

    FakeHttpServer();  // listens on 127.0.0.1 at a port the system picks
    explicit FakeHttpServer(const TlsFiles& tls);  // the same over TLS
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    bool listening() const { return listen_fd_ >= 0; }
    int port() const { return port_; }
    std::string url() const;  // "http://127.0.0.1:<port>" ("https://" with TLS)

    // Exact path match; the query is ignored. Later calls replace earlier ones.
    void on(const std::string& path, Reply reply);
    void on(const std::string& path, Handler handler);
    // Answer for paths without a route; 404 by default.
    void otherwise(Handler handler);

    // Accepts, reads and answers whatever is ready. Never blocks.
    void poll();

    const std::vector<Request>& requests() const { return requests_; }
    std::vector<Request> requests_to(const std::string& path) const;
    std::size_t count(const std::string& path) const;
    void clear_requests() { requests_.clear(); }

    // Connections held open by hanging replies.
    std::size_t hanging() const;
    // Sends every held answer; answers how many.
    std::size_t release_held();
    std::size_t held() const;

  private:
    struct Conn;
    void handle_readable(Conn& c);
    void answer(Conn& c, const Request& req);
    void send_reply(Conn& c, const Reply& reply);
    bool start_tls(Conn& c);

    void* tls_ctx_ = nullptr;  // SSL_CTX*
    int listen_fd_ = -1;
    int port_ = 0;
    std::map<std::string, Handler> routes_;
    Handler fallback_;
    std::vector<std::unique_ptr<Conn>> conns_;
    std::vector<Request> requests_;
};

// Calls step() until done() holds or the limit passes; true when done.
// Yields the processor between rounds; the limit is only a safety net.
bool poll_until(const std::function<bool()>& done, const std::function<void()>& step,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace zibble::test
