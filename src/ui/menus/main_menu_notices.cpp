// The main menu's notices (connecting, failed, room closed) and the ways into
// a match from outside the menu: the page's link, accepted invites, the room
// the app was opened for, and a friend's challenge.
#include <cmath>

#include "core/ascii_text.h"
#include "core/game_config.h"
#include "platform/sys/bridges.h"
#include "services/native.h"
#include "services/player_service.h"
#include "services/session_api.h"
#include "ui/kit/ui_assets.h"
#include "ui/kit/ui_fx.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/menu_texts.h"
#include "ui/menus/ui_friends_panel.h"
#include "ui/menus/ui_invites.h"
#include "ui/menus/ui_settings_panel.h"
#include "ui/widgets/ui_share.h"

namespace zibble::ui {

using controls::Control;
using controls::MouseFilter;
using menu::button;
using menu::centred_label;
using menu::hbox;
using menu::label;
using menu::vbox;

// One modal serves all three notices: it is built once, hidden, and set_toast later swaps its
// texts and button style. The widgets belong to the tree; the members are plain pointers to them.
// set_toast and the toast getters use these pointers without a check, so this has to run before
// any of them.
void MainMenu::build_toast(Control& root) {
    const menu::Modal modal = menu::modal_root(root, "Toast", 0.6f);
    toast_root_ = modal.root;
    toast_frame_ = modal.frame;
    auto card = std::make_unique<controls::PanelContainer>("ToastCard");
    card->theme_type_variation = "CardPanel";
    card->custom_minimum_size.x = 560;
    auto col = vbox(18);
    auto title = centred_label("", "BigLabel");
    toast_title_ = col->add_child(std::move(title));
    auto spin = std::make_unique<menu::Spinner>();
    spin->size_flags_horizontal = controls::kSizeShrinkCenter;
    spinner_ = col->add_child(std::move(spin));
    auto text = label("", "DarkLabel");
    text->autowrap = true;
    text->horizontal_alignment = controls::HAlign::Center;
    text->custom_minimum_size.x = 480;
    toast_text_ = col->add_child(std::move(text));
    auto row = hbox(14);
    rejoin_btn_ = row->add_child(button("REJOIN", "GreenButton", {0, 100}));
    rejoin_btn_->size_flags_horizontal = controls::kSizeExpandFill;
    UiFx::juice(rejoin_btn_, 1.05f);
    rejoin_btn_->pressed.connect([this] { on_rejoin(); });
    rejoin_btn_->set_visible(false);
    toast_btn_ = row->add_child(button("OK", "BlueButton", {0, 100}));
    toast_btn_->size_flags_horizontal = controls::kSizeExpandFill;
    UiFx::juice(toast_btn_, 1.05f);
    toast_btn_->pressed.connect([this] { on_toast_button(); });
    col->add_child(std::move(row));
    card->add_child(std::move(col));
    toast_card_ = toast_frame_->add_child(std::move(card));
    toast_root_->set_visible(false);
}

const std::string& MainMenu::toast_title() const {
    return toast_title_->text();
}
const std::string& MainMenu::toast_text() const {
    return toast_text_->text();
}
bool MainMenu::rejoin_shown() const {
    return rejoin_btn_ && rejoin_btn_->visible();
}

// Switches the shared modal to a state, but leaves the rejoin button alone, so a function that
// opens the toast must also set that button. Hidden falls into the last title branch too, which
// nobody sees because the root is hidden in the same call.
void MainMenu::set_toast(Toast state, const std::string& text) {
    toast_ = state;
    const bool connecting = state == Toast::Connecting;
    toast_title_->set_text(connecting               ? "Hang on!"
                           : state == Toast::Failed ? "Oh no!"
                                                    : "Room closed!");
    spinner_->set_visible(connecting);
    toast_text_->set_text(text);
    toast_btn_->set_text(connecting ? "CANCEL" : "OK");
    menu::restyle(*toast_btn_, connecting ? "RedButton" : "BlueButton");
    toast_root_->set_visible(state != Toast::Hidden);
}

// toast_connecting_ marks an attempt in progress: join_code refuses a second join while it is set,
// and on_toast_button reads it to tell CANCEL from OK. The relayout comes after the text is set,
// so the card is fitted to its new size before the pop-in starts.
void MainMenu::show_connecting(const std::string& text) {
    toast_connecting_ = true;
    rejoin_btn_->set_visible(false);
    set_toast(Toast::Connecting, text);
    relayout();
    UiFx::pop_in(toast_card_, 0.0, 0.7f, 0.35);
}

// Progress text from the session. It opens the toast if none is shown and otherwise only replaces
// the text, without a second pop-in. While a failure or a closed room is shown the status is
// dropped, so the reason stays readable.
void MainMenu::on_session_status(const std::string& text) {
    if (toast_ == Toast::Hidden) {
        show_connecting(text);
    } else if (toast_ == Toast::Connecting) {
        toast_text_->set_text(text);
    }
}

// Clears the connecting flag, so that the button now only closes the toast and does not cancel
// anything. An empty reason gets the general text. on_create also calls this directly when a Wi-Fi
// room can't be made.
void MainMenu::on_session_failed(const std::string& reason) {
    toast_connecting_ = false;
    rejoin_btn_->set_visible(false);
    set_toast(Toast::Failed,
              reason.empty() ? "Couldn't connect. Try again!" : human_reason(reason));
    relayout();
    UiFx::pop_in(toast_card_, 0.0, 0.8f, 0.3);
    UiFx::shake(toast_card_, 10.0f);
}

// Tells the player why the last match ended. Without a session or an error it does nothing. REJOIN
// appears only if the session also left a room code.
void MainMenu::show_last_error() {
    SessionApi* s = session();
    if (!s || s->last_error.empty()) return;
    const std::string reason = s->last_error;
    const std::string code = s->last_room_code;
    // Cleared after the copy, so the same error is shown once and the next call returns early.
    s->last_error.clear();
    toast_connecting_ = false;
    set_toast(Toast::RoomClosed, human_reason(reason));
    rejoin_code_ = code;
    rejoin_btn_->set_visible(!code.empty());
    relayout();
    UiFx::pop_in(toast_card_, 0.0, 0.7f, 0.35);
}

// The toast's one lasting button: CANCEL during an attempt, OK otherwise. Both end with the toast
// hidden.
void MainMenu::on_toast_button() {
    if (toast_connecting_) {
        // The attempt ends without a failure.
        if (SessionApi* s = session()) s->cancel_connect();
    }
    toast_connecting_ = false;
    set_toast(Toast::Hidden, "");
}

void MainMenu::on_rejoin() {
    if (rejoin_code_.empty()) return;
    // The code is taken out of the member before use, so a second press finds it empty and
    // returns.
    const std::string code = rejoin_code_;
    rejoin_code_.clear();
    apply_profile();
    show_connecting("Rejoining room " + code + "…");
    if (SessionApi* s = session()) s->rejoin_room(code);
}

// ----- the page's link

void MainMenu::check_url_params() {
    if (!platform_services().features->has("web")) return;
    const Json search = platform_services().web->eval("window.location.search");
    if (!search.is_string() || search.get<std::string>().empty()) return;
    const auto query = parse_query(search.get<std::string>());
    // A join link fills in the code and opens the party room, but joins nothing: the player still
    // presses JOIN. A code that does not have exactly 4 characters after cleaning is ignored, and
    // the challenge part below is still read.
    if (const auto it = query.find("join"); it != query.end()) {
        const std::string code = UiAssets::clean_code(it->second);
        if (code.size() == 4) {
            code_ = code;
            update_code();
            open_party();
        }
    }
    // The banner goes up at once with the name and best score from the link, and a skin of -1 for
    // no head. The player's public profile, if it arrives, then replaces them.
    const auto ch = query.find("challenge");
    if (ch == query.end() || ch->second.empty()) return;
    const auto n = query.find("n");
    const auto b = query.find("b");
    const std::string name = n == query.end() ? "" : clean_shown_name(n->second);
    const long long best = b == query.end() ? 0 : parse_whole(b->second);
    show_challenge(name, best, -1);
    PlayerService* ps = PlayerService::get_service();
    if (!ps) return;
    // The callback captures a raw this, so it must test alive before it touches a member. The name
    // and the score are captured by value because the parsed query is local to this call.
    const std::weak_ptr<bool> alive = alive_;
    ps->get_public_player(ch->second, [this, alive, name, best](const Json& player) {
        // The answer may come after the menu is gone.
        if (alive.expired() || !*alive.lock()) return;
        if (!player.is_object() || player.empty()) return;
        // The link's score stands unless the profile holds a number at best, endless, mass. Each
        // level is checked for its type, since one wrong step would make the next lookup or get()
        // fail.
        long long shown = best;
        const auto bst = player.find("best");
        if (bst != player.end() && bst->is_object()) {
            const auto endless = bst->find("endless");
            if (endless != bst->end() && endless->is_object()) {
                const auto mass = endless->find("mass");
                if (mass != endless->end() && mass->is_number()) {
                    const double m = mass->get<double>();
                    // llround is defined only for results that fit a long long, so infinities, NaN
                    // and sizes from 1e15 up are refused. A mass of 12.5 is shown as 13.
                    if (std::isfinite(m) && std::abs(m) < 1e15) shown = std::llround(m);
                }
            }
        }
        const std::string given = clean_shown_name(json_string(player, "name"));
        int skin = -1;
        const auto sk = player.find("skin");
        if (sk != player.end() && sk->is_number_integer()) skin = sk->get<int>();
        show_challenge(given.empty() ? name : given, shown, skin);
    });
}

// May run twice for one link, first with the link's values and then with the profile's. Only the
// call that makes the banner visible animates it; the later one just changes text and head.
void MainMenu::show_challenge(const std::string& name, long long best, int skin) {
    banner_label_->set_text(challenge_line(name, best));
    if (skin >= 0) {
        banner_head_->texture = UiAssets::head(skin);
        banner_head_->set_visible(true);
    } else {
        banner_head_->set_visible(false);
    }
    if (!banner_->visible()) {
        banner_->set_visible(true);
        UiFx::pop_in(banner_, 0.3, 0.4f, 0.5);
    }
}

// ----- joins from outside

void MainMenu::social_start() {
    if (UiInvites* layer = UiInvites::ensure()) {
        // Connects only when the layer is not the one already held, so a repeated call does not
        // make one invite join twice.
        if (invites_.get() != layer) {
            invites_ = layer->ref_as<UiInvites>();
            invites_id_ =
                layer->join_requested.connect([this](const std::string& c) { join_code(c); });
        }
    }
    PlayerService* ps = PlayerService::get_service();
    if (ps && !ps->push_asked) {
        ps->push_asked = true;
        ps->request_push();
    }
    // An accepted invite goes before the launch room, which is asked for only when there is no
    // invite.
    std::string code = UiInvites::take_pending_join();
    if (code.empty()) code = trimmed_upper(Native::take_launch_room());
    if (!code.empty()) join_code(code);
}

// Takes codes of exactly ROOM_CODE_LEN characters and ignores the rest without a notice. A join
// that arrives during another attempt is dropped too, not queued.
void MainMenu::join_code(const std::string& code) {
    if (code.size() != static_cast<std::size_t>(GameConfig::ROOM_CODE_LEN) || toast_connecting_)
        return;
    // The party room's scanner keeps running.
    party_->set_visible(false);
    friends_->set_visible(false);
    settings_->set_visible(false);
    apply_profile();
    show_connecting("Joining room " + code + "…");
    if (SessionApi* s = session()) s->join_room(code);
}

// Challenges a friend by making an online room. The challenge is stored before the room is asked
// for, so it is in place whenever the room is ready.
void MainMenu::on_challenge(const Json& friend_entry, Mode mode) {
    UiInvites::set_pending_challenge(friend_entry);
    const std::string name = json_string(friend_entry, "name");
    const auto online = friend_entry.is_object() ? friend_entry.find("online") : friend_entry.end();
    // Only a real boolean true counts as online; a missing field or another type means offline. An
    // offline friend is also left as UiShare's pending invite.
    const bool is_online = friend_entry.is_object() && online != friend_entry.end() &&
                           online->is_boolean() && online->get<bool>();
    if (!is_online) UiShare::pending_invite = {name, json_string(friend_entry, "player_id")};
    set_create_mode(mode);
    apply_profile();
    show_connecting("Making a room for you and " +
                    (name.empty() ? std::string("your friend") : name) + "…");
    if (SessionApi* s = session()) s->create_room(mode);
}

}  // namespace zibble::ui
