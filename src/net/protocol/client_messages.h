#pragma once

// The client's messages: the join, the 10-byte input and the one-byte
// requests, with the builders the client sends and the readers the server uses.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/protocol/buffer.h"
#include "net/protocol/constants.h"

namespace zibble::Protocol {

// The complete C_JOIN: version, action, mode, skin (non-negative remainder
// modulo 256), the first four characters of normalize_code(code), the name
// as clean_name(name) in at most MAX_NAME_BYTES, emote and quip as opt8, the
// reconnect token, and, from version 3 on, the player-API id and token (at
// most 64 and 160 bytes; empty when the player has none).
Bytes make_join(int action, std::string_view code, int mode, std::string_view name, int skin,
                int emote = -1, int quip = -1, uint32_t token = 0, std::string_view player_id = "",
                std::string_view player_token = "", int version = VERSION);

// What a join carries, as read from the wire. The server applies its own
// rules afterwards (version range, clean_name, normalize_code, the skin
// modulo the skin count, trimming the identity, the mode fallback).
struct JoinRequest {
    int version = 0;
    int action = 0;
    int mode = 0;
    int skin = 0;               // the raw byte
    std::string code;           // read_code of the code field, not normalised
    std::string name;           // as sent (ill-formed UTF-8 replaced), not cleaned
    int emote = -1;             // -1 when none or missing
    int quip = -1;              // -1 when none or missing
    uint32_t token = 0;         // 0 when missing
    bool has_identity = false;  // both identity strings were complete
    std::string player_id;
    std::string player_token;
};

enum class JoinParse {
    Ok,
    ShortHead,  // fewer than 9 bytes after the type byte: nothing was read
    BadName,    // the name was cut short; the head fields (version to code) are filled
};

// Reads a whole C_JOIN packet (type byte included; it is not checked).
// Emote and quip are read only when at least two bytes remain after the
// name, the token only when four remain, and the identity only when both of
// its strings parse; missing trailing fields keep their defaults.
JoinParse decode_join(ByteSpan packet, JoinRequest& out);

// The 10-byte C_INPUT: sequence (low 16 bits), q_angle(angle), boost, render
// delay in milliseconds (rounded, clamped to 0..65535) and the low 16 bits of
// the newest snapshot tick.
Bytes make_input(int64_t seq, double angle, bool boost, double render_delay_ms = 0.0,
                 int64_t snapshot_tick = 0);

struct InputMessage {
    uint16_t seq = 0;
    int16_t angle_q = 0;  // the quantised angle
    double angle = 0.0;   // dq_angle of it, radians
    bool boost = false;   // the boost byte is not 0
    uint16_t render_delay_ms = 0;
    uint16_t snapshot_ack = 0;
};

// A C_INPUT of exactly INPUT_BYTES with the right type byte, else nothing.
std::optional<InputMessage> decode_input(ByteSpan packet);

// The single message-id byte (C_RESPAWN, C_LEAVE, C_RESYNC, C_NUKE).
inline Bytes make_simple(uint8_t message_id) {
    return Bytes{message_id};
}

}  // namespace zibble::Protocol
