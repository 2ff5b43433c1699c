// Statistics once a second and the diagnostics report.
#include "core/game_config.h"
#include "net/client/net_world_view.h"
#include "net/client/platform_name.h"
#include "platform/sys/app_info.h"

namespace zibble {

void NetWorldView::track_stats(double t, double frame_dt) {
    diag_.on_frame(frame_dt, clock_.effective_delay(t));
    diag_.start_window_if_needed(t);
    if (diag_.stats_due(t)) refresh_net_stats(t);
    if (diag_.report_due(t)) {
        diag_.schedule_report(t);
        post_diag(t);
    }
}

void NetWorldView::refresh_net_stats(double t) {
    const DiagNow v{rtt_, clock_.jitter(), clock_.effective_delay(t), clock_.delay_target(),
                    clock_.rate()};
    diag_.refresh(net_stats, v, t);
}

nlohmann::ordered_json NetWorldView::diag_body(double t) const {
    DiagContext ctx;
    ctx.player_id = req_player_id_;
    ctx.room = room_code;
    ctx.platform = platform_name();
    ctx.app_version = app_version().empty() ? "0.0.0" : app_version();
    ctx.patch = 0;
    ctx.config_version = GameConfig::CONFIG_VERSION;
    const DiagNow v{rtt_, clock_.jitter(), clock_.effective_delay(t), clock_.delay_target(),
                    clock_.rate()};
    return diag_.report(ctx, v, t);
}

void NetWorldView::post_diag(double t) {
    if (lan_ || !diag_enabled || !diag_.window_long_enough()) {
        diag_.reset_window(t);
        return;
    }
    last_diag_ = diag_body(t);
    diag_.reset_window(t);
    const DiagPosting& posting = DiagPosting::instance();
    if (diag_url.empty()) {
        if (posting.to_service) posting.to_service(last_diag_);
    } else if (posting.to_url) {
        posting.to_url(diag_url, last_diag_.dump());
    }
}

}  // namespace zibble
