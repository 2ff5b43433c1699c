/*
 * Shows short messages by recycling a fixed set of prebuilt pills, so a new banner creates no
 * nodes. The constructor builds each pill's row once and hides it; showing a banner takes the next
 * slot in turn, refits its contents and starts a tween that fades and hides it. That tween belongs
 * to the slot and must be stopped before the slot is reused. Placement moves the whole column and
 * leaves running banners alone.
 */
#include "ui/hud/hud_feed.h"

#include <cmath>

#include "ui/hud/hud_widgets.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_fx.h"
#include "ui/widgets/ui_emote_player.h"

namespace zibble::ui {

using controls::HBoxContainer;
using controls::PanelContainer;

HudFeed::HudFeed() : VBoxContainer("Feed") {
    add_constant_override("separation", 10);
    set_anchors_preset(controls::LayoutPreset::CenterTop);
    offset_top = offset_bottom = START_TOP;
    for (Banner& b : pool_) {
        b.panel = add_child(std::make_unique<PanelContainer>("Banner"));
        b.panel->theme_type_variation = "PillPanel";
        b.panel->size_flags_horizontal = controls::kSizeShrinkCenter;
        b.row = add_box<HBoxContainer>(*b.panel, 10, "Row");
        auto player = UiEmotePlayer::make(0, 56);
        player->sparkles = false;
        player->shadow = false;
        player->size_flags_vertical = controls::kSizeShrinkCenter;
        b.emote = b.row->add_child(std::move(player));
        b.label = add_label(*b.row, "", "BigLabel", 0);
        b.label->vertical_alignment = controls::VAlign::Center;
        b.label->size_flags_vertical = controls::kSizeShrinkCenter;
        b.head = add_image(*b.row, nullptr, {48, 48});
        b.head->size_flags_vertical = controls::kSizeShrinkCenter;
        b.panel->set_visible(false);
    }
    // Comes after the pills are built, so that they exist when input is switched off for the feed.
    UiFx::ignore_input(this);
}

void HudFeed::set_own_emote(int64_t emote) {
    for (Banner& b : pool_)
        b.emote->set_emote_id(emote);
}

void HudFeed::show(const std::string& text, int skin, const Color& color, bool big, int64_t emote,
                   bool compact) {
    Banner& b = pool_[static_cast<std::size_t>(next_)];
    next_ = (next_ + 1) % POOL;
    // A reused slot may still be holding or fading; its old tween would fade and hide the new
    // banner too early.
    if (b.tween) b.tween->kill();
    b.tween.reset();
    // Child order sets the place in the column, while the slot order in pool_ stays fixed for the
    // rotation.
    move_child(b.panel, child_count() - 1);

    const float c = compact ? 0.85f : 1.0f;
    const bool with_emote = emote >= 0;
    b.emote->set_visible(with_emote);
    if (with_emote) {
        const float side = (big ? 72.0f : 56.0f) * c;
        b.emote->custom_minimum_size = {side, side};
        b.emote->set_emote_id(emote);
        b.emote->pop(0.1);
    }

    b.label->set_text(text);
    // Rounded down to whole sizes: in compact mode a big banner gets 44 * 0.85 = 37.4, so 37, and
    // a small one 27.
    const float fs = std::floor((big ? 44.0f : 32.0f) * c);
    // Overrides are set only on a change. The starting size of -1 matches no real size, so a
    // slot's first banner sets its font.
    if (fs != b.fs) {
        b.fs = fs;
        b.label->add_font_size_override("font_size", fs);
    }
    if (color != b.col) {
        b.col = color;
        b.label->add_color_override("font_color", color);
    }

    const bool with_head = skin >= 0;
    b.head->set_visible(with_head);
    if (with_head) {
        b.head->texture = UiAssets::head(skin);
        const float side = (big ? 60.0f : 48.0f) * c;
        b.head->custom_minimum_size = {side, side};
        // After the text when an emote leads the row, before it otherwise.
        b.row->move_child(b.head, with_emote ? b.row->child_count() - 1 : 0);
    }

    b.panel->set_visible(true);
    UiFx::pop_in(b.panel, 0.0, 0.4f, 0.35);
    // The callbacks capture the panel pointer by value, not the local reference to the slot.
    PanelContainer* panel = b.panel;
    b.tween = panel->create_tween();
    // The hold runs from this call, alongside the pop-in: a big banner is gone after 2.2 + 0.35 =
    // 2.55 seconds, a small one after 2.15.
    b.tween->tween_interval(big ? 2.2 : 1.8);
    b.tween->tween_property<float>([panel] { return panel->opacity; },
                                   [panel](const float& a) { panel->opacity = a; }, 0.0f, 0.35);
    b.tween->tween_callback([panel] { panel->set_visible(false); });
}

void HudFeed::place(float top) {
    // Differences of up to one unit are ignored, so small layout jitter does not keep shifting the
    // banners.
    if (std::fabs(offset_top - top) <= 1.0f) return;
    offset_top = top;
    offset_bottom = top;
}

}  // namespace zibble::ui
