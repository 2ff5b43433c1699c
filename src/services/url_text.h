#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/net_address.h"  // is_loopback_host

namespace zibble {

// Percent-encodes everything but the unreserved characters (letters, digits,
// "-", "_", ".", "~"), for a path segment or a query value.
std::string uri_encode(std::string_view text);
// Decodes %XX escapes and "+" as a space; a broken escape stays as it is.
std::string uri_decode(std::string_view text);
// The decoded value of a parameter of a query string ("?a=1&b=2" or "a=1&b=2").
std::optional<std::string> query_value(std::string_view query, std::string_view name);

// The host of an "http://" or "https://" URL, lower-cased, without user,
// port or brackets; "" when the URL has neither scheme.
std::string url_host(std::string_view url);

}  // namespace zibble
