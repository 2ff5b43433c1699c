// The WebSocket server and client on Boost.Beast. Everything Beast touches
// lives in this one file: it compiles slowly and rarely changes.
#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "core/id_cache.h"
#include "platform/http/url.h"
#include "platform/sys/net_address.h"
#include "platform/ws/ws_client.h"
#include "platform/ws/ws_connection_ids.h"
#include "platform/ws/ws_flush_round.h"
#include "platform/ws/ws_forwarded.h"
#include "platform/ws/ws_frame_reader.h"
#include "platform/ws/ws_io_impl.h"
#include "platform/ws/ws_read_readiness.h"
#include "platform/ws/ws_server.h"
#include "platform/ws/ws_staged.h"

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

// A one-shot callback that may hold a move-only handler.
struct Deferred {
    virtual ~Deferred() = default;
    virtual void run() = 0;
    // Takes the callback out, ends this object and then runs the callback:
    // the memory this lived in is free for another one by then.
    virtual void run_out_of_place() = 0;
};
template <class F>
struct DeferredFn : Deferred {
    explicit DeferredFn(F&& f) : fn(std::move(f)) {}
    void run() override { fn(); }
    void run_out_of_place() override {
        F taken = std::move(fn);
        this->~DeferredFn();
        taken();
    }
    F fn;
};

// At most one deferred callback, in a block kept from one to the next: a
// callback made over and over (a read parked at every emptied socket)
// allocates nothing once the block has grown to fit it.
class DeferredSlot {
  public:
    DeferredSlot() = default;
    DeferredSlot(const DeferredSlot&) = delete;
    DeferredSlot& operator=(const DeferredSlot&) = delete;
    ~DeferredSlot() { reset(); }

    explicit operator bool() const { return fn_ != nullptr; }

    template <class F>
    void emplace(F&& f) {
        using Fn = DeferredFn<std::decay_t<F>>;
        static_assert(alignof(Fn) <= alignof(std::max_align_t));
        reset();
        if (capacity_ < sizeof(Fn)) {
            const std::size_t units = (sizeof(Fn) + sizeof(Unit) - 1) / sizeof(Unit);
            block_ = std::make_unique<Unit[]>(units);
            capacity_ = units * sizeof(Unit);
        }
        fn_ = ::new (static_cast<void*>(block_.get())) Fn(std::forward<F>(f));
    }

    // Runs the callback, which has left the slot by then (it may fill it
    // again).
    void run() {
        Deferred* fn = std::exchange(fn_, nullptr);
        if (fn) fn->run_out_of_place();
    }

  private:
    using Unit = std::max_align_t;
    void reset() {
        if (Deferred* fn = std::exchange(fn_, nullptr)) fn->~Deferred();
    }

    std::unique_ptr<Unit[]> block_;
    std::size_t capacity_ = 0;
    Deferred* fn_ = nullptr;  // in `block_`, when there is one
};

// Sits between the WebSocket stream and the TCP stream and gathers what the
// WebSocket stream writes: every frame is copied here whole and its write
// completes at once, and the gathered bytes reach the socket in one write once
// the connection's chain of queued messages has run dry. Without it every
// message, and on loopback every message's receiving side too, costs the
// kernel a send of its own. Frames stay whole and in order, control frames
// included; a teardown waits until everything gathered is written.
class CoalescingStream : public ReadReadiness::Waiter, public FlushRound::Member {
  public:
    using next_layer_type = beast::tcp_stream;
    using lowest_layer_type = beast::tcp_stream;  // what TLS over this layer asks for
    using executor_type = next_layer_type::executor_type;

    explicit CoalescingStream(tcp::socket&& socket) : next_(std::move(socket)) {}

    executor_type get_executor() noexcept { return next_.get_executor(); }
    next_layer_type& next_layer() noexcept { return next_; }
    const next_layer_type& next_layer() const noexcept { return next_; }
    lowest_layer_type& lowest_layer() noexcept { return next_; }
    const lowest_layer_type& lowest_layer() const noexcept { return next_; }

    // What keeps the owner alive while a flush is posted or in flight, and
    // whom to tell about a failed write (written bytes are asked for, see
    // written()). `max_pending`: gathered bytes beyond which writes wait for
    // the socket.
    void set_owner(std::weak_ptr<void> keep, std::size_t max_pending,
                   std::function<void(error_code)> on_error) {
        keep_ = std::move(keep);
        max_pending_ = max_pending;
        on_error_ = std::move(on_error);
    }

    ~CoalescingStream() override {
        if (auto r = readiness_.lock()) r->forget(*this);
        if (auto r = round_owner_.lock()) r->forget(*this);
    }

    // From here on the flush that follows directly framed messages waits
    // in `round` with those of the other connections, instead of being
    // posted on its own.
    void flush_in(const std::shared_ptr<FlushRound>& round) {
        round_ = round.get();
        round_owner_ = round;
    }

    // From here on a read that follows one which emptied the socket waits
    // in `readiness` for data instead of asking the socket at once.
    void hold_reads_in(const std::shared_ptr<ReadReadiness>& readiness) {
        if (readiness->watch(next_.socket().native_handle(), *this)) readiness_ = readiness;
    }

    // Gathered bytes are written to the socket at once where it takes them
    // (the socket is switched to non-blocking calls for that).
    void write_at_once() {
        error_code ec;
        next_.socket().non_blocking(true, ec);
        write_at_once_ = !ec;
    }

    template <class MutableBufferSequence, class ReadHandler>
    auto async_read_some(const MutableBufferSequence& buffers, ReadHandler&& handler) {
        return asio::async_initiate<ReadHandler, void(error_code, std::size_t)>(
            [this](auto&& h, const MutableBufferSequence& b) {
                auto readiness = readiness_.lock();
                if (readiness && drained_ && !held_read_) {
                    held_read_.emplace(
                        [this, b, h = std::move(h)]() mutable { read_now(b, std::move(h)); });
                    readiness->hold(*this);
                    return;
                }
                read_now(b, std::move(h));
            },
            handler, buffers);
    }

    template <class ConstBufferSequence, class WriteHandler>
    auto async_write_some(const ConstBufferSequence& buffers, WriteHandler&& handler) {
        return asio::async_initiate<WriteHandler, void(error_code, std::size_t)>(
            [this](auto&& h, const ConstBufferSequence& b) {
                std::size_t n = 0;
                error_code ec = error_;
                if (!ec) {
                    n = asio::buffer_size(b);
                    const std::size_t at = pending_.size();
                    pending_.resize(at + n);
                    asio::buffer_copy(asio::buffer(pending_.data() + at, n), b);
                    appended_ += n;
                }
                auto ex = asio::get_associated_executor(h, next_.get_executor());
                if (!ec && pending_.size() > max_pending_) {
                    // The peer does not take what it is sent (pongs to a ping
                    // flood, say): the write completes once the socket drains.
                    held_ = make_deferred([this, ex, n, h = std::move(h)]() mutable {
                        asio::post(ex, beast::bind_front_handler(std::move(h), error_, n));
                    });
                } else {
                    asio::post(ex, beast::bind_front_handler(std::move(h), ec, n));
                }
                // Behind the completion, so the next message can join in.
                if (!ec) schedule_flush();
            },
            handler, buffers);
    }

    // Appends one whole unmasked frame (a server's message) as the
    // WebSocket stream would write it; false once the socket has failed.
    bool append_frame(std::span<const uint8_t> payload, bool text) {
        return append(text ? ws_opcode::TEXT : ws_opcode::BINARY, payload);
    }

    // The same for a control frame (`opcode` close, ping or pong, a payload
    // of at most 125 bytes) of a connection that reads its frames itself.
    // Beyond the bound of gathered bytes (a peer that pings and does not
    // read) it is left out: false.
    bool append_control(uint8_t opcode, std::span<const uint8_t> payload) {
        if (pending_.size() > max_pending_) return false;
        return append(opcode, payload);
    }

    // What the socket holds now, read without waiting, for a connection
    // that reads its frames itself: would_block when nothing, and without
    // asking the socket after a short read (see drained_).
    std::size_t receive_now(std::span<uint8_t> into, error_code& ec) {
        if (drained_) {
            ec = asio::error::would_block;
            return 0;
        }
        const std::size_t n = next_.socket().read_some(asio::buffer(into.data(), into.size()), ec);
        drained_ = !ec && n > 0 && n < into.size();
        if (n > 0) received_ = true;
        return n;
    }

    // Runs `fn` once the socket may have something to read (or was closed):
    // at the poll that finds it so.
    template <class F>
    void when_readable(F&& fn) {
        drained_ = false;  // whatever comes in by then is read
        if (auto readiness = readiness_.lock()) {
            held_read_.emplace(std::forward<F>(fn));
            readiness->hold(*this);
            return;
        }
        next_.socket().async_wait(tcp::socket::wait_read,
                                  [fn = std::forward<F>(fn)](error_code) mutable { fn(); });
    }

    // Bytes handed to this layer so far; those written to the socket so far.
    std::uint64_t appended() const { return appended_; }
    std::uint64_t written() const { return written_; }

    // Runs `fn` once everything gathered is written (or the stream is dropped).
    template <class F>
    void when_drained(F&& fn) {
        if (drained()) {
            fn();
            return;
        }
        on_drained_ = make_deferred(std::forward<F>(fn));
    }

    // The socket is going away: forget what is gathered.
    void drop() {
        if (!error_) error_ = asio::error::operation_aborted;
        pending_.clear();
        release_held();
        run_drained();
        resume();  // a held read learns that the socket is closed
    }

    // Whether bytes arrived since the last call (for the server's keep-alive).
    bool take_received() {
        const bool r = received_;
        received_ = false;
        return r;
    }

    void resume() override { held_read_.run(); }
    bool socket_closed() const override { return !next_.socket().is_open(); }

  private:
    bool append(uint8_t opcode, std::span<const uint8_t> payload) {
        if (error_) return false;
        uint8_t head[10];
        std::size_t h = 0;
        head[h++] = static_cast<uint8_t>(0x80 | opcode);  // FIN, opcode
        const std::uint64_t n = payload.size();
        if (n <= 125) {
            head[h++] = static_cast<uint8_t>(n);
        } else if (n <= 0xFFFF) {
            head[h++] = 126;
            head[h++] = static_cast<uint8_t>(n >> 8);
            head[h++] = static_cast<uint8_t>(n);
        } else {
            head[h++] = 127;
            for (int shift = 56; shift >= 0; shift -= 8)
                head[h++] = static_cast<uint8_t>(n >> shift);
        }
        pending_.insert(pending_.end(), head, head + h);
        pending_.insert(pending_.end(), payload.begin(), payload.end());
        appended_ += h + payload.size();
        // No completion follows this frame: a flush already due takes it along.
        if (flush_scheduled_) {
            seen_ = appended_;
        } else if (round_) {
            join_round();
        } else {
            schedule_flush();
        }
        return true;
    }

    // A short read took all the socket had: the next read would find it
    // empty, unless something arrived since.
    //
    // A server's open connection reads from the socket itself: the TCP
    // stream's own layer (its deadline, off by then, and rate policy) has
    // nothing to do there. What the non-blocking socket holds is read at
    // once and only the completion is posted; the reactor is asked only
    // when the socket has nothing yet. Elsewhere (a client's TLS handshake
    // runs under the stream's deadline) reads go through the stream.
    template <class Buffers, class Handler>
    void read_now(const Buffers& b, Handler&& h) {
        const std::size_t want = asio::buffer_size(b);
        auto ex = asio::get_associated_executor(h, next_.get_executor());
        auto done = [this, want, h = std::forward<Handler>(h)](error_code ec,
                                                               std::size_t n) mutable {
            drained_ = !ec && n > 0 && n < want;
            if (n > 0) received_ = true;
            std::move(h)(ec, n);
        };
        if (!write_at_once_) {
            next_.async_read_some(b, asio::bind_executor(ex, std::move(done)));
            return;
        }
        auto& socket = next_.socket();
        if (socket.is_open()) {
            error_code ec;
            const std::size_t n = socket.read_some(b, ec);
            if (ec != asio::error::would_block && ec != asio::error::try_again) {
                asio::post(ex, beast::bind_front_handler(std::move(done), ec, n));
                return;
            }
        }
        socket.async_read_some(b, asio::bind_executor(ex, std::move(done)));
    }

    template <class F>
    static std::unique_ptr<Deferred> make_deferred(F&& fn) {
        return std::make_unique<DeferredFn<std::decay_t<F>>>(std::forward<F>(fn));
    }

    void release_held() {
        if (!held_) return;
        auto fn = std::move(held_);
        fn->run();
    }

    bool drained() const { return pending_.empty() && !flushing_; }

    void run_drained() {
        if (!on_drained_ || !drained()) return;
        auto fn = std::move(on_drained_);
        fn->run();
    }

    // Posted behind the write completions just queued: while the chain of
    // messages still adds bytes, it waits behind them once more.
    void schedule_flush() {
        if (flush_scheduled_ || flushing_) return;
        auto keep = keep_.lock();
        if (!keep) return;
        flush_scheduled_ = true;
        seen_ = appended_;
        asio::post(next_.get_executor(), [this, keep] { on_flush_due(); });
    }

    // As schedule_flush, in the round: no completion is queued that the
    // flush would have to wait behind.
    void join_round() {
        if (flushing_ || keep_.expired()) return;
        flush_scheduled_ = true;
        seen_ = appended_;
        round_->add(*this);
    }

    void flush_due() override { on_flush_due(); }

    void on_flush_due() {
        flush_scheduled_ = false;
        if (error_ || flushing_) return;
        if (appended_ != seen_) {
            schedule_flush();
            return;
        }
        flush();
    }

    void flush() {
        if (flushing_ || pending_.empty() || error_) return;
        auto keep = keep_.lock();
        if (!keep) return;
        flushing_ = true;
        std::swap(pending_, in_flight_);
        std::size_t sent = 0;
        if (write_at_once_) {
            // Most writes go out whole at once: tried right here, with no
            // asynchronous operation; what the socket does not take yet is
            // written as it can.
            error_code ec;
            sent = next_.socket().write_some(asio::buffer(in_flight_), ec);
            const bool would_block = ec == asio::error::would_block || ec == asio::error::try_again;
            if (ec && !would_block) return on_flushed(ec, 0);
            if (ec) sent = 0;
            if (sent == in_flight_.size()) return on_flushed(error_code(), sent);
        }
        asio::async_write(
            next_, asio::buffer(in_flight_.data() + sent, in_flight_.size() - sent),
            [this, keep, sent](error_code ec, std::size_t n) { on_flushed(ec, sent + n); });
    }

    void on_flushed(error_code ec, std::size_t n) {
        flushing_ = false;
        in_flight_.clear();
        if (in_flight_.capacity() > 65536) in_flight_.shrink_to_fit();
        if (error_) {  // dropped meanwhile
            pending_.clear();
            release_held();
            run_drained();
            return;
        }
        if (ec) {
            error_ = ec;
            pending_.clear();
            release_held();
            run_drained();
            if (on_error_) on_error_(ec);
            return;
        }
        written_ += n;
        if (pending_.size() <= max_pending_) release_held();
        if (!pending_.empty()) {
            flush();  // what gathered meanwhile goes out as one more write
        } else {
            run_drained();
        }
    }

    next_layer_type next_;
    std::vector<uint8_t> pending_;
    std::vector<uint8_t> in_flight_;
    std::uint64_t appended_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t seen_ = 0;
    bool flush_scheduled_ = false;
    bool flushing_ = false;
    error_code error_;
    std::weak_ptr<void> keep_;
    std::function<void(error_code)> on_error_;
    std::unique_ptr<Deferred> on_drained_;
    std::unique_ptr<Deferred> held_;  // a write completion waiting for the socket
    std::size_t max_pending_ = 65536;
    std::weak_ptr<ReadReadiness> readiness_;
    DeferredSlot held_read_;  // a read waiting for data
    FlushRound* round_ = nullptr;
    std::weak_ptr<FlushRound> round_owner_;  // for the destructor
    // The last read was short, so took all the socket had: the next one
    // waits for data instead of finding the socket empty.
    bool drained_ = false;
    bool received_ = false;
    bool write_at_once_ = false;
};

// The WebSocket stream tears the connection down through these: first what
// is gathered (the close frame among it) goes out, then the TCP stream's own.
template <class TeardownHandler>
void async_teardown(beast::role_type role, CoalescingStream& stream, TeardownHandler&& handler) {
    stream.when_drained([role, &stream, h = std::forward<TeardownHandler>(handler)]() mutable {
        using websocket::async_teardown;
        async_teardown(role, stream.next_layer(), std::move(h));
    });
}

[[maybe_unused]] inline void teardown(beast::role_type role, CoalescingStream& stream,
                                      error_code& ec) {
    stream.drop();
    using websocket::teardown;
    teardown(role, stream.next_layer(), ec);
}

// What every connection offers its owner, whatever stream it runs on.
struct LinkCore {
    virtual ~LinkCore() = default;
    int id = 0;
    std::string address;  // server side: the client's (see TrustedProxies)
    bool close_requested = false;
    bool finished = false;
    bool flooded = false;  // closed for sending control frames beyond its budget
    // A server's messages are framed straight into the gathering layer: an
    // unmasked frame needs nothing of the WebSocket stream's write machinery.
    bool frames_direct = false;

    virtual void start_read() = 0;
    virtual void delivered(std::size_t size) = 0;
    virtual WsError enqueue(std::span<const uint8_t> bytes, bool text) = 0;
    virtual void request_close() = 0;
    virtual void abort() = 0;
    // The payload queued or not yet all on the socket.
    virtual std::size_t backlog() = 0;
};

// What a link reports to the server or client that owns it.
struct LinkOwner {
    virtual ~LinkOwner() = default;
    // `data` is the link's read buffer: the owner copies what it keeps.
    virtual void link_packet(LinkCore& link, std::span<const uint8_t> data, bool text) = 0;
    virtual void link_closed(LinkCore& link, const std::string& why) = 0;
};

// The gathering layer under a WebSocket stream, plain or over TLS.
inline CoalescingStream& coalescing_of(CoalescingStream& s) {
    return s;
}
inline CoalescingStream& coalescing_of(beast::ssl_stream<CoalescingStream>& s) {
    return s.next_layer();
}

struct OutMessage {
    std::vector<uint8_t> data;
    bool text = false;
};

// One WebSocket connection: its read loop, its bounded write queue and its
// close. Handlers hold the link alive; the owner is only reached weakly.
// `Next` is the stream under the WebSocket layer: the gathering layer, or
// TLS over it.
template <class Next>
struct BasicLink : LinkCore, std::enable_shared_from_this<BasicLink<Next>> {
    template <class... StreamArgs>
    BasicLink(const WsLimits& l, std::weak_ptr<LinkOwner> o, tcp::socket&& socket,
              StreamArgs&... stream_args)
        : ws(std::move(socket), stream_args...),
          close_timer(ws.get_executor()),
          limits(l),
          owner(std::move(o)) {}

    using std::enable_shared_from_this<BasicLink<Next>>::shared_from_this;

    websocket::stream<Next> ws;
    asio::steady_timer close_timer;
    WsLimits limits;
    std::weak_ptr<LinkOwner> owner;
    beast::flat_buffer rbuf;
    std::unique_ptr<http::request_parser<http::empty_body>> req;  // server upgrade only

    CoalescingStream& gather() { return coalescing_of(ws.next_layer()); }

    std::deque<OutMessage> outq;
    // Messages handed to the WebSocket stream whose bytes are not all on the
    // socket yet.
    StagedMessages staged;
    std::size_t out_bytes = 0;   // payload queued or staged (see settle)
    std::size_t in_pending = 0;  // received bytes not yet handed out (+1 per message)
    bool reading = false;
    bool writing = false;
    bool closing = false;
    double control_tokens = 0;
    std::chrono::steady_clock::time_point control_refilled;
    // The owner's keep-alive: since when nothing was received (or the ping went).
    std::chrono::steady_clock::time_point quiet_since;
    bool pinged = false;
    bool ping_in_flight = false;
    bool listed = false;  // in the server's table of open connections
    // A server's open connection reads its clients' frames itself (see
    // read_frames); the WebSocket stream then neither reads nor closes.
    std::optional<WsFrameReader> frames;
    bool read_closed = false;  // the peer's close frame was read, or what ended the reading
    bool close_sent = false;
    bool close_timer_armed = false;
    bool read_posted = false;

    // Wires the gathering layer to this link; right after make_shared.
    void attach() {
        std::weak_ptr<BasicLink> w = shared_from_this();
        // Queued messages stay within the outbound buffer; control frames
        // get a little room on top.
        gather().set_owner(w, limits.outbound_buffer + 16384,
                           [this](error_code ec) { finish(ec.message()); });
    }

    // Forgets the staged messages that are all on the socket by now. Done
    // where the figures are read rather than on every socket write: the
    // written count only grows and the frames end in order, so either way
    // the same messages are gone.
    void settle() {
        if (staged.size() > 0) out_bytes -= staged.settle(gather().written());
    }

    std::size_t backlog() override {
        settle();
        return out_bytes;
    }

    // Timeouts of the open connection (the upgrade's deadline included).
    // `own_keep_alive`: the owner pings and times out the idle connection
    // itself (see keep_alive), so the stream does not re-arm a timer on
    // every read.
    void set_stream_timeouts(double handshake_seconds, bool own_keep_alive = false) {
        websocket::stream_base::timeout t{};
        t.handshake_timeout = seconds_to_duration(handshake_seconds);
        if (limits.idle_timeout > 0 && !own_keep_alive) {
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

    // Pings and pongs are answered inside the read and never become
    // messages, so the inbound bound does not reach them: they draw on a
    // budget of their own, and a peer far beyond any honest rate is closed.
    void bound_control_frames() {
        const double rate = limits.max_control_frames_per_second;
        if (rate <= 0) return;
        control_tokens = 2 * rate;
        control_refilled = std::chrono::steady_clock::now();
        ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind != websocket::frame_type::close) take_control_token();
        });
    }

    // One ping or pong off the budget; false once the peer is beyond it.
    bool take_control_token() {
        const double rate = limits.max_control_frames_per_second;
        if (flooded) return false;
        if (rate <= 0) return true;
        const auto now = std::chrono::steady_clock::now();
        const double since = std::chrono::duration<double>(now - control_refilled).count();
        control_refilled = now;
        control_tokens = std::min(2 * rate, control_tokens + since * rate);
        control_tokens -= 1;
        if (control_tokens >= 0) return true;
        flooded = true;
        // Not from inside the read that is handling the frame.
        asio::post(ws.get_executor(),
                   [self = shared_from_this()] { self->finish("control frame flood"); });
        return false;
    }

    void start_read() override {
        if (finished || reading || in_pending >= limits.inbound_buffer) return;
        if (frames) {
            // Not from inside the owner's hand-out of a message: what the
            // socket holds by then is read at the next poll, so that a peer
            // that sends faster than the owner takes does not keep one poll
            // going.
            if (read_posted) return;
            read_posted = true;
            asio::post(ws.get_executor(), [self = shared_from_this()] {
                self->read_posted = false;
                self->read_frames();
            });
            return;
        }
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
        const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(rbuf.cdata().data()),
                                             rbuf.size());
        const bool text = ws.got_text();
        if (!close_requested) {
            in_pending += bytes.size() + 1;
            if (auto o = owner.lock()) o->link_packet(*this, bytes, text);
        }
        rbuf.consume(rbuf.size());
        if (rbuf.capacity() > 16384) rbuf.shrink_to_fit();
        start_read();
    }

    // From here on this (a server's open connection) reads its frames itself.
    void read_own_frames() {
        static_assert(std::is_same_v<Next, CoalescingStream>, "plain connections only");
        frames.emplace(limits.inbound_buffer);
    }

    // Hands out what the socket holds, frame by frame, without an
    // asynchronous operation per message: messages go to the owner as they
    // are parsed, pings are answered, and the read waits at the next poll
    // once the socket is empty. It pauses while the owner holds the inbound
    // bound of undelivered bytes (delivered() goes on), and ends at the
    // peer's close frame or at a frame that breaks the protocol.
    void read_frames() {
        if constexpr (std::is_same_v<Next, CoalescingStream>) {
            if (reading) return;  // waiting for the socket already
            while (!finished && !read_closed && !flooded && in_pending < limits.inbound_buffer) {
                const WsFrameReader::Item item = frames->next();
                switch (item.kind) {
                    case WsFrameReader::Kind::NeedMore: {
                        error_code ec;
                        const std::size_t n = gather().receive_now(frames->space(), ec);
                        if (ec == asio::error::would_block || ec == asio::error::try_again) {
                            reading = true;
                            gather().when_readable([self = shared_from_this()] {
                                self->reading = false;
                                self->read_frames();
                            });
                            return;
                        }
                        if (ec) {
                            finish(ec == asio::error::eof
                                       ? std::string("closed without a close frame")
                                       : ec.message());
                            return;
                        }
                        frames->received(n);
                        break;
                    }
                    case WsFrameReader::Kind::Message:
                        if (!close_requested) {
                            in_pending += item.payload.size() + 1;
                            if (auto o = owner.lock())
                                o->link_packet(*this, item.payload, item.text);
                        }
                        break;
                    case WsFrameReader::Kind::Ping:
                    case WsFrameReader::Kind::Pong:
                        if (close_sent) break;  // a closing connection answers none
                        if (!take_control_token()) return;
                        if (item.kind == WsFrameReader::Kind::Ping)
                            gather().append_control(ws_opcode::PONG, item.payload);
                        break;
                    case WsFrameReader::Kind::Close:
                        // Answered with the peer's own code, as the protocol asks.
                        end_reading(item.code == 0 ? ws_close::NORMAL : item.code,
                                    close_sent ? "closed" : "closed by peer");
                        return;
                    case WsFrameReader::Kind::Failed:
                        end_reading(item.code, item.error);
                        return;
                }
            }
        }
    }

    // Sends the close frame, unless it went already.
    void send_close(std::uint16_t code) {
        if (close_sent) return;
        close_sent = true;
        const uint8_t payload[2] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
        gather().append_control(ws_opcode::CLOSE, payload);
    }

    // The reading is over: a close frame goes back (unless one went
    // already), then the TCP connection is torn down once it is written,
    // within the handshake timeout.
    void end_reading(std::uint16_t code, std::string why) {
        if constexpr (std::is_same_v<Next, CoalescingStream>) {
            read_closed = true;
            send_close(code);
            arm_close_timer();
            async_teardown(beast::role_type::server, gather(),
                           [self = shared_from_this(), why = std::move(why)](error_code) {
                               self->finish(why);
                           });
        }
    }

    // The stream takes messages: it has not begun to close.
    bool open_for_messages() const { return frames ? !close_sent : ws.is_open(); }

    // The keep-alive, as the stream's own would do it: after half the idle
    // time without a received byte the peer gets an empty ping; after
    // another half still without one the connection ends as timed out.
    // Called a few times per half idle time. A closing connection has its
    // close timer instead.
    void keep_alive(std::chrono::steady_clock::time_point now,
                    std::chrono::steady_clock::duration half) {
        if (finished || close_requested) return;
        if (gather().take_received()) {
            quiet_since = now;
            pinged = false;
            return;
        }
        if (now - quiet_since < half) return;
        if (pinged) {
            finish(error_code(beast::error::timeout).message());
            return;
        }
        pinged = true;
        quiet_since = now;
        if (frames) {
            if (!close_sent) gather().append_control(ws_opcode::PING, {});
            return;
        }
        if (ping_in_flight || !ws.is_open()) return;
        ping_in_flight = true;
        ws.async_ping({},
                      [self = shared_from_this()](error_code) { self->ping_in_flight = false; });
    }

    // Called when the owner hands out one packet of this link.
    void delivered(std::size_t size) override {
        in_pending -= std::min(in_pending, size + 1);
        start_read();
    }

    WsError enqueue(std::span<const uint8_t> bytes, bool text) override {
        if (finished) return WsError::Ok;  // the peer is gone; its closed event is queued
        if (close_requested) return WsError::Closing;
        settle();
        if (outq.size() + staged.size() >= limits.max_queued) return WsError::QueueFull;
        if (out_bytes + bytes.size() > limits.outbound_buffer) return WsError::BufferFull;
        if (frames_direct && outq.empty() && !writing) {
            // A stream past its close (the peer's close frame was read) takes
            // nothing more: its closed event is on its way.
            if (!open_for_messages() || !gather().append_frame(bytes, text)) return WsError::Ok;
            out_bytes += bytes.size();
            staged.push(gather().appended(), bytes.size());
            return WsError::Ok;
        }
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
        // The frame is in the gathering layer; it counts until it is written.
        staged.push(gather().appended(), outq.front().data.size());
        outq.pop_front();
        if (!outq.empty()) {
            start_write();
        } else if (close_requested) {
            start_close();
        }
    }

    // Close once the queue is written; a peer that does not take it within
    // the handshake timeout is cut off.
    void request_close() override {
        if (finished || close_requested) return;
        close_requested = true;
        arm_close_timer();
        if (!writing && outq.empty()) start_close();
    }

    void arm_close_timer() {
        if (close_timer_armed) return;
        close_timer_armed = true;
        close_timer.expires_after(seconds_to_duration(limits.handshake_timeout));
        close_timer.async_wait([self = shared_from_this()](error_code ec) {
            if (!ec && !self->finished) self->finish("close timed out");
        });
    }

    void start_close() {
        if (closing || finished) return;
        closing = true;
        if (frames) {
            // The reading goes on until the peer's close frame comes back.
            send_close(ws_close::NORMAL);
            return;
        }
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
        gather().drop();
        outq.clear();
        staged.clear();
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
    void abort() override {
        if (finished) return;
        finished = true;
        close_socket();
    }
};

using Link = BasicLink<CoalescingStream>;
using TlsLink = BasicLink<beast::ssl_stream<CoalescingStream>>;

}  // namespace

// ---------------------------------------------------------------------------
// Server

struct WsServer::Impl : LinkOwner, std::enable_shared_from_this<WsServer::Impl> {
    Impl(WsIo::Impl& c, const WsLimits& l)
        : io_impl(c), io(c.io), limits(l), retry_timer(io), sweep_timer(io), keep_alive_timer(io) {}

    WsIo::Impl& io_impl;
    asio::io_context& io;
    WsLimits limits;
    std::optional<tcp::acceptor> acceptor;
    asio::steady_timer retry_timer;
    int port = 0;
    bool is_listening = false;
    bool stopped = false;
    ConnectionIds ids;
    std::size_t open_count = 0;
    std::unordered_map<int, std::shared_ptr<Link>> links;  // until their closed event is handed out
    IdCache<Link> recent;  // of `links`, for the look-up of every message sent
    std::unordered_map<LinkCore*, std::shared_ptr<Link>> upgrading;
    // Upgrades in progress: when each was accepted, and its TCP peer's address.
    struct Pending {
        std::chrono::steady_clock::time_point accepted;
        std::string peer;
    };
    std::unordered_map<LinkCore*, Pending> pending;
    std::unordered_map<std::string, std::size_t> pending_by_address;
    bool accept_paused = false;
    asio::steady_timer sweep_timer;
    bool sweeping = false;
    TrustedProxies trusted;
    // Events with their link, so that handing one out looks nothing up.
    struct Queued {
        WsEvent event;
        std::shared_ptr<Link> link;
    };
    std::deque<Queued> events;
    // One timer for every open connection's keep-alive, instead of one
    // re-armed by each connection's every read.
    asio::steady_timer keep_alive_timer;
    bool keep_alive_armed = false;

    void arm_keep_alive() {
        if (keep_alive_armed || stopped || limits.idle_timeout <= 0 || links.empty()) return;
        // A few rounds per half idle time, at most four a second.
        arm_timer(keep_alive_timer, &Impl::keep_alive_armed,
                  seconds_to_duration(std::min(0.25, limits.idle_timeout / 8)),
                  &Impl::keep_alive_round);
    }

    // Runs `round` once `after` has passed, unless the server stops first;
    // `armed` stays set until then.
    void arm_timer(asio::steady_timer& timer, bool Impl::*armed,
                   std::chrono::steady_clock::duration after, void (Impl::*round)()) {
        this->*armed = true;
        timer.expires_after(after);
        timer.async_wait([w = weak_from_this(), armed, round](error_code e) {
            auto self = w.lock();
            if (!self) return;
            self.get()->*armed = false;
            if (!e && !self->stopped) (self.get()->*round)();
        });
    }

    void keep_alive_round() {
        const auto now = std::chrono::steady_clock::now();
        const auto half = seconds_to_duration(limits.idle_timeout / 2);
        // A link that times out reports its close: the table does not change.
        for (auto& [id, link] : links)
            link->keep_alive(now, half);
        arm_keep_alive();
    }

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
        error_code addr_ec;
        const tcp::endpoint remote = s.remote_endpoint(addr_ec);
        const std::string peer =
            addr_ec ? std::string() : canonical_address(remote.address().to_string()).value_or("");
        const bool proxy = trusted.contains(peer);
        if (addr_ec || open_count + upgrading.size() >= limits.max_connections ||
            (!proxy && pending_by_address[peer] >= limits.max_pending_per_address)) {
            if (!addr_ec && pending_by_address[peer] == 0) pending_by_address.erase(peer);
            error_code ignored;
            s.close(ignored);
        } else {
            start_upgrade(std::move(s), peer);
        }
        // A full table of pending upgrades leaves newcomers in the listen
        // queue until one of them is through (or cut off).
        if (upgrading.size() >= limits.max_pending_upgrades) {
            accept_paused = true;
        } else {
            do_accept();
        }
    }

    bool nearly_full() const { return upgrading.size() * 4 >= limits.max_pending_upgrades * 3; }

    // Nothing received yet, neither read nor waiting in the socket.
    static bool silent(Link& link) {
        error_code ec;
        const std::size_t waiting = beast::get_lowest_layer(link.ws).socket().available(ec);
        return link.rbuf.size() == 0 && !ec && waiting == 0;
    }

    // While the table is nearly full, silent connections get the shorter
    // time: a sweep a few times a second cuts off those past it.
    void schedule_sweep() {
        if (sweeping || stopped || !nearly_full()) return;
        arm_timer(sweep_timer, &Impl::sweeping, std::chrono::milliseconds(100),
                  &Impl::sweep_silent);
    }

    void sweep_silent() {
        const auto cut =
            std::chrono::steady_clock::now() - seconds_to_duration(limits.silent_upgrade_timeout);
        std::vector<std::shared_ptr<Link>> overdue;
        for (const auto& [core, info] : pending) {
            if (info.accepted > cut) continue;
            const auto& link = upgrading.at(core);
            if (silent(*link)) overdue.push_back(link);
        }
        for (const auto& link : overdue)
            drop_upgrade(link);
        schedule_sweep();
    }

    void start_upgrade(tcp::socket s, const std::string& peer) {
        error_code ignored;
        s.set_option(tcp::no_delay(true), ignored);
        auto link = std::make_shared<Link>(limits, weak_from_this(), std::move(s));
        link->attach();
        link->address = peer;
        upgrading[link.get()] = link;
        pending[link.get()] = Pending{std::chrono::steady_clock::now(), peer};
        ++pending_by_address[peer];
        link->req = std::make_unique<http::request_parser<http::empty_body>>();
        link->req->header_limit(8192);
        beast::get_lowest_layer(link->ws).expires_after(
            seconds_to_duration(limits.handshake_timeout));
        schedule_sweep();
        http::async_read(link->ws.next_layer().next_layer(), link->rbuf, *link->req,
                         [w = weak_from_this(), link](error_code e, std::size_t) {
                             auto self = w.lock();
                             if (!self || self->stopped) return;
                             self->on_request(link, e);
                         });
    }

    // The upgrade is over, one way or the other.
    void end_upgrade(LinkCore* link) {
        if (upgrading.erase(link) == 0) return;
        auto it = pending.find(link);
        if (it != pending.end()) {
            auto count = pending_by_address.find(it->second.peer);
            if (count != pending_by_address.end() && --count->second == 0)
                pending_by_address.erase(count);
            pending.erase(it);
        }
        if (accept_paused && !stopped && upgrading.size() < limits.max_pending_upgrades) {
            accept_paused = false;
            do_accept();
        }
    }

    void drop_upgrade(const std::shared_ptr<Link>& link) {
        end_upgrade(link.get());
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
        std::string forwarded;
        const auto [first, last] = req.equal_range("X-Forwarded-For");
        for (auto it = first; it != last; ++it) {
            if (!forwarded.empty()) forwarded += ',';
            forwarded.append(it->value().data(), it->value().size());
        }
        link->address = trusted.client_of(link->address, forwarded);
        link->rbuf.consume(link->rbuf.size());
        beast::get_lowest_layer(link->ws).expires_never();
        link->set_stream_timeouts(limits.handshake_timeout, true);
        link->bound_control_frames();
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
        http::async_write(link->ws.next_layer().next_layer(), *res,
                          [w = weak_from_this(), link, res](error_code, std::size_t) {
                              if (auto self = w.lock()) self->drop_upgrade(link);
                          });
    }

    void on_upgraded(const std::shared_ptr<Link>& link, error_code ec) {
        end_upgrade(link.get());
        link->req.reset();
        if (ec) {
            link->abort();
            return;
        }
        link->ws.binary(true);
        // The loop polls every frame: reads that found the socket empty wait
        // for data there (see ReadReadiness).
        link->gather().hold_reads_in(io_impl.read_readiness());
        link->gather().flush_in(io_impl.flush_round());
        link->frames_direct = true;
        link->gather().write_at_once();
        link->read_own_frames();
        link->id = ids.take([this](int id) { return links.count(id) > 0; });
        links[link->id] = link;
        recent.put(link->id, link.get());
        link->listed = true;
        link->quiet_since = std::chrono::steady_clock::now();
        arm_keep_alive();
        ++open_count;
        WsEvent e;
        e.kind = WsEvent::Kind::Connected;
        e.peer = link->id;
        events.push_back({std::move(e), link});
        link->start_read();
    }

    void link_packet(LinkCore& link, std::span<const uint8_t> data, bool text) override {
        WsEvent e;
        e.kind = WsEvent::Kind::Packet;
        e.peer = link.id;
        if (!spare.empty() && data.size() <= SPARE_CAPACITY) {
            e.data = std::move(spare.back());
            spare.pop_back();
        }
        e.data.assign(data.begin(), data.end());
        e.text = text;
        events.push_back({std::move(e), static_cast<Link&>(link).shared_from_this()});
    }

    // Small message buffers handed back by next_event, for the next
    // messages read: a message costs no allocation once warm.
    static constexpr std::size_t SPARE_CAPACITY = 4096;
    static constexpr std::size_t MAX_SPARE = 256;
    std::vector<std::vector<uint8_t>> spare;

    void keep_spare(std::vector<uint8_t>& data) {
        if (data.capacity() == 0 || data.capacity() > SPARE_CAPACITY || spare.size() >= MAX_SPARE)
            return;
        data.clear();
        spare.push_back(std::move(data));
    }

    void link_closed(LinkCore& link, const std::string&) override {
        if (link.id == 0) {
            end_upgrade(&link);
            return;
        }
        if (open_count > 0) --open_count;
        WsEvent e;
        e.kind = WsEvent::Kind::Disconnected;
        e.peer = link.id;
        events.push_back({std::move(e), static_cast<Link&>(link).shared_from_this()});
    }

    bool next_event(WsEvent& out) {
        while (!events.empty()) {
            Queued q = std::move(events.front());
            events.pop_front();
            keep_spare(out.data);
            out = std::move(q.event);
            Link& l = *q.link;
            if (!l.listed) continue;  // its closed event was handed out already
            if (out.kind == WsEvent::Kind::Disconnected) {
                l.listed = false;
                recent.forget(out.peer);
                links.erase(out.peer);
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
        if (Link* l = recent.get(peer)) return l;
        auto it = links.find(peer);
        return it == links.end() ? nullptr : it->second.get();
    }

    void stop() {
        if (stopped) return;
        stopped = true;
        is_listening = false;
        error_code ignored;
        retry_timer.cancel();
        sweep_timer.cancel();
        keep_alive_timer.cancel();
        if (acceptor) acceptor->close(ignored);
        for (auto& [id, l] : links) {
            l->listed = false;
            l->abort();
        }
        for (auto& [p, l] : upgrading)
            l->abort();
        recent.clear();
        links.clear();
        upgrading.clear();
        pending.clear();
        pending_by_address.clear();
        events.clear();
        open_count = 0;
    }
};

WsServer::WsServer(const WsLimits& limits, WsIo* io) {
    if (!io) {
        own_io_ = std::make_unique<WsIo>();
        io = own_io_.get();
    }
    impl_ = std::make_shared<Impl>(io->impl(), limits);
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
    io_->poll(POLL_MAX_HANDLERS, POLL_MAX_SECONDS);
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

bool WsServer::set_trusted_proxies(const std::vector<std::string>& addresses, std::string* error) {
    return impl_->trusted.set(addresses, error);
}

std::string WsServer::peer_address(int peer) const {
    Link* l = impl_->find(peer);
    return l ? l->address : std::string();
}

std::size_t WsServer::backlog_bytes(int peer) const {
    Link* l = impl_->find(peer);
    return l ? l->backlog() : 0;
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
    Impl(asio::io_context& c, const WsLimits& l, const WsTlsOptions& t)
        : io(c), limits(l), tls_options(t), resolver(c) {}

    asio::io_context& io;
    WsLimits limits;
    WsTlsOptions tls_options;
    tcp::resolver resolver;
    std::shared_ptr<Link> plain;
    std::shared_ptr<TlsLink> tls;
    std::unique_ptr<asio::ssl::context> ssl_ctx;
    LinkCore* link = nullptr;  // the one of the two in use
    State state = State::Idle;
    std::string error;
    std::string host;
    std::string host_header;
    std::string path;
    double timeout = 5.0;
    std::deque<WsEvent> events;

    struct Target {
        bool secure = false;
        std::string host;
        std::string port;
        std::string path;
    };

    // "ws://" or "wss://", a host (IPv6 in brackets), an optional port, path
    // and query. White space and control characters, which could break the
    // request line or a header, are refused, and so is user information.
    static bool parse_target(const std::string& url, Target& out) {
        const std::optional<UrlParts> u = parse_url(url);
        if (!u || (u->scheme != "ws" && u->scheme != "wss") || u->has_user) return false;
        out.secure = u->scheme == "wss";
        out.host = u->host;
        if (out.host.size() > 2 && out.host.front() == '[' && out.host.back() == ']')
            out.host = out.host.substr(1, out.host.size() - 2);
        out.port = std::to_string(u->port > 0 ? u->port : (out.secure ? 443 : 80));
        out.path = u->query.empty() ? u->path : u->path + "?" + u->query;
        return true;
    }

    bool connect(const std::string& url, double timeout_seconds) {
        if (state != State::Idle) return false;
        Target t;
        if (!parse_target(url, t)) return false;
        host = t.host;
        path = t.path;
        const bool v6 = t.host.find(':') != std::string::npos;
        host_header = (v6 ? "[" + t.host + "]" : t.host) + ":" + t.port;
        timeout = timeout_seconds;
        if (t.secure) {
            if (!make_tls_context()) return false;
            tls = std::make_shared<TlsLink>(limits, weak_from_this(), tcp::socket(io), *ssl_ctx);
            tls->attach();
            link = tls.get();
        } else {
            plain = std::make_shared<Link>(limits, weak_from_this(), tcp::socket(io));
            plain->attach();
            link = plain.get();
        }
        link->id = 1;
        state = State::Connecting;
        resolver.async_resolve(
            t.host, t.port, [w = weak_from_this()](error_code ec, tcp::resolver::results_type r) {
                if (auto self = w.lock()) self->on_resolve(ec, r);
            });
        return true;
    }

    // The peer's certificate chain and its host name are checked against
    // the system's trust store (or the given CA file); never switched off.
    bool make_tls_context() {
        ssl_ctx = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
        error_code ec;
        ssl_ctx->set_options(asio::ssl::context::default_workarounds |
                                 asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                                 asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1,
                             ec);
        if (tls_options.ca_file.empty()) {
            ssl_ctx->set_default_verify_paths(ec);
        } else {
            ssl_ctx->load_verify_file(tls_options.ca_file, ec);
        }
        if (ec) return false;
        ssl_ctx->set_verify_mode(asio::ssl::verify_peer, ec);
        return !ec;
    }

    void on_resolve(error_code ec, const tcp::resolver::results_type& results) {
        if (state != State::Connecting) return;
        if (ec) return fail(ec.message());
        if (tls) return connect_link(tls, results);
        connect_link(plain, results);
    }

    template <class L>
    void connect_link(const std::shared_ptr<L>& l, const tcp::resolver::results_type& results) {
        beast::get_lowest_layer(l->ws).expires_after(seconds_to_duration(timeout));
        beast::get_lowest_layer(l->ws).async_connect(
            results, [w = weak_from_this(), l](error_code e, const tcp::endpoint&) {
                if (auto self = w.lock()) self->on_connect(l, e);
            });
    }

    template <class L>
    void on_connect(const std::shared_ptr<L>& l, error_code ec) {
        if (state != State::Connecting) return;
        if (ec) return fail(ec.message());
        error_code ignored;
        beast::get_lowest_layer(l->ws).socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (std::is_same_v<L, TlsLink>) {
            auto& stream = l->ws.next_layer();
            error_code addr_ec;
            asio::ip::make_address(host, addr_ec);
            // Server name indication for host names (never for addresses).
            if (addr_ec && !SSL_set_tlsext_host_name(stream.native_handle(), host.c_str()))
                return fail("TLS server name not accepted");
            stream.set_verify_callback(asio::ssl::host_name_verification(host));
            stream.async_handshake(asio::ssl::stream_base::client,
                                   [w = weak_from_this(), l](error_code e) {
                                       auto self = w.lock();
                                       if (!self || self->state != State::Connecting) return;
                                       if (e) return self->fail(e.message());
                                       self->start_upgrade(l);
                                   });
        } else {
            start_upgrade(l);
        }
    }

    template <class L>
    void start_upgrade(const std::shared_ptr<L>& l) {
        beast::get_lowest_layer(l->ws).expires_never();
        l->set_stream_timeouts(timeout);
        l->ws.async_handshake(host_header, path, [w = weak_from_this(), l](error_code e) {
            if (auto self = w.lock()) self->on_handshake(l, e);
        });
    }

    template <class L>
    void on_handshake(const std::shared_ptr<L>& l, error_code ec) {
        if (state != State::Connecting) return;
        if (ec) return fail(ec.message());
        l->ws.binary(true);
        state = State::Open;
        WsEvent e;
        e.kind = WsEvent::Kind::Connected;
        e.peer = 1;
        events.push_back(std::move(e));
        l->start_read();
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

    void link_packet(LinkCore&, std::span<const uint8_t> data, bool text) override {
        WsEvent e;
        e.kind = WsEvent::Kind::Packet;
        e.peer = 1;
        e.data.assign(data.begin(), data.end());
        e.text = text;
        events.push_back(std::move(e));
    }

    void link_closed(LinkCore&, const std::string& why) override { fail(why); }

    bool next_event(WsEvent& out) {
        if (events.empty()) return false;
        out = std::move(events.front());
        events.pop_front();
        if (out.kind == WsEvent::Kind::Packet && link) link->delivered(out.data.size());
        return true;
    }

    void close() {
        if (state == State::Connecting) {
            resolver.cancel();
            fail("closed");
        } else if (state == State::Open) {
            state = State::Closing;
            link->request_close();
        }
    }
};

WsClient::WsClient(const WsLimits& limits, WsIo* io, const WsTlsOptions& tls) {
    if (!io) {
        own_io_ = std::make_unique<WsIo>();
        io = own_io_.get();
    }
    io_ = io;
    impl_ = std::make_shared<Impl>(io->impl().io, limits, tls);
}

WsClient::~WsClient() {
    if (impl_->link) impl_->link->abort();
    impl_->resolver.cancel();
    impl_->link = nullptr;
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
    return impl_->link ? impl_->link->backlog() : 0;
}
std::string WsClient::error() const {
    return impl_->error;
}
WsIo& WsClient::io() {
    return *io_;
}

}  // namespace zibble
