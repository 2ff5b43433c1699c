// The nuke button: shown while the local snake may fire its nuke, at most
// once per readiness period, beside the boost button.
#include "platform/engine/scene_tree.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_cards.h"
#include "ui/hud/hud_rings.h"
#include "ui/input/input_controller.h"
#include "ui/kit/haptics.h"
#include "ui/kit/sfx.h"
#include "ui/widgets/ui_nuke_button.h"

namespace zibble::ui {

float Hud::ring_step() const {
    return rings_->step();
}

// Returns all the nuke state to its start values: the latch, the edge memory, the victim filter
// with its expiry, and the flag that mutes the local death banner.
void Hud::reset_nuke() {
    nuke_btn_->set_shown(false);
    nuke_latched_ = false;
    nuke_was_ready_ = false;
    nuked_ids_.clear();
    nuked_clear_t_ = -1.0;
    local_nuked_ = false;
}

void Hud::update_nuke(bool alive) {
    if (!view_->nuke_ready) {
        nuke_latched_ = false;
        nuke_was_ready_ = false;
        if (nuke_btn_->shown()) nuke_btn_->set_shown(false);
        return;
    }
    const bool can = alive && view_->round_state == RoundState::PLAYING;
    // An open pause card hides the button but leaves can alone, so closing the card does not
    // announce the nuke a second time.
    const bool show = can && !nuke_latched_ && !pause_->visible();
    if (show != nuke_btn_->shown()) nuke_btn_->set_shown(show);
    if (show && (InputController::touch_ui_on ? 1 : 0) != nuke_layout_) place_nuke_button();
    if (can && !nuke_was_ready_ && !nuke_latched_) {
        feed_banner("NUKE READY!", -1, Color::rgb(0xffb020), true);
        play("power_pick", -2.0, 0.72);
        Haptics::celebrate();
    }
    // Remembers can rather than readiness, so a snake that dies and comes back with the nuke still
    // ready gets the banner again.
    nuke_was_ready_ = can;
}

void Hud::place_nuke_button() {
    const bool touch = InputController::touch_ui_on;
    nuke_layout_ = touch ? 1 : 0;
    const Rect2 r = InputController::boost_rect(tree() ? &tree()->viewport() : nullptr);
    const float s = nuke_size_;
    // On touch with a size of 160 the centre lies 94 units left of the boost rect's edge and 48
    // above its centre; otherwise the button sits on the rect's centre.
    const Vec2 c = touch ? Vec2{r.left() - 14.0f - s / 2.0f, r.center().y - 0.3f * s} : r.center();
    nuke_btn_->set_rect(Rect2(c - Vec2{s / 2.0f, s / 2.0f}, {s, s}));
    nuke_btn_->key_hint = !touch;
}

void Hud::on_nuke_fired() {
    if (!view_ || !view_->nuke_ready || nuke_latched_) return;
    const auto local = snake(view_->local_id);
    if (!local || !local->alive) return;
    // Latched before the request, so an answer arriving inside the call already finds the button
    // spent.
    nuke_latched_ = true;
    nuke_btn_->set_shown(false);
    // The view may answer at once, with its signals.
    const std::shared_ptr<WorldView> view = view_;
    view->request_nuke();
}

}  // namespace zibble::ui
