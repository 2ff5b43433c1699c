#pragma once

// Reason strings and the texts players see for them.

#include <string>
#include <string_view>

namespace zibble::Protocol {

// The reason an S_ERROR code stands for; "bad_request" for unknown codes.
std::string_view reason_for_error(int code);

// The player text of a reason; any other string is returned unchanged.
std::string reason_text(std::string_view reason);

// The default message of an error code. Codes E_BAD_REQUEST, E_KICKED and
// unknown codes give `fallback` when it is not empty.
std::string error_text(int code, std::string_view fallback = "");

}  // namespace zibble::Protocol
