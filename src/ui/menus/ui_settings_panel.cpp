/*
 * Lets the player choose a kill emote and quip with a live preview, and switch sound, vibration
 * and invites. The constructor builds the controls once, and they are reused: the choices live in
 * UiProfile, and refresh, update_preview and relabel copy that state into the widgets. A pick
 * writes to UiProfile, pushes it to the session and redraws, while close also saves the profile.
 * The owner shows the panel with open, sizes it with relayout and hears of its end through closed.
 */
#include "ui/menus/ui_settings_panel.h"

#include <algorithm>

#include "platform/gfx/text_layout.h"
#include "services/player_service.h"
#include "ui/kit/haptics.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_emotes.h"
#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_profile.h"
#include "ui/kit/ui_theme.h"
#include "ui/menus/ui_credits_panel.h"
#include "ui/widgets/ui_emote_player.h"
#include "ui/widgets/ui_speech_bubble.h"

namespace zibble::ui {

using controls::Button;
using controls::Control;
using controls::MouseFilter;
using menu::button;
using menu::centred_label;
using menu::hbox;
using menu::label;
using menu::vbox;

namespace {

// Rounds up, so 9 items at 8 per page give (9 + 7) / 8 = 2 pages. An empty list still has one
// page, which keeps the clamping in open and the modulo in the turn methods valid.
int pages_of(int count, int per_page) {
    return std::max((count + per_page - 1) / per_page, 1);
}

// The preview's stage: a press anywhere on it replays the preview.
class Stage final : public controls::PanelContainer {
  public:
    Stage() : PanelContainer("Stage") {}
    // May be left unset; gui_input then lets the press through unhandled.
    std::function<void()> pressed;
    // Reacts to the press, not the release, of a touch or the left mouse button, and marks the
    // event handled only when it acts on it.
    void gui_input(InputEvent& e, Vec2 local) override {
        const bool press =
            (e.type == InputEvent::Type::TouchPress && e.pressed) ||
            (e.type == InputEvent::Type::MouseButton && e.pressed && e.button == MouseButton::Left);
        if (press && has_local_point(local) && pressed) {
            e.set_handled();
            pressed();
        }
    }
};

// A quip's chip: the quip never widens it, it is cut to the chip's width
// with an ellipsis instead.
class QuipChip final : public Button {
  public:
    QuipChip() : Button("", "QuipChip") {
        theme_type_variation = "ChipButton";
        focus_mode = controls::FocusMode::None;
    }
    // Keeps the whole quip, so that cut can start afresh from it whenever the width changes.
    void set_quip(std::string quip) {
        quip_ = std::move(quip);
        cut();
    }
    // Leaves the text out: the width is only the style box's own, and the height is one line plus
    // the box. Because the wanted size does not depend on the text, replacing the text during
    // layout cannot change it.
    Vec2 get_minimum_size() const override {
        Vec2 m;
        if (auto font = get_theme_font()) m.y = font->line_height(get_theme_font_size());
        if (auto box = get_theme_stylebox("normal")) m += box->minimum_size();
        return m;
    }

  protected:
    // The chip's final width is known only here, so the quip is cut again after the base class has
    // laid out.
    void layout_children() override {
        Button::layout_children();
        cut();
    }

  private:
    // The room is the chip's width less the box's padding: 330 wide with 40 of padding leaves 290
    // for the text. Before the first layout the width is 0, so the full quip is set and
    // layout_children cuts it later.
    void cut() {
        const auto font = get_theme_font();
        const auto box = get_theme_stylebox("normal");
        const float room = size().x - (box ? box->minimum_size().x : 0.0f);
        set_text(font && size().x > 0 ? gfx::ellipsize(*font, quip_, get_theme_font_size(), room)
                                      : quip_);
    }
    std::string quip_;
};

// Pages count from 0 inside and from 1 on screen, so page 0 of 3 reads "1 / 3".
std::string page_text(int page, int pages) {
    return std::to_string(page + 1) + " / " + std::to_string(pages);
}

}  // namespace

int UiSettingsPanel::emote_pages() {
    return pages_of(UiEmotes::emote_count(), EMOTES_PER_PAGE);
}

int UiSettingsPanel::quip_pages() {
    return pages_of(UiEmotes::quip_count(), QUIPS_PER_PAGE);
}

UiSettingsPanel::UiSettingsPanel() : Control("UiSettingsPanel") {
    set_anchors_preset(controls::LayoutPreset::FullRect);
    // The panel fills its parent, so its own empty area must not swallow input; the controls
    // inside take theirs.
    mouse_filter = MouseFilter::Ignore;
    build();
    set_visible(false);
}

// The connected handler holds a bare pointer to this panel, so it must be gone before the panel
// is. The service itself may no longer exist by then, hence the null check.
UiSettingsPanel::~UiSettingsPanel() {
    if (invites_id_) {
        if (PlayerService* ps = PlayerService::existing())
            ps->invites_setting_changed.disconnect(invites_id_);
    }
}

// Creates each widget the other methods rely on, which is why the constructor calls it before
// anything else can reach the panel. Texts that depend on state start empty and are filled in by
// relabel, refresh and update_preview.
void UiSettingsPanel::build() {
    veil_ = add_child(std::make_unique<menu::Veil>(0.62f));
    frame_ = add_child(std::make_unique<menu::FitFrame>());
    auto card = std::make_unique<controls::PanelContainer>("SettingsCard");
    card->theme_type_variation = "CardPanel";
    auto col = vbox(14);

    auto head = hbox(14);
    auto t = label("SETTINGS", "BigLabel", 56);
    t->size_flags_horizontal = controls::kSizeExpandFill;
    head->add_child(std::move(t));
    sound_btn_ = head->add_child(button("", "BlueButton", {224, 78}, 28));
    UiFx::juice(sound_btn_, 1.05f, false);
    sound_btn_->pressed.connect([this] { toggle_sound(); });
    // Without vibration support the button is not made and vibrate_btn_ stays null, which relabel
    // allows for.
    if (Haptics::support() != 0) {
        vibrate_btn_ = head->add_child(button("", "BlueButton", {240, 78}, 28));
        UiFx::juice(vibrate_btn_, 1.05f);
        vibrate_btn_->pressed.connect([this] { toggle_vibration(); });
    }
    // Without a player service there is neither a button nor a connection, and invites_id_ stays 0
    // for the destructor.
    if (PlayerService* ps = PlayerService::get_service()) {
        invites_btn_ = head->add_child(button("", "BlueButton", {250, 78}, 28));
        invites_btn_->icon = UiAssets::item("bell");
        invites_btn_->add_constant_override("icon_max_width", 40);
        invites_btn_->tooltip_text =
            "Invites & notifications: let friends invite you to their rooms";
        UiFx::juice(invites_btn_, 1.05f);
        invites_btn_->pressed.connect([this] { toggle_invites(); });
        // The setting can change without this button, so the label follows the service's signal as
        // well as the press.
        invites_id_ = ps->invites_setting_changed.connect([this](bool) { relabel(); });
    }
    credits_btn_ = head->add_child(button("CREDITS", "PurpleButton", {190, 78}, 30));
    UiFx::juice(credits_btn_, 1.05f);
    credits_btn_->pressed.connect([this] { open_credits(); });
    Button* done = head->add_child(button("DONE", "PrimaryButton", {200, 78}, 40));
    UiFx::juice(done, 1.06f);
    done->pressed.connect([this] { close(); });
    col->add_child(std::move(head));

    auto columns = hbox(26);
    columns_ = columns.get();

    // The emotes.
    auto ecol = vbox(10);
    auto es = centred_label("MY KILL EMOTE", "DarkLabel", 30);
    ecol->add_child(std::move(es));
    auto grid = vbox(10);
    controls::HBoxContainer* line = nullptr;
    // The cells are slots, not emotes: refresh decides which emote a slot shows on the current
    // page. A new row starts at every fourth slot, so 0 to 3 share the first and 4 would open the
    // second.
    for (int i = 0; i < EMOTES_PER_PAGE; ++i) {
        if (i % 4 == 0) line = grid->add_child(hbox(10));
        Button* cell = line->add_child(button("", "ToggleButton", {CELL, CELL}));
        // In toggle mode a press flips the button by itself, even on the emote already chosen.
        // pick_emote calls refresh, which sets the pressed state back from the profile.
        cell->toggle_mode = true;
        cell->clip_contents = true;
        UiFx::juice(cell, 1.08f, false);
        auto player = UiEmotePlayer::make(0, CELL - 30, true);
        player->sparkles = false;
        player->shadow = false;
        player->set_anchors_preset(controls::LayoutPreset::FullRect);
        player->offset_left = 10;
        player->offset_right = -10;
        player->offset_top = 6;
        player->offset_bottom = -16;
        players_[static_cast<std::size_t>(i)] = cell->add_child(std::move(player));
        // Captures the slot number, since the emote behind it changes as pages turn.
        cell->pressed.connect([this, i] { pick_emote(i); });
        cells_[static_cast<std::size_t>(i)] = cell;
    }
    ecol->add_child(std::move(grid));
    ecol->add_child(pager(0));
    columns->add_child(std::move(ecol));

    // The quips.
    auto qcol = vbox(8);
    qcol->custom_minimum_size.x = 330;
    auto qs = centred_label("MY KILL QUIP", "DarkLabel", 30);
    qcol->add_child(std::move(qs));
    for (int i = 0; i < QUIPS_PER_PAGE; ++i) {
        // refresh casts the entries of chips_ back to QuipChip, so nothing else may be stored
        // there.
        auto* chip = qcol->add_child(std::make_unique<QuipChip>());
        chip->custom_minimum_size = {330, 50};
        chip->toggle_mode = true;
        UiFx::juice(chip, 1.04f, false);
        chip->pressed.connect([this, i] { pick_quip(i); });
        chips_[static_cast<std::size_t>(i)] = chip;
    }
    qcol->add_child(pager(1));
    columns->add_child(std::move(qcol));

    // What the eaten player sees.
    auto pcol = vbox(10);
    auto ps_label = centred_label("WHAT THEY SEE", "DarkLabel", 30);
    pcol->add_child(std::move(ps_label));
    auto stage = std::make_unique<Stage>();
    stage->custom_minimum_size.x = 340;
    auto sbox = UiTheme::chunky(Color::from_rgba8(0xe8, 0xf6, 0xff),
                                Color::from_rgba8(0xa9, 0xcd, 0xf5), 30, 10.0f, 6);
    sbox->gloss = 0.0f;
    sbox->set_margins(16, 14, 16, 24);
    sbox->refresh();
    stage->add_stylebox_override("panel", sbox);
    stage->pressed = [this] { tap_stage(); };
    auto inner = vbox(4);
    auto eaten = centred_label("EATEN BY", "DarkSmallLabel");
    inner->add_child(std::move(eaten));
    auto who = hbox(8);
    auto hd = std::make_unique<controls::TextureRect>();
    hd->expand = true;
    hd->stretch_mode = controls::TextureRect::Stretch::KeepAspectCentered;
    hd->custom_minimum_size = {54, 54};
    preview_head_ = who->add_child(std::move(hd));
    preview_name_ = who->add_child(label("", "BigLabel", 38));
    inner->add_child(std::move(who));
    auto bubble = std::make_unique<UiSpeechBubble>();
    bubble->font_size = 28;
    bubble->max_text_width = 260;
    bubble->size_flags_horizontal = controls::kSizeShrinkCenter;
    bubble_ = inner->add_child(std::move(bubble));
    auto emote = UiEmotePlayer::make(0, 190, false);
    emote->custom_minimum_size = {190, 190};
    emote->size_flags_horizontal = controls::kSizeShrinkCenter;
    preview_emote_ = inner->add_child(std::move(emote));
    auto hint = centred_label("Tap to replay", "DarkSmallLabel", 20);
    inner->add_child(std::move(hint));
    // Presses on the name, bubble or emote have to reach the Stage around them, or tapping the
    // picture would not replay it. Called once all of the contents are in place.
    UiFx::ignore_input(inner.get());
    stage->add_child(std::move(inner));
    pcol->add_child(std::move(stage));
    columns->add_child(std::move(pcol));

    col->add_child(std::move(columns));
    card->add_child(std::move(col));
    card_ = frame_->add_child(std::move(card));
    // Comes last because it writes to the switches made above.
    relabel();
}

// Builds one row of arrow, page number and arrow; which is 0 for the emotes and anything else for
// the quips. The page label is stored in the matching member, which refresh writes to, so both
// pagers must be built before the first refresh.
std::unique_ptr<controls::HBoxContainer> UiSettingsPanel::pager(int which) {
    auto row = hbox(14);
    // The references to row are used only while pager runs. The press handler outlives it and so
    // copies which and dir.
    auto arrow = [&](UiIcon::Kind kind, int dir) {
        auto b = menu::round_icon_button(*row, "BlueButton", 0, kind, 32, Color::white(), 5);
        b.button->custom_minimum_size = {76, 60};
        // Moving both offsets by the same amount lifts the icon by 3 without changing its height.
        b.icon->offset_top -= 3;
        b.icon->offset_bottom -= 3;
        UiFx::juice(b.button, 1.1f);
        b.button->pressed.connect([this, which, dir] {
            if (which == 0) {
                turn_emotes(dir);
            } else {
                turn_quips(dir);
            }
        });
    };
    arrow(UiIcon::Kind::ARROW_LEFT, -1);
    auto l = label("1 / 1", "DarkLabel", 28);
    l->custom_minimum_size.x = 90;
    l->horizontal_alignment = controls::HAlign::Center;
    l->vertical_alignment = controls::VAlign::Center;
    (which == 0 ? emote_page_label_ : quip_page_label_) = row->add_child(std::move(l));
    arrow(UiIcon::Kind::ARROW_RIGHT, 1);
    return row;
}

// Fills the grid, chips and preview while the panel is still hidden, without sound.
void UiSettingsPanel::on_ready() {
    refresh();
    update_preview(false);
}

// Can run at any time after build, from a press, from open or from the service's signal, because
// it reads the current state afresh. With no service the invites button reads OFF and is dimmed.
void UiSettingsPanel::relabel() {
    sound_btn_->set_text(UiProfile::sound ? "SOUND: ON" : "SOUND: OFF");
    if (vibrate_btn_) vibrate_btn_->set_text(UiProfile::haptics ? "VIBRATE: ON" : "VIBRATE: OFF");
    if (invites_btn_) {
        PlayerService* ps = PlayerService::existing();
        const bool on = ps && ps->invites_enabled();
        invites_btn_->set_text(on ? "INVITES: ON" : "INVITES: OFF");
        invites_btn_->modulate = on ? Color::white() : Color(0.85f, 0.85f, 0.9f, 1.0f);
    }
}

// ----- opening and closing

void UiSettingsPanel::open() {
    // Opens on the page holding the current choice: with 8 per page, emote 10 is on page 10 / 8 =
    // 1. The clamp keeps the result on an existing page, whatever id the profile holds.
    emote_page_ =
        std::clamp(UiEmotes::wrap(UiProfile::emote, UiEmotes::emote_count()) / EMOTES_PER_PAGE, 0,
                   emote_pages() - 1);
    quip_page_ =
        std::clamp(UiEmotes::wrap(UiProfile::quip, UiEmotes::quip_count()) / QUIPS_PER_PAGE, 0,
                   quip_pages() - 1);
    // Pages are chosen before the widgets are filled, since refresh works from emote_page_ and
    // quip_page_.
    set_visible(true);
    relabel();
    refresh();
    update_preview(false);
    UiFx::pop_in(card_, 0.0, 0.7f, 0.35);
}

// closed goes out last, so its listeners find the profile saved, the session up to date and the
// panel hidden.
void UiSettingsPanel::close() {
    UiProfile::save_profile();
    UiProfile::push_to_session();
    set_visible(false);
    closed.emit();
}

// ----- the grid, the chips and the pages

void UiSettingsPanel::refresh() {
    // Maps slots to ids as page * per page + slot: with 8 per page, slot 3 of page 1 shows emote
    // 11. Selection is read from UiProfile, so this has to run after each change of choice or
    // page.
    const int ecount = UiEmotes::emote_count();
    for (int slot = 0; slot < EMOTES_PER_PAGE; ++slot) {
        const int e = emote_page_ * EMOTES_PER_PAGE + slot;
        Button* cell = cells_[static_cast<std::size_t>(slot)];
        UiEmotePlayer* player = players_[static_cast<std::size_t>(slot)];
        // A last page may be only partly filled. The cell is reused, so the pressed state and
        // picture left from another page must be cleared, not just the button disabled.
        if (e >= ecount) {
            cell->disabled = true;
            cell->set_pressed(false);
            player->set_visible(false);
            continue;
        }
        const bool selected = e == UiProfile::emote;
        cell->disabled = false;
        player->set_visible(true);
        cell->set_pressed(selected);
        // Touched only when something must change, so a running animation goes on.
        if (player->emote_id() != e) player->set_emote_id(e);
        // Only the chosen emote moves, so still() should be the opposite of selected; when the two
        // are equal the state is wrong and is flipped. A chosen player that is still, for example,
        // gets set_still(false).
        if (player->still() == selected) player->set_still(!selected);
    }
    emote_page_label_->set_text(page_text(emote_page_, emote_pages()));
    const int qcount = UiEmotes::quip_count();
    for (int slot = 0; slot < QUIPS_PER_PAGE; ++slot) {
        const int q = quip_page_ * QUIPS_PER_PAGE + slot;
        auto* chip = static_cast<QuipChip*>(chips_[static_cast<std::size_t>(slot)]);
        if (q < qcount) {
            chip->set_quip(UiEmotes::quip(q));
            chip->disabled = false;
            chip->set_pressed(q == UiProfile::quip);
        } else {
            // Empties a slot past the last quip, as with the emote cells above.
            chip->set_quip("");
            chip->set_pressed(false);
            chip->disabled = true;
        }
    }
    quip_page_label_->set_text(page_text(quip_page_, quip_pages()));
}

// The choice reaches the session at once, but the profile is not saved here; close does that.
// refresh must come after the write to move the highlight, and the preview then plays the new
// emote with its sound.
void UiSettingsPanel::pick_emote(int slot) {
    const int e = emote_page_ * EMOTES_PER_PAGE + slot;
    // Slots past the end of the list choose nothing, whatever the state of their button.
    if (e >= UiEmotes::emote_count()) return;
    UiProfile::emote = e;
    UiProfile::push_to_session();
    refresh();
    update_preview(true);
}

// Works like pick_emote, except that the emote is not replayed: a click sounds and the bubble with
// the new quip bumps instead.
void UiSettingsPanel::pick_quip(int slot) {
    const int q = quip_page_ * QUIPS_PER_PAGE + slot;
    if (q >= UiEmotes::quip_count()) return;
    UiProfile::quip = q;
    UiProfile::push_to_session();
    Sfx::play("click");
    refresh();
    update_preview(false);
    UiFx::bump(bubble_, 1.15f);
}

// Turning wraps round at both ends. In C++ the remainder of a negative number is negative, so n is
// added before the second modulo: from page 0 of 3 with dir -1, (-1 + 3) % 3 = 2. With a single
// page it stays at 0. The choice itself does not change.
void UiSettingsPanel::turn_emotes(int dir) {
    const int n = emote_pages();
    emote_page_ = ((emote_page_ + dir) % n + n) % n;
    refresh();
}

void UiSettingsPanel::turn_quips(int dir) {
    const int n = quip_pages();
    quip_page_ = ((quip_page_ + dir) % n + n) % n;
    refresh();
}

// Copies name, head, quip and emote from the profile. With play false it neither pops the emote
// nor makes a sound, which is what open and on_ready need.
void UiSettingsPanel::update_preview(bool play) {
    preview_name_->set_text(UiProfile::player_name.empty() ? "You" : UiProfile::player_name);
    preview_head_->texture = UiAssets::head(UiProfile::skin);
    bubble_->set_text(UiEmotes::quip(UiProfile::quip));
    // Setting the id only when it differs leaves an unchanged emote's animation undisturbed.
    if (preview_emote_->emote_id() != UiProfile::emote)
        preview_emote_->set_emote_id(UiProfile::emote);
    if (play) {
        preview_emote_->pop(0.0);
        preview_emote_->play_sound(0.0);
    }
}

void UiSettingsPanel::tap_stage() {
    update_preview(true);
}

const std::string& UiSettingsPanel::emote_page_text() const {
    return emote_page_label_->text();
}
const std::string& UiSettingsPanel::quip_page_text() const {
    return quip_page_label_->text();
}
const std::string& UiSettingsPanel::preview_name() const {
    return preview_name_->text();
}

// ----- the switches

void UiSettingsPanel::toggle_sound() {
    UiProfile::set_sound(!UiProfile::sound);
    relabel();
    Sfx::play("click");  // heard only when sound is now on
}

void UiSettingsPanel::toggle_vibration() {
    UiProfile::set_haptics(!UiProfile::haptics);
    relabel();
    Haptics::light();  // felt only when vibration is now on
}

void UiSettingsPanel::toggle_invites() {
    // With no service nothing is switched, and relabel simply shows OFF.
    if (PlayerService* ps = PlayerService::existing())
        ps->set_invites_enabled(!ps->invites_enabled());
    // If the service's signal has already relabelled the buttons, this second pass gives the same
    // result.
    relabel();
}

void UiSettingsPanel::open_credits() {
    // Made on first use and kept as a child, so later openings reuse the same panel.
    if (!credits_) credits_ = add_child(std::make_unique<UiCreditsPanel>());
    credits_->open();
    // relayout skips the credits while they are hidden, so they get the last stored area when they
    // open.
    credits_->relayout(area_);
}

// ----- fitting and keys

void UiSettingsPanel::relayout(const Rect2& area, bool portrait) {
    // Kept because open_credits may need the area long after this call.
    area_ = area;
    portrait_ = portrait;
    // Upright, the three columns are stacked. This has to come before the fit, since it changes
    // the size of the card being fitted.
    columns_->set_vertical(portrait);
    frame_->fit(*card_, area, 0.4f, 1.3f);
    if (credits_ && credits_->visible()) credits_->relayout(area);
}

void UiSettingsPanel::process(double /*delta*/) {}

void UiSettingsPanel::on_unhandled_input(InputEvent& e) {
    // A hidden panel must leave Escape to others. When shown, it marks the key handled before
    // closing, so the same press does not go on to something else.
    if (!visible() || !e.is_key_press(Key::Escape)) return;
    e.set_handled();
    close();
}

}  // namespace zibble::ui
