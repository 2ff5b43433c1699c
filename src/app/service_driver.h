#pragma once

namespace zibble {

namespace http {
class HttpClient;
}
class SceneTree;
class Updater;

// Runs the client's services from the tree: every frame, also while the game
// is paused, the updater's tick (its boot wait and boot-health watch) and the
// player service's tick and end of frame; and their part in the app's
// lifecycle (pause, resume, close, focus). A player service made during a
// frame joins the tree at the end of that frame. The updater may be null; the
// player service is driven once something has made it. Connects to the
// tree's signals; the caller disconnects them, and calls
// stop_client_services(), before the updater goes.
void drive_client_services(SceneTree& tree, Updater* updater);
void stop_client_services();

// On the way out, after the last frame: gives the requests still in flight
// (the offline presence that a close reports) up to `max_seconds` to finish.
void finish_service_requests(http::HttpClient& http, double max_seconds);

}  // namespace zibble
