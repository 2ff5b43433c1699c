// The main menu's party room: make a room on the Wi-Fi or online, or join
// one by its code or from the rooms found on the local network.
#include "platform/engine/scene_tree.h"
#include "services/session_api.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_fx.h"
#include "ui/kit/ui_theme.h"
#include "ui/menus/main_menu.h"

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

constexpr const char* HINT_LAN = "Friends on your Wi-Fi\nsee it right away!";
constexpr const char* HINT_ONLINE = "Then tell your friends\nthe room code!";

// The margins and gloss are changed after chunky() has returned the box, so refresh() has to come
// last. The result is shared: update_code hands one box to several slots.
std::shared_ptr<UiChunkyBox> slot_box(const Color& face, const Color& lip) {
    auto b = UiTheme::chunky(face, lip, 22, 8.0f, 6);
    b->gloss = 0.0f;
    b->margin_left = b->margin_right = 6;
    b->refresh();
    return b;
}

std::unique_ptr<Control> heads_row(std::initializer_list<int> skins, float side, float overlap) {
    auto row = std::make_unique<Control>("Heads");
    row->mouse_filter = MouseFilter::Ignore;
    float x = 0;
    for (int skin : skins) {
        auto h = std::make_unique<controls::TextureRect>(UiAssets::head(skin));
        h->expand = true;
        h->stretch_mode = controls::TextureRect::Stretch::KeepAspectCentered;
        h->set_rect(Rect2(x, 0, side, side));
        row->add_child(std::move(h));
        x += side - overlap;
    }
    // x has moved one step past the last head, so the overlap is added back. Four heads of side 80
    // with overlap 22 stand at 0, 58, 116 and 174; x ends at 232 and the row is 254 wide.
    row->custom_minimum_size = {x + overlap, side};
    row->size_flags_horizontal = controls::kSizeShrinkCenter;
    return row;
}

}  // namespace

// Builds the modal from the inside out: the make column, the divider and the join column go into
// the columns box, that into the card, and the card into the frame. Sizes that depend on
// orientation are left to do_relayout, which turns the columns box and the divider.
void MainMenu::build_party(Control& root) {
    const menu::Modal modal = menu::modal_root(root, "Party", 0.6f);
    party_ = modal.root;
    party_frame_ = modal.frame;

    auto card = std::make_unique<controls::PanelContainer>("PartyCard");
    card->theme_type_variation = "CardPanel";
    auto col = vbox(10);
    auto heading = centred_label("PARTY ROOM", "BigLabel", 56);
    col->add_child(std::move(heading));

    auto lan_row = hbox(12);
    lan_row->custom_minimum_size.y = 64;
    auto status = label("Play together with friends!", "DarkSmallLabel");
    status->vertical_alignment = controls::VAlign::Center;
    lan_status_ = lan_row->add_child(std::move(status));
    lan_row_ = col->add_child(std::move(lan_row));

    auto columns = hbox(26);
    columns->mouse_filter = MouseFilter::Ignore;
    // Taken before the box is moved into the tree. The move changes the owner, not the address, so
    // the pointer stays good.
    party_columns_ = columns.get();
    build_make_column(*columns);
    // The divider: a thin line, "or", another line (across, when the columns stack).
    auto divider = vbox(6);
    divider->mouse_filter = MouseFilter::Ignore;
    divider_ = divider.get();
    for (int i = 0; i < 3; ++i) {
        if (i == 1) {
            auto o = centred_label("or", "DarkLabel", 28);
            o->vertical_alignment = controls::VAlign::Center;
            divider->add_child(std::move(o));
        } else {
            auto line = std::make_unique<controls::Panel>("Line");
            line->add_stylebox_override("panel", UiTheme::flat(UiTheme::GREY, 2));
            // Starting values only: do_relayout sets both flags and the minimum size again for
            // each orientation.
            line->size_flags_horizontal = controls::kSizeExpandFill;
            line->size_flags_vertical = controls::kSizeExpandFill;
            line->mouse_filter = MouseFilter::Ignore;
            // Children 0 and 2 are the lines, so i / 2 gives them indexes 0 and 1.
            divider_lines_[i / 2] = divider->add_child(std::move(line));
        }
    }
    columns->add_child(std::move(divider));
    build_join_column(*columns);
    col->add_child(std::move(columns));
    card->add_child(std::move(col));
    party_card_ = party_frame_->add_child(std::move(card));

    // A child of the frame rather than the card, so it can overhang the card's corner. do_relayout
    // places it 64 units left of the card's right edge and 22 above its top; at 84 wide it sticks
    // out by 20.
    auto close = menu::round_icon_button(*party_frame_, "RedButton", 84, UiIcon::Kind::CLOSE, 36,
                                         Color::white(), 5);
    party_close_ = close.button;
    UiFx::juice(party_close_, 1.1f);
    party_close_->pressed.connect([this] { close_party(); });

    // The state is shown last, once the hint, the slots and the JOIN button all exist; update_code
    // uses the slots without a check.
    if (!lan_offered()) create_lan_ = false;
    update_create_hint();
    update_code();
    party_->set_visible(false);
}

void MainMenu::build_make_column(controls::BoxContainer& columns) {
    auto col = vbox(14);
    col->custom_minimum_size.x = 380;
    col->mouse_filter = MouseFilter::Ignore;
    auto section = centred_label("MAKE A ROOM", "DarkLabel", 30);
    col->add_child(std::move(section));

    auto modes = hbox(10);
    modes->mouse_filter = MouseFilter::Ignore;
    const std::pair<const char*, Mode> mode_list[2] = {{"ENDLESS", Mode::ENDLESS},
                                                       {"RUSH 3:00", Mode::RUSH}};
    for (int i = 0; i < 2; ++i) {
        Button* b = modes->add_child(button(mode_list[i].first, "ToggleButton", {0, 84}));
        b->toggle_mode = true;
        b->size_flags_horizontal = controls::kSizeExpandFill;
        UiFx::juice(b, 1.04f);
        // Copied for the handler, because mode_list and i are gone when the button is pressed.
        const Mode m = mode_list[i].second;
        b->pressed.connect([this, m] { set_create_mode(m); });
        mode_btns_[static_cast<std::size_t>(i)] = b;
    }
    mode_box_ = col->add_child(std::move(modes));

    // Where LAN play is not offered, this row is left out and set_create_lan skips the null
    // buttons.
    if (lan_offered()) {
        auto places = hbox(10);
        places->mouse_filter = MouseFilter::Ignore;
        const char* names[2] = {"WI-FI", "ONLINE"};
        for (int i = 0; i < 2; ++i) {
            Button* b = places->add_child(button(names[i], "ToggleButton", {0, 60}, 26));
            b->toggle_mode = true;
            b->size_flags_horizontal = controls::kSizeExpandFill;
            UiFx::juice(b, 1.04f);
            const bool lan = i == 0;
            b->pressed.connect([this, lan] { set_create_lan(lan); });
            place_btns_[static_cast<std::size_t>(i)] = b;
        }
        col->add_child(std::move(places));
    }
    create_btn_ = col->add_child(button("CREATE ROOM", "GreenButton", {0, 104}));
    UiFx::juice(create_btn_, 1.05f);
    create_btn_->pressed.connect([this] { on_create(); });
    auto hint = centred_label("", "DarkSmallLabel");
    hint_ = col->add_child(std::move(hint));
    if (!lan_offered()) col->add_child(heads_row({2, 9, 1, 15}, 80, 22));
    columns.add_child(std::move(col));
    // Setting the mode to its own value is not idle: it presses the matching toggle. Both calls
    // come after the buttons and the hint exist.
    set_create_mode(create_mode_);
    set_create_lan(create_lan_ && lan_offered());
}

void MainMenu::build_join_column(controls::BoxContainer& columns) {
    auto col = vbox(12);
    col->mouse_filter = MouseFilter::Ignore;
    auto section = centred_label("JOIN WITH A CODE", "DarkLabel", 30);
    col->add_child(std::move(section));

    auto slots = hbox(10);
    slots->mouse_filter = MouseFilter::Ignore;
    // The code holds up to 4 letters and type_code uses slots_[3], so there must be at least four
    // slots.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        auto slot = std::make_unique<controls::PanelContainer>("Slot");
        slot->custom_minimum_size = {86, 94};
        slot->mouse_filter = MouseFilter::Ignore;
        auto l = centred_label("", "DarkBigLabel", 60);
        l->vertical_alignment = controls::VAlign::Center;
        slot_labels_[i] = slot->add_child(std::move(l));
        slots_[i] = slots->add_child(std::move(slot));
    }
    col->add_child(std::move(slots));

    auto pad = vbox(8);
    pad->mouse_filter = MouseFilter::Ignore;
    controls::HBoxContainer* line = nullptr;
    for (std::size_t i = 0; i < UiAssets::CODE_LETTERS.size(); ++i) {
        // Opens a new row at letters 0, 8, 16 and so on. The first pass always does, so line is
        // never null when used.
        if (i % 8 == 0) line = pad->add_child(hbox(8));
        const char letter = UiAssets::CODE_LETTERS[i];
        Button* k = line->add_child(button(std::string(1, letter), "KeyButton", {64, 58}, 34));
        UiFx::juice(k, 1.06f);
        k->pressed.connect([this, letter] { type_code(letter); });
        // Stored in the order of CODE_LETTERS; key_button depends on the two sharing their
        // indexes.
        keys_.push_back(k);
    }
    col->add_child(std::move(pad));

    auto row = hbox(10);
    row->mouse_filter = MouseFilter::Ignore;
    // The side of 0 is replaced just below by 140 by 92. As the button is then not square, it
    // takes presses on its whole area instead of a circle.
    auto back = menu::round_icon_button(*row, "WhiteButton", 0, UiIcon::Kind::BACKSPACE, 44,
                                        UiTheme::NAVY, 0);
    back.button->custom_minimum_size = {140, 92};
    UiFx::juice(back.button, 1.06f);
    back.button->pressed.connect([this] { backspace_code(); });
    join_btn_ = row->add_child(button("JOIN", "GreenButton", {0, 92}));
    join_btn_->size_flags_horizontal = controls::kSizeExpandFill;
    UiFx::juice(join_btn_, 1.05f);
    join_btn_->pressed.connect([this] { on_join(); });
    col->add_child(std::move(row));
    columns.add_child(std::move(col));
}

bool MainMenu::party_open() const {
    return party_ && party_->visible();
}

// The name field gives up focus first, because letters typed here belong to the code. Starting the
// scan also refreshes the room list, and the relayout then fits the card with those contents
// before it pops in.
void MainMenu::open_party() {
    if (name_) name_->release_focus();
    start_lan_scan();
    party_->set_visible(true);
    relayout();
    UiFx::pop_in(party_card_, 0.0, 0.7f, 0.35);
}

// Stops the scan along with hiding the card. The typed code is kept and shows again on the next
// opening.
void MainMenu::close_party() {
    party_->set_visible(false);
    stop_lan_scan();
}

// Keeps the two toggles exclusive. Index 0 is ENDLESS, so for RUSH the test gives false for button
// 0 and true for button 1. on_challenge calls this as well, so the party room shows the mode it
// used.
void MainMenu::set_create_mode(Mode mode) {
    create_mode_ = mode;
    for (int i = 0; i < 2; ++i)
        if (Button* b = mode_btns_[static_cast<std::size_t>(i)])
            b->set_pressed((i == 0) == (mode == Mode::ENDLESS));
}

void MainMenu::set_create_lan(bool lan) {
    // Forced to online where LAN is not offered, so that on_create can rely on create_lan_ alone.
    if (!lan_offered()) lan = false;
    create_lan_ = lan;
    for (int i = 0; i < 2; ++i)
        if (Button* b = place_btns_[static_cast<std::size_t>(i)]) b->set_pressed((i == 0) == lan);
    update_create_hint();
}

void MainMenu::update_create_hint() {
    if (hint_) hint_->set_text(create_lan_ ? HINT_LAN : HINT_ONLINE);
}

const std::string& MainMenu::create_hint() const {
    return hint_->text();
}

// Makes a room in the chosen place and mode. The connecting toast goes up before the session is
// asked, so a failure has a notice to replace.
void MainMenu::on_create() {
    apply_profile();
    SessionApi* s = session();
    if (create_lan_) {
        show_connecting("Making a Wi-Fi room…");
        // A Wi-Fi room reports success or failure at once. The scan stops only on success; after a
        // failure the party room still lists the rooms nearby. A missing session counts as a
        // failure here.
        if (s && s->create_lan_room(create_mode_)) {
            stop_lan_scan();
        } else {
            on_session_failed("lan_host");
        }
        return;
    }
    show_connecting("Making your room…");
    stop_lan_scan();
    if (s) s->create_room(create_mode_);
}

// ----- code entry

void MainMenu::type_code(char letter) {
    // A full code is never overwritten: the last slot shakes and the letter is dropped.
    if (code_.size() >= 4) {
        UiFx::shake(slots_[3]);
        return;
    }
    code_ = UiAssets::clean_code(code_ + letter);
    update_code();
    // clean_code works on the whole text and may leave nothing, and size() - 1 would then wrap
    // round to a huge index.
    if (!code_.empty()) UiFx::bump(slots_[code_.size() - 1], 1.2f);
}

void MainMenu::backspace_code() {
    if (code_.empty()) return;
    code_.pop_back();
    update_code();
}

// Redraws the slots and the JOIN button from code_, so every change of code_ must be followed by
// this call. With two letters typed, slots 0 and 1 are filled, slot 2 is active and slot 3 empty.
// With four, no slot is active and JOIN is enabled. The three boxes are made on the first call and
// shared from then on.
void MainMenu::update_code() {
    static const auto filled = slot_box(UiTheme::WHITE, UiTheme::WHITE_LIP);
    static const auto empty = slot_box(Color::from_rgba8(0xee, 0xf5, 0xff), UiTheme::WHITE_LIP);
    static const auto active = slot_box(Color::from_rgba8(0xff, 0xf4, 0xc2), UiTheme::YELLOW);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        slot_labels_[i]->set_text(i < code_.size() ? std::string(1, code_[i]) : "");
        const auto& box = i == code_.size() ? active : (i < code_.size() ? filled : empty);
        slots_[i]->add_stylebox_override("panel", box);
    }
    if (join_btn_) join_btn_->disabled = code_.size() != 4;
}

// For a letter not on the pad, find gives npos, the largest size_t, which fails the range test and
// yields null.
Button* MainMenu::key_button(char letter) const {
    const std::size_t i = UiAssets::CODE_LETTERS.find(letter);
    return i < keys_.size() ? keys_[i] : nullptr;
}

void MainMenu::on_join() {
    if (code_.size() < 4) {
        for (Control* slot : slots_)
            UiFx::shake(slot);
        return;
    }
    // A compatible room on the local network wins over an online room with the same code. An
    // incompatible one is passed over, and the code is then tried online.
    if (const auto room = lan_room_for(code_)) {
        join_lan(*room);
        return;
    }
    apply_profile();
    show_connecting("Joining room " + code_ + "…");
    stop_lan_scan();
    if (SessionApi* s = session()) s->join_room(code_);
}

// The order of the branches sets how held keys behave: Backspace comes before the echo test and so
// repeats, while Enter and letters act once per press. Escape checks for echo itself.
void MainMenu::party_key(InputEvent& e) {
    if (e.key == Key::Escape) {
        if (!e.echo) close_party();
    } else if (e.key == Key::Backspace) {
        backspace_code();
    } else if (e.echo) {
        return;
    } else if (e.key == Key::Return || e.key == Key::KpEnter) {
        on_join();
    } else if (e.key >= Key::A && e.key <= Key::Z) {
        // Key codes of letters match lower-case ASCII, so C gives 'A' + ('c' - 'a'), which is 'C'.
        // Letters missing from the pad do nothing and make no sound.
        const char letter = static_cast<char>('A' + (static_cast<int>(e.key) - 'a'));
        if (UiAssets::CODE_LETTERS.find(letter) != std::string_view::npos) {
            type_code(letter);
            Sfx::play("click");
        }
    }
}

// ----- the rooms nearby

void MainMenu::on_lan_rooms(const std::vector<LanRoomInfo>& rooms) {
    // The whole list is kept although at most three rooms get a button, so typing the code of a
    // fourth still joins it over the LAN.
    lan_rooms_ = rooms;
    for (Button* b : lan_btns_) {
        // queue_free removes the button only at the end of the frame; hidden now, it does not
        // stand in the row beside its replacement.
        b->set_visible(false);
        b->queue_free();
    }
    lan_btns_.clear();
    if (rooms.empty()) {
        lan_status_->set_text(lan_has_address() ? "Looking for rooms on your Wi-Fi…"
                                                : "Turn on Wi-Fi to find rooms nearby");
        return;
    }
    lan_status_->set_text("On your Wi-Fi:");
    for (std::size_t i = 0; i < rooms.size() && i < 3; ++i) {
        const LanRoomInfo& room = rooms[i];
        const std::string host = room.host.empty() ? "Player" : room.host;
        Button* b = nullptr;
        // A compatible room with no host name and 2 of 4 players reads "JOIN Player · 2/4". An
        // incompatible one is listed, but disabled and without a handler.
        if (room.compatible) {
            b = lan_row_->add_child(button("JOIN " + host + " · " + std::to_string(room.players) +
                                               "/" + std::to_string(room.max),
                                           "GreenButton", {0, 64}, 26));
            // The handler needs its own copy, since the rooms reference is not valid beyond this
            // call.
            const LanRoomInfo copy = room;
            b->pressed.connect([this, copy] { join_lan(copy); });
        } else {
            b = lan_row_->add_child(button(host + " · needs update", "WhiteButton", {0, 64}, 26));
            b->disabled = true;
        }
        UiFx::juice(b, 1.04f);
        UiFx::pop_in(b, 0.0, 0.7f, 0.25);
        lan_btns_.push_back(b);
    }
}

std::vector<Button*> MainMenu::lan_buttons() const {
    return lan_btns_;
}

const std::string& MainMenu::lan_status() const {
    return lan_status_->text();
}

// Returns a copy of the first compatible room with this code, or nothing. If two rooms share a
// code, the earlier in the scanner's list wins.
std::optional<LanRoomInfo> MainMenu::lan_room_for(const std::string& code) const {
    for (const LanRoomInfo& r : lan_rooms_)
        if (r.code == code && r.compatible) return r;
    return std::nullopt;
}

void MainMenu::join_lan(const LanRoomInfo& room) {
    apply_profile();
    show_connecting("Joining " + (room.host.empty() ? std::string("Player") : room.host) +
                    "'s room…");
    // The room is used again after the scanner is let go, so it must not refer into the scanner's
    // own list. Both callers pass a copy.
    stop_lan_scan();
    // A LAN join carries no player identity: the session's view sends none.
    if (SessionApi* s = session()) s->join_lan_room(room);
}

}  // namespace zibble::ui
