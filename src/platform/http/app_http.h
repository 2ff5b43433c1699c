#pragma once

#include "platform/http/http_client.h"

namespace zibble {

// The client's one HTTP client (player API, updater, diagnostics). Made on
// first use; the client polls it once every frame from the tree's frame
// signal, also while the game is paused, so completions run on the main
// thread before the nodes process.
http::HttpClient& app_http();
// Polls it when it exists.
void poll_app_http();
// Drops it with every transfer (no completion runs afterwards).
void reset_app_http();

}  // namespace zibble
