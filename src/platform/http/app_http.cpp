/*
 * Keeps the client in a function-local static that app_http() fills on demand, also after a reset;
 * polling without one does nothing.
 */
#include "platform/http/app_http.h"

#include <memory>

namespace zibble {
namespace {

std::unique_ptr<http::HttpClient>& holder() {
    static std::unique_ptr<http::HttpClient> client;
    return client;
}

}  // namespace

http::HttpClient& app_http() {
    auto& c = holder();
    if (!c) c = std::make_unique<http::HttpClient>();
    return *c;
}

void poll_app_http() {
    if (auto& c = holder()) c->poll();
}

void reset_app_http() {
    holder().reset();
}

}  // namespace zibble
