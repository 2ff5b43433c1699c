#pragma once

// The bridges of the platform the client runs on, installed for the run:
// `AppServices services(window);`
#if defined(__EMSCRIPTEN__)
#include "platform/web/web_services.h"
namespace zibble {
using AppServices = WebServices;
}
#else
#include "platform/sdl/desktop_services.h"
namespace zibble {
using AppServices = DesktopServices;
}
#endif
