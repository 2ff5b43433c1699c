/*
 * Answers bridge calls from tables in memory and keeps the scripts and plugin calls it was given
 * for a test to look at afterwards.
 */
#include "platform/sys/fakes/bridge_fakes.h"

namespace zibble {

Json FakeWebPage::eval(std::string_view script) {
    scripts.emplace_back(script);
    // Rules are tried in the order they were added, so a broad text added early hides a narrower
    // one after it.
    for (const Rule& r : rules_) {
        if (script.find(r.contains) != std::string_view::npos) return r.value;
    }
    return nullptr;
}

bool FakeNativePlugin::has_method(std::string_view method) const {
    return methods_.find(method) != methods_.end();
}

Json FakeNativePlugin::call(std::string_view method, const std::vector<std::string>& args) {
    // Recorded before the lookup, so a call to an undefined method, which answers null, shows up
    // in the list too.
    calls.push_back({std::string(method), args});
    auto it = methods_.find(method);
    return it == methods_.end() ? Json(nullptr) : it->second(args);
}

NativePlugin* FakeNativePlugins::find(std::string_view name) {
    auto it = plugins_.find(name);
    return it == plugins_.end() ? nullptr : it->second;
}

std::optional<std::string> MemoryCredentialStore::load(std::string_view key) {
    if (!present) return std::nullopt;
    auto it = secrets.find(key);
    if (it == secrets.end()) return std::nullopt;
    return it->second;
}

bool MemoryCredentialStore::store(std::string_view key, std::string_view secret) {
    if (!present) return false;
    secrets[std::string(key)] = std::string(secret);
    return true;
}

bool MemoryCredentialStore::erase(std::string_view key) {
    if (!present) return false;
    // A missing key still counts as erased; false is kept for a store that is not present.
    auto it = secrets.find(key);
    if (it != secrets.end()) secrets.erase(it);
    return true;
}

}  // namespace zibble
