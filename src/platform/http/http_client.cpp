/*
 * Runs HTTP transfers on curl's multi interface: start() configures a request and queues it,
 * poll() moves data and delivers completions, and cancel() and stop() drop transfers without
 * telling them. Running transfers live in transfers_ by id; ended ones move to a list local to
 * poll(), with raw pointers in delivering_ so that cancel() still finds them. Completions may call
 * back into the client or even destroy it, so poll() checks alive_ and stopped_ before each one.
 */
#include "platform/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/http/http_request_check.h"

namespace zibble::http {

namespace detail {

// Owns everything one request needs. curl keeps raw pointers to this struct, its errbuf and its
// post_body, so it stays at one heap address and must outlive its easy handle.
struct Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string post_body;  // must outlive the transfer: curl reads it in place
    Completion done;
    std::size_t max_bytes = 0;
    std::size_t received = 0;
    std::string body;
    std::string download_path;
    // Open while a download runs; finish() closes and clears it.
    std::FILE* file = nullptr;
    bool too_large = false;
    bool file_error = false;
    char errbuf[CURL_ERROR_SIZE] = {};

    // The easy handle goes before the header list it refers to. A file still open here never
    // reached finish() (a failed start, a cancel or a stop), so the partial download is deleted.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
        if (file) {
            std::fclose(file);
            std::remove(download_path.c_str());
        }
    }
};

}  // namespace detail

using detail::Transfer;

namespace {

void global_init_once() {
    // Single-threaded program: a function-local static is enough. curl's own
    // global state is never torn down; the process ends with it.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Subtracting avoids the overflow that received + n could have, and the min keeps the
    // difference from wrapping. With a limit of 100 and 90 received, 10 more bytes pass and 11
    // abort. The bytes counted are those after gzip decoding.
    if (n > t->max_bytes - std::min(t->received, t->max_bytes)) {
        t->too_large = true;
        return n == 0 ? 1 : 0;  // any count other than n aborts the transfer
    }
    t->received += n;
    if (t->file) {
        if (std::fwrite(data, 1, n, t->file) != n) {
            t->file_error = true;
            return n == 0 ? 1 : 0;
        }
    } else {
        t->body.append(data, n);
    }
    return n;
}

// The flags come first because curl reports an abort by on_write as a plain write error, which
// would end up as Transport. An HTTP status such as 404 is still CURLE_OK here.
Failure failure_for(CURLcode code, const Transfer& t) {
    if (t.too_large) return Failure::TooLarge;
    if (t.file_error) return Failure::File;
    switch (code) {
        case CURLE_OK:
            return Failure::None;
        case CURLE_OPERATION_TIMEDOUT:
            return Failure::Timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return Failure::Connect;
        case CURLE_FILESIZE_EXCEEDED:
            return Failure::TooLarge;
        default:
            return Failure::Transport;
    }
}

Response finish(CURLcode code, Transfer& t) {
    Response r;
    // Stays 0 when no answer arrived.
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    r.failure = failure_for(code, t);
    if (r.failure == Failure::TooLarge) {
        r.error = "answer larger than " + std::to_string(t.max_bytes) + " bytes";
    } else if (r.failure == Failure::File) {
        r.error = "cannot write " + t.download_path;
    } else if (r.failure != Failure::None) {
        r.error = t.errbuf[0] ? t.errbuf : curl_easy_strerror(code);
    }
    if (t.file) {
        // Closing flushes buffered data, so a full disk may show up only now.
        const bool flushed = std::fclose(t.file) == 0;
        // Keeps the destructor from closing the file again and deleting a finished download.
        t.file = nullptr;
        if (!flushed && r.failure == Failure::None) {
            r.failure = Failure::File;
            r.error = "cannot write " + t.download_path;
        }
        if (!r.ok()) std::remove(t.download_path.c_str());
    }
    if (r.completed()) r.body = std::move(t.body);
    return r;
}

}  // namespace

HttpClient::HttpClient() : alive_(std::make_shared<bool>(true)) {
    global_init_once();
    multi_ = curl_multi_init();
}

// Clearing the flag first tells a poll() further up the stack that the client is gone. stop() must
// detach the easy handles before the multi handle is cleaned up.
HttpClient::~HttpClient() {
    *alive_ = false;
    stop();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Answers 0 when the request is refused or setup fails, and `done` is then never called. Early
// returns free everything through the Transfer.
RequestId HttpClient::start(Request request, Completion done) {
    if (stopped_ || !multi_) return 0;
    if (!request_acceptable(request)) return 0;

    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) return 0;
    t->done = std::move(done);
    t->max_bytes = request.max_bytes;
    if (!request.download_path.empty()) {
        t->download_path = request.download_path;
        // Truncates an existing file at once; a later failure in start() deletes it.
        t->file = std::fopen(t->download_path.c_str(), "wb");
        if (!t->file) return 0;
    }

    for (const auto& h : request.headers) {
        const std::string line = h.name + ": " + h.value;
        // A failed append leaves the old list intact, still owned by the Transfer.
        curl_slist* next = curl_slist_append(t->headers, line.c_str());
        if (!next) return 0;
        t->headers = next;
    }

    CURL* e = t->easy;
    bool ok = true;
    // The first failure sticks, so one check after all options is enough.
    auto set = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
    set(curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()));
    set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    double timeout =
        request.timeout_seconds > 0 ? request.timeout_seconds : Request::DEFAULT_TIMEOUT;
    // Rounded up and at least 1, because curl takes 0 as no timeout: 0.0002 s becomes 1 ms.
    long timeout_ms = std::max(1L, static_cast<long>(std::ceil(timeout * 1000.0)));
    set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout_ms));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
    if (!ca_file_.empty()) set(curl_easy_setopt(e, CURLOPT_CAINFO, ca_file_.c_str()));
    if (request.accept_gzip) set(curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip"));
    set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_write));
    set(curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()));
    set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf));
    set(curl_easy_setopt(e, CURLOPT_PRIVATE, t.get()));
    // Refuses early when the answer announces its length; chunked answers
    // are caught by on_write.
    set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes)));
    const bool sends_body = request.method == Method::Post || request.method == Method::Patch ||
                            (request.method == Method::Delete && !request.body.empty());
    // A custom request replaces just the method word; the POST or GET option below decides whether
    // a body is sent.
    if (request.method == Method::Patch) {
        set(curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PATCH"));
    } else if (request.method == Method::Delete) {
        set(curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE"));
    }
    if (sends_body) {
        // Moved before its address is taken, since curl does not copy the POSTFIELDS data.
        t->post_body = std::move(request.body);
        // Without this curl holds bodies over 1 KiB back for a "100 Continue"
        // that many servers never send, costing a second per request.
        curl_slist* next = curl_slist_append(t->headers, "Expect:");
        if (!next) return 0;
        t->headers = next;
        set(curl_easy_setopt(e, CURLOPT_POST, 1L));
        set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(t->post_body.size())));
        set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->post_body.data()));
    } else {
        set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
    }
    // Set after the last append: the first append to an empty list creates its head.
    if (t->headers) set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers));
    if (!ok) return 0;

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) return 0;
    const RequestId id = ++next_id_;
    t->id = id;
    // Moving the unique_ptr leaves the Transfer where it is, so the pointers given to curl stay
    // valid.
    transfers_.emplace(id, std::move(t));
    return id;
}

void HttpClient::poll() {
    if (stopped_ || !multi_ || transfers_.empty()) return;
    CURLM* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);

    // Collect first, call later: a completion may start, cancel or stop.
    std::vector<std::pair<std::unique_ptr<Transfer>, Response>> finished;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        // Read before the handle is removed, which invalidates msg.
        const CURLcode code = msg->data.result;
        curl_multi_remove_handle(multi, msg->easy_handle);
        if (!raw) continue;
        auto it = transfers_.find(raw->id);
        if (it == transfers_.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers_.erase(it);
        Response r = finish(code, *t);
        finished.emplace_back(std::move(t), std::move(r));
    }

    for (auto& f : finished)
        delivering_.push_back(f.first.get());
    // A local share of the flag stays readable after a completion destroys the client.
    const std::shared_ptr<bool> alive = alive_;
    for (auto& [t, r] : finished) {
        if (!*alive || stopped_) break;
        // Held locally, the function outlives its own call even if it destroys the client.
        Completion done = std::move(t->done);  // cancel() from a completion clears it
        t->done = nullptr;
        if (done) done(r);
    }
    // The members no longer exist once the client is destroyed.
    if (!*alive) return;
    // A completion may call poll() again, so each call removes its own entries and leaves those of
    // an outer call.
    std::erase_if(delivering_, [&finished](Transfer* d) {
        return std::any_of(finished.begin(), finished.end(),
                           [d](const auto& f) { return f.first.get() == d; });
    });
}

// False for an unknown id and for a transfer whose completion has already begun.
bool HttpClient::cancel(RequestId id) {
    for (Transfer* d : delivering_) {
        if (d->id == id && d->done) {
            d->done = nullptr;  // ended in this poll, not yet told: stays untold
            return true;
        }
    }
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return false;
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
    transfers_.erase(it);
    return true;
}

// Final: afterwards start() answers 0 and poll() does nothing. Handles leave the multi handle
// before clear() destroys them, and completions still waiting in poll() are skipped.
void HttpClient::stop() {
    stopped_ = true;
    for (auto& [id, t] : transfers_)
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    transfers_.clear();
}

}  // namespace zibble::http
