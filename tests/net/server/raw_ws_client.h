#pragma once

// A hand-driven WebSocket client over a plain socket (see RawWsSocket) that
// also reads the server's frames: binary messages into `got`, pongs counted.

#include <cstdint>
#include <string>
#include <vector>

#include "server_messages.h"
#include "support/raw_ws_socket.h"

namespace zibble::test {

class RawWsClient : public RawWsSocket {
  public:
    using RawWsSocket::RawWsSocket;

    // One masked frame with `opcode` (0x2 binary, 0x9 ping, 0xA pong), FIN set.
    static std::string frame(uint8_t opcode, const std::vector<uint8_t>& payload) {
        return RawWsSocket::frame(0x80 | opcode, std::string(payload.begin(), payload.end()));
    }
    void send_binary(const std::vector<uint8_t>& message) { write_all(frame(0x2, message)); }

    ServerMessages got;
    int pongs = 0;
    bool close_frame = false;

  private:
    // The server's frames: binary messages into `got`, pongs and the close noted.
    void took(std::string& bytes) override {
        std::size_t at = 0;
        for (;;) {
            if (bytes.size() - at < 2) break;
            const auto b0 = static_cast<uint8_t>(bytes[at]);
            const auto b1 = static_cast<uint8_t>(bytes[at + 1]);
            std::size_t len = b1 & 0x7F;
            std::size_t head = 2;
            if (len == 126) {
                if (bytes.size() - at < 4) break;
                len = (static_cast<uint8_t>(bytes[at + 2]) << 8) |
                      static_cast<uint8_t>(bytes[at + 3]);
                head = 4;
            } else if (len == 127) {
                if (bytes.size() - at < 10) break;
                len = 0;
                for (int i = 0; i < 8; ++i)
                    len = (len << 8) | static_cast<uint8_t>(bytes[at + 2 + i]);
                head = 10;
            }
            if (bytes.size() - at < head + len) break;
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at + head);
            const int opcode = b0 & 0x0F;
            if (opcode == 0x2) got.take(Protocol::ByteSpan(p, len));
            if (opcode == 0xA) ++pongs;
            if (opcode == 0x8) close_frame = true;
            at += head + len;
        }
        bytes.erase(0, at);
    }
};

}  // namespace zibble::test
