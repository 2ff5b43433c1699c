/*
 * Ties the client's services to the scene tree through signal handlers, and offers a bounded wait
 * for requests that outlive the last frame. The updater is captured as a plain pointer, while the
 * player service is looked up anew on each signal, so it may appear or go between frames.
 */
#include "app/service_driver.h"

#include <chrono>
#include <thread>

#include "app/client_entry.h"
#include "platform/engine/scene_tree.h"
#include "platform/http/http_client.h"
#include "platform/sys/clock.h"
#include "services/player_service.h"
#include "services/service_host.h"
#include "services/updater.h"

namespace zibble {

void drive_client_services(SceneTree& tree, Updater* updater) {
    // The queue holds a reference to the tree, so it has to be cleared while the tree still
    // exists.
    ServiceHost::set_frame_end_queue(
        [&tree](std::function<void()> fn) { tree.call_deferred(std::move(fn)); });
    tree.process_frame.connect([&tree, updater](double delta) {
        if (updater) {
            // Time counts only in a scene other than the entry scene.
            const bool past_entry =
                tree.current_scene() != nullptr && tree.current_scene_path() != ClientEntry::SCENE;
            updater->tick(delta, tree.paused(), past_entry);
        }
        if (PlayerService* players = PlayerService::existing()) {
            players->tick(delta);
            // Deferred so that it runs after the tick. The service is looked up again because it
            // may be gone by then.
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

void stop_client_services() {
    ServiceHost::set_frame_end_queue({});
}

void finish_service_requests(http::HttpClient& http, double max_seconds) {
    const double end = monotonic_seconds() + max_seconds;
    // Polls once even when max_seconds is 0; after that it polls every 2 ms until nothing is in
    // flight or the time is up.
    http.poll();
    while (http.in_flight() > 0 && monotonic_seconds() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        http.poll();
    }
}

}  // namespace zibble
