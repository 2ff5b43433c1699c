#pragma once

namespace zibble {

class SceneTree;
class Updater;

// Runs the client's services from the tree: every frame, also while the game
// is paused, the updater's tick (its boot wait and boot-health watch) and the
// player service's tick and end of frame; and their part in the app's
// lifecycle (pause, resume, close, focus). The updater may be null; the
// player service is driven once something has made it. Connects to the
// tree's signals; the caller disconnects them before the updater goes.
void drive_client_services(SceneTree& tree, Updater* updater);

}  // namespace zibble
