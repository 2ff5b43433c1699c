// Statistics once a second and the diagnostics report.
#include "core/game_config.h"
#include "net/client/net_world_view.h"
#include "platform/http/http_client.h"
#include "platform/sys/app_info.h"
#include "platform/sys/bridges.h"
#include "services/platform_name.h"
#include "services/player_service.h"
#include "services/service_host.h"
#include "services/updater.h"

namespace zibble {

namespace {
constexpr double DIAG_POST_TIMEOUT = 10.0;
}  // namespace

// Runs once per frame. The window must be started before the two due checks, which are measured
// against it.
void NetWorldView::track_stats(double t, double frame_dt) {
    diag_.on_frame(frame_dt, clock_.effective_delay(t));
    diag_.start_window_if_needed(t);
    if (diag_.stats_due(t)) refresh_net_stats(t);
    if (diag_.report_due(t)) {
        // The next report is scheduled whether or not post_diag() ends up sending this one.
        diag_.schedule_report(t);
        post_diag(t);
    }
}

void NetWorldView::refresh_net_stats(double t) {
    const DiagNow v{rtt_, clock_.jitter(), clock_.effective_delay(t), clock_.delay_target(),
                    clock_.rate()};
    diag_.refresh(net_stats, v, t);
}

// Only reads, so it can be called at any time without ending the window; post_diag() does the
// reset.
nlohmann::ordered_json NetWorldView::diag_body(double t) const {
    const Updater* updater = Updater::current();
    DiagContext ctx;
    ctx.player_id = req_player_id_;
    ctx.room = room_code;
    ctx.platform = os_name(*platform_services().features);
    ctx.app_version = app_version().empty() ? "0.0.0" : app_version();
    // A version known to the updater replaces the app's own; "0.0.0" remains only when neither has
    // one.
    if (updater && !updater->app_version().empty()) ctx.app_version = updater->app_version();
    ctx.patch = updater ? updater->mounted_patch() : 0;
    ctx.config_version = GameConfig::CONFIG_VERSION;
    const DiagNow v{rtt_, clock_.jitter(), clock_.effective_delay(t), clock_.delay_target(),
                    clock_.rate()};
    return diag_.report(ctx, v, t);
}

void NetWorldView::post_diag(double t) {
    // A window that is not reported is still reset, so its figures never leak into the next one.
    if (lan_ || !diag_enabled || !diag_.window_long_enough()) {
        diag_.reset_window(t);
        return;
    }
    // Built before the reset, which would otherwise leave nothing to report. The copy also stays
    // readable through debug_last_diag().
    last_diag_ = diag_body(t);
    diag_.reset_window(t);
    if (diag_url.empty()) {
        // No service outside the running app (no HTTP client installed).
        if (PlayerService* service = PlayerService::get_service())
            service->post_diag(Json::parse(last_diag_.dump()));
        return;
    }
    http::HttpClient* client = ServiceHost::http();
    if (!client) return;
    http::Request request = http::Request::post_json(diag_url, last_diag_.dump());
    request.timeout_seconds = DIAG_POST_TIMEOUT;
    // The reply is ignored and the callback captures nothing, so the view may be destroyed while
    // the request is still running.
    client->start(std::move(request), [](const http::Response&) {});
}

}  // namespace zibble
