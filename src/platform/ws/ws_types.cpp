/*
 * Gives each WsError a fixed English phrase; the texts are string literals, so a caller may keep
 * the pointer, and a value outside the enum yields "error".
 */
#include "platform/ws/ws_types.h"

namespace zibble {

const char* ws_error_text(WsError e) {
    switch (e) {
        case WsError::Ok:
            return "ok";
        case WsError::Unconfigured:
            return "transport not configured";
        case WsError::UnknownPeer:
            return "unknown peer";
        case WsError::Closing:
            return "connection closing";
        case WsError::BufferFull:
            return "outbound buffer full";
        case WsError::QueueFull:
            return "too many queued packets";
    }
    return "error";
}

}  // namespace zibble
