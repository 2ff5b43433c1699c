#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/bridges.h"

namespace zibble {

class Window;

// Credentials in the desktop's secret store (the Secret Service of the
// session bus), used only when a session bus exists and a secret service is
// running on it at start-up; otherwise in an owner-only file.
class DesktopCredentialStore final : public CredentialStore {
  public:
    explicit DesktopCredentialStore(std::string fallback_file);
    ~DesktopCredentialStore() override;
    bool available() const override { return true; }
    std::optional<std::string> load(std::string_view key) override;
    bool store(std::string_view key, std::string_view secret) override;
    bool erase(std::string_view key) override;
    // Whether the secret service holds the credentials (else the file does).
    bool uses_secret_service() const { return secret_service_; }

  private:
    bool secret_service_ = false;
    OwnerOnlyFileStore file_;
};

// The desktop's bridges, installed while this object lives: the clipboard and
// links through SDL, the window's display, credentials as above; no web page,
// no plugin, no vibration.
class DesktopServices {
  public:
    explicit DesktopServices(const Window& window);
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    PlatformServices previous_;
};

}  // namespace zibble
