#pragma once

#include <string>
#include <vector>

namespace zibble {

// The room server as the whole job of the process: applies the server's
// remote tuning file, then runs a RoomServer until it ends the process.
// Answers the exit code.
int run_server(const std::vector<std::string>& args, bool headless);

}  // namespace zibble
