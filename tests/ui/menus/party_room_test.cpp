// The party room: code entry and its keys, making rooms on the Wi-Fi or
// online, and the rooms found nearby.
#include "net/lan/lan_scan.h"
#include "ui/menus/menu_fixture.h"

namespace zibble::ui::test {
namespace {

using PartyRoom = MenuTest;

LanRoomInfo room(const std::string& code, const std::string& host, bool compatible = true) {
    LanRoomInfo r;
    r.ip = "127.0.0.1";
    r.port = 9100;
    r.code = code;
    r.host = host;
    r.players = 2;
    r.max = 12;
    r.compatible = compatible;
    return r;
}

// Publishes rooms through the menu's own scanner, as a reply would.
void publish(MainMenu& m, const std::vector<LanRoomInfo>& rooms) {
    ASSERT_NE(m.scanner(), nullptr);
    m.scanner()->rooms = rooms;
    m.scanner()->rooms_changed.emit(rooms);
}

TEST_F(PartyRoom, TheCodeTakesFourCodeLettersFromKeysAndKeypad) {
    MainMenu* m = open_menu();
    m->open_party();
    ASSERT_TRUE(m->party_open());
    EXPECT_TRUE(m->join_button()->disabled);
    // Letters (any case), digits, I and O: only code letters count; every key is consumed.
    for (Key k : {Key::A, Key::I, Key::Num1, Key::B, Key::O, Key::C})
        key(k);
    EXPECT_EQ(m->code(), "ABC");
    click(m->key_button('D'));
    EXPECT_EQ(m->code(), "ABCD");
    EXPECT_FALSE(m->join_button()->disabled);
    key(Key::E);  // a fifth letter is dropped
    EXPECT_EQ(m->code(), "ABCD");
    key(Key::Backspace);
    key(Key::Backspace, /*echo=*/true);  // held Backspace repeats
    EXPECT_EQ(m->code(), "AB");
    key(Key::F, /*echo=*/true);  // a held letter types once
    EXPECT_EQ(m->code(), "AB");
    key(Key::Return);  // an incomplete code starts nothing
    EXPECT_TRUE(session.calls.empty());
    EXPECT_EQ(m->toast(), MainMenu::Toast::Hidden);
    // The code stays while the menu lives, across closing and opening.
    key(Key::Escape);
    EXPECT_FALSE(m->party_open());
    m->open_party();
    EXPECT_EQ(m->code(), "AB");
}

TEST_F(PartyRoom, JoinWithACodeGoesOnlineUnlessACompatibleRoomNearbyHasIt) {
    if (!LanScan::supported()) GTEST_SKIP();
    MainMenu* m = open_menu();
    m->open_party();
    // Five rooms: three buttons, yet a typed code of the fifth joins it on the LAN.
    publish(*m, {room("AAAA", "Ann"), room("BBBB", "Bo"), room("CCCC", "Cy", false),
                 room("DDDD", "Di"), room("EEEE", "Ed")});
    ASSERT_EQ(m->lan_buttons().size(), 3u);
    EXPECT_EQ(m->lan_status(), "On your Wi-Fi:");
    EXPECT_EQ(m->lan_buttons()[0]->text(), "JOIN Ann · 2/12");
    EXPECT_EQ(m->lan_buttons()[2]->text(), "Cy · needs update");
    EXPECT_TRUE(m->lan_buttons()[2]->disabled);
    for (char c : std::string("EEEE"))
        m->type_code(c);
    m->on_join();
    EXPECT_EQ(session.calls, std::vector<std::string>{"lan join EEEE 127.0.0.1"});
    EXPECT_EQ(m->toast_text(),
              "Connecting…");          // the session's status replaced "Joining Ed's room…"
    EXPECT_EQ(m->scanner(), nullptr);  // the scan stops for the join

    // A code that only an incompatible room has joins online.
    m->on_toast_button();
    session.calls.clear();
    m->open_party();
    publish(*m, {room("CCCC", "Cy", false)});
    for (int i = 0; i < 4; ++i)
        m->backspace_code();
    for (char c : std::string("CCCC"))
        m->type_code(c);
    key(Key::KpEnter);
    EXPECT_EQ(session.calls, std::vector<std::string>{"join CCCC"});
}

TEST_F(PartyRoom, CreateRoomMakesAWiFiOrAnOnlineRoomInTheChosenMode) {
    MainMenu* m = open_menu();
    m->open_party();
    if (LanScan::supported()) {
        EXPECT_TRUE(m->create_lan());
        EXPECT_EQ(m->create_hint(), "Friends on your Wi-Fi\nsee it right away!");
        click(m->mode_toggle(1));
        EXPECT_EQ(m->create_mode(), Mode::RUSH);
        EXPECT_TRUE(m->mode_toggle(1)->button_pressed());
        EXPECT_FALSE(m->mode_toggle(0)->button_pressed());
        m->on_create();
        EXPECT_EQ(session.calls, std::vector<std::string>{"lan rush"});
        EXPECT_EQ(m->toast(), MainMenu::Toast::Connecting);
        EXPECT_EQ(m->scanner(), nullptr);

        // The in-app host does not start: the failure shows, the scan goes on.
        m->on_toast_button();
        session.calls.clear();
        session.lan_ok = false;
        m->open_party();
        m->on_create();
        EXPECT_EQ(m->toast(), MainMenu::Toast::Failed);
        EXPECT_EQ(m->toast_title(), "Oh no!");
        EXPECT_EQ(m->toast_text(), "Couldn't make a Wi-Fi room. Is Wi-Fi on?");
        EXPECT_NE(m->scanner(), nullptr);
        m->on_toast_button();
        EXPECT_TRUE(m->party_open());  // the modal is still there beneath
        click(m->place_toggle(1));
        EXPECT_FALSE(m->create_lan());
        session.calls.clear();
    }
    EXPECT_EQ(m->create_hint(), "Then tell your friends\nthe room code!");
    m->on_create();
    EXPECT_EQ(session.calls.back(),
              m->create_mode() == Mode::RUSH ? "create rush" : "create endless");
    EXPECT_EQ(m->scanner(), nullptr);
}

TEST_F(PartyRoom, TheRowTellsWhetherItIsLookingAndAReopenedRoomScansAfresh) {
    if (!LanScan::supported()) GTEST_SKIP();
    MainMenu* m = open_menu();
    m->open_party();
    const std::string looking = LanScan::local_ipv4().empty() ? "Turn on Wi-Fi to find rooms nearby"
                                                              : "Looking for rooms on your Wi-Fi…";
    EXPECT_EQ(m->lan_status(), looking);
    const NodeRef<LanScan> first = m->scanner()->ref_as<LanScan>();
    publish(*m, {room("AAAA", "Ann")});
    m->close_party();
    EXPECT_EQ(m->scanner(), nullptr);
    step(1.0 / 60);
    m->open_party();
    ASSERT_NE(m->scanner(), nullptr);
    EXPECT_EQ(m->scanner()->name(), "LanScan");
    EXPECT_FALSE(first);                  // the first one is gone
    EXPECT_EQ(m->lan_status(), looking);  // a new scanner has no rooms yet
    EXPECT_TRUE(m->lan_buttons().empty());
}

}  // namespace
}  // namespace zibble::ui::test
