// The main menu's layout: one size set for portrait screens and one for
// landscape, the content fitted into the safe area, the modals into theirs.
#include "platform/engine/scene_tree.h"
#include "ui/kit/ui_safe_area.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/ui_friends_panel.h"
#include "ui/menus/ui_settings_panel.h"
#include "ui/menus/ui_title.h"

namespace zibble::ui {

using controls::Control;

void MainMenu::queue_relayout() {
    const bool was = relayout_queued_;
    relayout_queued_ = true;
    if (!was) call_deferred([this] { relayout(); });
}

void MainMenu::relayout() {
    relayout_queued_ = false;
    if (!is_inside_tree() || in_relayout_) return;
    in_relayout_ = true;
    do_relayout();
    in_relayout_ = false;
}

void MainMenu::apply_size_set(bool landscape) {
    title_->font_size = landscape ? 124 : 150;
    title_->custom_minimum_size = landscape ? Vec2{760, 228} : Vec2{660, 290};
    card_->custom_minimum_size.x = landscape ? 540.0f : 640.0f;
    controls_col_->custom_minimum_size.x = landscape ? 560.0f : 640.0f;
    controls_col_->add_constant_override("separation", landscape ? 18.0f : 22.0f);
    name_->custom_minimum_size.y = landscape ? 92.0f : 104.0f;
    play_->custom_minimum_size = landscape ? Vec2{560, 138} : Vec2{640, 156};
    play_->add_font_size_override("font_size", landscape ? 78.0f : 84.0f);
    const float tile = landscape ? 148.0f : 168.0f;
    rush_->custom_minimum_size.y = tile;
    party_btn_->custom_minimum_size.y = tile;
}

void MainMenu::do_relayout() {
    ++relayouts_;
    SceneTree* t = tree();
    const ScreenPoint vis = t->viewport().visible_size();
    const Insets in = UiSafeArea::insets(&t->viewport());
    const Rect2 area =
        Rect2(in.left, in.top, vis.x - in.left - in.right, vis.y - in.top - in.bottom)
            .shrunk(24, 24, 24, 24);
    const bool landscape = vis.x > 1.15f * vis.y;
    layout_box_->set_vertical(!landscape);
    if ((landscape ? 1 : 0) != layout_landscape_) apply_size_set(landscape);
    layout_landscape_ = landscape ? 1 : 0;

    // The play icon's centre 118 units from PLAY's left edge.
    const float half = play_->combined_minimum_size().x * 0.5f;
    play_icon_->offset_left = 118.0f - half - 35.0f;
    play_icon_->offset_right = 118.0f - half + 35.0f;

    Rect2 main = area;
    if (!landscape) main = main.shrunk(0, 55, 0, 0);
    content_frame_->fit(*content_, main, 0.4f, landscape ? 1.5f : 1.2f);

    const Vec2 corner = corners_->combined_minimum_size();
    corners_->set_rect(Rect2({area.end().x - corner.x, area.pos.y}, corner));
    friends_btn_->set_rect(Rect2(area.pos, friends_btn_->combined_minimum_size()));

    const Rect2 modal = area.shrunk(8, 8, 8, 8);
    party_columns_->set_vertical(!landscape);
    divider_->set_vertical(landscape);
    // Thin lines: long along the divider, 4 units across it.
    for (Control* line : divider_lines_) {
        line->custom_minimum_size = landscape ? Vec2{4, 40} : Vec2{40, 4};
        line->size_flags_horizontal =
            landscape ? controls::kSizeShrinkCenter : controls::kSizeExpandFill;
        line->size_flags_vertical =
            landscape ? controls::kSizeExpandFill : controls::kSizeShrinkCenter;
    }
    mode_box_->set_vertical(landscape);
    party_frame_->fit(*party_card_, modal, 0.4f, 1.3f);
    // Where the fit put the card (its laid-out position follows at the next layout).
    const Vec2 cp{party_card_->offset_left, party_card_->offset_top};
    party_close_->set_rect(
        Rect2({cp.x + party_card_->combined_minimum_size().x - 64.0f, cp.y - 22.0f},
              party_close_->combined_minimum_size()));
    toast_frame_->fit(*toast_card_, modal, 0.4f, 1.3f);
    settings_->relayout(modal, !landscape);
    friends_->relayout(modal);
    root_->layout({vis.x, vis.y});
    watched_ = {content_->combined_minimum_size(), party_card_->combined_minimum_size(),
                toast_card_->combined_minimum_size(),
                settings_->card() ? settings_->card()->combined_minimum_size() : Vec2{}};
}

// Minimum sizes change while the screen is built and animated (texts, the
// size sets): each change asks for one relayout at the end of the frame.
void MainMenu::watch_minimum_sizes() {
    if (!content_) return;
    const std::array<Vec2, 4> now = {
        content_->combined_minimum_size(), party_card_->combined_minimum_size(),
        toast_card_->combined_minimum_size(),
        settings_->card() ? settings_->card()->combined_minimum_size() : Vec2{}};
    if (now != watched_) {
        watched_ = now;
        queue_relayout();
    }
}

Rect2 MainMenu::party_card_rect() const {
    const float s = party_frame_->content_scale;
    return Rect2(party_card_->position() * s, party_card_->size() * s);
}

}  // namespace zibble::ui
