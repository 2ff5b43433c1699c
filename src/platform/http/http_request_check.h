#pragma once

#include "platform/http/http_client.h"

namespace zibble::http {

// Whether a request may be sent: an http:// or https:// URL, and no line
// break in the URL or any header, no header name with ':' or a blank.
bool request_acceptable(const Request& request);

}  // namespace zibble::http
