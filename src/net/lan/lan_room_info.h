#pragma once

#include <string>

#include "core/game_config.h"

namespace zibble {

// One room found on the local network by a discovery reply.
struct LanRoomInfo {
    std::string ip;    // the reply's source address
    int port = 0;      // the room server's port, 1..65535
    std::string code;  // the room code, ROOM_CODE_LEN characters
    Mode mode = Mode::ENDLESS;
    int players = 0;              // humans in the room, 0..99
    int max = 12;                 // human capacity, 1..99
    std::string host = "Player";  // the host's cleaned name
    int v = 0;                    // the host's protocol version
    bool compatible = false;
    bool operator==(const LanRoomInfo&) const = default;
};

}  // namespace zibble
