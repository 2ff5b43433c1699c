// Any bytes as what a client sends a server's WebSocket connection, in
// receives of sizes the input picks: the frame reader hands out nothing
// beyond its bounds, keeps what it was sent, and a failure stays final.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../fuzz_check.h"
#include "platform/ws/ws_frame_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::size_t max_message = std::size_t{1} << (data[0] % 17);  // 1 B to 64 KiB
    const std::size_t chunk = 1 + data[1];
    data += 2;
    size -= 2;
    zibble::WsFrameReader reader(max_message);
    using Kind = zibble::WsFrameReader::Kind;
    std::size_t at = 0;
    for (;;) {
        const auto item = reader.next();
        switch (item.kind) {
            case Kind::NeedMore: {
                if (at == size) return 0;
                auto room = reader.space();
                FUZZ_CHECK(room.size() >= zibble::WsFrameReader::MIN_RECEIVE);
                const std::size_t n = std::min({chunk, room.size(), size - at});
                std::memcpy(room.data(), data + at, n);
                reader.received(n);
                at += n;
                FUZZ_CHECK(reader.buffered() <= at);
                break;
            }
            case Kind::Message:
                FUZZ_CHECK(item.payload.size() <= max_message);
                break;
            case Kind::Ping:
            case Kind::Pong:
                FUZZ_CHECK(item.payload.size() <= 125);
                break;
            case Kind::Close:
                FUZZ_CHECK(item.code == 0 || (item.code >= 1000 && item.code < 5000));
                break;
            case Kind::Failed: {
                FUZZ_CHECK(item.error != nullptr);
                FUZZ_CHECK(item.code == 1002 || item.code == 1007 || item.code == 1009);
                const auto again = reader.next();
                FUZZ_CHECK(again.kind == Kind::Failed && again.code == item.code);
                return 0;
            }
        }
    }
}
