#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/bridges.h"

namespace zibble {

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

}  // namespace zibble
