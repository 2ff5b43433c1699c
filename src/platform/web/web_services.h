#pragma once

#include <memory>

#include "platform/sys/bridges.h"

namespace zibble {

class Window;

// The web build's bridges, installed while this object lives: the page itself
// (JavaScript evaluation), the page's clipboard, links in a new tab, the
// browser's vibration, the canvas as the display, no plugin, and no
// protected credential storage (the player's token stays in its file). The
// feature tags add "web_ios", "web_android" and "web_mobile" from the
// browser's user agent.
class WebServices {
  public:
    explicit WebServices(const Window& window);
    ~WebServices();
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    PlatformServices previous_;
};

}  // namespace zibble
