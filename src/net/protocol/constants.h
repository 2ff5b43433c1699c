#pragma once

// The room protocol's numbers: versions, message ids, event kinds, flag bits,
// scales, limits, transport buffer sizes, error codes and reason strings.
// Both ends of a connection read them from here.

#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string_view>

namespace zibble::Protocol {

// --- Versions and identity limits -------------------------------------------------------------

inline constexpr int VERSION = 4;      // spoken by this build and put into its join
inline constexpr int MIN_VERSION = 4;  // oldest join version the server accepts
inline constexpr int MAX_PLAYER_ID_BYTES = 64;
inline constexpr int MAX_PLAYER_TOKEN_BYTES = 160;

// --- Channels ---------------------------------------------------------------------------------

inline constexpr int CH_RELIABLE = 0;  // reliable, ordered
inline constexpr int CH_SNAPSHOT = 1;  // unreliable, ordered; only where the transport offers it

// --- Client messages --------------------------------------------------------------------------

inline constexpr uint8_t C_JOIN = 1;
inline constexpr uint8_t C_INPUT = 2;
inline constexpr uint8_t C_RESPAWN = 3;
inline constexpr uint8_t C_LEAVE = 4;
inline constexpr uint8_t C_RESYNC = 5;
inline constexpr uint8_t C_NUKE = 6;
inline constexpr std::size_t INPUT_BYTES = 10;  // exact size of a C_INPUT message
inline constexpr std::size_t MAX_JOIN_BYTES = 291;

// --- Server messages --------------------------------------------------------------------------

inline constexpr uint8_t S_WELCOME = 10;
inline constexpr uint8_t S_PELLETS = 11;
inline constexpr uint8_t S_SNAPSHOT = 12;  // the only server message without a sequence number
inline constexpr uint8_t S_EVENTS = 13;
inline constexpr uint8_t S_LEADERBOARD = 14;
inline constexpr uint8_t S_ERROR = 15;
inline constexpr uint8_t S_SERVER_RESTART = 16;

// Bytes before the body of a sequenced server message: type, uint16 sequence number.
inline constexpr std::size_t RELIABLE_HEAD_BYTES = 3;
// Size of the welcome's fixed part between the sequence number and the first snake record.
inline constexpr std::size_t WELCOME_FIXED_BYTES = 34;
// Size of the snapshot's per-player head after the type byte, before the hunter ids.
inline constexpr std::size_t SNAPSHOT_HEAD_BYTES = 13;

// --- Join actions -----------------------------------------------------------------------------

inline constexpr int ACTION_CREATE = 0;  // make a new room
inline constexpr int ACTION_JOIN = 1;    // enter an existing room by code
inline constexpr int ACTION_REJOIN = 2;  // come back by code with the reconnect token

// --- Event kinds (entries of S_EVENTS) --------------------------------------------------------

inline constexpr uint8_t EV_PELLET_ADD = 1;
inline constexpr uint8_t EV_PELLET_EAT = 2;
inline constexpr uint8_t EV_PELLET_REMOVE = 3;
inline constexpr uint8_t EV_SNAKE_SPAWN = 4;
inline constexpr uint8_t EV_SNAKE_DIE = 5;
inline constexpr uint8_t EV_SNAKE_REMOVE = 6;
inline constexpr uint8_t EV_REVENGE = 7;
inline constexpr uint8_t EV_NEMESIS = 8;
inline constexpr uint8_t EV_ROUND = 9;
inline constexpr uint8_t EV_PICKUP_ADD = 10;
inline constexpr uint8_t EV_PICKUP_TAKE = 11;
inline constexpr uint8_t EV_PICKUP_REMOVE = 12;
inline constexpr uint8_t EV_POWER_START = 13;
inline constexpr uint8_t EV_POWER_END = 14;
inline constexpr uint8_t EV_PUNCH = 15;
inline constexpr uint8_t EV_NUKE = 16;

// --- Flag bits --------------------------------------------------------------------------------

// Snapshot entry flags.
inline constexpr uint8_t F_ALIVE = 1;        // position, angle and mass follow
inline constexpr uint8_t F_BOOST = 2;        // boosting (only with F_ALIVE)
inline constexpr uint8_t F_SHIELD = 4;       // spawn shield (only with F_ALIVE)
inline constexpr uint8_t F_MASS_COARSE = 8;  // mass in whole units, not tenths
inline constexpr uint8_t F_POWERS = 16;      // a powers block without durations follows
// Snapshot local flags.
inline constexpr uint8_t LF_NUKE_READY = 1;
// Snake record bits.
inline constexpr uint8_t B_BOT = 1;
inline constexpr uint8_t B_ALIVE = 2;  // the body follows non-empty
inline constexpr uint8_t B_BOOST = 4;
inline constexpr uint8_t B_SHIELD = 8;

// --- Scales and limits ------------------------------------------------------------------------

inline constexpr double POS_SCALE = 2.0;  // positions travel in half world units
inline constexpr double ANGLE_SCALE = 32767.0 / std::numbers::pi;
inline constexpr int MAX_NAME_BYTES = 48;
inline constexpr int MAX_NAME_CHARS = 16;
inline constexpr int PELLETS_PER_CHUNK = 1500;
inline constexpr std::size_t PELLET_BYTES = 15;
inline constexpr int MAX_BODY_POINTS = 1200;  // readers refuse more than twice this
inline constexpr int MAX_RANKING = 12;
inline constexpr int MAX_FINAL_RANKING = 255;
inline constexpr int MAX_HUMANS = 12;
inline constexpr int MAX_POWERS = 4;
inline constexpr int MAX_HUNTERS = 16;              // hunters listed in one snapshot
inline constexpr double COARSE_MASS = 6500.0;       // from here on snapshots send whole units
inline constexpr std::size_t EVENTS_CHUNK = 16384;  // an events chunk closes at this body size
inline constexpr int EVENTS_PER_CHUNK = 65000;      // ... or at this many entries
inline constexpr std::size_t SNAKE_RECORD_MIN_BYTES = 21;
inline constexpr std::size_t PICKUP_BYTES = 9;
inline constexpr std::string_view ROOM_CODE_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr std::string_view UPDATE_TEXT =
    "A new version is available \xE2\x80\x94 restart the app to update.";

// --- Transport buffer sizes, per connection, set before it opens ------------------------------

inline constexpr std::size_t CLIENT_INBOUND_BUFFER = 4 * 1024 * 1024;
inline constexpr std::size_t CLIENT_OUTBOUND_BUFFER = 64 * 1024;
inline constexpr std::size_t CLIENT_MAX_QUEUED = 16384;
inline constexpr std::size_t SERVER_INBOUND_BUFFER = 64 * 1024;
inline constexpr std::size_t SERVER_OUTBOUND_BUFFER = 512 * 1024;
inline constexpr std::size_t SERVER_MAX_QUEUED = 4096;

// --- Error codes (S_ERROR) --------------------------------------------------------------------

inline constexpr int E_ROOM_NOT_FOUND = 1;
inline constexpr int E_ROOM_FULL = 2;
inline constexpr int E_BAD_VERSION = 3;
inline constexpr int E_BAD_REQUEST = 4;
inline constexpr int E_SERVER_FULL = 5;
inline constexpr int E_KICKED = 6;
inline constexpr int E_KICKED_IDLE = 7;
inline constexpr int E_ROOM_CLOSED = 8;
inline constexpr int E_SERVER_RESTARTING = 9;

// --- Reason strings ---------------------------------------------------------------------------

inline constexpr std::string_view R_SERVER_RESTART = "server_restart";
inline constexpr std::string_view R_NETWORK = "network";
inline constexpr std::string_view R_RECONNECT_FAILED = "reconnect_failed";
inline constexpr std::string_view R_UNREACHABLE = "unreachable";
inline constexpr std::string_view R_ROOM_NOT_FOUND = "room_not_found";
inline constexpr std::string_view R_ROOM_FULL = "room_full";
inline constexpr std::string_view R_ROOM_CLOSED = "room_closed";
inline constexpr std::string_view R_VERSION = "version";
inline constexpr std::string_view R_SERVER_FULL = "server_full";
inline constexpr std::string_view R_KICKED = "kicked";
inline constexpr std::string_view R_KICKED_IDLE = "kicked_idle";
inline constexpr std::string_view R_BAD_REQUEST = "bad_request";

}  // namespace zibble::Protocol
