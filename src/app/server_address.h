#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zibble {

class FeatureTags;
class WebPage;

// Where the client finds the room server and the player API.

// The room server's address: the first "--server-url=" argument as given;
// else, in the web build, the page's own server (from its location); else
// `default_url`.
std::string detect_server_url(const std::vector<std::string>& args, const FeatureTags& features,
                              WebPage& page, std::string_view default_url);

// The room server behind a page served from `host` ("name:port") over
// `protocol` ("https:" or "http:"): the page's server at "/ws" ("wss://" over
// https); for a page on this machine ("localhost...", "127..."), the room
// server itself on its port. "" for an empty host.
std::string server_url_for_page(std::string_view protocol, std::string_view host);

// The player API's base: the first "--api-base=" argument without one
// trailing "/"; else the room server's origin, its scheme made http(s).
std::string api_base_for(const std::vector<std::string>& args, std::string_view server_url);

// The origin of a room server address: "wss://" becomes "https://", "ws://"
// becomes "http://", and the path goes.
std::string api_origin_of(std::string_view server_url);

// Whether requests to `base` would carry the player's token over the network
// unencrypted: plain http to a host that is not this machine.
bool base_sends_in_clear(std::string_view base);

}  // namespace zibble
