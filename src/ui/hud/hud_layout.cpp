// The overlay's layout: the safe area, landscape and compact sizes, and the
// cards fitted into the room the screen has.
#include <algorithm>
#include <cmath>

#include "platform/controls/button.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/controls/texture_rect.h"
#include "platform/engine/backend.h"
#include "platform/engine/scene_tree.h"
#include "platform/sys/bridges.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_board.h"
#include "ui/hud/hud_cards.h"
#include "ui/hud/hud_rings.h"
#include "ui/kit/ui_safe_area.h"
#include "ui/widgets/ui_best_bar.h"
#include "ui/widgets/ui_minimap.h"
#include "ui/widgets/ui_punch_toast.h"

namespace zibble::ui {

using controls::Control;

// Outside a scene tree there is no viewport to ask, so a fixed 1280 by 720 stands in.
Vec2 Hud::visible_size() const {
    if (const SceneTree* t = tree()) {
        const ScreenPoint v = t->viewport().visible_size();
        return {v.x, v.y};
    }
    return {1280.0f, 720.0f};
}

// Judges the height in logical units, not device pixels. On the web the page's inner height
// decides; if it is not a number, the window is measured instead.
bool Hud::short_screen() const {
    const PlatformServices& platform = platform_services();
    if (platform.features->has("web") && platform.web->available()) {
        const Json h = platform.web->eval("window.innerHeight");
        if (h.is_number()) return h.get<double>() < SHORT_SCREEN;
    }
    const SceneTree* t = tree();
    if (!t) return false;
    float pixels = t->viewport().window_size().y;
    float scale = 1.0f;
    if (const Window* w = t->window()) {
        pixels = static_cast<float>(w->drawable_height());
        // A drawable height of 2160 on a window 720 high gives a scale of 3, and so 720 logical
        // units. A window height of 0 keeps the scale at 1 and avoids a division by zero.
        if (w->height() > 0) scale = pixels / static_cast<float>(w->height());
    }
    scale = std::max(scale, 1.0f);
    // A height of 0 means the size is not known yet and does not count as short.
    return pixels > 0.0f && pixels / scale < SHORT_SCREEN;
}

void Hud::layout() {
    const Vec2 size = visible_size();
    root_->set_rect(Rect2({0, 0}, size));
    const Insets in = UiSafeArea::insets(tree() ? &tree()->viewport() : nullptr);
    safe_->set_rect(Rect2(in.left + 16, in.top + 16, size.x - in.left - in.right - 32,
                          size.y - in.top - in.bottom - 32));

    // The width must exceed the height by a tenth: 1280 by 720 is landscape, but 1000 by 950 is
    // not, so near-square screens use the portrait arrangement.
    landscape_ = size.x > size.y * 1.1f;
    apply_layout_key(short_screen(), landscape_);

    card_area_ = Rect2(in.left, in.top, size.x - in.left - in.right, size.y - in.top - in.bottom)
                     .shrunk(16, 16, 16, 16);
    death_->set_landscape(landscape_);
    // Needed here as well as in apply_layout_key, which returns early when the key is unchanged
    // even though the screen has a new size.
    place_nuke_button();
    // Laid out twice: the cards are fitted once the first pass has given the tree its sizes, and
    // the second pass applies what the fitting changed.
    root_->layout(size);
    fit_cards();
    root_->layout(size);
}

void Hud::fit_cards() {
    for (HudModal* m : std::initializer_list<HudModal*>{death_, pause_, podium_})
        fit_card(*m, card_area_, 1.25f);
}

void Hud::request_refit() {
    // Several requests before the deferred call runs end in one layout.
    if (refit_queued_) return;
    refit_queued_ = true;
    call_deferred([this] {
        refit_queued_ = false;
        // The overlay may have left the tree between the request and this call.
        if (is_inside_tree()) layout();
    });
}

void Hud::apply_layout_key(bool compact, bool landscape) {
    // Packs both flags into a number from 0 to 3, for example 3 for compact landscape, so the work
    // below runs only when one of them changes.
    const int key = (compact ? 2 : 0) + (landscape ? 1 : 0);
    if (key == layout_key_) return;
    layout_key_ = key;
    compact_ = compact;

    // The room button: under the timer in landscape, else third in the top-left column.
    std::unique_ptr<Node> button = room_btn_->parent()->remove_child(room_btn_);
    // The button was detached above and its ownership is handed to the new parent here. room_btn_
    // keeps pointing to the same node, so it can still be used after the move.
    if (landscape) {
        top_center_->add_child(std::move(button));
        room_btn_->size_flags_horizontal = controls::kSizeShrinkCenter;
    } else {
        top_left_->add_child(std::move(button));
        top_left_->move_child(room_btn_, 2);
        room_btn_->size_flags_horizontal = controls::kSizeShrinkBegin;
    }

    const float f = compact ? 0.8f : 1.0f;
    mass_head_->custom_minimum_size = Vec2{66, 66} * f;
    mass_label_->add_font_size_override("font_size", compact ? 36 : 46);
    mass_label_->custom_minimum_size.x = 96 * f;
    rank_label_->add_font_size_override("font_size", compact ? 19 : 24);
    minimap_->custom_minimum_size = Vec2{168, 168} * (compact ? 0.78f : 1.0f);
    best_bar_->custom_minimum_size = Vec2{236, 44} * f;
    timer_icon_->custom_minimum_size = Vec2{56, 56} * f;
    timer_label_->add_font_size_override("font_size", compact ? 36 : 46);
    timer_label_->custom_minimum_size.x = compact ? 80 : 100;
    room_label_->add_font_size_override("font_size", compact ? 24 : 30);
    fit_room_button();
    pause_btn_->custom_minimum_size = Vec2{88, 88} * (compact ? 0.82f : 1.0f);
    board_->set_compact(compact);
    rings_->size(compact ? 140 : 168);
    nuke_size_ = compact ? 144 : 160;
    punch_toast_->font_size = compact ? 40 : 42;

    // The nuke button's rect is computed from nuke_size_, which has just changed.
    place_nuke_button();
    slow_t_ = SLOW_RATE;
}

}  // namespace zibble::ui
