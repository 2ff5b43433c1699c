#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zibble::http {

// GET and DELETE send no body unless one is given; POST and PATCH send theirs.
enum class Method { Get, Post, Patch, Delete };

struct Header {
    std::string name;
    std::string value;
};

struct Request {
    Method method = Method::Get;
    std::string url;  // http:// or https:// only
    std::vector<Header> headers;
    std::string body;  // sent with POST and PATCH, and with DELETE when not empty
    // Whole transfer, connecting included; 0 or less means DEFAULT_TIMEOUT.
    double timeout_seconds = 10.0;
    // Largest answer body accepted, in memory or on disk. Enforced while the
    // bytes arrive, so chunked answers without a length are bounded too.
    std::size_t max_bytes = 8u << 20;
    // When set, the answer body is written to this file instead of memory.
    // The file is kept only when the transfer completed with a 2xx status;
    // anything else removes it, so no partial or error page stays behind.
    std::string download_path;
    // Ask for a gzip-compressed answer and decode it; max_bytes then counts
    // the decoded bytes.
    bool accept_gzip = false;

    static constexpr double DEFAULT_TIMEOUT = 10.0;

    static Request get(std::string url);
    static Request post_json(std::string url, std::string json_text);
    static Request patch_json(std::string url, std::string json_text);
    static Request del(std::string url);
};

enum class Failure {
    None,       // the transfer completed; the status says how the server answered
    Timeout,    // the time-out passed first
    Connect,    // no connection (refused, unreachable, name not found)
    TooLarge,   // the answer exceeded max_bytes
    File,       // the download file could not be written
    Transport,  // any other transfer error (TLS verification included)
};

struct Response {
    Failure failure = Failure::None;
    int status = 0;     // HTTP status; 0 when no status line arrived
    std::string body;   // empty for downloads
    std::string error;  // what went wrong, when failure is not None

    // A 404 is a completed transfer: check ok() or the status, not only this.
    bool completed() const { return failure == Failure::None; }
    bool ok() const { return completed() && status >= 200 && status <= 299; }
};

using RequestId = std::uint64_t;

namespace detail {
struct Transfer;
}
using Completion = std::function<void(const Response&)>;

// Runs many transfers at once without threads: the owner calls poll() every
// frame and completions run inside poll(), on the owner's thread.
//
// A completion is called at most once, and never after cancel(id), stop() or
// the client's destruction; it may start new requests, cancel others, stop
// the client or even destroy it. TLS peer and host verification stay on.
class HttpClient {
  public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues a transfer and returns its id. Returns 0, without calling `done`,
    // when it cannot start: the client is stopped, the URL is not http(s),
    // a header holds a line break, or the download file cannot be created.
    RequestId start(Request request, Completion done);

    // Advances every transfer and runs the completions of those that ended.
    // Never blocks.
    void poll();

    // Drops one transfer; its completion is never called. False when unknown.
    bool cancel(RequestId id);

    // Drops every transfer without calling completions; start() refuses from
    // now on.
    void stop();

    bool stopped() const { return stopped_; }

    // Certificates to trust instead of the system's (a test's own
    // authority); "" for the system's. Verification stays on either way.
    void set_ca_file(std::string path) { ca_file_ = std::move(path); }
    std::size_t in_flight() const { return transfers_.size(); }

  private:
    void* multi_ = nullptr;  // CURLM*
    bool stopped_ = false;
    std::string ca_file_;
    RequestId next_id_ = 0;
    std::unordered_map<RequestId, std::unique_ptr<detail::Transfer>> transfers_;
    // Transfers that ended in the running poll() and await their completion.
    std::vector<detail::Transfer*> delivering_;
    // Cleared on destruction, so a poll() whose completion destroyed the
    // client stops touching it.
    std::shared_ptr<bool> alive_;
};

}  // namespace zibble::http
