/*
 * Watches the viewport's shape and, while a mobile web page is held upright, covers the screen
 * with a card and stops an offline match. ensure makes the one guard and hands it to the tree;
 * on_ready then builds the hidden overlay, subscribes to size changes and runs check once. After
 * that check flips the overlay and passes the new state to set_paused, while process repeats the
 * pause request as long as the card shows. on_exit_tree gives back both the pause and the
 * subscription.
 */
#include "ui/menus/ui_orientation_guard.h"

#include <cmath>
#include <numbers>

#include "platform/controls/containers.h"
#include "platform/engine/scene_tree.h"
#include "platform/sys/bridges.h"
#include "services/session_api.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_draw.h"
#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_safe_area.h"
#include "ui/kit/ui_theme.h"
#include "ui/menus/menu_parts.h"
#include "ui/menus/ui_background.h"

namespace zibble::ui {

using controls::Control;

namespace {

// A handle, not the owner: ensure moves the guard's unique_ptr into the tree. Both ensure and
// instance go through this one static.
NodeRef<UiOrientationGuard>& the_guard() {
    static NodeRef<UiOrientationGuard> guard;
    return guard;
}

bool is_web() {
    return platform_services().features->has("web");
}

// Goes fullscreen first and locks in the promise's then, because browsers commonly refuse an
// orientation lock outside fullscreen. If the page is already fullscreen or cannot become so, the
// lock is tried directly. Rejections and exceptions are swallowed and the script returns true
// regardless, so its result says nothing about success.
constexpr const char* FULLSCREEN_SCRIPT = R"((function(){try{
var d=document,e=d.documentElement,lock=function(){try{if(screen.orientation&&screen.orientation.lock){var p=screen.orientation.lock("landscape");if(p&&p.catch)p.catch(function(){});}}catch(x){}};
if(!d.fullscreenElement&&e.requestFullscreen&&d.fullscreenEnabled){var r=e.requestFullscreen({navigationUI:"hide"});if(r&&r.then){r.then(lock).catch(function(){});}else{lock();}}
else{lock();}}catch(x){}return true;})())";

// Needs both abilities: a browser with fullscreen but no orientation lock counts as unsupported,
// and an exception counts as false.
constexpr const char* SUPPORT_SCRIPT =
    R"((function(){try{var d=document,e=d.documentElement;return !!(d.fullscreenEnabled&&e.requestFullscreen&&screen.orientation&&screen.orientation.lock);}catch(x){return false;}})())";

// The phone turning a quarter turn and back, with the head of skin 0 staying
// upright on it.
class Phone final : public Control {
  public:
    // Processing mode Always keeps the animation moving while the guard has the tree paused.
    Phone() : Control("Phone") {
        mouse_filter = controls::MouseFilter::Ignore;
        custom_minimum_size = {560, 760};
        set_process_mode(ProcessMode::Always);
        head_ = UiAssets::head(0);
    }
    void process(double delta) override { t_ += delta; }
    // One cycle lasts 2.6 s, with c running from 0 to 1: rest up to 0.25, turn up to 0.6, hold up
    // to 0.9, then swing back. At t = 1.105 s, c is 0.425, u is 0.5 and k is 0.25 * 2 = 0.5, so
    // the phone stands at half of its quarter turn.
    void on_draw(Canvas& canvas) override {
        constexpr float PI = std::numbers::pi_v<float>;
        const float c = static_cast<float>(std::fmod(t_, 2.6) / 2.6);
        float k = 0.0f;
        if (c < 0.25f) {
            k = 0.0f;
        } else if (c < 0.6f) {
            const float u = (c - 0.25f) / 0.35f;
            // Smoothstep: the slope is zero at u = 0 and u = 1, so the turn joins the rest and the
            // hold without a jerk.
            k = u * u * (3 - 2 * u);
        } else if (c < 0.9f) {
            k = 1.0f;
        } else {
            k = 1.0f - (c - 0.9f) / 0.1f;
        }
        const float turn = -PI * 0.5f * k;
        // Inside this block the origin is the control's centre and lengths grow by 1.6, so the 170
        // x 300 phone body covers 272 x 480 units.
        with_transform(canvas, size() * 0.5f, 0.0f, {1.6f, 1.6f}, [&] {
            // The arrow.
            std::vector<Vec2> arc;
            // Dividing by 23 rather than 24 puts the last point exactly at -0.95 PI + 0.35 PI =
            // -0.6 PI, which the arrowhead's direction depends on.
            for (int i = 0; i < 24; ++i) {
                const float a = -0.95f * PI + (0.35f * PI) * static_cast<float>(i) / 23.0f;
                arc.push_back(Vec2::from_angle(a) * 230.0f);
            }
            const Vec2 end = arc.back();
            // The tangent at the arc's end: -0.6 PI plus a quarter turn is -0.1 PI. Changing the
            // arc's end angle means changing this too.
            const Vec2 dir = Vec2::from_angle(-0.1f * PI);
            const Vec2 side = dir.perp();
            // The wider navy stroke goes down first, so the yellow one on top leaves a 5 unit
            // outline on either side.
            canvas.draw_polyline(arc, UiTheme::NAVY, 22.0f, false, true);
            const std::array<Vec2, 3> navy_head = {end + dir * 34.0f, end + side * 26.0f,
                                                   end - side * 26.0f};
            canvas.draw_polygon(navy_head, UiTheme::NAVY);
            canvas.draw_polyline(arc, UiTheme::YELLOW, 12.0f, false, true);
            const std::array<Vec2, 3> yellow_head = {end + dir * 22.0f, end + side * 15.0f,
                                                     end - side * 15.0f};
            canvas.draw_polygon(yellow_head, UiTheme::YELLOW);
            // The phone.
            with_transform(canvas, {0, 0}, turn, {1, 1}, [&] {
                const Rect2 body(-85, -150, 170, 300);
                canvas.draw_rounded_rect(body, CornerRadii(34), UiTheme::WHITE);
                canvas.draw_rounded_rect_border(body, CornerRadii(34), 12, UiTheme::NAVY);
                canvas.draw_rounded_rect(body.shrunk(22, 34, 22, 34), CornerRadii(16),
                                         Color::from_rgba8(0xbf, 0xe3, 0xff));
            });
            // Drawn after the turned block has closed, so the phone's rotation does not reach the
            // head; the angle passed is zero.
            if (head_) canvas.draw_sprite(*head_, {0, 0}, {112, 112}, turn - turn);
        });
    }

  private:
    double t_ = 0.0;
    std::shared_ptr<gfx::Texture> head_;
};

}  // namespace

bool UiOrientationGuard::is_mobile_web() {
    const FeatureTags& t = *platform_services().features;
    return t.has("web") && (t.has("web_ios") || t.has("web_android") || t.has("web_mobile"));
}

// Without a tree nothing is stored, so a later call can still succeed.
void UiOrientationGuard::ensure() {
    if (!is_mobile_web() || the_guard()) return;
    SceneTree* tree = SceneTree::main();
    if (!tree || !tree->root()) return;
    auto guard = std::make_unique<UiOrientationGuard>();
    // Stored before the deferred add, so a second call in the same frame finds it and makes no
    // second guard. It also has to come before the move, which empties the unique_ptr.
    the_guard() = guard->ref_as<UiOrientationGuard>();
    tree->add_child_deferred(tree->root(), std::move(guard));
}

UiOrientationGuard* UiOrientationGuard::instance() {
    return the_guard().get();
}

// Browsers grant fullscreen only in answer to a user's gesture, so this belongs in a press
// handler, like the one on the card's button.
void UiOrientationGuard::request_landscape_fullscreen() {
    if (!is_mobile_web()) return;
    platform_services().web->eval(FULLSCREEN_SCRIPT);
}

// Tests for the web build in general, a wider condition than is_mobile_web, which
// request_landscape_fullscreen uses.
bool UiOrientationGuard::fullscreen_supported() {
    if (!is_web()) return false;
    return UiAssets::js_truthy(platform_services().web->eval(SUPPORT_SCRIPT));
}

UiOrientationGuard::UiOrientationGuard() : ScreenLayer(std::string(NAME), LAYER) {
    // The guard has to keep processing in the very pause it sets.
    set_process_mode(ProcessMode::Always);
}

UiOrientationGuard::~UiOrientationGuard() = default;

// overlay_ is null until on_ready has run, which counts as not shown.
bool UiOrientationGuard::overlay_shown() const {
    return overlay_ && overlay_->visible();
}

void UiOrientationGuard::on_ready() {
    auto overlay = std::make_unique<Control>("Overlay");
    overlay->theme = UiTheme::get_theme();
    overlay->set_anchors_preset(controls::LayoutPreset::FullRect);
    // Takes the presses that land on the overlay, so they do not reach the menu or game
    // underneath.
    overlay->mouse_filter = controls::MouseFilter::Stop;
    auto fill = std::make_unique<controls::Panel>("Fill");
    fill->add_stylebox_override("panel", UiTheme::flat(UiBackground::TOP, 0));
    fill->set_anchors_preset(controls::LayoutPreset::FullRect);
    fill->mouse_filter = controls::MouseFilter::Ignore;
    overlay->add_child(std::move(fill));
    auto bg = std::make_unique<UiBackground>();
    bg->food_count = 10;
    overlay->add_child(std::move(bg));
    auto col = menu::vbox(30);
    col->add_child(std::make_unique<Phone>());
    auto title = menu::centred_label("Turn your phone\nsideways!", "TitleLabel", 128);
    col->add_child(std::move(title));
    auto line = menu::centred_label("Zibble Room plays best wide.", "BigLabel", 60);
    col->add_child(std::move(line));
    if (fullscreen_supported()) {
        auto* go = col->add_child(menu::button("GO FULLSCREEN", "PrimaryButton", {620, 150}));
        go->size_flags_horizontal = controls::kSizeShrinkCenter;
        UiFx::juice(go, 1.05f);
        go->pressed.connect([] { request_landscape_fullscreen(); });
    }
    // The card is as large as the screen lets it be, up to its own size, so
    // that a phone's narrow screen shows all of it.
    frame_ = overlay->add_child(std::make_unique<menu::FitFrame>());
    card_ = frame_->add_child(std::move(col));
    overlay_ = add_child(std::move(overlay));
    // Hidden before the first check, which compares the screen's shape with this visibility. That
    // check comes last because it uses frame_, card_ and overlay_, and it brings the card up at
    // once if the page starts out upright.
    overlay_->set_visible(false);
    size_id_ = tree()->viewport().size_changed.connect([this] { check(); });
    check();
}

// On a 400 x 800 view with a top inset of 40, the safe area is 400 x 760 at (0, 40), and the
// margin leaves 336 x 696 at (32, 72).
void UiOrientationGuard::fit_card() {
    const Viewport& viewport = tree()->viewport();
    const ScreenPoint vis = viewport.visible_size();
    const Insets in = UiSafeArea::insets(&viewport);
    const Rect2 area =
        Rect2(in.left, in.top, vis.x - in.left - in.right, vis.y - in.top - in.bottom)
            .shrunk(CARD_MARGIN, CARD_MARGIN, CARD_MARGIN, CARD_MARGIN);
    frame_->fit(*card_, area, 0.05f, 1.0f);
}

void UiOrientationGuard::on_exit_tree() {
    // Without this, a guard removed while its card shows would leave the match paused with nobody
    // to resume it.
    set_paused(false);
    if (SceneTree* t = tree()) t->viewport().size_changed.disconnect(size_id_);
    size_id_ = 0;
}

// The card is fitted before the early return, so it follows each size change even when the
// orientation stays the same.
void UiOrientationGuard::check() {
    fit_card();
    const ScreenPoint vis = tree()->viewport().visible_size();
    // The 5 % margin keeps nearly square windows out: at a width of 1000, a height of 1040 is
    // still wide enough, while 1060 brings up the card.
    const bool portrait = vis.y > 1.05f * vis.x;
    if (portrait == overlay_->visible()) return;
    overlay_->set_visible(portrait);
    set_visible(portrait);
    set_paused(portrait);
    // Nothing here turns the boost sound on again when the card goes.
    if (portrait) Sfx::set_boost(false);
}

// Pauses only when the session has a view with an empty room code and the tree is not paused yet.
// If something else paused first, paused_by_me_ stays false and turning the phone back leaves that
// pause alone. Repeated calls change nothing.
void UiOrientationGuard::set_paused(bool on) {
    SceneTree* t = tree();
    if (!t) return;
    if (on) {
        SessionApi* s = UiAssets::session();
        const auto view = s ? s->view() : nullptr;
        if (view && view->room_code.empty() && !t->paused()) {
            t->set_paused(true);
            paused_by_me_ = true;
        }
    } else if (paused_by_me_) {
        t->set_paused(false);
        paused_by_me_ = false;
    }
}

void UiOrientationGuard::process(double /*delta*/) {
    // check asks for the pause only when the orientation flips. Asking again each frame also
    // catches an offline match that starts, or is resumed, while the card is up.
    if (overlay_shown()) set_paused(true);
}

}  // namespace zibble::ui
