/*
 * Declares the front menu as one screen object holding the state of its start screen, party room
 * and toast. Input and session events come in through the public actions, such as on_play,
 * type_code or on_session_failed, while fields such as code_, create_mode_ and toast_ hold the
 * current state. The accessors read that state back, so a test can run an action and check the
 * outcome without reaching private members. Control pointers start null, so ask for a control only
 * once the screen has been built. The build methods each receive the parent control they add to.
 */
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_config.h"
#include "net/lan/lan_room_info.h"
#include "platform/controls/button.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/controls/line_edit.h"
#include "platform/controls/texture_rect.h"
#include "platform/engine/screen_layer.h"
#include "platform/sys/json.h"
#include "ui/kit/ui_icon.h"
#include "ui/menus/menu_parts.h"

namespace zibble {
// Forward declarations are enough here because the class handles these types through pointers,
// references and template arguments. A source file that calls their methods needs the full
// headers.
class LanScan;
class SessionApi;
}  // namespace zibble

namespace zibble::ui {

class UiBackground;
class UiFriendsPanel;
class UiInvites;
class UiSettingsPanel;
class UiSnakePreview;
class UiTitle;

// The game's front screen, the root of the menu scene: skins, name and dice,
// offline Endless and Rush, the party room (make a room online or on the
// Wi-Fi, join one by code or from the rooms found nearby), the friends board,
// the settings, and the notices of connections, failures and closed rooms.
// A new menu is made at every entry into the menu scene; it lays itself out
// for portrait and landscape screens alike.
class MainMenu : public ScreenLayer {
  public:
    static constexpr std::string_view NAME = "MainMenu";
    static constexpr const char* DEFAULT_VERSION = "0.1.0";

    // One value stands for the whole notice, so connecting and failed can't both be the current
    // state. A new menu starts at Hidden.
    enum class Toast { Hidden, Connecting, Failed, RoomClosed };

    MainMenu();
    ~MainMenu() override;

    // Called with each new LAN scanner before it starts (tests aim it at loopback).
    std::function<void(LanScan&)> lan_scan_setup;
    // The application's version for the badge ("" gives DEFAULT_VERSION).
    std::string app_version;

    // ----- what shows (for tests and the screen's own checks)
    int layout_landscape() const { return layout_landscape_; }
    int relayouts() const { return relayouts_; }
    bool relayout_queued() const { return relayout_queued_; }
    bool party_open() const;
    Toast toast() const { return toast_; }
    const std::string& toast_title() const;
    const std::string& toast_text() const;
    bool rejoin_shown() const;
    const std::string& code() const { return code_; }
    Mode create_mode() const { return create_mode_; }
    bool create_lan() const { return create_lan_; }
    // Gives the live list, not a copy: a reference to one of its elements may dangle once the list
    // changes. Copy an entry that must be kept.
    const std::vector<LanRoomInfo>& lan_rooms() const { return lan_rooms_; }
    const std::string& lan_status() const;
    // The vector is a copy, so later changes to the menu's own list don't show in it, but its
    // pointers still lead to the same buttons.
    std::vector<controls::Button*> lan_buttons() const;
    LanScan* scanner() const;
    bool banner_shown() const;
    const std::string& banner_text() const;
    bool banner_head_shown() const;
    const std::string& skin_name() const;
    const std::string& badge_text() const;
    const std::string& create_hint() const;
    float content_scale() const;
    Rect2 content_rect() const;  // on screen, scaled
    Rect2 party_card_rect() const;
    controls::LineEdit* name_field() const { return name_; }
    controls::Button* play_button() const { return play_; }
    controls::Button* rush_button() const { return rush_; }
    controls::Button* party_button() const { return party_btn_; }
    controls::Button* friends_button() const { return friends_btn_; }
    controls::Button* gear_button() const { return gear_.button; }
    controls::Button* sound_button() const { return sound_.button; }
    UiIcon* sound_icon() const { return sound_.icon; }
    controls::Button* create_button() const { return create_btn_; }
    controls::Button* party_close_button() const { return party_close_; }
    controls::Button* join_button() const { return join_btn_; }
    controls::Button* toast_button() const { return toast_btn_; }
    controls::Button* rejoin_button() const { return rejoin_btn_; }
    controls::Button* key_button(char letter) const;
    // The index must be 0 or 1, as the array holds two buttons and operator[] checks nothing. The
    // cast turns -1 into the largest size_t, far past the end.
    controls::Button* mode_toggle(int i) const { return mode_btns_[static_cast<std::size_t>(i)]; }
    controls::Button* place_toggle(int i) const { return place_btns_[static_cast<std::size_t>(i)]; }
    // Valid from 0 to 3, one index for each of the four slots.
    controls::Control* code_slot(int i) const { return slots_[static_cast<std::size_t>(i)]; }
    controls::Control* divider_line(int i) const {
        return divider_lines_[static_cast<std::size_t>(i)];
    }
    UiFriendsPanel* friends_panel() const { return friends_; }
    UiSettingsPanel* settings_panel() const { return settings_; }
    UiSnakePreview* preview() const { return preview_; }
    UiTitle* title() const { return title_; }
    controls::Control* skin_card() const { return card_; }
    controls::Control* content() const { return content_; }

    // ----- the screen's actions (the buttons and keys call these)
    void set_skin(int i, bool animate);
    void save_name();
    void on_dice();
    void on_play();
    void on_rush();
    void open_settings();
    void open_friends();
    void toggle_sound();
    void open_party();
    void close_party();
    void on_create();
    void set_create_mode(Mode mode);
    void set_create_lan(bool lan);
    void type_code(char letter);
    void backspace_code();
    void on_join();
    // Takes the code as an argument, so a join need not start from typed letters. The argument is
    // a reference: if code_ itself is passed, clearing code_ during the call also empties the
    // argument.
    void join_code(const std::string& code);
    void on_challenge(const Json& friend_entry, Mode mode);
    void on_toast_button();
    void on_rejoin();
    void on_session_status(const std::string& text);
    void on_session_failed(const std::string& reason);
    void queue_relayout();
    void relayout();

    void on_ready() override;
    void on_exit_tree() override;
    void process(double delta) override;
    void on_unhandled_input(InputEvent& event) override;

  private:
    SessionApi* session() const;
    void build_main(controls::Control& root);
    void build_corners(controls::Control& root);
    void build_badge(controls::Control& root);
    void build_party(controls::Control& root);
    void build_make_column(controls::BoxContainer& columns);
    void build_join_column(controls::BoxContainer& columns);
    void build_toast(controls::Control& root);
    // The picture is passed as a unique_ptr by value, so the caller gives it up with std::move and
    // is left with null. Take a raw pointer first if the picture must be reached later. The
    // returned button pointer carries no ownership.
    controls::Button* tile_button(controls::BoxContainer& row, const char* type,
                                  const std::string& text,
                                  std::unique_ptr<controls::Control> picture);
    void connect_signals();
    void disconnect_signals();
    void apply_profile();
    void on_card_input(InputEvent& event, Vec2 local);
    void on_name_tap();
    void intro();
    void start_play_pulse();
    void update_sound_icon();
    void do_relayout();
    void apply_size_set(bool landscape);
    void watch_minimum_sizes();

    // party room
    static bool lan_offered();
    // Static like lan_offered, so both can be asked without a menu object, before a scanner or
    // control exists.
    static bool lan_has_address();
    // The lan_scan_setup hook belongs between making the scanner and starting it. It is empty
    // unless someone sets it, and calling an empty std::function throws, so test it first.
    void start_lan_scan();
    void stop_lan_scan();
    void on_lan_rooms(const std::vector<LanRoomInfo>& rooms);
    void join_lan(const LanRoomInfo& room);
    // The result holds its own copy of the room, which stays valid if lan_rooms_ is replaced.
    // Check for an empty optional before handing the room to join_lan.
    std::optional<LanRoomInfo> lan_room_for(const std::string& code) const;
    void update_code();
    void update_create_hint();
    void party_key(InputEvent& event);

    // notices and entry steps
    void show_connecting(const std::string& text);
    void set_toast(Toast state, const std::string& text);
    void show_last_error();
    void check_url_params();
    // The score is a long long, so a value above 2147483647 fits even where int has 32 bits.
    void show_challenge(const std::string& name, long long best, int skin);
    void social_start();

    // --- the start screen
    controls::Control* root_ = nullptr;
    // These raw pointers free nothing when the menu's members are destroyed.
    UiBackground* background_ = nullptr;
    menu::FitFrame* content_frame_ = nullptr;
    controls::VBoxContainer* content_ = nullptr;
    controls::Control* banner_ = nullptr;
    controls::TextureRect* banner_head_ = nullptr;
    controls::Label* banner_label_ = nullptr;
    UiTitle* title_ = nullptr;
    controls::BoxContainer* layout_box_ = nullptr;
    controls::Control* card_ = nullptr;
    UiSnakePreview* preview_ = nullptr;
    controls::Label* skin_label_ = nullptr;
    controls::VBoxContainer* controls_col_ = nullptr;
    std::array<controls::Control*, 3> rows_{};
    controls::LineEdit* name_ = nullptr;
    menu::IconButton dice_;
    controls::Control* play_holder_ = nullptr;
    controls::Button* play_ = nullptr;
    UiIcon* play_icon_ = nullptr;
    controls::Button* rush_ = nullptr;
    controls::Button* party_btn_ = nullptr;
    controls::Control* corners_ = nullptr;
    menu::IconButton gear_;
    menu::IconButton sound_;
    controls::Button* friends_btn_ = nullptr;
    controls::Label* badge_ = nullptr;
    UiSettingsPanel* settings_ = nullptr;
    UiFriendsPanel* friends_ = nullptr;
    bool settings_connected_ = false;
    bool mobile_web_ = false;
    // An empty optional keeps "no start point" distinct from a touch that began at (0, 0).
    std::optional<Vec2> swipe_from_;
    // An int rather than a bool: -1 equals neither false (0) nor true (1), so a menu not yet laid
    // out differs from both orientations.
    int layout_landscape_ = -1;
    bool relayout_queued_ = false;
    // Separate from relayout_queued_, so a layout in progress and one still waiting can be told
    // apart.
    bool in_relayout_ = false;
    int relayouts_ = 0;
    std::array<Vec2, 4> watched_{};
    int pulse_in_ = -1;

    // --- the party room
    controls::Control* party_ = nullptr;
    menu::FitFrame* party_frame_ = nullptr;
    controls::Control* party_card_ = nullptr;
    controls::Button* party_close_ = nullptr;
    controls::Label* lan_status_ = nullptr;
    controls::HBoxContainer* lan_row_ = nullptr;
    // A vector, since the number of rooms found varies, unlike the fixed pairs of mode and place
    // buttons.
    std::vector<controls::Button*> lan_btns_;
    controls::BoxContainer* party_columns_ = nullptr;
    controls::BoxContainer* divider_ = nullptr;
    std::array<controls::Control*, 2> divider_lines_{};
    controls::BoxContainer* mode_box_ = nullptr;
    std::array<controls::Button*, 2> mode_btns_{};
    std::array<controls::Button*, 2> place_btns_{};
    controls::Button* create_btn_ = nullptr;
    controls::Label* hint_ = nullptr;
    std::array<controls::Control*, 4> slots_{};
    // Same length as slots_, so index i names a slot and its label alike.
    std::array<controls::Label*, 4> slot_labels_{};
    std::vector<controls::Button*> keys_;
    controls::Button* join_btn_ = nullptr;
    Mode create_mode_ = Mode::ENDLESS;
    // Independent of create_mode_: two mode buttons and two place buttons give four combinations.
    // A new menu begins with ENDLESS on the LAN.
    bool create_lan_ = true;
    std::string code_;
    std::vector<LanRoomInfo> lan_rooms_;
    NodeRef<LanScan> scanner_;

    // --- the toast
    controls::Control* toast_root_ = nullptr;
    menu::FitFrame* toast_frame_ = nullptr;
    controls::Control* toast_card_ = nullptr;
    controls::Label* toast_title_ = nullptr;
    menu::Spinner* spinner_ = nullptr;
    controls::Label* toast_text_ = nullptr;
    controls::Button* rejoin_btn_ = nullptr;
    controls::Button* toast_btn_ = nullptr;
    Toast toast_ = Toast::Hidden;
    bool toast_connecting_ = false;
    // Kept apart from code_, so editing the typed code leaves the code for rejoining alone.
    std::string rejoin_code_;

    // Connection ids, kept so that the connections can be dropped later.
    uint64_t status_id_ = 0, failed_id_ = 0, invites_id_ = 0, size_id_ = 0;
    SessionApi* connected_session_ = nullptr;
    NodeRef<Node> session_node_;
    NodeRef<UiInvites> invites_;
    // The flag lives on the heap under shared ownership, so a callback holding its own shared_ptr
    // can still read it after the menu is gone, when reading a plain bool member would be
    // undefined. Declared last, it is the first member released on destruction.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zibble::ui
