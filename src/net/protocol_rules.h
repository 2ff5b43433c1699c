#pragma once

// The few values of the game rules that the protocol itself depends on.
// They mirror the rules' own constants and enumerations; keep them equal.

namespace zibble::Protocol::rules {

inline constexpr int TICK_RATE = 60;
inline constexpr int NET_SNAPSHOT_RATE = 30;
inline constexpr int NET_INPUT_RATE = 30;
inline constexpr int ROOM_CODE_LEN = 4;
inline constexpr int ROUND_ENDED = 2;  // RoundState ENDED
inline constexpr int POWER_PUNCH = 4;  // PowerUp PUNCH

}  // namespace zibble::Protocol::rules
