// The WebSocket server and client on Boost.Beast. Everything Beast touches
// lives in this one file: it compiles slowly and rarely changes.
#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <climits>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/ws/ws_client.h"
#include "platform/ws/ws_io_impl.h"
#include "platform/ws/ws_server.h"

namespace zibble {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

std::chrono::steady_clock::duration seconds_to_duration(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(0.0, s)));
}

struct Link;

// What a link reports to the server or client that owns it.
struct LinkOwner {
    virtual ~LinkOwner() = default;
    virtual void link_packet(Link& link, std::vector<uint8_t>&& data, bool text) = 0;
    virtual void link_closed(Link& link, const std::string& why) = 0;
};

struct OutMessage {
    std::vector<uint8_t> data;
    bool text = false;
};

// One WebSocket connection: its read loop, its bounded write queue and its
// close. Handlers hold the link alive; the owner is only reached weakly.
struct Link : std::enable_shared_from_this<Link> {
    Link(tcp::socket&& socket, const WsLimits& l, std::weak_ptr<LinkOwner> o)
        : ws(std::move(socket)), close_timer(ws.get_executor()), limits(l), owner(std::move(o)) {}

    websocket::stream<beast::tcp_stream> ws;
    asio::steady_timer close_timer;
    WsLimits limits;
    std::weak_ptr<LinkOwner> owner;
    beast::flat_buffer rbuf;
    std::unique_ptr<http::request_parser<http::empty_body>> req;  // server upgrade only
    int id = 0;

    std::deque<OutMessage> outq;
    std::size_t out_bytes = 0;
    std::size_t in_pending = 0;  // received bytes not yet handed out (+1 per message)
    bool reading = false;
    bool writing = false;
    bool close_requested = false;
    bool closing = false;
    bool finished = false;

    // Timeouts of the open connection (the upgrade's deadline included).
    void set_stream_timeouts(double handshake_seconds) {
        websocket::stream_base::timeout t{};
        t.handshake_timeout = seconds_to_duration(handshake_seconds);
        if (limits.idle_timeout > 0) {
            t.idle_timeout = seconds_to_duration(limits.idle_timeout);
            t.keep_alive_pings = true;
        } else {
            t.idle_timeout = websocket::stream_base::none();
            t.keep_alive_pings = false;
        }
        ws.set_option(t);
        ws.read_message_max(limits.inbound_buffer);
        ws.auto_fragment(false);
    }

    void start_read() {
        if (finished || reading || in_pending >= limits.inbound_buffer) return;
        reading = true;
        ws.async_read(
            rbuf, [self = shared_from_this()](error_code ec, std::size_t) { self->on_read(ec); });
    }

    void on_read(error_code ec) {
        reading = false;
        if (finished) return;
        if (ec) {
            finish(ec == websocket::error::closed ? std::string("closed by peer") : ec.message());
            return;
        }
        const auto* p = static_cast<const uint8_t*>(rbuf.cdata().data());
        std::vector<uint8_t> bytes(p, p + rbuf.size());
        rbuf.consume(rbuf.size());
        if (rbuf.capacity() > 16384) rbuf.shrink_to_fit();
        const bool text = ws.got_text();
        if (!close_requested) {
            in_pending += bytes.size() + 1;
            if (auto o = owner.lock()) o->link_packet(*this, std::move(bytes), text);
        }
        start_read();
    }

    // Called when the owner hands out one packet of this link.
    void delivered(std::size_t size) {
        in_pending -= std::min(in_pending, size + 1);
        start_read();
    }

    WsError enqueue(std::span<const uint8_t> bytes, bool text) {
        if (finished) return WsError::Ok;  // the peer is gone; its closed event is queued
        if (close_requested) return WsError::Closing;
        if (outq.size() >= limits.max_queued) return WsError::QueueFull;
        if (out_bytes + bytes.size() > limits.outbound_buffer) return WsError::BufferFull;
        outq.push_back(OutMessage{std::vector<uint8_t>(bytes.begin(), bytes.end()), text});
        out_bytes += bytes.size();
        start_write();
        return WsError::Ok;
    }

    void start_write() {
        if (writing || finished || outq.empty()) return;
        writing = true;
        ws.text(outq.front().text);
        ws.async_write(
            asio::buffer(outq.front().data),
            [self = shared_from_this()](error_code ec, std::size_t) { self->on_write(ec); });
    }

    void on_write(error_code ec) {
        writing = false;
        if (finished) return;
        if (ec) {
            finish(ec.message());
            return;
        }
        out_bytes -= outq.front().data.size();
        outq.pop_front();
        if (!outq.empty()) {
            start_write();
        } else if (close_requested) {
            start_close();
        }
    }

    // Close once the queue is written; a peer that does not take it within
    // the handshake timeout is cut off.
    void request_close() {
        if (finished || close_requested) return;
        close_requested = true;
        close_timer.expires_after(seconds_to_duration(limits.handshake_timeout));
        close_timer.async_wait([self = shared_from_this()](error_code ec) {
            if (!ec && !self->finished) self->finish("close timed out");
        });
        if (!writing && outq.empty()) start_close();
    }

    void start_close() {
        if (closing || finished) return;
        closing = true;
        ws.async_close(websocket::close_code::normal, [self = shared_from_this()](error_code ec) {
            self->finish(ec ? ec.message() : std::string("closed"));
        });
    }

    void close_socket() {
        error_code ignored;
        close_timer.cancel();
        auto& stream = beast::get_lowest_layer(ws);
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream.close();
        outq.clear();
        out_bytes = 0;
    }

    // The connection is over: tell the owner once.
    void finish(const std::string& why) {
        if (finished) return;
        finished = true;
        close_socket();
        if (auto o = owner.lock()) o->link_closed(*this, why);
    }

    // The connection is over and nobody is told.
    void abort() {
        if (finished) return;
        finished = true;
        close_socket();
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Server

struct WsServer::Impl : LinkOwner, std::enable_shared_from_this<WsServer::Impl> {
    Impl(asio::io_context& c, const WsLimits& l) : io(c), limits(l), retry_timer(c) {}

    asio::io_context& io;
    WsLimits limits;
    std::optional<tcp::acceptor> acceptor;
    asio::steady_timer retry_timer;
    int port = 0;
    bool is_listening = false;
    bool stopped = false;
    int next_id = 1;
    std::size_t open_count = 0;
    std::unordered_map<int, std::shared_ptr<Link>> links;  // until their closed event is handed out
    std::unordered_map<Link*, std::shared_ptr<Link>> upgrading;
    std::deque<WsEvent> events;

    bool listen(const std::string& bind_address, int want_port, std::string* error) {
        auto fail = [&](const std::string& text) {
            if (error) *error = text;
            acceptor.reset();
            return false;
        };
        if (stopped || is_listening) return fail("already used");
        if (want_port < 0 || want_port > 65535) return fail("invalid port");
        error_code ec;
        acceptor.emplace(io);
        if (bind_address.empty() || bind_address == "*") {
            // Every interface: dual-stack when the host has IPv6, else IPv4.
            acceptor->open(tcp::v6(), ec);
            if (!ec) acceptor->set_option(asio::ip::v6_only(false), ec);
            if (!ec) {
                acceptor->set_option(asio::socket_base::reuse_address(true), ec);
                acceptor->bind(tcp::endpoint(tcp::v6(), static_cast<uint16_t>(want_port)), ec);
            }
            if (ec == asio::error::address_in_use) return fail(ec.message());
            if (ec) {
                acceptor.emplace(io);
                ec.clear();
                acceptor->open(tcp::v4(), ec);
                if (!ec) acceptor->set_option(asio::socket_base::reuse_address(true), ec);
                if (!ec)
                    acceptor->bind(tcp::endpoint(tcp::v4(), static_cast<uint16_t>(want_port)), ec);
            }
        } else {
            auto addr = asio::ip::make_address(bind_address, ec);
            if (ec) return fail("invalid bind address");
            tcp::endpoint ep(addr, static_cast<uint16_t>(want_port));
            acceptor->open(ep.protocol(), ec);
            if (!ec) acceptor->set_option(asio::socket_base::reuse_address(true), ec);
            if (!ec) acceptor->bind(ep, ec);
        }
        if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
        if (ec) return fail(ec.message());
        port = acceptor->local_endpoint(ec).port();
        is_listening = true;
        do_accept();
        return true;
    }

    void do_accept() {
        acceptor->async_accept([w = weak_from_this()](error_code ec, tcp::socket s) {
            auto self = w.lock();
            if (!self || self->stopped) return;
            self->on_accept(ec, std::move(s));
        });
    }

    void on_accept(error_code ec, tcp::socket s) {
        if (ec) {
            if (ec == asio::error::operation_aborted) return;
            // Out of descriptors or a transient failure: try again shortly
            // instead of spinning.
            retry_timer.expires_after(std::chrono::milliseconds(50));
            retry_timer.async_wait([w = weak_from_this()](error_code e) {
                auto self = w.lock();
                if (!e && self && !self->stopped) self->do_accept();
            });
            return;
        }
        if (open_count + upgrading.size() >= limits.max_connections ||
            upgrading.size() >= limits.max_pending_upgrades) {
            error_code ignored;
            s.close(ignored);
        } else {
            start_upgrade(std::move(s));
        }
        do_accept();
    }

    void start_upgrade(tcp::socket s) {
        error_code ignored;
        s.set_option(tcp::no_delay(true), ignored);
        auto link = std::make_shared<Link>(std::move(s), limits, weak_from_this());
        upgrading[link.get()] = link;
        link->req = std::make_unique<http::request_parser<http::empty_body>>();
        link->req->header_limit(8192);
        beast::get_lowest_layer(link->ws).expires_after(
            seconds_to_duration(limits.handshake_timeout));
        http::async_read(link->ws.next_layer(), link->rbuf, *link->req,
                         [w = weak_from_this(), link](error_code e, std::size_t) {
                             auto self = w.lock();
                             if (!self || self->stopped) return;
                             self->on_request(link, e);
                         });
    }

    void drop_upgrade(const std::shared_ptr<Link>& link) {
        upgrading.erase(link.get());
        link->abort();
    }

    void on_request(const std::shared_ptr<Link>& link, error_code ec) {
        if (ec) {
            drop_upgrade(link);
            return;
        }
        const auto& req = link->req->get();
        std::string_view target(req.target().data(), req.target().size());
        std::string_view path = target.substr(0, target.find('?'));
        if (!websocket::is_upgrade(req)) {
            respond_and_close(link, http::status::upgrade_required);
            return;
        }
        if (path != "/" && path != "/ws") {
            respond_and_close(link, http::status::not_found);
            return;
        }
        link->rbuf.consume(link->rbuf.size());
        beast::get_lowest_layer(link->ws).expires_never();
        link->set_stream_timeouts(limits.handshake_timeout);
        link->ws.async_accept(req, [w = weak_from_this(), link](error_code e) {
            auto self = w.lock();
            if (!self || self->stopped) return;
            self->on_upgraded(link, e);
        });
    }

    void respond_and_close(const std::shared_ptr<Link>& link, http::status status) {
        auto res = std::make_shared<http::response<http::string_body>>(status, 11);
        res->set(http::field::content_type, "text/plain");
        res->set(http::field::connection, "close");
        res->body() = std::string(http::obsolete_reason(status)) + "\n";
        res->prepare_payload();
        http::async_write(link->ws.next_layer(), *res,
                          [w = weak_from_this(), link, res](error_code, std::size_t) {
                              if (auto self = w.lock()) self->drop_upgrade(link);
                          });
    }

    void on_upgraded(const std::shared_ptr<Link>& link, error_code ec) {
        upgrading.erase(link.get());
        link->req.reset();
        if (ec) {
            link->abort();
            return;
        }
        link->ws.binary(true);
        link->id = next_id;
        next_id = next_id == INT_MAX ? 1 : next_id + 1;
        links[link->id] = link;
        ++open_count;
        WsEvent e;
        e.kind = WsEvent::Kind::Connected;
        e.peer = link->id;
        events.push_back(std::move(e));
        link->start_read();
    }

    void link_packet(Link& link, std::vector<uint8_t>&& data, bool text) override {
        WsEvent e;
        e.kind = WsEvent::Kind::Packet;
        e.peer = link.id;
        e.data = std::move(data);
        e.text = text;
        events.push_back(std::move(e));
    }

    void link_closed(Link& link, const std::string&) override {
        if (link.id == 0) {
            upgrading.erase(&link);
            return;
        }
        if (open_count > 0) --open_count;
        WsEvent e;
        e.kind = WsEvent::Kind::Disconnected;
        e.peer = link.id;
        events.push_back(std::move(e));
    }

    bool next_event(WsEvent& out) {
        while (!events.empty()) {
            out = std::move(events.front());
            events.pop_front();
            auto it = links.find(out.peer);
            if (it == links.end()) continue;
            Link& l = *it->second;
            if (out.kind == WsEvent::Kind::Disconnected) {
                links.erase(it);
                return true;
            }
            if (out.kind == WsEvent::Kind::Packet) {
                l.delivered(out.data.size());
                if (l.close_requested) continue;
            }
            return true;
        }
        return false;
    }

    Link* find(int peer) const {
        auto it = links.find(peer);
        return it == links.end() ? nullptr : it->second.get();
    }

    void stop() {
        if (stopped) return;
        stopped = true;
        is_listening = false;
        error_code ignored;
        retry_timer.cancel();
        if (acceptor) acceptor->close(ignored);
        for (auto& [id, l] : links)
            l->abort();
        for (auto& [p, l] : upgrading)
            l->abort();
        links.clear();
        upgrading.clear();
        events.clear();
        open_count = 0;
    }
};

WsServer::WsServer(const WsLimits& limits, WsIo* io) {
    if (!io) {
        own_io_ = std::make_unique<WsIo>();
        io = own_io_.get();
    }
    impl_ = std::make_shared<Impl>(io->impl().io, limits);
    io_ = io;
}

WsServer::~WsServer() {
    impl_->stop();
    impl_.reset();
}

bool WsServer::listen(const std::string& bind_address, int port, std::string* error) {
    return impl_->listen(bind_address, port, error);
}
bool WsServer::listening() const {
    return impl_->is_listening;
}
int WsServer::port() const {
    return impl_->port;
}
void WsServer::poll() {
    io_->poll();
}
bool WsServer::next_event(WsEvent& out) {
    return impl_->next_event(out);
}

WsError WsServer::send(int peer, std::span<const uint8_t> bytes) {
    if (!impl_->is_listening) return WsError::Unconfigured;
    Link* l = impl_->find(peer);
    if (!l) return WsError::UnknownPeer;
    return l->enqueue(bytes, false);
}

void WsServer::close(int peer) {
    if (Link* l = impl_->find(peer)) l->request_close();
}

void WsServer::stop() {
    impl_->stop();
}

std::size_t WsServer::backlog_bytes(int peer) const {
    Link* l = impl_->find(peer);
    return l ? l->out_bytes : 0;
}
bool WsServer::has_peer(int peer) const {
    Link* l = impl_->find(peer);
    return l && !l->finished;
}
std::size_t WsServer::connection_count() const {
    return impl_->open_count;
}
std::size_t WsServer::pending_upgrades() const {
    return impl_->upgrading.size();
}
WsIo& WsServer::io() {
    return *io_;
}

// ---------------------------------------------------------------------------
// Client

struct WsClient::Impl : LinkOwner, std::enable_shared_from_this<WsClient::Impl> {
    Impl(asio::io_context& c, const WsLimits& l) : io(c), limits(l), resolver(c) {}

    asio::io_context& io;
    WsLimits limits;
    tcp::resolver resolver;
    std::shared_ptr<Link> link;
    State state = State::Idle;
    std::string error;
    std::string host_header;
    std::string path;
    double timeout = 5.0;
    std::deque<WsEvent> events;

    static bool parse_url(const std::string& url, std::string& host, std::string& port,
                          std::string& path) {
        constexpr std::string_view scheme = "ws://";
        if (url.rfind(scheme, 0) != 0) return false;
        std::string rest = url.substr(scheme.size());
        const auto slash = rest.find('/');
        path = slash == std::string::npos ? "/" : rest.substr(slash);
        std::string authority = rest.substr(0, slash);
        port = "80";
        if (!authority.empty() && authority[0] == '[') {
            const auto close = authority.find(']');
            if (close == std::string::npos) return false;
            host = authority.substr(1, close - 1);
            if (close + 1 < authority.size()) {
                if (authority[close + 1] != ':') return false;
                port = authority.substr(close + 2);
            }
        } else {
            const auto colon = authority.rfind(':');
            host = authority.substr(0, colon);
            if (colon != std::string::npos) port = authority.substr(colon + 1);
        }
        if (host.empty() || port.empty()) return false;
        return std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    bool connect(const std::string& url, double timeout_seconds) {
        if (state != State::Idle) return false;
        std::string host, port;
        if (!parse_url(url, host, port, path)) return false;
        host_header = host + ":" + port;
        timeout = timeout_seconds;
        state = State::Connecting;
        link = std::make_shared<Link>(tcp::socket(io), limits, weak_from_this());
        link->id = 1;
        resolver.async_resolve(
            host, port, [w = weak_from_this()](error_code ec, tcp::resolver::results_type r) {
                if (auto self = w.lock()) self->on_resolve(ec, r);
            });
        return true;
    }

    void on_resolve(error_code ec, const tcp::resolver::results_type& results) {
        if (state != State::Connecting) return;
        if (ec) return fail(ec.message());
        beast::get_lowest_layer(link->ws).expires_after(seconds_to_duration(timeout));
        beast::get_lowest_layer(link->ws).async_connect(
            results, [w = weak_from_this()](error_code e, const tcp::endpoint&) {
                if (auto self = w.lock()) self->on_connect(e);
            });
    }

    void on_connect(error_code ec) {
        if (state != State::Connecting) return;
        if (ec) return fail(ec.message());
        error_code ignored;
        beast::get_lowest_layer(link->ws).socket().set_option(tcp::no_delay(true), ignored);
        beast::get_lowest_layer(link->ws).expires_never();
        link->set_stream_timeouts(timeout);
        link->ws.async_handshake(host_header, path, [w = weak_from_this()](error_code e) {
            if (auto self = w.lock()) self->on_handshake(e);
        });
    }

    void on_handshake(error_code ec) {
        if (state != State::Connecting) return;
        if (ec) return fail(ec.message());
        link->ws.binary(true);
        state = State::Open;
        WsEvent e;
        e.kind = WsEvent::Kind::Connected;
        e.peer = 1;
        events.push_back(std::move(e));
        link->start_read();
    }

    void fail(const std::string& why) {
        if (state == State::Closed) return;
        state = State::Closed;
        error = why;
        if (link) link->abort();
        WsEvent e;
        e.kind = WsEvent::Kind::Disconnected;
        e.peer = 1;
        events.push_back(std::move(e));
    }

    void link_packet(Link&, std::vector<uint8_t>&& data, bool text) override {
        WsEvent e;
        e.kind = WsEvent::Kind::Packet;
        e.peer = 1;
        e.data = std::move(data);
        e.text = text;
        events.push_back(std::move(e));
    }

    void link_closed(Link&, const std::string& why) override { fail(why); }

    bool next_event(WsEvent& out) {
        if (events.empty()) return false;
        out = std::move(events.front());
        events.pop_front();
        if (out.kind == WsEvent::Kind::Packet && link) link->delivered(out.data.size());
        return true;
    }

    void close() {
        if (state == State::Connecting) {
            error_code ignored;
            resolver.cancel();
            fail("closed");
        } else if (state == State::Open) {
            state = State::Closing;
            link->request_close();
        }
    }
};

WsClient::WsClient(const WsLimits& limits, WsIo* io) {
    if (!io) {
        own_io_ = std::make_unique<WsIo>();
        io = own_io_.get();
    }
    io_ = io;
    impl_ = std::make_shared<Impl>(io->impl().io, limits);
}

WsClient::~WsClient() {
    if (impl_->link) impl_->link->abort();
    impl_->resolver.cancel();
    impl_.reset();
}

bool WsClient::connect(const std::string& url, double timeout_seconds) {
    return impl_->connect(url, timeout_seconds);
}
void WsClient::poll() {
    io_->poll();
}
bool WsClient::next_event(WsEvent& out) {
    return impl_->next_event(out);
}

WsError WsClient::send(std::span<const uint8_t> bytes, bool text) {
    if (impl_->state != State::Open) return WsError::Unconfigured;
    return impl_->link->enqueue(bytes, text);
}

void WsClient::close() {
    impl_->close();
}
WsClient::State WsClient::state() const {
    return impl_->state;
}
std::size_t WsClient::backlog_bytes() const {
    return impl_->link ? impl_->link->out_bytes : 0;
}
std::string WsClient::error() const {
    return impl_->error;
}
WsIo& WsClient::io() {
    return *io_;
}

}  // namespace zibble
