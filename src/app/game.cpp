/*
 * Runs one match on screen, from the moment the node enters the tree until it leaves. on_ready
 * takes the view from the session and builds the parts around it; process then drives those parts
 * each frame, timing the steps between clock readings and feeding the times to the measurement
 * window. About once a second that window closes, and its figures go to the web page, the debug
 * label and the bench output. Renderer, input, overlay and label are raw pointers to nodes owned
 * by the tree, and the renderer and label may be null.
 */
#include "app/game.h"

#include <cstdio>

#include "app/session.h"
#include "platform/controls/label.h"
#include "platform/engine/backend.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"
#include "platform/sys/bridges.h"
#include "platform/sys/clock.h"
#include "platform/sys/run_flags.h"
#include "render/world_renderer.h"
#include "services/service_host.h"
#include "services/session_api.h"
#include "ui/hud/hud.h"
#include "ui/input/input_controller.h"
#include "ui/kit/ui_safe_area.h"

namespace zibble {
namespace {

// Microseconds to milliseconds, so 1500 apart gives 1.5. The subtraction is unsigned, so `to` must
// not be earlier than `from`.
double ms_between(uint64_t from, uint64_t to) {
    return static_cast<double>(to - from) / 1000.0;
}

}  // namespace

WorldRect cull_rect_for(const WorldRect& visible) {
    // The margin comes from the width on both axes: a 1600 by 900 view has a margin of 400 and
    // becomes 2400 by 1700, its origin moved by -400 in x and y.
    const float grow = visible.size.x * 0.25f;
    return WorldRect(visible.position.x - grow, visible.position.y - grow,
                     visible.size.x + 2.0f * grow, visible.size.y + 2.0f * grow);
}

SessionApi* Game::session() const {
    return Session::of(tree());
}

Game::Game() : Node(std::string(NAME)) {
    clock_usec = [] { return monotonic_usec(); };
}

Game::~Game() {
    disconnect_all();
}

void Game::on_ready() {
    SessionApi* own = session();
    view_ = own ? own->view() : nullptr;
    if (!view_) {
        ServiceHost::log("WARNING: Game started without a view; starting offline Endless.");
        if (own)
            call_deferred([this] {
                // The session is looked up again when the deferred call runs, rather than kept as
                // a pointer from now.
                if (SessionApi* s = session()) s->start_offline(Mode::ENDLESS);
            });
        // Nothing has been built at this point. process returns at once while view_ is null, so
        // the bare node does no work.
        return;
    }

    // The ids are kept so that disconnect_all can undo exactly these connections; 0 stands for not
    // connected. Both callbacks capture this node and must not outlive it.
    lost_id_ = view_->connection_lost.connect(
        [this](const std::string& reason) { on_connection_lost(reason); });
    if (SceneTree* t = tree()) {
        back_id_ = t->back_requested.connect([this] {
            if (SessionApi* s = session()) s->leave();
        });
    }
    // The world's drawing needs the window's GL context: a tree without one
    // (headless runs, tests) plays the match undrawn.
    SceneTree* t = tree();
    if (t && t->window() && !t->window()->gl_version().empty()) {
        renderer_ = add_child(std::make_unique<WorldRenderer>());
        move_child(renderer_, 0);
        renderer_->bind(view_);
        // The edge arrows keep clear of the device's safe area.
        const Viewport* viewport = &t->viewport();
        // The insets source is static, shared beyond this node, and holds a pointer to this tree's
        // viewport. on_exit_tree has to clear it before that pointer can go stale.
        EdgeIndicators::set_insets_source([viewport](Vec2) {
            const ui::Insets i = ui::UiSafeArea::insets(viewport);
            return ScreenInsets{i.left, i.top, i.right, i.bottom};
        });
    }
    hud_ = add_child(std::make_unique<ui::Hud>());
    hud_->bind(view_);
    auto input = std::make_unique<ui::InputController>();
    input->set_name("Input");
    input_ = add_child(std::move(input));
    // An undrawn match has no camera, so the input is bound with null in its place.
    input_->bind(view_, renderer_ ? renderer_->get_camera() : nullptr);
    // Culling needs the drawn world's visible rectangle as well.
    culling_ = renderer_ && view_->has_cull_rect();
    bench_ = bench_requested();
    if (bench_ || debug_requested()) make_debug_overlay();
}

// Disconnecting here matters because back_requested is reached through tree(), which the
// destructor may no longer have.
void Game::on_exit_tree() {
    disconnect_all();
    if (renderer_) EdgeIndicators::set_insets_source({});
}

// Runs on leaving the tree and again from the destructor. Zeroing the ids makes the second call do
// nothing.
void Game::disconnect_all() {
    if (view_ && lost_id_) view_->connection_lost.disconnect(lost_id_);
    lost_id_ = 0;
    if (back_id_) {
        if (SceneTree* t = tree()) t->back_requested.disconnect(back_id_);
    }
    back_id_ = 0;
}

void Game::make_debug_overlay() {
    auto layer = std::make_unique<ScreenLayer>("DebugOverlay", DEBUG_LAYER_ORDER);
    auto label = std::make_unique<controls::Label>("", "DebugLabel");
    label->set_rect({{14.0f, 470.0f}, {0.0f, 0.0f}});
    label->add_font_size_override("font_size", 18.0f);
    label->add_color_override("font_color", Color::white());
    label->add_color_override("font_outline_color", Color::rgb(0x1b2a7a));
    label->add_constant_override("outline_size", 6.0f);
    label->mouse_filter = controls::MouseFilter::Ignore;
    // The label is owned by the layer, and the layer by this node; debug_label_ only points at it
    // for later text updates.
    debug_label_ = layer->add_child(std::move(label));
    add_child(std::move(layer));
}

void Game::process(double delta) {
    if (!view_) return;
    // Keep the view for this frame even if a listener ends the match.
    const std::shared_ptr<WorldView> view = view_;
    const uint64_t t0 = clock_usec();

    // 1. Steering.
    const ui::InputSample sample = input_ ? input_->poll(delta) : ui::InputSample{};
    view->send_input(sample.angle, sample.boost);
    const uint64_t t1 = clock_usec();

    // 2-3. Culling by what was drawn last frame, then the view's update.
    if (culling_) view->set_cull_rect(cull_rect_for(renderer_->get_visible_world_rect()));
    // The update follows the input and the cull rectangle, so both already apply to this frame's
    // update.
    view->update(delta);
    const uint64_t t2 = clock_usec();

    // 4. The world's drawing.
    if (renderer_) renderer_->render(delta);
    const uint64_t t3 = clock_usec();

    // 5. The in-game overlay.
    if (hud_) hud_->refresh(delta);
    const uint64_t t4 = clock_usec();

    FrameWindow::Work work;
    work.input = ms_between(t0, t1);
    work.view = ms_between(t1, t2);
    work.render = ms_between(t2, t3);
    work.hud = ms_between(t3, t4);
    // Taken from the first and last readings, so it covers all four steps without a gap between
    // them.
    work.total = ms_between(t0, t4);
    // Added before track_frame, so that a window closing on this frame includes its work.
    window_.add_work(work);
    track_frame(delta);
}

void Game::track_frame(double delta) {
    // Most frames stop here; the rest runs only when a window has just closed and its figures are
    // fresh.
    if (!window_.track(delta)) return;
    const FrameWindow::Figures& f = window_.figures();

    const PlatformServices& platform = platform_services();
    if (platform.features->has("web") && platform.web->available()) {
        char script[64];
        std::snprintf(script, sizeof script, "window.__zibble_fps = %.1f", f.fps);
        platform.web->eval(script);
    }

    if (debug_label_) {
        // The sizes stay 0 without a tree. The screen size is the viewport's visible size, while
        // the render size is the window's drawable size, or the viewport's window size when there
        // is no window.
        int screen_w = 0, screen_h = 0, render_w = 0, render_h = 0;
        if (SceneTree* t = tree()) {
            const ScreenPoint visible = t->viewport().visible_size();
            screen_w = static_cast<int>(visible.x);
            screen_h = static_cast<int>(visible.y);
            if (Window* w = t->window()) {
                render_w = w->drawable_width();
                render_h = w->drawable_height();
            } else {
                render_w = static_cast<int>(t->viewport().window_size().x);
                render_h = static_cast<int>(t->viewport().window_size().y);
            }
        }
        debug_label_->set_text(
            FrameWindow::overlay_text(f, screen_w, screen_h, render_w, render_h, view_->net_stats));
    }

    if (bench_ && f.has_work) {
        const WorldView::SnakeList& snakes = view_->get_snakes();
        long long segments = 0;
        for (const auto& s : snakes)
            segments += s->body_count;
        const std::string line = FrameWindow::bench_line(f, static_cast<int>(snakes.size()),
                                                         segments, view_->pellet_count);
        if (bench_output) {
            bench_output(line);
        } else {
            std::printf("%s\n", line.c_str());
            // Standard output is normally block-buffered when piped, so the flush lets a reading
            // program see each line at once.
            std::fflush(stdout);
        }
    }
}

void Game::on_connection_lost(const std::string& reason) {
    ServiceHost::log("WARNING: Connection lost: " + reason);
    // While the view is still trying to reconnect the match goes on, and neither the room code nor
    // the error is recorded.
    if (view_ && view_->has_reconnecting() && view_->reconnecting()) return;
    SessionApi* own = session();
    if (!own) return;
    // The room code and the error are stored before leave(), so they are already in place when the
    // match is ended.
    own->last_room_code = view_ ? view_->room_code : "";
    own->last_error = reason.empty() ? std::string(LOST_TEXT) : reason;
    own->leave();
}

}  // namespace zibble
