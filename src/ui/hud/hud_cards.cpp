/*
 * Builds the three modal cards of the HUD and turns plain values into their texts, images and
 * animations. The caller fills a card, makes it visible and then calls animate(), which for the
 * death card depends on the variant that fill() stored. The cards decide nothing about the match:
 * button presses are passed on as the cards' own signals. The respawn button and the round
 * countdown remember the last value displayed, so they can be driven continuously and change their
 * text only when it differs.
 */
#include "ui/hud/hud_cards.h"

#include <algorithm>
#include <cmath>

#include "core/game_config.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_emotes.h"
#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_icon.h"
#include "ui/kit/ui_theme.h"
#include "ui/widgets/ui_emote_player.h"
#include "ui/widgets/ui_podium.h"
#include "ui/widgets/ui_speech_bubble.h"

namespace zibble::ui {

using controls::BoxContainer;
using controls::Button;
using controls::Control;
using controls::HAlign;
using controls::HBoxContainer;
using controls::Label;
using controls::PanelContainer;
using controls::VAlign;
using controls::VBoxContainer;

namespace {

Label* centred_label(Node& parent, const std::string& text, const std::string& style, float size) {
    Label* l = add_label(parent, text, style, size);
    l->horizontal_alignment = HAlign::Center;
    return l;
}

HBoxContainer* centred_row(Node& parent, float separation) {
    auto* row = add_box<HBoxContainer>(parent, separation, "Row");
    row->alignment = BoxContainer::Alignment::Center;
    return row;
}

Button* add_home_button(Node& parent, const std::string& text, Vec2 size, float hover, float icon,
                        Vec2 icon_at) {
    Button* b = add_button(parent, text, "BlueButton", size, hover);
    UiIcon::attach_center(b, UiIcon::Kind::HOME, icon, Color::white(), 6, icon_at);
    return b;
}

// Whole seconds of a time, rounded up, kept within int.
int64_t whole_seconds_up(double seconds) {
    // Written as a negated comparison so that NaN also gives 0, as zero and negative times do.
    if (!(seconds > 0.0)) return 0;
    // The cap comes before the cast, since converting a huge or infinite double to an integer is
    // undefined. 2.1 gives 3 and 2.0 gives 2.
    return static_cast<int64_t>(std::ceil(std::min(seconds, 1.0e9)));
}

}  // namespace

// ----- death card ------------------------------------------------------------------

HudDeathCard::HudDeathCard() : HudModal("Death", 0.38f) {
    auto panel = std::make_unique<PanelContainer>("DeathCard");
    panel->theme_type_variation = "CardPanel";
    // The pointer is taken before the card is moved into the modal, because the unique_ptr is
    // empty afterwards.
    panel_ = panel.get();
    set_card(std::move(panel));
    cols_ = add_box<VBoxContainer>(*panel_, 28, "Columns");
    cols_->alignment = BoxContainer::Alignment::Center;

    stage_ = cols_->add_child(std::make_unique<PanelContainer>("Stage"));
    // The gloss and margins are changed after chunky() has built the box, so refresh() follows
    // them.
    auto box = UiTheme::chunky(Color::rgb(0xe8f6ff), Color::rgb(0xa9cdf5), 30, 10.0f, 6);
    box->gloss = 0.0f;
    box->set_margins(18, 18, 18, 26);
    box->refresh();
    stage_->add_stylebox_override("panel", box);
    stage_->custom_minimum_size.x = 400;
    stage_->size_flags_horizontal = controls::kSizeShrinkCenter;
    stage_->size_flags_vertical = controls::kSizeShrinkCenter;
    auto* stage_col = add_box<VBoxContainer>(*stage_, 2, "StageColumn");
    stage_col->alignment = BoxContainer::Alignment::Center;
    auto bubble = std::make_unique<UiSpeechBubble>();
    bubble->font_size = 36;
    bubble->max_text_width = 330;
    bubble->size_flags_horizontal = controls::kSizeShrinkCenter;
    bubble_ = stage_col->add_child(std::move(bubble));
    emote_ = stage_col->add_child(UiEmotePlayer::make(0, 250));
    emote_->size_flags_horizontal = controls::kSizeShrinkCenter;
    boom_ = add_image(*stage_col, UiAssets::item("kaboom"), {250, 250});
    boom_->size_flags_horizontal = controls::kSizeShrinkCenter;
    boom_->set_visible(false);
    auto* nuke = add_image(*boom_, UiAssets::item("nuke"), {});
    // Anchored to all four edges of the 250 by 250 explosion, with the offsets as insets: 250 - 62
    // - 62 by 250 - 66 - 58 leaves a square of 126 by 126.
    nuke->set_anchors_preset(controls::LayoutPreset::FullRect);
    nuke->offset_left = 62;
    nuke->offset_top = 66;
    nuke->offset_right = -62;
    nuke->offset_bottom = -58;
    UiFx::ignore_input(stage_);

    text_col_ = add_box<VBoxContainer>(*cols_, 10, "Text");
    // The width that the rest of the column is built on: RESPAWN takes all 480, and MENU and SHARE
    // take 233 each with a gap of 14 between them.
    text_col_->custom_minimum_size.x = 480;
    text_col_->size_flags_vertical = controls::kSizeShrinkCenter;
    auto* title_row = centred_row(*text_col_, 8);
    title_icon_ = add_image(*title_row, UiAssets::item("nuke"), {54, 54});
    title_icon_->set_visible(false);
    title_ = centred_label(*title_row, "EATEN BY", "DarkLabel", 36);
    title_->size_flags_vertical = controls::kSizeShrinkCenter;
    auto* killer_row = centred_row(*text_col_, 12);
    head_ = killer_row->add_child(std::make_unique<HudTiltImage>("Head"));
    head_->custom_minimum_size = {110, 110};
    name_ = add_label(*killer_row, "", "BigLabel", 62);
    name_->vertical_alignment = VAlign::Center;
    name_->size_flags_vertical = controls::kSizeShrinkCenter;
    keep_ = centred_label(*text_col_, "You keep half your size!", "DarkLabel", 34);
    keep_->add_color_override("font_color", Color::rgb(0x1fa356));
    keep_->set_visible(false);
    ribbon_ = add_ribbon(*text_col_);
    stats_ = centred_label(*text_col_, "", "DarkSmallLabel", 28);
    auto* gap = text_col_->add_child(std::make_unique<Control>("Gap"));
    gap->custom_minimum_size.y = 4;
    gap->mouse_filter = controls::MouseFilter::Ignore;
    respawn_ = add_button(*text_col_, "RESPAWN", "PrimaryButton", {480, 130}, 1.04f);
    // The initial text is provisional; update_respawn() sets the real text and the disabled flag
    // before the card is shown.
    respawn_->add_font_size_override("font_size", 62);
    auto* buttons = add_box<HBoxContainer>(*text_col_, 14, "Buttons");
    menu_ = add_home_button(*buttons, "     MENU", {233, 88}, 1.04f, 38, {-80, -5});
    menu_->size_flags_horizontal = controls::kSizeExpandFill;
    share_ = add_share_button(*buttons, 233);

    respawn_->pressed.connect([this] { respawn_pressed.emit(); });
    menu_->pressed.connect([this] { menu_pressed.emit(); });
    share_->pressed.connect([this] { share_pressed.emit(); });
}

void HudDeathCard::set_landscape(bool on) {
    // The constructor builds the stacked form and landscape_ starts false, so a first call with
    // false rightly does nothing.
    if (on == landscape_) return;
    landscape_ = on;
    // A box's direction is fixed by its class, so turning the card means replacing the box. Both
    // halves are taken out first; left inside, they would be destroyed with the old box when this
    // function ends. Moving them instead of rebuilding keeps the other member pointers, the texts
    // and the signal connections valid.
    std::unique_ptr<Node> stage = cols_->remove_child(stage_);
    std::unique_ptr<Node> text = cols_->remove_child(text_col_);
    std::unique_ptr<Node> old = panel_->remove_child(cols_);
    if (on)
        cols_ = add_box<HBoxContainer>(*panel_, 28, "Columns");
    else
        cols_ = add_box<VBoxContainer>(*panel_, 28, "Columns");
    cols_->alignment = BoxContainer::Alignment::Center;
    cols_->add_child(std::move(stage));
    cols_->add_child(std::move(text));
}

// Picks one of three variants, with the nuke taking precedence over a named killer. The flags and
// the emote are stored because animate() reads them, so fill() has to run first.
void HudDeathCard::fill(const Shown& s) {
    has_killer_ = !s.killer_name.empty();
    nuked_ = s.nuked;
    killer_emote_ = s.killer_emote;
    // With neither a killer nor a nuke the whole stage is hidden, which is why the last branch can
    // leave the old bubble and emote as they are.
    stage_->set_visible(has_killer_ || nuked_);
    title_icon_->set_visible(nuked_);
    keep_->set_visible(nuked_);
    boom_->set_visible(nuked_);
    emote_->set_visible(!nuked_);
    if (nuked_) {
        title_->set_text("NUKED BY");
        // A nuke dropped by "Bob" reads "NUKED BY" and "Bob!"; one without an owner reads "NUKED
        // BY" and "A NUKE!", and a negative skin shows the nuke's picture in place of a head.
        name_->set_text(has_killer_ ? s.killer_name + "!" : std::string("A NUKE!"));
        head_->texture =
            s.killer_skin >= 0 ? UiAssets::head(s.killer_skin) : UiAssets::item("nuke");
        bubble_->set_text("KABOOM!");
    } else if (has_killer_) {
        title_->set_text("EATEN BY");
        name_->set_text(s.killer_name);
        head_->texture = UiAssets::head(s.killer_skin);
        bubble_->set_text(UiEmotes::quip(s.killer_quip));
        emote_->set_emote_id(s.killer_emote);
    } else {
        title_->set_text("OOPS!");
        name_->set_text("Try again!");
        head_->texture = UiAssets::head(s.own_skin);
    }
    stats_->set_text(s.run_line);
    ribbon_->set_visible(s.new_best);
    if (s.new_best) UiFx::pop_in(ribbon_, 0.5, 0.3f, 0.5);
}

void HudDeathCard::animate() {
    UiFx::pop_in(panel_, 0.0, 0.6f, 0.45);
    HudTiltImage* head = head_;
    auto wobble = head->create_tween();
    auto tilt_to = [&](float to, double time) {
        // These two lambdas run long after animate() has returned, so they hold their own copy of
        // the pointer. Only tilt_to, which is used up within this call, captures by reference.
        wobble->tween_property<float>([head] { return head->tilt; },
                                      [head](const float& a) { head->tilt = a; }, to, time);
    };
    // Eight swings of 0.16 seconds and the final 0.1 add up to 1.38 seconds. The last step returns
    // to 0, so the head does not stay tilted.
    for (int i = 0; i < 4; ++i) {
        tilt_to(0.12f, 0.16);
        tilt_to(-0.12f, 0.16);
    }
    tilt_to(0.0f, 0.1);
    if (nuked_) {
        UiFx::pop_in(boom_, 0.1, 0.4f, 0.5);
        UiFx::pop_in(bubble_, 0.4, 0.2f, 0.45);
        UiFx::pop_in(keep_, 0.6, 0.5f, 0.45);
    } else if (has_killer_) {
        emote_->pop(0.12);
        UiFx::pop_in(bubble_, 0.45, 0.2f, 0.45);
        // Copied now, so a fill() for another death before the delay is over cannot change which
        // sound is played.
        const int64_t emote = killer_emote_;
        auto later = create_tween();
        later->tween_interval(0.22);
        later->tween_callback([emote] { UiEmotes::play_sound(emote, 0.0); });
    }
}

void HudDeathCard::update_respawn(double wait, double lock) {
    wait = std::max(wait, 0.0);
    // The wait outranks the lock. A wait of 2.3 gives 3 and "WAIT 3"; 0.03 counts as over, giving
    // -1 while a lock of 1.2 is running and 0 once the lock is 0. A running wait rounds up to at
    // least 1, so "WAIT 0" never appears.
    const int64_t state64 = wait > 0.05 ? whole_seconds_up(wait) : (lock > 0.0 ? -1 : 0);
    // The limit makes the narrowing to int lossless for every value that gets here.
    const int state = static_cast<int>(std::min<int64_t>(state64, 1000000000));
    if (state == respawn_state_) return;
    // respawn_ready() answers from this value. After forget_respawn_state() it is -2, which no
    // input produces, so the button counts as not ready until this method has run again.
    respawn_state_ = state;
    respawn_->disabled = state != 0;
    respawn_->set_text(state == 0    ? std::string("RESPAWN")
                       : state == -1 ? std::string("…")
                                     : "WAIT " + std::to_string(state));
}

// ----- podium ------------------------------------------------------------------------

HudPodium::HudPodium() : HudModal("Podium", 0.62f) {
    auto box = std::make_unique<VBoxContainer>("PodiumBox");
    box->add_constant_override("separation", 8);
    box->alignment = BoxContainer::Alignment::Center;
    box_ = box.get();
    set_card(std::move(box));
    Label* title = centred_label(*box_, "ROUND OVER!", "TitleLabel", 84);
    title->add_color_override("font_color", Color::rgb(0xffd23f));
    auto podium = std::make_unique<UiPodium>();
    podium->custom_minimum_size = {660, 420};
    podium->size_flags_horizontal = controls::kSizeShrinkCenter;
    view_ = box_->add_child(std::move(podium));

    auto* row = centred_row(*box_, 40);
    row->size_flags_horizontal = controls::kSizeShrinkCenter;
    auto* info = add_box<VBoxContainer>(*row, 0, "Info");
    info->alignment = BoxContainer::Alignment::Center;
    info->size_flags_vertical = controls::kSizeShrinkCenter;
    ribbon_ = add_ribbon(*info);
    place_ = centred_label(*info, "", "BigLabel", 52);
    best_ = centred_label(*info, "", "", 28);
    best_->add_color_override("font_color", Color::rgb(0xbfe6ff));
    // Left empty here; restart_countdown() gives it its first text, so that has to run before the
    // podium is shown.
    next_ = centred_label(*info, "", "", 30);
    menu_ = add_home_button(*row, "MENU", {300, 92}, 1.05f, 42, {-86, -5});
    menu_->size_flags_vertical = controls::kSizeShrinkCenter;
    share_ = add_share_button(*row, 260);
    share_->size_flags_horizontal = controls::kSizeFill;
    share_->size_flags_vertical = controls::kSizeShrinkCenter;

    menu_->pressed.connect([this] { menu_pressed.emit(); });
    share_->pressed.connect([this] { share_pressed.emit(); });
}

// The ranking passes straight to the drawing, while place arrives separately, because the player
// may have finished below the entries listed. Place 4 reads "You came #4!".
void HudPodium::fill(const std::vector<LeaderboardEntry>& ranking, int64_t local_id, int place,
                     const std::string& run_line, bool new_best) {
    view_->set_ranking(ranking, local_id);
    if (place == 1) {
        place_->set_text("YOU WON!");
        place_->add_color_override("font_color", Color::rgb(0xffd23f));
    } else {
        place_->set_text(place == 0 ? std::string("Great game!")
                                    : "You came #" + std::to_string(place) + "!");
        // The colour is set in both branches because the card is reused: after a won round the
        // gold override would otherwise stay.
        place_->add_color_override("font_color", Color::white());
    }
    best_->set_text(run_line);
    ribbon_->set_visible(new_best);
}

void HudPodium::animate() {
    UiFx::pop_in(box_, 0.0, 0.7f, 0.5);
}

// whole_seconds_up() never returns -1, so the countdown(0.0) call is certain to write the text,
// even when the previous round ended on the same number.
void HudPodium::restart_countdown() {
    t_ = 0.0;
    last_sec_ = -1;
    countdown(0.0);
}

void HudPodium::countdown(double delta) {
    t_ += delta;
    // With a pause of 8 seconds, for example, the label shows 8 at the start, still 8 after 0.5
    // seconds and 7 at exactly 1. Past the end it stays at 0, so "Get ready!" is written once and
    // remains.
    const int64_t secs = whole_seconds_up(GameConfig::ROUND_END_PAUSE - t_);
    if (secs == last_sec_) return;
    next_->set_text(secs > 0 ? "Next round in " + std::to_string(secs) : std::string("Get ready!"));
    // Comes after the early return, so each of the last three seconds ticks once however often
    // this is called. A delta that jumps from 4 to 2 skips the tick for 3.
    if (secs >= 1 && secs <= 3) Sfx::play("countdown_tick", -4.0);
    last_sec_ = secs;
}

// ----- pause card ----------------------------------------------------------------------

HudPauseCard::HudPauseCard() : HudModal("Pause", 0.55f) {
    auto panel = std::make_unique<PanelContainer>("PauseCard");
    panel->theme_type_variation = "CardPanel";
    panel->custom_minimum_size.x = 540;
    PanelContainer* card = panel.get();
    set_card(std::move(panel));
    auto* col = add_box<VBoxContainer>(*card, 18, "Column");
    title_ = centred_label(*col, "", "BigLabel", 64);
    resume_ = add_button(*col, "RESUME", "PrimaryButton", {460, 124}, 1.04f);
    resume_->add_font_size_override("font_size", 56);
    sound_ = add_button(*col, "", "BlueButton", {460, 96}, 1.04f, false);
    leave_ = add_button(*col, "LEAVE GAME", "RedButton", {460, 96}, 1.04f);
    // Keeps the buttons at their own 460 width, centred, instead of stretching them across the 540
    // card.
    for (Button* b : {resume_, sound_, leave_})
        b->size_flags_horizontal = controls::kSizeShrinkCenter;

    resume_->pressed.connect([this] { resume_pressed.emit(); });
    sound_->pressed.connect([this] { sound_pressed.emit(); });
    leave_->pressed.connect([this] { leave_pressed.emit(); });
}

void HudPauseCard::set_title(const std::string& title) {
    title_->set_text(title);
}

void HudPauseCard::set_sound(bool on) {
    // Only writes the label; the setting itself is held elsewhere, so the caller passes its
    // current value after each change.
    sound_->set_text(on ? "SOUND: ON" : "SOUND: OFF");
}

void HudPauseCard::animate() {
    UiFx::pop_in(card(), 0.0, 0.7f, 0.35);
}

}  // namespace zibble::ui
