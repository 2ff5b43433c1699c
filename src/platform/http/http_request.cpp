// What both HTTP clients (libcurl natively, fetch in the web build) share:
// the request builders and the check of what may be sent.
#include <cctype>

#include "platform/http/http_client.h"
#include "platform/http/http_request_check.h"

namespace zibble::http {
namespace {

bool starts_with_nocase(const std::string& s, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

bool has_line_break(const std::string& s) {
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the
    // string would end before it.
    return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool valid_header(const Header& h) {
    // An empty value passes, an empty name does not; blanks are refused in the name alone.
    if (h.name.empty() || has_line_break(h.name) || has_line_break(h.value)) return false;
    return h.name.find(':') == std::string::npos && h.name.find(' ') == std::string::npos;
}

}  // namespace

bool request_acceptable(const Request& request) {
    if (!starts_with_nocase(request.url, "http://") && !starts_with_nocase(request.url, "https://"))
        return false;
    if (has_line_break(request.url)) return false;
    for (const auto& h : request.headers)
        if (!valid_header(h)) return false;
    return true;
}

Request Request::get(std::string url) {
    Request r;
    r.method = Method::Get;
    r.url = std::move(url);
    return r;
}

Request Request::post_json(std::string url, std::string json_text) {
    Request r;
    r.method = Method::Post;
    r.url = std::move(url);
    r.body = std::move(json_text);
    r.headers.push_back({"Content-Type", "application/json"});
    return r;
}

Request Request::patch_json(std::string url, std::string json_text) {
    // Shares the body and the JSON content type with POST, so only the method has to change.
    Request r = post_json(std::move(url), std::move(json_text));
    r.method = Method::Patch;
    return r;
}

Request Request::del(std::string url) {
    Request r;
    r.method = Method::Delete;
    r.url = std::move(url);
    return r;
}

}  // namespace zibble::http
