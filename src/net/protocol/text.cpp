/*
 * Turns error codes and reason strings into the sentences players see. One constant table pairs
 * reasons with texts and is scanned by reason_text, while the two functions that take a code are
 * plain switches. error_text takes its wording from the shared constants, from that table or from
 * the caller's fallback. Nothing here keeps state, so the functions can be called in any order.
 */
#include "net/protocol/text.h"

#include <array>
#include <utility>

#include "net/protocol/constants.h"

namespace zibble::Protocol {

namespace {

// These texts are named because both the table and error_text use them; one definition keeps the
// two paths from drifting apart.
constexpr std::string_view kBadRequestText = "Could not join the room.";
constexpr std::string_view kKickedText = "Disconnected by the server.";
constexpr std::string_view kRoomNotFoundText = "Room not found. Check the code and try again!";
constexpr std::string_view kRoomFullText = "That room is full (12 players).";
constexpr std::string_view kServerFullText = "The server is busy. Try again in a minute.";

// The size is written out, so adding a row means raising the 12 as well; surplus rows do not
// compile.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kReasonTexts{{
    {R_SERVER_RESTART, "The game server is restarting for an update. Reconnecting..."},
    {R_NETWORK, "Connection lost. Reconnecting..."},
    {R_RECONNECT_FAILED, "Couldn't get back into the room. Check your internet and tap Rejoin."},
    {R_UNREACHABLE, "Can't reach the game server. Check your internet and try again."},
    {R_ROOM_NOT_FOUND, kRoomNotFoundText},
    {R_ROOM_FULL, kRoomFullText},
    {R_ROOM_CLOSED, "That room was closed."},
    {R_VERSION, UPDATE_TEXT},
    {R_SERVER_FULL, kServerFullText},
    {R_KICKED, kKickedText},
    {R_KICKED_IDLE, "You were away for a while, so you left the room. Tap Rejoin to hop back in!"},
    {R_BAD_REQUEST, kBadRequestText},
}};

}  // namespace

std::string_view reason_for_error(int code) {
    switch (code) {
        case E_ROOM_NOT_FOUND:
            return R_ROOM_NOT_FOUND;
        case E_ROOM_FULL:
            return R_ROOM_FULL;
        case E_BAD_VERSION:
            return R_VERSION;
        case E_BAD_REQUEST:
            return R_BAD_REQUEST;
        case E_SERVER_FULL:
            return R_SERVER_FULL;
        case E_KICKED:
            return R_KICKED;
        case E_KICKED_IDLE:
            return R_KICKED_IDLE;
        case E_ROOM_CLOSED:
            return R_ROOM_CLOSED;
        case E_SERVER_RESTARTING:
            return R_SERVER_RESTART;
        default:
            return R_BAD_REQUEST;
    }
}

std::string reason_text(std::string_view reason) {
    for (const auto& [r, text] : kReasonTexts)
        if (r == reason) return std::string(text);
    return std::string(reason);
}

std::string error_text(int code, std::string_view fallback) {
    switch (code) {
        case E_ROOM_NOT_FOUND:
            return std::string(kRoomNotFoundText);
        case E_ROOM_FULL:
            return std::string(kRoomFullText);
        case E_BAD_VERSION:
            return std::string(UPDATE_TEXT);
        case E_SERVER_FULL:
            return std::string(kServerFullText);
        case E_KICKED:
            return std::string(fallback.empty() ? kKickedText : fallback);
        // These three have no named constant, so they go by way of their reason: E_KICKED_IDLE
        // becomes R_KICKED_IDLE, whose table row holds the text. The fallback is ignored here.
        case E_KICKED_IDLE:
        case E_ROOM_CLOSED:
        case E_SERVER_RESTARTING:
            return reason_text(reason_for_error(code));
        // E_BAD_REQUEST has no case of its own and lands here.
        default:
            return std::string(fallback.empty() ? kBadRequestText : fallback);
    }
}

}  // namespace zibble::Protocol
