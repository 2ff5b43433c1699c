#include "app/service_driver.h"

#include "app/client_entry.h"
#include "platform/engine/scene_tree.h"
#include "services/player_service.h"
#include "services/updater.h"

namespace zibble {

void drive_client_services(SceneTree& tree, Updater* updater) {
    tree.process_frame.connect([&tree, updater](double delta) {
        if (updater) {
            updater->tick(delta, tree.paused(), tree.current_scene_path() != ClientEntry::SCENE);
        }
        if (PlayerService* players = PlayerService::existing()) {
            players->tick(delta);
            tree.call_deferred([] {
                if (PlayerService* p = PlayerService::existing()) p->end_frame();
            });
        }
    });
    tree.app_paused.connect([updater] {
        if (updater) updater->app_paused();
        if (PlayerService* players = PlayerService::existing()) players->app_paused();
    });
    tree.app_resumed.connect([] {
        if (PlayerService* players = PlayerService::existing()) players->app_resumed();
    });
    tree.close_requested.connect([updater] {
        if (updater) updater->close_requested();
        if (PlayerService* players = PlayerService::existing()) players->close_requested();
    });
    tree.focus_lost.connect([updater] {
        if (updater) updater->focus_lost();
    });
}

}  // namespace zibble
