/*
 * Keeps credentials in the session's secret service through libsecret, or in the owner-only file.
 * The constructor asks once whether the service runs, and load(), store() and erase() follow that
 * answer for the object's whole life. A service that stops later therefore makes calls fail
 * instead of moving them to the file. The libsecret calls are synchronous and block the calling
 * thread until the service answers.
 */
#include "platform/secrets/desktop_credential_store.h"

#include <libsecret/secret.h>

#include <cstdlib>

namespace zibble {
namespace {

const SecretSchema* schema() {
    // The "key" attribute tells entries apart. Loading, storing and erasing must all pass this
    // schema and attribute to meet the same entry.
    static const SecretSchema s = {"org.zibbleroom.Credential",
                                   SECRET_SCHEMA_NONE,
                                   {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"NULL", static_cast<SecretSchemaAttributeType>(0)}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// Asks the session bus, briefly, whether a secret service runs now; never
// starts a bus or a service.
bool secret_service_running() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Without an address GIO may try to launch a bus itself, so unset and empty both end the
    // question here.
    if (!bus || !*bus) return false;
    GError* err = nullptr;
    GDBusConnection* conn = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!conn) {
        if (err) g_error_free(err);
        return false;
    }
    // Asks the bus who owns the name instead of calling the service, which could start it. The
    // wait is capped at 500 milliseconds, and a timeout gives no reply and so counts as not
    // running.
    GVariant* reply = g_dbus_connection_call_sync(
        conn, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, &err);
    bool running = false;
    if (reply) {
        // GVariant writes a gboolean, which is an int and wider than bool, so it needs a variable
        // of its own.
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        running = owned;
        g_variant_unref(reply);
    }
    if (err) g_error_free(err);
    g_object_unref(conn);
    return running;
}

}  // namespace

DesktopCredentialStore::DesktopCredentialStore(std::string fallback_file)
    : secret_service_(secret_service_running()), file_(std::move(fallback_file)) {}

DesktopCredentialStore::~DesktopCredentialStore() = default;

std::optional<std::string> DesktopCredentialStore::load(std::string_view key) {
    if (!secret_service_) return file_.load(key);
    const std::string k(key);
    GError* err = nullptr;
    // The attribute list ends at the null. A missing entry and a failed lookup both give null and
    // so answer nullopt.
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &err, "key", k.c_str(), nullptr);
    if (err) g_error_free(err);
    if (!secret) return std::nullopt;
    std::string out = secret;
    // Memory from libsecret needs its own free function, after the copy above.
    secret_password_free(secret);
    return out;
}

bool DesktopCredentialStore::store(std::string_view key, std::string_view secret) {
    if (!secret_service_) return file_.store(key, secret);
    const std::string k(key), s(secret);
    GError* err = nullptr;
    // Storing under a key that exists replaces its entry.
    const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT,
                                                   "Zibble Room player credential", s.c_str(),
                                                   nullptr, &err, "key", k.c_str(), nullptr);
    if (err) g_error_free(err);
    return ok;
}

bool DesktopCredentialStore::erase(std::string_view key) {
    if (!secret_service_) return file_.erase(key);
    const std::string k(key);
    GError* err = nullptr;
    // The call's own result is also false when nothing matched, so only the error decides.
    secret_password_clear_sync(schema(), nullptr, &err, "key", k.c_str(), nullptr);
    const bool ok = err == nullptr;  // nothing stored counts as erased
    if (err) g_error_free(err);
    return ok;
}

}  // namespace zibble
