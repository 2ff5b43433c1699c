// The main menu: what it builds, the start screen's actions and keys.
#include "ui/menus/main_menu.h"

#include "core/palette.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/tween.h"
#include "platform/sys/app_info.h"
#include "platform/sys/bridges.h"
#include "services/player_service.h"
#include "services/session_api.h"
#include "services/updater.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_profile.h"
#include "ui/kit/ui_theme.h"
#include "ui/menus/ui_background.h"
#include "ui/menus/ui_friends_panel.h"
#include "ui/menus/ui_invites.h"
#include "ui/menus/ui_orientation_guard.h"
#include "ui/menus/ui_settings_panel.h"
#include "ui/menus/ui_snake_preview.h"
#include "ui/menus/ui_title.h"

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

// A panel whose pointer input goes to a handler (the skin card's swipe).
class InputPanel final : public controls::PanelContainer {
  public:
    // Hands each input event to the handler in place of the panel's own treatment; without a
    // handler the event is ignored.
    InputPanel() : PanelContainer("SkinCard") {}
    std::function<void(InputEvent&, Vec2)> handler;
    void gui_input(InputEvent& e, Vec2 local) override {
        if (handler) handler(e, local);
    }
};

// The name field; read-only with a tap handler where names come from the
// page's own prompt.
class NameField final : public controls::LineEdit {
  public:
    // Behaves as a plain line edit unless it is read-only and has a tap handler.
    NameField() : LineEdit("NameField") {}
    std::function<void()> tapped;
    void gui_input(InputEvent& e, Vec2 local) override {
        if (tapped && !editable) {
            // A tap counts on release, by finger or left button. Mouse events emulated from a
            // touch are left out, so that one tap does not call the handler twice.
            const bool release = (e.type == InputEvent::Type::TouchPress && !e.pressed) ||
                                 (e.type == InputEvent::Type::MouseButton && !e.pressed &&
                                  e.button == MouseButton::Left && !e.from_touch_emulation());
            // A finger that slid off the field before lifting is no tap.
            if (release && has_local_point(local)) {
                e.set_handled();
                tapped();
                return;
            }
        }
        LineEdit::gui_input(e, local);
    }
};

}  // namespace

MainMenu::MainMenu() : ScreenLayer(std::string(NAME), 1) {}

MainMenu::~MainMenu() {
    *alive_ = false;
    // Does nothing more if on_exit_tree has already run, since disconnect_signals clears what it
    // has disconnected.
    disconnect_signals();
}

// Prefers the "Session" singleton of the menu's own tree and falls back to the current session.
// The result can be null, and callers check it.
SessionApi* MainMenu::session() const {
    if (SceneTree* t = tree()) {
        if (auto* own = dynamic_cast<SessionApi*>(t->singleton("Session"))) return own;
    }
    return SessionApi::current();
}

// ----- start-up

void MainMenu::on_ready() {
    // Order matters here: the profile and mobile_web_ must be set before the widgets are built,
    // because the name field and the sound icon read them, and the widgets must exist before
    // set_skin and the signal handlers use them.
    auto root = std::make_unique<Control>("Root");
    root->theme = UiTheme::get_theme();
    root->set_anchors_preset(controls::LayoutPreset::FullRect);
    root->mouse_filter = MouseFilter::Ignore;
    // The tree owns the controls from here on; members such as root_ are plain pointers to what
    // add_child returned.
    root_ = add_child(std::move(root));

    if (!UiProfile::loaded) UiProfile::load_profile();
    Sfx::warm_up();
    const FeatureTags& tags = *platform_services().features;
    // Only phone browsers take names through the page's prompt; a desktop browser and the native
    // builds type into the field.
    mobile_web_ = tags.has("web") && (tags.has("web_ios") || tags.has("web_android"));

    background_ = root_->add_child(std::make_unique<UiBackground>());
    build_main(*root_);
    build_corners(*root_);
    build_badge(*root_);
    friends_btn_ = root_->add_child(button("     FRIENDS", "GreenButton", {250, 92}, 36));
    // The button is 250 wide, so its left edge is 125 from the centre. An offset of -125 + 44 puts
    // the 50-wide icon between 19 and 69 units from that edge, in the room left by the spaces
    // before the text.
    UiIcon::attach_center(friends_btn_, UiIcon::Kind::PEOPLE, 50, Color::white(), 5,
                          {-125 + 44, 0});
    UiFx::juice(friends_btn_, 1.06f);
    friends_btn_->pressed.connect([this] { open_friends(); });
    build_party(*root_);
    settings_ = root_->add_child(std::make_unique<UiSettingsPanel>());
    friends_ = root_->add_child(std::make_unique<UiFriendsPanel>());
    friends_->challenge.connect([this](const Json& f, Mode m) { on_challenge(f, m); });
    friends_->open_party.connect([this] { open_party(); });
    friends_->join_room.connect([this](const std::string& c) { join_code(c); });
    build_toast(*root_);

    UiOrientationGuard::ensure();
    if (PlayerService* ps = PlayerService::get_service()) ps->ensure_guest();
    // Shows the stored skin without animation and, because animate is false, without writing the
    // profile back.
    set_skin(UiProfile::skin, false);
    connect_signals();
    queue_relayout();

    // Runs after on_ready has returned, when the whole menu is built and its signals are
    // connected.
    call_deferred([this] {
        intro();
        show_last_error();
        check_url_params();
        social_start();
    });
}

void MainMenu::on_exit_tree() {
    // Keeps a name that was typed but not yet confirmed when the menu is taken away.
    save_name();
    disconnect_signals();
}

// May be called repeatedly: a remembered session and a non-zero size_id_ each prevent a second
// connection.
void MainMenu::connect_signals() {
    SessionApi* s = session();
    if (s && !connected_session_) {
        connected_session_ = s;
        // If the session is also a tree node, a reference to that node is kept, so that
        // disconnect_signals can tell whether it still exists.
        if (auto* node = dynamic_cast<Node*>(s)) session_node_ = node->ref();
        status_id_ = s->status.connect([this](const std::string& t) { on_session_status(t); });
        failed_id_ = s->failed.connect([this](const std::string& r) { on_session_failed(r); });
    }
    if (SceneTree* t = tree(); t && !size_id_)
        size_id_ = t->viewport().size_changed.connect([this] { relayout(); });
}

void MainMenu::disconnect_signals() {
    // The session and the invites layer outlive every menu: neither may call
    // into a gone one.
    if (connected_session_) {
        // The raw session pointer may be stale by now, so it is not used until the session is
        // known to live: through the node reference if there is one, otherwise by comparing the
        // address with the current session.
        const bool alive = session_node_ ? static_cast<bool>(session_node_.get())
                                         : connected_session_ == SessionApi::current();
        if (alive) {
            connected_session_->status.disconnect(status_id_);
            connected_session_->failed.disconnect(failed_id_);
        }
        connected_session_ = nullptr;
        session_node_.reset();
    }
    // The invites layer may have gone first; its reference then yields null and there is nothing
    // to disconnect.
    if (UiInvites* inv = invites_.get()) inv->join_requested.disconnect(invites_id_);
    invites_.reset();
    if (size_id_) {
        if (SceneTree* t = tree()) t->viewport().size_changed.disconnect(size_id_);
        // Zero means not connected, so a later connect_signals can connect again.
        size_id_ = 0;
    }
}

// Builds the centre column from top to bottom: banner, title, then the layout box with the skin
// card and the controls. It all hangs in a FitFrame, whose content_scale is read by
// content_scale() and content_rect().
void MainMenu::build_main(Control& root) {
    content_frame_ = root.add_child(std::make_unique<menu::FitFrame>());
    content_ = content_frame_->add_child(vbox(10));
    content_->mouse_filter = MouseFilter::Ignore;

    // The challenge banner, hidden until a link or the friends board shows it.
    auto banner = std::make_unique<controls::PanelContainer>("Banner");
    banner->theme_type_variation = "PillPanel";
    banner->mouse_filter = MouseFilter::Ignore;
    banner->size_flags_horizontal = controls::kSizeShrinkCenter;
    auto brow = hbox(12);
    auto head = std::make_unique<controls::TextureRect>();
    head->expand = true;
    head->stretch_mode = controls::TextureRect::Stretch::KeepAspectCentered;
    head->custom_minimum_size = {64, 64};
    banner_head_ = brow->add_child(std::move(head));
    auto bl = label("", "BigLabel", 38);
    bl->add_color_override("font_color", Color::from_rgba8(0xff, 0xe0, 0x66));
    banner_label_ = brow->add_child(std::move(bl));
    banner->add_child(std::move(brow));
    banner_ = content_->add_child(std::move(banner));
    banner_->set_visible(false);

    auto title = std::make_unique<UiTitle>();
    title->size_flags_horizontal = controls::kSizeShrinkCenter;
    title_ = content_->add_child(std::move(title));

    auto box = std::make_unique<controls::VBoxContainer>("LayoutBox");
    box->add_constant_override("separation", 26);
    box->alignment = controls::BoxContainer::Alignment::Center;
    box->mouse_filter = MouseFilter::Ignore;
    layout_box_ = content_->add_child(std::move(box));

    // The skin card: ◀ preview ▶ over the skin's name; swipes turn skins.
    auto card = std::make_unique<InputPanel>();
    card->theme_type_variation = "CardPanel";
    // The card gets a box of its own, because the theme's card box is shared and must not be
    // edited. It keeps the default margins of chunky(), 26 at the sides, 14 above and 26 below,
    // which are tighter than CardPanel's 30, 28 and 40.
    auto cbox = UiTheme::chunky(UiTheme::WHITE, UiTheme::WHITE_LIP, 36, 12.0f);
    cbox->gloss = 0.0f;
    cbox->refresh();
    card->add_stylebox_override("panel", cbox);
    card->handler = [this](InputEvent& e, Vec2 local) { on_card_input(e, local); };
    card->size_flags_horizontal = controls::kSizeShrinkCenter;
    auto ccol = vbox(4);
    // Column and row ignore the pointer, so that a swipe starting on them reaches the card's
    // handler.
    ccol->mouse_filter = MouseFilter::Ignore;
    auto row = hbox(8);
    row->mouse_filter = MouseFilter::Ignore;
    auto left = menu::round_icon_button(*row, "BlueButton", 96, UiIcon::Kind::ARROW_LEFT, 44,
                                        Color::white(), 6);
    left.button->size_flags_vertical = controls::kSizeShrinkCenter;
    UiFx::juice(left.button, 1.1f);
    // At skin 0 this passes -1; set_skin does the wrapping, so neither arrow checks the ends of
    // the table.
    left.button->pressed.connect([this] { set_skin(UiProfile::skin - 1, true); });
    auto prev = std::make_unique<UiSnakePreview>();
    prev->custom_minimum_size = {340, 200};
    prev->size_flags_horizontal = controls::kSizeExpandFill;
    preview_ = row->add_child(std::move(prev));
    auto right = menu::round_icon_button(*row, "BlueButton", 96, UiIcon::Kind::ARROW_RIGHT, 44,
                                         Color::white(), 6);
    right.button->size_flags_vertical = controls::kSizeShrinkCenter;
    UiFx::juice(right.button, 1.1f);
    right.button->pressed.connect([this] { set_skin(UiProfile::skin + 1, true); });
    ccol->add_child(std::move(row));
    auto sl = centred_label("", "BigLabel", 52);
    skin_label_ = ccol->add_child(std::move(sl));
    card->add_child(std::move(ccol));
    card_ = layout_box_->add_child(std::move(card));

    // The controls: name and dice, PLAY, the two tiles.
    auto col = vbox(22);
    col->mouse_filter = MouseFilter::Ignore;
    col->size_flags_vertical = controls::kSizeShrinkCenter;
    controls_col_ = layout_box_->add_child(std::move(col));

    auto name_row = hbox(14);
    name_row->mouse_filter = MouseFilter::Ignore;
    auto field = std::make_unique<NameField>();
    field->max_length = UiAssets::NAME_MAX_CHARS;
    field->placeholder = "Your name";
    field->set_text(UiProfile::player_name);
    field->select_all_on_focus = true;
    field->center_text = true;
    field->size_flags_horizontal = controls::kSizeExpandFill;
    field->size_flags_vertical = controls::kSizeFill;
    field->focus_mode = controls::FocusMode::Click;
    // A read-only field takes no typing, and its tap handler asks for the name through the page
    // instead.
    if (mobile_web_) {
        field->editable = false;
        field->tapped = [this] { on_name_tap(); };
    }
    name_ = name_row->add_child(std::move(field));
    // Enter only gives up the focus; the name is stored by the focus_exited handler, which also
    // covers a tap elsewhere.
    name_->text_submitted.connect([this](const std::string&) { name_->release_focus(); });
    name_->focus_exited.connect([this] { save_name(); });
    dice_ = menu::round_icon_button(*name_row, "OrangeButton", 104, UiIcon::Kind::DICE, 60,
                                    Color::white(), 6);
    UiFx::juice(dice_.button, 1.1f);
    dice_.button->pressed.connect([this] { on_dice(); });
    rows_[0] = controls_col_->add_child(std::move(name_row));

    // The holder exists for the idle pulse: start_play_pulse scales the holder while juice works
    // on the button inside, so the two effects do not write to the same control.
    auto holder = std::make_unique<controls::MarginContainer>("PlayHolder");
    holder->mouse_filter = MouseFilter::Ignore;
    auto play = button("PLAY", "PrimaryButton", {640, 156}, 84);
    play_ = holder->add_child(std::move(play));
    play_icon_ = UiIcon::attach_center(play_, UiIcon::Kind::PLAY, 70, Color::white(), 7);
    menu::sink_while_held(*play_, *play_icon_, 4.0f);
    UiFx::juice(play_, 1.04f);
    play_->pressed.connect([this] { on_play(); });
    play_holder_ = controls_col_->add_child(std::move(holder));
    // rows_ lists the three lines of controls from top to bottom, in the order in which intro()
    // brings them in.
    rows_[1] = play_holder_;

    auto tiles = hbox(18);
    tiles->mouse_filter = MouseFilter::Ignore;
    auto timer = std::make_unique<controls::TextureRect>(UiAssets::item("timer"));
    timer->expand = true;
    timer->stretch_mode = controls::TextureRect::Stretch::KeepAspectCentered;
    timer->custom_minimum_size = {84, 84};
    rush_ = tile_button(*tiles, "OrangeButton", "RUSH 3:00", std::move(timer));
    rush_->pressed.connect([this] { on_rush(); });
    // Two heads, overlapping and tilted.
    auto heads = std::make_unique<Control>("Heads");
    heads->custom_minimum_size = {120, 84};
    heads->mouse_filter = MouseFilter::Ignore;
    for (int i = 0; i < 2; ++i) {
        auto h = std::make_unique<controls::TextureRect>(UiAssets::head(i == 0 ? 2 : 1));
        h->expand = true;
        h->stretch_mode = controls::TextureRect::Stretch::KeepAspectCentered;
        // The heads span 4 to 80 and 40 to 116 of the 120 units, so they overlap by 40.
        h->set_rect(Rect2(i == 0 ? 4.0f : 40.0f, i == 0 ? 4.0f : 0.0f, 76, 76));
        h->draw_rotation = i == 0 ? -0.22f : 0.18f;
        heads->add_child(std::move(h));
    }
    party_btn_ = tile_button(*tiles, "PurpleButton", "PARTY ROOM", std::move(heads));
    party_btn_->pressed.connect([this] { open_party(); });
    rows_[2] = controls_col_->add_child(std::move(tiles));
}

// Makes a wide button with a picture above its text. The button's own text stays empty because the
// column inside it shows both.
Button* MainMenu::tile_button(controls::BoxContainer& row, const char* type,
                              const std::string& text, std::unique_ptr<Control> picture) {
    // A minimum width of 0 with expand-fill lets the tiles of a row share its width; only the
    // height is fixed.
    Button* b = row.add_child(button("", type, {0, 168}));
    b->size_flags_horizontal = controls::kSizeExpandFill;
    auto col = vbox(2);
    col->set_anchors_preset(controls::LayoutPreset::FullRect);
    // The column covers the whole button and would otherwise take the taps meant for it.
    col->mouse_filter = MouseFilter::Ignore;
    picture->size_flags_horizontal = controls::kSizeShrinkCenter;
    col->add_child(std::move(picture));
    auto l = label(text, "Label", 38);
    l->add_constant_override("outline_size", 12);
    l->horizontal_alignment = controls::HAlign::Center;
    col->add_child(std::move(l));
    Control* content = b->add_child(std::move(col));
    // The column is a child of its own, so it has to be moved along when the button is held.
    menu::sink_while_held(*b, *content, 6.0f);
    UiFx::juice(b, 1.05f);
    return b;
}

void MainMenu::build_corners(Control& root) {
    auto corners = hbox(14, controls::BoxContainer::Alignment::End);
    corners->mouse_filter = MouseFilter::Ignore;
    gear_ = menu::round_icon_button(*corners, "RoundButton", 92, UiIcon::Kind::GEAR, 56,
                                    UiTheme::NAVY, 0);
    UiFx::juice(gear_.button, 1.1f);
    gear_.button->pressed.connect([this] {
        if (UiIcon* icon = gear_.icon) {
            // Starts from 0 again on each press; the last turn left the icon at 120 degrees, and
            // without the reset there would be nothing left to animate.
            icon->spin = 0.0f;
            auto t = icon->create_tween();
            t->set_process(TweenProcess::Always);
            t->tween_property<float>([icon] { return icon->spin; },
                                     [icon](const float& v) { icon->spin = v; }, 120.0f, 0.4)
                .set_trans(Trans::Back)
                .set_ease(Ease::Out);
        }
        open_settings();
    });
    // The icon is chosen once here from the loaded profile; later changes go through
    // update_sound_icon.
    sound_ = menu::round_icon_button(
        *corners, "RoundButton", 92,
        UiProfile::sound ? UiIcon::Kind::SOUND_ON : UiIcon::Kind::SOUND_OFF, 50, UiTheme::NAVY, 0);
    UiFx::juice(sound_.button, 1.1f);
    sound_.button->pressed.connect([this] { toggle_sound(); });
    corners_ = root.add_child(std::move(corners));
}

void MainMenu::build_badge(Control& root) {
    // The version comes from the app_version member if it is set, then from the application, then
    // from DEFAULT_VERSION, so the badge is not left without one.
    std::string version = app_version.empty() ? zibble::app_version() : app_version;
    if (version.empty()) version = DEFAULT_VERSION;
    const Updater* up = Updater::current();
    // Without an updater the badge shows patch 0 and config 0.
    const int patch = up ? up->mounted_patch() : 0;
    const long long config = up ? static_cast<long long>(up->config_version()) : 0;
    auto badge = label(
        "v" + version + " · patch " + std::to_string(patch) + " · config " + std::to_string(config),
        "SmallLabel", 16);
    badge->add_color_override("font_color", Color::white().with_alpha(0.85f));
    badge->add_constant_override("outline_size", 5);
    badge->add_constant_override("shadow_outline_size", 0);
    badge->add_color_override("font_shadow_color", Color::transparent());
    badge->set_anchors_preset(controls::LayoutPreset::BottomLeft);
    badge->offset_left = 14;
    badge->offset_right = 614;
    // Offsets count from the bottom left corner: the label lies between 32 and 8 units above the
    // bottom edge, 24 high and 600 wide.
    badge->offset_top = -8 - 24;
    badge->offset_bottom = -8;
    badge->vertical_alignment = controls::VAlign::Bottom;
    badge_ = root.add_child(std::move(badge));
}

// ----- the start screen's actions

void MainMenu::set_skin(int i, bool animate) {
    // Takes an index just past either end of the table and wraps it, so callers can simply add or
    // subtract 1.
    UiProfile::skin = Palette::wrap_skin(i);
    if (preview_) preview_->set_skin(UiProfile::skin);
    if (skin_label_) skin_label_->set_text(std::string(Palette::skin(UiProfile::skin).name));
    // Without animation nothing is saved either; on_ready uses this to show a skin that came from
    // the file.
    if (!animate) return;
    UiFx::bump(preview_, 1.12f);
    UiFx::bump(skin_label_, 1.2f);
    UiProfile::save_profile();
}

// Moves the field's text into the profile. An empty name falls back to the stored one: if the
// field is cleared while "Viper" is stored, it shows "Viper" again and nothing is written.
void MainMenu::save_name() {
    if (!name_) return;
    std::string n = UiAssets::clean_name(name_->text());
    if (n.empty())
        n = !UiProfile::player_name.empty() ? UiProfile::player_name : UiAssets::random_name();
    // While the player is still typing, the field is left alone; the cleaned text appears once the
    // focus has gone.
    if (name_->text() != n && !name_->has_focus()) name_->set_text(n);
    // Writing only on a change keeps the many callers of this method from saving the file each
    // time.
    if (n != UiProfile::player_name) {
        UiProfile::player_name = n;
        UiProfile::save_profile();
    }
}

void MainMenu::on_dice() {
    std::string n = UiAssets::random_name();
    // Draws again, up to five times, so that a roll visibly changes the name. After that a repeat
    // is accepted.
    for (int i = 0; i < 5 && n == name_->text(); ++i)
        n = UiAssets::random_name();
    name_->set_text(n);
    // save_name reads the field, so the new text has to be set first.
    save_name();
    UiFx::bump(name_, 1.08f);
    if (UiIcon* icon = dice_.icon) {
        // Back to 0 so that each roll makes a full turn to 360 degrees.
        icon->spin = 0.0f;
        auto t = icon->create_tween();
        t->set_process(TweenProcess::Always);
        t->tween_property<float>([icon] { return icon->spin; },
                                 [icon](const float& v) { icon->spin = v; }, 360.0f, 0.45)
            .set_trans(Trans::Back)
            .set_ease(Ease::Out);
    }
}

void MainMenu::on_name_tap() {
    WebPage& page = *platform_services().web;
    const std::string message =
        "What's your name? (max " + std::to_string(UiAssets::NAME_MAX_CHARS) + " letters)";
    // Both texts as JSON string literals: nothing in a name can become script.
    const std::string script =
        "window.prompt(" + Json(message).dump() + ", " + Json(UiProfile::player_name).dump() + ")";
    const Json answer = page.eval(script);
    // Cancelling the prompt yields null and not a string, which leaves the name as it was.
    if (!answer.is_string()) return;
    const std::string n = UiAssets::clean_name(answer.get<std::string>());
    // A name with nothing left after cleaning counts as a cancel; save_name would otherwise put in
    // the old or a random one.
    if (n.empty()) return;
    name_->set_text(n);
    save_name();
}

void MainMenu::apply_profile() {
    // Must come first: it brings the field's text into UiProfile, from which the session's player
    // fields and the file are then filled.
    save_name();
    UiProfile::push_to_session();
    UiProfile::save_profile();
    // Browsers grant fullscreen only in answer to a user's action, so it is requested as part of
    // starting a game.
    UiOrientationGuard::request_landscape_fullscreen();
}

void MainMenu::on_play() {
    apply_profile();
    // Starts only after apply_profile, so the session already has the name and skin when the game
    // begins. With no session nothing starts.
    if (SessionApi* s = session()) s->start_offline(Mode::ENDLESS);
}

void MainMenu::on_rush() {
    apply_profile();
    if (SessionApi* s = session()) s->start_offline(Mode::RUSH);
}

void MainMenu::open_settings() {
    save_name();
    settings_->open();
    relayout();
    // Connected on the first opening only; connecting each time would add one more handler per
    // opening. The corner icon is read again from the profile whenever the panel closes.
    if (!settings_connected_) {
        settings_connected_ = true;
        settings_->closed.connect([this] { update_sound_icon(); });
    }
}

void MainMenu::open_friends() {
    save_name();
    friends_->open();
    relayout();
}

void MainMenu::toggle_sound() {
    // The switch is set before the click is played, so turning sound on is heard and turning it
    // off is silent.
    UiProfile::set_sound(!UiProfile::sound);
    update_sound_icon();
    Sfx::play("click");
}

void MainMenu::update_sound_icon() {
    if (sound_.icon)
        sound_.icon->kind = UiProfile::sound ? UiIcon::Kind::SOUND_ON : UiIcon::Kind::SOUND_OFF;
}

// Remembers where a press began and compares on release. A drag from x 200 to 120 gives dx -80 and
// shows the next skin; a drag to the right shows the previous one.
void MainMenu::on_card_input(InputEvent& e, Vec2 local) {
    const bool touch = e.type == InputEvent::Type::TouchPress;
    const bool left = e.type == InputEvent::Type::MouseButton && e.button == MouseButton::Left;
    if (!touch && !left) return;
    if (e.pressed) {
        swipe_from_ = local;
        return;
    }
    // A release without a remembered press is ignored. Because the start is cleared on use, a
    // second release for the same gesture does not turn another skin.
    if (!swipe_from_) return;
    const float dx = local.x - swipe_from_->x;
    swipe_from_.reset();
    // Movement of up to 60 units counts as a tap or a shaky finger and changes nothing.
    if (std::abs(dx) <= 60.0f) return;
    set_skin(UiProfile::skin + (dx > 0 ? -1 : 1), true);
    Sfx::play("click");
}

// ----- the intro

void MainMenu::intro() {
    // The times rise down the page, 0 for the title, 0.12 for the card and 0.20, 0.27 and 0.34 for
    // the rows, so the parts come in one after another.
    UiFx::pop_in(title_, 0.0, 0.3f, 0.6);
    UiFx::pop_in(card_, 0.12, 0.6f, 0.42);
    for (int i = 0; i < 3; ++i)
        UiFx::pop_in(rows_[static_cast<std::size_t>(i)], 0.2 + 0.07 * i, 0.6f, 0.42);
    // Counted down in process(), which starts the PLAY pulse on its next call.
    pulse_in_ = 1;
}

// One round waits 1.2 s, swells to 1.045 in 0.22 s and springs back to 1.0 in 0.5 s, about 1.9 s
// in all, and then plays again.
void MainMenu::start_play_pulse() {
    Control* holder = play_holder_;
    if (!holder || !holder->is_inside_tree()) return;
    auto t = holder->create_tween();
    t->set_process(TweenProcess::Always);
    t->tween_interval(1.2);
    t->tween_property<float>([holder] { return holder->draw_scale.x; },
                             [holder](const float& s) {
                                 // Both axes get the same value, so reading x alone is enough to
                                 // know the scale.
                                 holder->draw_scale = {s, s};
                             },
                             1.045f, 0.22)
        .set_trans(Trans::Sine)
        .set_ease(Ease::InOut);
    t->tween_property<float>([holder] { return holder->draw_scale.x; },
                             [holder](const float& s) {
                                 holder->draw_scale = {s, s};
                             },
                             1.0f, 0.5)
        .set_trans(Trans::Elastic)
        .set_ease(Ease::Out);
    // The handler is stored inside the tween, so a shared pointer here would make the tween keep
    // itself alive for good.
    const std::weak_ptr<Tween> weak = t;
    t->finished.connect([weak] {
        if (auto tw = weak.lock()) tw->play();
    });
}

// ----- frames and keys

void MainMenu::process(double /*delta*/) {
    // Once the counter is 0 the first test fails, so the pulse is started once per intro.
    if (pulse_in_ > 0 && --pulse_in_ == 0) start_play_pulse();
    watch_minimum_sizes();
}

// Offers a key press to one layer at a time: an open settings or friends panel, then the toast,
// then the party panel, then the name field, and last the start screen itself. The order keeps a
// key from acting on something that lies behind an open layer.
void MainMenu::on_unhandled_input(InputEvent& e) {
    if (e.type != InputEvent::Type::Key || !e.pressed) return;
    // Held keys do not repeat, except Backspace, which the party panel may receive repeatedly.
    if (e.echo && e.key != Key::Backspace) return;
    if ((settings_ && settings_->visible()) || (friends_ && friends_->visible())) return;
    const bool enter = e.key == Key::Return || e.key == Key::KpEnter;
    if (toast_ != Toast::Hidden) {
        if (e.key == Key::Escape || enter) {
            e.set_handled();
            on_toast_button();
        }
        // Other keys do nothing while a toast shows, so the arrows cannot turn skins and Enter
        // cannot start a game behind it.
        return;
    }
    if (party_open()) {
        // The party panel takes all keys that reach this point, whether or not party_key has a use
        // for them.
        e.set_handled();
        party_key(e);
        return;
    }
    // While the name is being edited, the arrows belong to the text cursor and Enter to the field.
    if (name_ && name_->has_focus()) return;
    // A repeated Backspace got through the check above for the party panel's sake and ends here.
    if (e.echo) return;
    if (e.key == Key::Left) {
        e.set_handled();
        set_skin(UiProfile::skin - 1, true);
        Sfx::play("click");
    } else if (e.key == Key::Right) {
        e.set_handled();
        set_skin(UiProfile::skin + 1, true);
        Sfx::play("click");
    } else if (enter) {
        e.set_handled();
        on_play();
    }
}

// ----- what shows

const std::string& MainMenu::skin_name() const {
    // Reads the label without a null check, so it may be called only after on_ready has built the
    // menu; badge_text and banner_text need the same.
    return skin_label_->text();
}
const std::string& MainMenu::badge_text() const {
    return badge_->text();
}
bool MainMenu::banner_shown() const {
    // Answers false while the banner has not been built yet.
    return banner_ && banner_->visible();
}
const std::string& MainMenu::banner_text() const {
    return banner_label_->text();
}
bool MainMenu::banner_head_shown() const {
    return banner_head_ && banner_head_->visible();
}
float MainMenu::content_scale() const {
    // Before the frame exists the scale counts as 1.
    return content_frame_ ? content_frame_->content_scale : 1.0f;
}
Rect2 MainMenu::content_rect() const {
    const float s = content_scale();
    // Converts from unscaled layout units to the size shown: at scale 0.5, content 800 by 600 at
    // (100, 40) becomes 400 by 300 at (50, 20).
    return Rect2(content_->position() * s, content_->size() * s);
}

}  // namespace zibble::ui
