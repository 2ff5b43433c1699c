#pragma once

#include <functional>
#include <string>
#include <vector>

#include "net/server/room_server_settings.h"

namespace zibble {

// Reads a variable of the environment; "" = unset.
using EnvLookup = std::function<std::string(const char* name)>;
// The process's environment.
std::string process_env(const char* name);

// The room server's settings from the program's arguments and environment,
// on top of `base` (a host's presets). Arguments after a "--" separator are
// read first, then the others; unknown ones are ignored:
//   --port=N          the port, only while none is set: the first non-zero
//                     one wins, and text without a number counts as 0
//   --bind=ADDR       the address to listen on (the last one wins, as below)
//   --stub-sim        every room gets the stub simulation
//   --shutdown-file=P a file whose appearance starts a graceful shutdown
//   --api-url=URL     the player API base
//   --trusted-proxies=A,B  the proxies whose X-Forwarded-For is believed
//                     (address literals; empty for none; loopback by default)
//   --room-creates-per-minute=N  rooms one address may create a minute (0: no limit)
// Then ZIBBLE_API_URL when no API base is set yet, and ZIBBLE_INTERNAL_KEY
// when no key is set (no argument carries the key).
net::RoomServerSettings server_settings_from(const std::vector<std::string>& args,
                                             const EnvLookup& env,
                                             net::RoomServerSettings base = {});

}  // namespace zibble
