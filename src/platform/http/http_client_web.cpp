// The HTTP client of the web build, on the browser's fetch. The page runs
// each transfer and reports its end into a queue; poll() hands the queued
// ends to their completions on the frame, as the native client does.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "platform/http/http_client.h"
#include "platform/http/http_request_check.h"
#include "platform/sys/files.h"

namespace zibble::http {

namespace detail {

struct Transfer {
    RequestId id = 0;
    int page_id = 0;  // the page's handle of the fetch
    Completion done;
    std::size_t max_bytes = 0;
    std::string download_path;
};

}  // namespace detail

using detail::Transfer;

namespace {

// What the page reported for one fetch, waiting for the next poll().
struct Ended {
    int page_id = 0;
    Failure failure = Failure::None;
    int status = 0;
    std::string body;
    std::string error;
};

std::deque<Ended>& ended_queue() {
    static std::deque<Ended> q;
    return q;
}

int next_page_id() {
    static int id = 0;
    return ++id;
}

const char* method_name(Method m) {
    switch (m) {
        case Method::Post:
            return "POST";
        case Method::Patch:
            return "PATCH";
        case Method::Delete:
            return "DELETE";
        case Method::Get:
            break;
    }
    return "GET";
}

// Codes the page reports, in the order of Failure.
Failure failure_from_code(int code) {
    switch (code) {
        case 0:
            return Failure::None;
        case 1:
            return Failure::Timeout;
        case 2:
            return Failure::Connect;
        case 3:
            return Failure::TooLarge;
        default:
            return Failure::Transport;
    }
}

}  // namespace

}  // namespace zibble::http

extern "C" {

// Called by the page when a fetch ended: failure code (0 none, 1 time-out,
// 2 no connection, 3 too large, 4 other), HTTP status, body, error text.
EMSCRIPTEN_KEEPALIVE void zibble_http_ended(int page_id, int failure, int status, const char* body,
                                            int body_len, const char* error) {
    zibble::http::Ended e;
    e.page_id = page_id;
    e.failure = zibble::http::failure_from_code(failure);
    e.status = status;
    if (body && body_len > 0) e.body.assign(body, static_cast<std::size_t>(body_len));
    if (error) e.error = error;
    zibble::http::ended_queue().push_back(std::move(e));
}

}  // extern "C"

// The page's side: web/lib/http_fetch.js.
extern "C" {
void zibble_http_fetch(int id, const char* method, const char* url, const char* headers_json,
                       const char* body, int body_len, int send_body, double timeout_ms,
                       double max_bytes);
void zibble_http_abort(int id);
}

namespace zibble::http {

namespace {

// Headers as the page reads them: a JSON array of [name, value] pairs.
std::string headers_json(const std::vector<Header>& headers) {
    auto quote = [](const std::string& s) {
        std::string out = "\"";
        for (const char c : s) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out.push_back('\\');
                out.push_back(c);
            } else if (u < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out.push_back(hex[u >> 4]);
                out.push_back(hex[u & 15]);
            } else {
                out.push_back(c);
            }
        }
        return out + "\"";
    };
    std::string out = "[";
    for (const auto& h : headers) {
        if (out.size() > 1) out.push_back(',');
        out += "[" + quote(h.name) + "," + quote(h.value) + "]";
    }
    return out + "]";
}

Response response_for(Ended& e, const Transfer& t) {
    Response r;
    r.failure = e.failure;
    r.status = e.status;
    r.error = std::move(e.error);
    if (r.failure != Failure::None) return r;
    if (!t.download_path.empty()) {
        if (r.ok() && !write_file_atomic(t.download_path, e.body)) {
            r.failure = Failure::File;
            r.error = "cannot write " + t.download_path;
        }
        return r;
    }
    r.body = std::move(e.body);
    return r;
}

}  // namespace

HttpClient::HttpClient() : alive_(std::make_shared<bool>(true)) {
    multi_ = nullptr;  // the page runs the transfers: no multi handle here
}

HttpClient::~HttpClient() {
    *alive_ = false;
    stop();
}

RequestId HttpClient::start(Request request, Completion done) {
    if (stopped_) return 0;
    if (!request_acceptable(request)) return 0;

    auto t = std::make_unique<Transfer>();
    t->done = std::move(done);
    t->max_bytes = request.max_bytes;
    t->download_path = request.download_path;
    t->page_id = next_page_id();
    const double timeout =
        request.timeout_seconds > 0 ? request.timeout_seconds : Request::DEFAULT_TIMEOUT;
    const bool sends_body = request.method == Method::Post || request.method == Method::Patch ||
                            (request.method == Method::Delete && !request.body.empty());
    zibble_http_fetch(t->page_id, method_name(request.method), request.url.c_str(),
                      headers_json(request.headers).c_str(), request.body.data(),
                      static_cast<int>(request.body.size()), sends_body ? 1 : 0,
                      std::max(1.0, std::ceil(timeout * 1000.0)),
                      static_cast<double>(request.max_bytes));
    const RequestId id = ++next_id_;
    t->id = id;
    transfers_.emplace(id, std::move(t));
    return id;
}

void HttpClient::poll() {
    if (stopped_ || transfers_.empty()) return;
    auto& queue = ended_queue();
    // Collect first, call later: a completion may start, cancel or stop.
    std::vector<std::pair<std::unique_ptr<Transfer>, Response>> finished;
    for (auto q = queue.begin(); q != queue.end();) {
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [&](const auto& kv) { return kv.second->page_id == q->page_id; });
        if (it == transfers_.end()) {
            ++q;  // another client's transfer
            continue;
        }
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers_.erase(it);
        Response r = response_for(*q, *t);
        finished.emplace_back(std::move(t), std::move(r));
        q = queue.erase(q);
    }

    for (auto& f : finished)
        delivering_.push_back(f.first.get());
    const std::shared_ptr<bool> alive = alive_;
    for (auto& [t, r] : finished) {
        if (!*alive || stopped_) break;
        Completion done = std::move(t->done);  // cancel() from a completion clears it
        t->done = nullptr;
        if (done) done(r);
    }
    if (!*alive) return;
    std::erase_if(delivering_, [&finished](Transfer* d) {
        return std::any_of(finished.begin(), finished.end(),
                           [d](const auto& f) { return f.first.get() == d; });
    });
}

bool HttpClient::cancel(RequestId id) {
    for (Transfer* d : delivering_) {
        if (d->id == id && d->done) {
            d->done = nullptr;  // ended in this poll, not yet told: stays untold
            return true;
        }
    }
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return false;
    zibble_http_abort(it->second->page_id);
    transfers_.erase(it);
    return true;
}

void HttpClient::stop() {
    stopped_ = true;
    for (auto& [id, t] : transfers_)
        zibble_http_abort(t->page_id);
    transfers_.clear();
}

}  // namespace zibble::http
