#pragma once

#include <memory>

#include "platform/secrets/desktop_credential_store.h"
#include "platform/sys/bridges.h"

namespace zibble {

class Window;

// The desktop's bridges, installed while this object lives: the clipboard and
// links through SDL, the window's display, credentials in the desktop credential store; no web
// page, no plugin, no vibration.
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
