/*
 * Names the build's features, checks links, keeps credentials in a JSON file and holds the
 * process's one set of installed services. set_platform_services() swaps that set, and
 * platform_services() fills its null members with defaults. The file store caches nothing: each
 * call reads the whole document, and a change writes it back whole.
 */
#include "platform/sys/bridges.h"

#include <memory>

#include "platform/sys/files.h"

namespace zibble {

FeatureTags FeatureTags::of_this_build() {
    std::set<std::string> tags;
#if defined(__EMSCRIPTEN__)
    tags.insert("web");
#elif defined(__ANDROID__)
    tags.insert({"mobile", "android"});
#elif defined(__APPLE__) && defined(ZIBBLE_IOS)
    tags.insert({"mobile", "ios"});
#else
    // A packaged Linux desktop build ends up with "desktop", "linux", "pc" and "template".
    tags.insert({"desktop", "pc"});
#if defined(__linux__)
    tags.insert("linux");
#elif defined(_WIN32)
    tags.insert("windows");
#elif defined(__APPLE__)
    tags.insert("macos");
#endif
#endif
#if defined(ZIBBLE_DEDICATED_SERVER)
    tags.insert("dedicated_server");
#endif
#if defined(ZIBBLE_EXPORTED_BUILD)
    tags.insert("template");  // packaged for players, not a development run
#endif
    return FeatureTags(std::move(tags));
}

bool is_openable_link(std::string_view url) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web) return false;
    for (const char c : url) {
        // Plain char may be signed, and a UTF-8 byte such as 0xC3 would then be negative and pass
        // for a control character.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return url.size() > 8;
}

// ----- credentials in an owner-only file

Json OwnerOnlyFileStore::read() const {
    auto text = read_file(path_, 1u << 20);
    // A missing file, text that does not parse and a document that is no object all read as an
    // empty object.
    if (!text) return Json::object();
    auto doc = parse_json(*text);
    return doc && doc->is_object() ? *doc : Json::object();
}

bool OwnerOnlyFileStore::write(const Json& doc) const {
    return write_file_atomic(path_, to_json_text(doc), 0600);
}

std::optional<std::string> OwnerOnlyFileStore::load(std::string_view key) {
    const Json doc = read();
    const Json* v = json_member(doc, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

bool OwnerOnlyFileStore::store(std::string_view key, std::string_view secret) {
    Json doc = read();
    doc[std::string(key)] = std::string(secret);
    return write(doc);
}

bool OwnerOnlyFileStore::erase(std::string_view key) {
    Json doc = read();
    // Nothing stored counts as erased, and the file is not written.
    if (!doc.contains(key)) return true;
    doc.erase(std::string(key));
    return write(doc);
}

// ----- the installed services

namespace {

struct Defaults {
    NoWebPage web;
    NoNativePlugins native;
    LocalClipboard clipboard;
    NoLinkOpener links;
    NoVibrator vibrator;
    NoDisplayInfo display;
    std::unique_ptr<OwnerOnlyFileStore> credentials;
    FeatureTags features = FeatureTags::of_this_build();
};

Defaults& defaults() {
    static Defaults d;
    return d;
}

CredentialStore* default_credentials() {
    Defaults& d = defaults();
    // Made on first use: finding the user data folder touches the disk.
    if (!d.credentials) {
        d.credentials = std::make_unique<OwnerOnlyFileStore>(user_data_path("credentials.json"));
    }
    return d.credentials.get();
}

PlatformServices& installed() {
    static PlatformServices s;
    return s;
}

}  // namespace

const PlatformServices& platform_services() {
    PlatformServices& s = installed();
    Defaults& d = defaults();
    // The defaults are written into the installed set itself, so later calls find them there. They
    // are statics, so a set that was swapped out may keep pointing at them.
    if (!s.web) s.web = &d.web;
    if (!s.native) s.native = &d.native;
    if (!s.clipboard) s.clipboard = &d.clipboard;
    if (!s.links) s.links = &d.links;
    if (!s.vibrator) s.vibrator = &d.vibrator;
    if (!s.display) s.display = &d.display;
    if (!s.features) s.features = &d.features;
    // Called only when no store is installed; otherwise the user data folder is never looked up
    // here.
    if (!s.credentials) s.credentials = default_credentials();
    return s;
}

PlatformServices set_platform_services(const PlatformServices& services) {
    // Copied before the overwrite, so that the caller can put it back.
    PlatformServices previous = installed();
    installed() = services;
    return previous;
}

}  // namespace zibble
