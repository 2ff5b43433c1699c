/*
 * Plays an HTTP/1.1 server inside the calling process, one request per connection, moved forward
 * only when poll() runs. A round of poll() accepts waiting clients, finishes TLS handshakes,
 * collects request bytes until a whole request is there, looks up its route and writes the reply
 * as far as the socket takes it. The state in each connection decides what the next round does
 * with it, so a slow client or a partial write is simply picked up again later. Everything runs on
 * the caller's thread without locks, and handlers are called from within poll().
 */
#include "support/fake_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace zibble::test {

namespace {

// Checked only while the blank line ending the head has not arrived: 65536 bytes without it still
// wait for more, one byte more gets a 431.
constexpr std::size_t MAX_HEAD = 64 * 1024;
constexpr std::size_t MAX_BODY = 16u << 20;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char above 127 can be.
std::string lower(std::string s) {
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// A string of blanks only lets a run up to b, so the result is empty.
std::string trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

// Statuses not listed still give a well-formed status line: 302 becomes "HTTP/1.1 302 Status".
// Clients go by the number.
const char* reason_phrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 413:
            return "Payload Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

void set_nonblocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

// Compresses in a single deflate call, which works because the buffer is sized from deflateBound
// beforehand, so Z_FINISH can complete in one go. The result is empty when zlib can't be set up.
std::string gzip_bytes(const std::string& data) {
    z_stream z{};
    // 15 + 16: a gzip wrapper rather than zlib's own.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // The buffer was sized for the worst case; total_out is what was really produced, and must be
    // read before deflateEnd.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

// One accepted client. It starts in Reading; a full request moves it to Writing, Hanging, Held or
// Closed, and a fully written answer moves on to Draining. Closed is only a mark: poll() closes
// the socket and removes the entry at the end of its round.
struct FakeHttpServer::Conn {
    enum class State { Reading, Writing, Hanging, Held, Draining, Closed };
    int fd = -1;
    State state = State::Reading;
    std::string in;
    std::string out;
    SSL* ssl = nullptr;
    bool handshaken = false;
    bool drop_after_write = false;  // a cut-off body: close hard once written
    Reply held_reply;

    // Frees the TLS session but not the socket: SSL_set_fd leaves the descriptor with its owner,
    // so whoever removes a Conn closes fd first.
    ~Conn() {
        if (ssl) SSL_free(ssl);
    }
    // recv/send through TLS when there is a session: >0 bytes, 0 would
    // block, -1 closed or failed.
    long read_some(char* buf, std::size_t n) {
        if (!ssl) {
            const ssize_t r = ::recv(fd, buf, n, 0);
            if (r > 0) return r;
            // A recv of 0 is the peer's orderly close and must become -1 here, since 0 tells the
            // caller to try again later.
            return r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
        }
        const int r = SSL_read(ssl, buf, static_cast<int>(n));
        if (r > 0) return r;
        const int e = SSL_get_error(ssl, r);
        // TLS may need to write in order to read, and the other way round, so both wants count as
        // "would block" in either direction.
        return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE ? 0 : -1;
    }
    long write_some(const char* buf, std::size_t n) {
        if (!ssl) {
            // MSG_NOSIGNAL turns a write to a client that has gone into an error return; otherwise
            // SIGPIPE could end the whole test process.
            const ssize_t r = ::send(fd, buf, n, MSG_NOSIGNAL);
            if (r > 0) return r;
            return r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
        }
        const int r = SSL_write(ssl, buf, static_cast<int>(n));
        if (r > 0) return r;
        const int e = SSL_get_error(ssl, r);
        return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE ? 0 : -1;
    }
};

// The first match wins when a header is repeated. A header sent with an empty value looks like an
// absent one here; has_header() tells them apart.
std::string FakeHttpServer::Request::header(const std::string& name) const {
    const std::string want = lower(name);
    for (const auto& [n, v] : headers)
        if (lower(n) == want) return v;
    return {};
}

bool FakeHttpServer::Request::has_header(const std::string& name) const {
    const std::string want = lower(name);
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return lower(h.first) == want; });
}

// The content type stays at Reply's default, application/json.
FakeHttpServer::Reply FakeHttpServer::Reply::json(std::string body, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

FakeHttpServer::Reply FakeHttpServer::Reply::hang() {
    Reply r;
    r.behaviour = Behaviour::Hang;
    return r;
}

FakeHttpServer::Reply FakeHttpServer::Reply::garbage() {
    Reply r;
    r.behaviour = Behaviour::Garbage;
    return r;
}

FakeHttpServer::Reply FakeHttpServer::Reply::close() {
    Reply r;
    r.behaviour = Behaviour::Close;
    return r;
}

// Delegates first, so the socket is already listening when the certificate is loaded. If that
// fails, the socket is closed again and listening() turns false, rather than leaving a server that
// answers in plain HTTP.
FakeHttpServer::FakeHttpServer(const TlsFiles& tls) : FakeHttpServer() {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, tls.cert_file.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, tls.key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
        if (ctx) SSL_CTX_free(ctx);
        if (listen_fd_ >= 0) ::close(listen_fd_);
        listen_fd_ = -1;
        return;
    }
    // Partial writes let SSL_write report what has gone so far, which poll() then erases from the
    // front of out. The second mode allows a blocked write to be retried from another buffer
    // address.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    tls_ctx_ = ctx;
}

FakeHttpServer::TlsFiles FakeHttpServer::TlsFiles::make_self_signed(const std::string& dir) {
    TlsFiles files{dir + "/test-cert.pem", dir + "/test-key.pem"};
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // Version numbers count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago, so a small clock difference doesn't make it "not yet valid", until
    // seven days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // Issuer equal to subject, together with signing by its own key below, is what makes the
    // certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    const std::pair<int, const char*> exts[] = {
        {NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,digitalSignature,keyCertSign"},
    };
    for (const auto& [nid, value] : exts) {
        if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value)) {
            // X509_add_ext stores a copy, so ext is still ours to free.
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    }
    // Signing comes last because the signature covers every field and extension set above.
    X509_sign(cert, key, EVP_sha256());
    if (std::FILE* f = std::fopen(files.cert_file.c_str(), "wb")) {
        PEM_write_X509(f, cert);
        std::fclose(f);
    }
    // Written without a passphrase, so the TLS constructor can load it unattended.
    if (std::FILE* f = std::fopen(files.key_file.c_str(), "wb")) {
        PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(f);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return files;
}

// Sets listen_fd_ only once every step has worked. After a failure it stays -1, listening() is
// false and poll() does nothing.
FakeHttpServer::FakeHttpServer() {
    fallback_ = [](const Request&) { return Reply::json("{\"error\":\"not found\"}", 404); };
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free one, so parallel test runs don't collide; getsockname
    // below reads back which it was.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(fd, 64) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    // Without this, the accept loop in poll() would block once no client is waiting.
    set_nonblocking(fd);
    listen_fd_ = fd;
    port_ = ntohs(addr.sin_port);
}

FakeHttpServer::~FakeHttpServer() {
    for (auto& c : conns_)
        if (c->fd >= 0) ::close(c->fd);
    conns_.clear();
    if (listen_fd_ >= 0) ::close(listen_fd_);
    if (tls_ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(tls_ctx_));
}

std::string FakeHttpServer::url() const {
    return (tls_ctx_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

// True when the connection is ready for HTTP: at once on a plain server, otherwise after the
// handshake. That may take several rounds, so an unfinished one returns false and goes on with the
// same session at the next poll().
bool FakeHttpServer::start_tls(Conn& c) {
    if (!tls_ctx_ || c.handshaken) return true;
    if (!c.ssl) {
        c.ssl = SSL_new(static_cast<SSL_CTX*>(tls_ctx_));
        SSL_set_fd(c.ssl, c.fd);
    }
    const int r = SSL_accept(c.ssl);
    if (r == 1) {
        c.handshaken = true;
        return true;
    }
    const int e = SSL_get_error(c.ssl, r);
    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) c.state = Conn::State::Closed;
    // OpenSSL's error queue belongs to the thread, not to the session; a leftover entry would
    // distort SSL_get_error for the next connection.
    ERR_clear_error();
    return false;
}

// Only queues the answers: the bytes leave at the next poll(). Clients that a poll() has already
// seen leave are no longer counted.
std::size_t FakeHttpServer::release_held() {
    std::size_t n = 0;
    for (auto& c : conns_) {
        if (c->state != Conn::State::Held) continue;
        Reply r = c->held_reply;
        r.held = false;
        send_reply(*c, r);
        ++n;
    }
    return n;
}

std::size_t FakeHttpServer::held() const {
    return static_cast<std::size_t>(std::count_if(
        conns_.begin(), conns_.end(), [](const auto& c) { return c->state == Conn::State::Held; }));
}

// Wraps the fixed reply in a handler, so answer() has just one kind of route to call.
void FakeHttpServer::on(const std::string& path, Reply reply) {
    routes_[path] = [reply](const Request&) { return reply; };
}

void FakeHttpServer::on(const std::string& path, Handler handler) {
    routes_[path] = std::move(handler);
}

void FakeHttpServer::otherwise(Handler handler) {
    fallback_ = std::move(handler);
}

// Returns copies, which stay valid after clear_requests() and further polling.
std::vector<FakeHttpServer::Request> FakeHttpServer::requests_to(const std::string& path) const {
    std::vector<Request> out;
    for (const auto& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

// A request is recorded before its handler runs, so a handler calling this already finds its own
// request counted.
std::size_t FakeHttpServer::count(const std::string& path) const {
    return static_cast<std::size_t>(std::count_if(
        requests_.begin(), requests_.end(), [&](const Request& r) { return r.path == path; }));
}

// Falls again when a client gives up, but only after a poll() has noticed the close.
std::size_t FakeHttpServer::hanging() const {
    return static_cast<std::size_t>(std::count_if(conns_.begin(), conns_.end(), [](const auto& c) {
        return c->state == Conn::State::Hanging;
    }));
}

void FakeHttpServer::poll() {
    if (listen_fd_ < 0) return;
    for (;;) {
        int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) break;
        set_nonblocking(fd);
        auto c = std::make_unique<Conn>();
        c->fd = fd;
        conns_.push_back(std::move(c));
    }
    // A request that has fully arrived is parsed, answered and written in this same pass, because
    // the state is checked again after handle_readable().
    for (auto& c : conns_) {
        if (!start_tls(*c)) continue;
        // Hanging, held and draining connections are read too, since that is how the client's
        // close is noticed.
        if (c->state != Conn::State::Writing) handle_readable(*c);
        if (c->state == Conn::State::Writing) {
            while (!c->out.empty()) {
                const long n = c->write_some(c->out.data(), c->out.size());
                if (n > 0) {
                    c->out.erase(0, static_cast<std::size_t>(n));
                } else {
                    // Zero means the socket is full: the rest stays in out for the next round.
                    if (n < 0) c->state = Conn::State::Closed;
                    break;
                }
            }
            if (c->state == Conn::State::Writing && c->out.empty()) {
                if (c->drop_after_write) {
                    c->state = Conn::State::Closed;  // mid-body: no clean end
                    continue;
                }
                // Half-close, then wait for the client's close, so nothing we
                // sent is lost to a reset.
                if (c->ssl) SSL_shutdown(c->ssl);
                ::shutdown(c->fd, SHUT_WR);
                c->state = Conn::State::Draining;
            }
        }
    }
    // Removal waits until the loop is over, as erasing inside it would invalidate the iteration.
    std::erase_if(conns_, [](const auto& c) {
        if (c->state != Conn::State::Closed) return false;
        ::close(c->fd);
        return true;
    });
}

// Takes in what has arrived, then tries to parse a request from the start of the buffer. As long
// as the head or body is incomplete it returns without changing state, and the next call parses
// again with more bytes.
void FakeHttpServer::handle_readable(Conn& c) {
    char buf[16384];
    for (;;) {
        const long n = c.read_some(buf, sizeof(buf));
        if (n > 0) {
            // Past the Reading state, bytes are thrown away; the reading only serves to find the
            // end of the stream.
            if (c.state == Conn::State::Reading) c.in.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) break;
        c.state = Conn::State::Closed;  // the client closed or failed
        return;
    }
    if (c.state != Conn::State::Reading) return;

    const std::size_t head_end = c.in.find("\r\n\r\n");
    if (head_end == std::string::npos) {
        if (c.in.size() > MAX_HEAD) {
            c.out = "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\n\r\n";
            c.state = Conn::State::Writing;
        }
        return;
    }
    Request req;
    std::size_t line_end = c.in.find("\r\n");
    const std::string request_line = c.in.substr(0, line_end);
    // For "GET /a?x=1 HTTP/1.1" sp1 is 3 and sp2 is 10, so the target is the 6 characters "/a?x=1"
    // and the path "/a".
    const std::size_t sp1 = request_line.find(' ');
    const std::size_t sp2 = request_line.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) {
        c.out = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        c.state = Conn::State::Writing;
        return;
    }
    req.method = request_line.substr(0, sp1);
    req.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    // Without a '?' find gives npos, and substr then takes the whole target.
    req.path = req.target.substr(0, req.target.find('?'));
    std::size_t pos = line_end + 2;
    while (pos < head_end) {
        // Always found: the last header line ends at head_end itself. With no headers at all, pos
        // starts beyond head_end and the loop is skipped.
        std::size_t eol = c.in.find("\r\n", pos);
        const std::string line = c.in.substr(pos, eol - pos);
        pos = eol + 2;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        req.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    std::size_t length = 0;
    const std::string cl = req.header("Content-Length");
    if (!cl.empty()) {
        try {
            length = static_cast<std::size_t>(std::stoull(cl));
        } catch (...) {
            // A length that is no number, or too big to parse, is pushed over the limit and so
            // ends in the 413 below.
            length = MAX_BODY + 1;
        }
    }
    // Request bodies are read by Content-Length alone, so one with a Transfer-Encoding is refused
    // rather than misread.
    if (length > MAX_BODY || !req.header("Transfer-Encoding").empty()) {
        c.out = "HTTP/1.1 413 Payload Too Large\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        c.state = Conn::State::Writing;
        return;
    }
    // The 4 is the blank line's "\r\n\r\n": with head_end at 100 and a length of 10, 114 bytes are
    // needed.
    if (c.in.size() < head_end + 4 + length) return;  // more body to come
    req.body = c.in.substr(head_end + 4, length);
    c.in.clear();
    // Only complete requests get here; those refused above with 400, 413 or 431 never show up in
    // requests().
    requests_.push_back(req);
    answer(c, req);
}

// The behaviour is looked at before held, so a hang, close or garbage reply takes effect at once
// even if it is marked held.
void FakeHttpServer::answer(Conn& c, const Request& req) {
    auto it = routes_.find(req.path);
    const Reply reply = it != routes_.end() ? it->second(req) : fallback_(req);
    switch (reply.behaviour) {
        case Behaviour::Hang:
            c.state = Conn::State::Hanging;
            return;
        case Behaviour::Close:
            c.state = Conn::State::Closed;
            return;
        case Behaviour::Garbage:
            c.out = "\x01\x02 this is no HTTP answer \xff\xfe\r\n\r\nat all";
            c.state = Conn::State::Writing;
            return;
        case Behaviour::Answer:
            break;
    }
    if (reply.held) {
        c.held_reply = reply;
        c.state = Conn::State::Held;
        return;
    }
    send_reply(c, reply);
}

// Builds the whole answer in memory and switches to Writing; poll() does the sending. Every answer
// says "Connection: close", matching the one request per connection.
void FakeHttpServer::send_reply(Conn& c, const Reply& reply) {
    // Compression comes first, so Content-Length, chunk sizes and cut_after all count compressed
    // bytes.
    const std::string body = reply.gzip ? gzip_bytes(reply.body) : reply.body;
    std::string head =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_phrase(reply.status) + "\r\n";
    if (!reply.content_type.empty()) head += "Content-Type: " + reply.content_type + "\r\n";
    head += "Connection: close\r\n";
    if (reply.gzip) head += "Content-Encoding: gzip\r\n";
    if (reply.chunked) {
        head += "Transfer-Encoding: chunked\r\n\r\n";
        // A body of 5000 bytes goes out as chunks of 4096 ("1000" in hex) and 904 ("388"). An
        // empty body skips the loop, leaving only the closing zero chunk.
        for (std::size_t at = 0; at < body.size(); at += 4096) {
            const std::string part = body.substr(at, 4096);
            char size_line[32];
            std::snprintf(size_line, sizeof(size_line), "%zx\r\n", part.size());
            head += size_line + part + "\r\n";
        }
        head += "0\r\n\r\n";
    } else {
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        // With a 10-byte body and cut_after 4, the head announces 10, 4 are sent and the
        // connection is dropped. The default cut_after exceeds any body, so all of it goes.
        // Chunked replies don't look at cut_after.
        head += body.substr(0, std::min(reply.cut_after, body.size()));
        c.drop_after_write = reply.cut_after < body.size();
    }
    c.out = std::move(head);
    c.state = Conn::State::Writing;
}

bool poll_until(const std::function<bool()>& done, const std::function<void()>& step,
                std::chrono::milliseconds limit) {
    // The steady clock keeps the limit right even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The step runs before the first check, so even a zero limit gives one round, and done()
        // is asked before the deadline, so success in the last round still counts.
        step();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace zibble::test
