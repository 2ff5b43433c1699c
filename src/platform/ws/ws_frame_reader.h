#pragma once
// Internal to the ws library: a server's reader of the frames its clients send.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zibble {

// Frame opcodes.
namespace ws_opcode {
inline constexpr std::uint8_t CONTINUATION = 0x0;
inline constexpr std::uint8_t TEXT = 0x1;
inline constexpr std::uint8_t BINARY = 0x2;
inline constexpr std::uint8_t CLOSE = 0x8;
inline constexpr std::uint8_t PING = 0x9;
inline constexpr std::uint8_t PONG = 0xA;
}  // namespace ws_opcode

// Close codes a server sends when what it read ends the connection.
namespace ws_close {
inline constexpr std::uint16_t NORMAL = 1000;
inline constexpr std::uint16_t PROTOCOL_ERROR = 1002;
inline constexpr std::uint16_t BAD_PAYLOAD = 1007;
inline constexpr std::uint16_t TOO_BIG = 1009;
}  // namespace ws_close

// Turns the bytes a client sends into its messages and control frames, with
// the checks the protocol asks of a server: every frame masked, no extension
// bits, known opcodes, lengths in their shortest form, control frames short
// and whole, continuations only inside a message, text in UTF-8, close codes
// and reasons well formed, no message beyond `max_message`. A failure is
// final: every later call reports it again.
//
// Bytes are received straight into the reader (`space`, then `received`);
// a payload `next` hands out stays valid until the next call of either.
class WsFrameReader {
  public:
    enum class Kind : std::uint8_t { NeedMore, Message, Ping, Pong, Close, Failed };
    struct Item {
        Kind kind = Kind::NeedMore;
        std::span<const std::uint8_t> payload;  // a message's, a ping's or a pong's
        bool text = false;                      // Message: sent as text
        // Close: the peer's code (0 when it gave none). Failed: the code to
        // close the connection with.
        std::uint16_t code = 0;
        const char* error = nullptr;  // Failed: what was wrong
    };

    // What a receive is offered at least: a burst of small messages takes one.
    static constexpr std::size_t MIN_RECEIVE = 2048;
    // Buffers grown beyond this for a large message are given back after it.
    static constexpr std::size_t SHRINK_ABOVE = 16384;

    explicit WsFrameReader(std::size_t max_message) : max_message_(max_message) {}

    // Room to receive into: at least MIN_RECEIVE bytes.
    std::span<std::uint8_t> space();
    // `n` bytes were received into `space()`.
    void received(std::size_t n) { end_ += n; }

    // The next message or control frame from what was received.
    Item next();

    // Received bytes not handed out yet.
    std::size_t buffered() const { return end_ - start_; }

  private:
    Item fail(std::uint16_t code, const char* why);

    std::vector<std::uint8_t> buf_;
    std::size_t start_ = 0;   // first byte not handed out
    std::size_t end_ = 0;     // end of what was received
    std::size_t needed_ = 0;  // bytes from start_ the frame under way takes, once known
    std::size_t max_message_;
    // A message sent in several frames: what came so far.
    std::vector<std::uint8_t> message_;
    bool in_message_ = false;
    bool message_text_ = false;
    bool message_done_ = false;  // handed out: cleared at the next call
    Item failed_;
};

}  // namespace zibble
