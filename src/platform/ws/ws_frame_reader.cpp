/*
 * Cuts a received byte stream into WebSocket messages and control frames, accepting only masked
 * frames, as clients send them. space() offers room at the end of one buffer, and next() parses
 * from its front, answering an empty item while a frame is incomplete. Payloads are views into the
 * buffer or the gathered message, so they must be used before either method is called again. The
 * first failure is kept and repeated by each later next(), since a broken stream has no frame
 * boundary to resume from.
 */
#include "platform/ws/ws_frame_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/utf8.h"

namespace zibble {

namespace {

// The codes a peer may close with (the reserved and the unassigned ones
// excepted).
bool valid_close_code(std::uint16_t code) {
    if (code >= 1000 && code <= 1003) return true;
    if (code >= 1007 && code <= 1013) return true;
    return code >= 3000 && code <= 4999;
}

bool valid_text(std::span<const std::uint8_t> bytes) {
    return is_valid_utf8(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void unmask(std::uint8_t* p, std::size_t n, const std::uint8_t* key) {
    for (std::size_t i = 0; i < n; ++i)
        p[i] ^= key[i & 3];
}

}  // namespace

std::span<std::uint8_t> WsFrameReader::space() {
    // With nothing left over, writing starts at the front again without a copy.
    if (start_ == end_) {
        start_ = end_ = 0;
        if (buf_.size() > SHRINK_ABOVE) {  // after a large message
            buf_.resize(MIN_RECEIVE);
            buf_.shrink_to_fit();
        }
    }
    const std::size_t want = buffered() + MIN_RECEIVE;
    if (buf_.size() - start_ < want) {
        // What is left of a frame moves to the front; the buffer grows by
        // doubling, up to what the frame under way takes.
        if (start_ > 0) {
            std::memmove(buf_.data(), buf_.data() + start_, buffered());
            end_ -= start_;
            start_ = 0;
        }
        // Doubling ties the growth to bytes that have arrived, not to the length a header
        // announces: a buffer of 8,192 with a frame that takes 1,000,000 grows to 16,384, or to
        // want if that is more. While needed_ is 0, want alone decides.
        if (buf_.size() < want) buf_.resize(std::max(want, std::min(2 * buf_.size(), needed_)));
    }
    return {buf_.data() + end_, buf_.size() - end_};
}

WsFrameReader::Item WsFrameReader::fail(std::uint16_t code, const char* why) {
    failed_.kind = Kind::Failed;
    failed_.code = code;
    failed_.error = why;
    return failed_;
}

WsFrameReader::Item WsFrameReader::next() {
    if (failed_.kind == Kind::Failed) return failed_;
    // The message handed out last was a view of message_, so it can be cleared only now.
    if (message_done_) {
        message_done_ = false;
        message_.clear();
        if (message_.capacity() > SHRINK_ABOVE) message_.shrink_to_fit();
    }
    for (;;) {
        needed_ = 0;
        const std::size_t have = buffered();
        if (have < 2) return {};
        const std::uint8_t* p = buf_.data() + start_;
        const bool fin = (p[0] & 0x80) != 0;
        const std::uint8_t op = p[0] & 0x0F;
        const bool control = (op & 0x8) != 0;
        if ((p[0] & 0x70) != 0) return fail(ws_close::PROTOCOL_ERROR, "reserved bits set");
        if ((p[1] & 0x80) == 0) return fail(ws_close::PROTOCOL_ERROR, "unmasked frame");
        if (control) {
            if (op != ws_opcode::CLOSE && op != ws_opcode::PING && op != ws_opcode::PONG)
                return fail(ws_close::PROTOCOL_ERROR, "unknown opcode");
            if (!fin) return fail(ws_close::PROTOCOL_ERROR, "fragmented control frame");
        } else if (op == ws_opcode::CONTINUATION) {
            if (!in_message_)
                return fail(ws_close::PROTOCOL_ERROR, "continuation out of a message");
        } else if (op == ws_opcode::TEXT || op == ws_opcode::BINARY) {
            if (in_message_) return fail(ws_close::PROTOCOL_ERROR, "new message inside a message");
        } else {
            return fail(ws_close::PROTOCOL_ERROR, "unknown opcode");
        }
        const std::uint8_t short_length = p[1] & 0x7F;
        // Two bytes, four for the masking key, and 2 or 8 more for an extended length: 6, 8 or 14
        // in all.
        std::size_t header = 2 + 4;
        if (short_length == 126) header += 2;
        if (short_length == 127) header += 8;
        if (have < header) {
            needed_ = header;
            return {};
        }
        std::uint64_t length = short_length;
        if (short_length == 126) {
            length = (std::uint64_t{p[2]} << 8) | p[3];
            if (length < 126)
                return fail(ws_close::PROTOCOL_ERROR, "length not in its shortest form");
        } else if (short_length == 127) {
            length = 0;
            for (int k = 0; k < 8; ++k)
                length = (length << 8) | p[2 + k];
            if (length >> 63) return fail(ws_close::PROTOCOL_ERROR, "length out of range");
            if (length <= 0xFFFF)
                return fail(ws_close::PROTOCOL_ERROR, "length not in its shortest form");
        }
        if (control && length > 125)
            return fail(ws_close::PROTOCOL_ERROR, "control frame too long");
        const std::size_t so_far = in_message_ ? message_.size() : 0;
        // Judged from the header, before the payload is waited for. With a limit of 1,000 and 700
        // bytes gathered, a fragment of 400 is refused, as 400 > 300. The subtraction avoids the
        // overflow that adding a huge length could cause, and earlier fragments passed this check,
        // so so_far stays within the limit.
        if (!control && length > max_message_ - so_far)
            return fail(ws_close::TOO_BIG, "message too big");
        const std::size_t size = static_cast<std::size_t>(length);
        if (have - header < size) {
            needed_ = header + size;
            return {};
        }
        std::uint8_t* payload = buf_.data() + start_ + header;
        // The key is the last four bytes of the header. Unmasking waits until the whole frame is
        // there, so it happens once per frame; a second pass would mask the bytes again.
        unmask(payload, size, payload - 4);
        start_ += header + size;
        const std::span<const std::uint8_t> bytes(payload, size);

        Item item;
        // Control frames may come between the fragments of a message, so they leave message_ and
        // in_message_ alone.
        if (op == ws_opcode::PING || op == ws_opcode::PONG) {
            item.kind = op == ws_opcode::PING ? Kind::Ping : Kind::Pong;
            item.payload = bytes;
            return item;
        }
        if (op == ws_opcode::CLOSE) {
            if (size == 1) return fail(ws_close::PROTOCOL_ERROR, "close frame too short");
            // A close frame without a payload is valid and leaves item.code at its default. The
            // code is big-endian: 0x03 0xE8 gives 1000.
            if (size >= 2) {
                item.code = static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
                if (!valid_close_code(item.code))
                    return fail(ws_close::PROTOCOL_ERROR, "invalid close code");
                if (!valid_text(bytes.subspan(2)))
                    return fail(ws_close::PROTOCOL_ERROR, "close reason not UTF-8");
            }
            item.kind = Kind::Close;
            return item;
        }
        if (fin && !in_message_) {  // a message in one frame: handed out where it lies
            item.text = op == ws_opcode::TEXT;
            if (item.text && !valid_text(bytes))
                return fail(ws_close::BAD_PAYLOAD, "text not UTF-8");
            item.kind = Kind::Message;
            item.payload = bytes;
            return item;
        }
        if (!in_message_) {
            in_message_ = true;
            // Kept from the first fragment, because continuation frames do not say whether the
            // message is text.
            message_text_ = op == ws_opcode::TEXT;
        }
        message_.insert(message_.end(), bytes.begin(), bytes.end());
        if (!fin) continue;
        in_message_ = false;
        message_done_ = true;
        // Checked on the whole message, since a character may be split between two fragments.
        if (message_text_ && !valid_text(message_))
            return fail(ws_close::BAD_PAYLOAD, "text not UTF-8");
        item.kind = Kind::Message;
        item.text = message_text_;
        item.payload = message_;
        return item;
    }
}

}  // namespace zibble
