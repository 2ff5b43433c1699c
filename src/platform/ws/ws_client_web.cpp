// The WebSocket client of the web build, on the page's WebSocket. The
// browser runs the connection; its callbacks only queue events, which the
// game takes from next_event() on its frame. There is no I/O to poll, and a
// page cannot block, so WsIo does nothing here.
#include <emscripten/websocket.h>

#include <deque>
#include <string>

#include "platform/sys/clock.h"
#include "platform/ws/ws_client.h"

// The page's side: web/lib/websocket_guard.js. Emscripten's
// emscripten_websocket_new, with a refusal of the page answered as -1.
extern "C" EMSCRIPTEN_WEBSOCKET_T zibble_websocket_new(EmscriptenWebSocketCreateAttributes* attrs);

namespace zibble {

// Empty, but a complete type is needed here because the WsIo constructor allocates one.
struct WsIo::Impl {};

WsIo::WsIo() : impl_(std::make_unique<Impl>()) {}
WsIo::~WsIo() = default;
std::size_t WsIo::poll() {
    return 0;
}
void WsIo::wait(double) {}

namespace {

// What the page's WebSocket takes without throwing: ws:// or wss://, a host,
// a port up to 65535, no fragment, no blanks or control characters.
bool valid_url(const std::string& url) {
    std::string rest;
    if (url.rfind("ws://", 0) == 0) {
        rest = url.substr(5);
    } else if (url.rfind("wss://", 0) == 0) {
        rest = url.substr(6);
    } else {
        return false;
    }
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '#' || c == '\\') return false;
    }
    const std::string authority = rest.substr(0, rest.find_first_of("/?"));
    std::string host = authority;
    std::string port;
    if (!authority.empty() && authority[0] == '[') {
        // Colons inside the brackets belong to an IPv6 address, so the port is looked for only
        // behind the "]": "[::1]:9000" gives the host "[::1]" and the port "9000".
        const auto close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return false;
            port = authority.substr(close + 2);
            if (port.empty()) return false;
        }
    } else {
        const auto colon = authority.find(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (host.find_first_of("[]@") != std::string::npos) return false;
    }
    if (host.empty() || host == "[]") return false;
    // With at most five characters, all digits, stoi can neither throw nor overflow: "70000" gets
    // as far as the last line and is refused there, while a missing port passes.
    if (port.size() > 5) return false;
    for (const char c : port) {
        if (c < '0' || c > '9') return false;
    }
    return port.empty() || std::stoi(port) <= 65535;
}

}  // namespace

// The state only moves forward, from Idle through Connecting, Open and Closing to Closed, and may
// skip steps. The page's callbacks hold a raw pointer to this object, so it must stay where it is
// and its destructor has to drop the socket. Disconnected is queued by fail() alone, after which
// nothing more is queued.
struct WsClient::Impl {
    WsLimits limits;
    EMSCRIPTEN_WEBSOCKET_T socket = 0;
    State state = State::Idle;
    std::string error;
    std::deque<WsEvent> events;
    uint64_t deadline_usec = 0;      // connecting: give up after this
    uint64_t last_inbound_usec = 0;  // open: for the idle time-out

    explicit Impl(const WsLimits& l) : limits(l) {}
    ~Impl() { drop_socket(); }

    void push(WsEvent::Kind kind) {
        WsEvent e;
        e.kind = kind;
        e.peer = 1;
        events.push_back(std::move(e));
    }

    // Detaches from the page's socket: no callback reaches this object again.
    void drop_socket() {
        if (socket <= 0) return;
        // 3 means closed, so no close is attempted if the query fails. Below 2 the socket is still
        // connecting or open.
        unsigned short ready = 3;
        emscripten_websocket_get_ready_state(socket, &ready);
        if (ready < 2) emscripten_websocket_close(socket, 1000, nullptr);
        emscripten_websocket_delete(socket);
        socket = 0;
    }

    // Each end that is reported passes through here, a clean close included, so error() has a text
    // then too. The first reason wins: whatever follows it adds neither a second Disconnected nor
    // a new text.
    void fail(const std::string& why) {
        if (state == State::Closed) return;
        state = State::Closed;
        error = why;
        drop_socket();
        push(WsEvent::Kind::Disconnected);
    }

    bool connect(const std::string& url, double timeout_seconds) {
        // Each false answer comes before the state changes, so no event follows it and connect()
        // may be tried again. After a success the state never returns to Idle.
        if (state != State::Idle || !valid_url(url)) return false;
        if (!emscripten_websocket_is_supported()) return false;
        EmscriptenWebSocketCreateAttributes attrs;
        emscripten_websocket_init_create_attributes(&attrs);
        attrs.url = url.c_str();
        attrs.protocols = nullptr;
        const EMSCRIPTEN_WEBSOCKET_T s = zibble_websocket_new(&attrs);
        if (s <= 0) return false;
        socket = s;
        state = State::Connecting;
        // In microseconds: the default of 5.0 seconds adds 5,000,000. The deadline is compared in
        // check_timers(), so it takes effect only when poll() is called.
        deadline_usec = monotonic_usec() + static_cast<uint64_t>(timeout_seconds * 1e6);
        emscripten_websocket_set_onopen_callback(s, this, &Impl::on_open);
        emscripten_websocket_set_onmessage_callback(s, this, &Impl::on_message);
        emscripten_websocket_set_onerror_callback(s, this, &Impl::on_error);
        emscripten_websocket_set_onclose_callback(s, this, &Impl::on_close);
        return true;
    }

    static EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (self->state != State::Connecting) return EM_TRUE;
        self->state = State::Open;
        // The idle time counts from the opening; left at 0, the first poll() could end the
        // connection at once.
        self->last_inbound_usec = monotonic_usec();
        self->push(WsEvent::Kind::Connected);
        return EM_TRUE;
    }

    static EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* m, void* user) {
        auto* self = static_cast<Impl*>(user);
        // While closing, messages that the server sent before the close completed are still
        // queued.
        if (self->state != State::Open && self->state != State::Closing) return EM_TRUE;
        self->last_inbound_usec = monotonic_usec();
        // Text messages arrive with a terminating NUL that is not theirs.
        const std::size_t n = m->isText && m->numBytes > 0 ? m->numBytes - 1 : m->numBytes;
        // With the client's default limit of 4,194,304 bytes a message of exactly that size
        // passes, and one byte more ends the connection.
        if (n > self->limits.inbound_buffer) {
            self->fail("message larger than " + std::to_string(self->limits.inbound_buffer) +
                       " bytes");
            return EM_TRUE;
        }
        WsEvent e;
        e.kind = WsEvent::Kind::Packet;
        e.peer = 1;
        e.text = m->isText;
        // This has to be a copy, since m->data is valid only during the callback.
        e.data.assign(m->data, m->data + n);
        self->events.push_back(std::move(e));
        return EM_TRUE;
    }

    static EM_BOOL on_error(int, const EmscriptenWebSocketErrorEvent*, void* user) {
        auto* self = static_cast<Impl*>(user);
        self->fail(self->state == State::Connecting ? "cannot connect" : "connection error");
        return EM_TRUE;
    }

    static EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent* c, void* user) {
        auto* self = static_cast<Impl*>(user);
        std::string why = c->reason[0] ? c->reason : "closed";
        // An unclean end overrides even a reason that came with it, unless close() was called here
        // first.
        if (!c->wasClean && self->state != State::Closing) why = "connection lost";
        self->fail(why);
        return EM_TRUE;
    }

    // Time-outs the browser does not keep for us.
    void check_timers() {
        // Only messages renew last_inbound_usec, since the browser does not show the page a
        // server's pings. An idle_timeout of 30 ends the connection at the first poll() more than
        // 30,000,000 microseconds after the last message; zero or less turns the check off.
        const uint64_t now = monotonic_usec();
        if (state == State::Connecting && now > deadline_usec) {
            fail("timed out");
        } else if (state == State::Open && limits.idle_timeout > 0 &&
                   now - last_inbound_usec > static_cast<uint64_t>(limits.idle_timeout * 1e6)) {
            fail("idle time-out");
        }
    }

    // Counts the bytes given to the browser and not yet sent. Without a socket it is 0, so
    // backlog_bytes() can be asked in any state.
    std::size_t buffered() const {
        unsigned long long amount = 0;
        if (socket > 0) emscripten_websocket_get_buffered_amount(socket, &amount);
        return static_cast<std::size_t>(amount);
    }

    WsError send(std::span<const uint8_t> bytes, bool text) {
        if (state != State::Open)
            return state == State::Closing ? WsError::Closing : WsError::Unconfigured;
        // Refused before the browser takes a byte, and the connection stays open. With a limit of
        // 65,536 and 65,000 bytes waiting, 536 more pass and 537 answer BufferFull.
        if (buffered() + bytes.size() > limits.outbound_buffer) return WsError::BufferFull;
        EMSCRIPTEN_RESULT r;
        if (text) {
            const std::string s(bytes.begin(), bytes.end());
            r = emscripten_websocket_send_utf8_text(socket, s.c_str());
        } else {
            r = emscripten_websocket_send_binary(socket, const_cast<uint8_t*>(bytes.data()),
                                                 static_cast<uint32_t>(bytes.size()));
        }
        if (r != EMSCRIPTEN_RESULT_SUCCESS) {
            fail("send failed");
            return WsError::Closing;
        }
        return WsError::Ok;
    }

    void close() {
        // An unfinished connect is dropped at once and its Disconnected queued here. From Open it
        // is on_close() that queues it, once the browser reports the end. In the other states
        // nothing happens, so calling twice is harmless.
        if (state == State::Connecting) {
            fail("closed");
        } else if (state == State::Open) {
            // The browser sends what is buffered, then the close frame.
            state = State::Closing;
            emscripten_websocket_close(socket, 1000, nullptr);
        }
    }
};

// The page checks a "wss://" server's certificate with the browser's own
// trust store; a CA file of ours has no meaning there.
WsClient::WsClient(const WsLimits& limits, WsIo* io, const WsTlsOptions&) {
    if (!io) {
        own_io_ = std::make_unique<WsIo>();
        io = own_io_.get();
    }
    io_ = io;
    impl_ = std::make_shared<Impl>(limits);
}

WsClient::~WsClient() {
    impl_.reset();
}

bool WsClient::connect(const std::string& url, double timeout_seconds) {
    return impl_->connect(url, timeout_seconds);
}
void WsClient::poll() {
    impl_->check_timers();
}
bool WsClient::next_event(WsEvent& out) {
    // Events outlast the connection: messages queued before the end are still handed out, ahead of
    // Disconnected, though state() may already say Closed.
    if (impl_->events.empty()) return false;
    out = std::move(impl_->events.front());
    impl_->events.pop_front();
    return true;
}
WsError WsClient::send(std::span<const uint8_t> bytes, bool text) {
    return impl_->send(bytes, text);
}
void WsClient::close() {
    impl_->close();
}
WsClient::State WsClient::state() const {
    return impl_->state;
}
std::size_t WsClient::backlog_bytes() const {
    return impl_->buffered();
}
std::string WsClient::error() const {
    return impl_->error;
}
WsIo& WsClient::io() {
    return *io_;
}

}  // namespace zibble
