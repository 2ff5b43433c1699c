/*
 * Works out the room server's address first and derives the player API's base from it, with a
 * command-line argument overriding either step. The page is asked for its location only in a web
 * build, and the rest is plain text work on addresses.
 */
#include "app/server_address.h"

#include "core/game_config.h"
#include "platform/sys/bridges.h"
#include "services/launch_args.h"
#include "services/url_text.h"

namespace zibble {
namespace {

// An answer that is not a string becomes empty text, which for the host leads on to the default
// address.
std::string page_text(WebPage& page, std::string_view script) {
    const Json answer = page.eval(script);
    return answer.is_string() ? answer.get<std::string>() : std::string();
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string detect_server_url(const std::vector<std::string>& args, const FeatureTags& features,
                              WebPage& page, std::string_view default_url) {
    if (auto url = server_url_arg(args)) return *url;
    if (features.has("web") && page.available()) {
        const std::string url = server_url_for_page(page_text(page, "window.location.protocol"),
                                                    page_text(page, "window.location.host"));
        if (!url.empty()) return url;
    }
    return std::string(default_url);
}

std::string server_url_for_page(std::string_view protocol, std::string_view host) {
    if (host.empty()) return "";
    if (starts_with(host, "localhost") || starts_with(host, "127.")) {
        // The page's port is dropped for the room server's own: "localhost:8080" keeps only
        // "localhost", then NET_PORT is added.
        const std::string_view name = host.substr(0, host.find(':'));
        return "ws://" + std::string(name) + ":" + std::to_string(GameConfig::NET_PORT);
    }
    // Here the host keeps its port, because the room server is reached through the page's own
    // server.
    return std::string(protocol == "https:" ? "wss://" : "ws://") + std::string(host) + "/ws";
}

std::string api_origin_of(std::string_view server_url) {
    std::string base;
    if (starts_with(server_url, "wss://")) {
        base = "https://" + std::string(server_url.substr(6));
    } else if (starts_with(server_url, "ws://")) {
        base = "http://" + std::string(server_url.substr(5));
    } else {
        base = std::string(server_url);
    }
    const std::size_t scheme = base.find("//");
    const std::size_t from = scheme == std::string::npos ? 0 : scheme + 2;
    const std::size_t slash = base.find('/', from);
    if (slash != std::string::npos) base.erase(slash);
    return base;
}

std::string api_base_for(const std::vector<std::string>& args, std::string_view server_url) {
    if (auto base = api_base_arg(args)) return *base;
    return api_origin_of(server_url);
}

bool base_sends_in_clear(std::string_view base) {
    return starts_with(base, "http://") && !is_loopback_host(url_host(base));
}

}  // namespace zibble
