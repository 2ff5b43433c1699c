/*
 * Reads a URL into a libcurl handle, which frees itself on each return, then copies the parts out
 * one by one: scheme and host are required, the others fall back to defaults.
 */
#include "platform/http/url.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

namespace zibble {

namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// One part of the URL, or nothing when it has none.
std::optional<std::string> part(CURLU* u, CURLUPart which) {
    char* value = nullptr;
    if (curl_url_get(u, which, &value, 0) != CURLUE_OK || !value) return std::nullopt;
    std::string out(value);
    // libcurl allocated the string for the caller, so it is released here once copied.
    curl_free(value);
    return out;
}

}  // namespace

std::optional<UrlParts> parse_url(std::string_view text) {
    std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
    if (!u) return std::nullopt;
    const std::string s(text);
    // Without the flag libcurl refuses schemes it has no support for.
    if (curl_url_set(u.get(), CURLUPART_URL, s.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    UrlParts out;
    auto scheme = part(u.get(), CURLUPART_SCHEME);
    auto host = part(u.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty()) return std::nullopt;
    out.scheme = *scheme;
    out.host = *host;
    if (auto port = part(u.get(), CURLUPART_PORT)) out.port = std::atoi(port->c_str());
    out.path = part(u.get(), CURLUPART_PATH).value_or("/");
    out.query = part(u.get(), CURLUPART_QUERY).value_or("");
    out.has_user =
        part(u.get(), CURLUPART_USER).has_value() || part(u.get(), CURLUPART_PASSWORD).has_value();
    return out;
}

}  // namespace zibble
