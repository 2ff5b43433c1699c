// The settings panel's cells, chips, pages, switches and preview, the credits
// card, and the fit rule the menus' cards share.
#include "platform/gfx/font.h"
#include "platform/res/resources.h"
#include "platform/sys/temp_dir.h"
#include "ui/kit/ui_emotes.h"
#include "ui/menus/menu_fixture.h"
#include "ui/menus/ui_credits_panel.h"
#include "ui/menus/ui_settings_panel.h"
#include "ui/widgets/ui_emote_player.h"

namespace zibble::ui::test {
namespace {

using Panels = MenuTest;

TEST(FitRule, CardsScaleUniformlyWithinTheirClamps) {
    struct Case {
        Vec2 need, area;
        float hi, scale;
    };
    for (const Case c :
         {Case{{1400, 800}, {1264, 688}, 1.3f, 0.86f}, Case{{1400, 800}, {3000, 2000}, 1.3f, 1.3f},
          Case{{1400, 800}, {3000, 2000}, 1.2f, 1.2f}, Case{{1000, 1000}, {100, 100}, 1.2f, 0.4f},
          Case{{0, 0}, {50, 80}, 1.5f, 1.5f}})
        EXPECT_NEAR(menu::FitFrame::fit_scale(c.need, c.area, 0.4f, c.hi), c.scale, 1e-6);
}

TEST_F(Panels, TheBuiltInTablesGiveOneEmotePageAndThreeQuipPages) {
    if (!UiEmotes::using_placeholders() && UiEmotes::emote_count() != 10) GTEST_SKIP();
    UiProfile::loaded = true;
    UiProfile::emote = 0;
    UiProfile::quip = 13;
    MainMenu* m = open_menu();
    UiSettingsPanel* s = m->settings_panel();
    m->open_settings();
    ASSERT_EQ(UiEmotes::emote_count(), 10);
    ASSERT_EQ(UiEmotes::quip_count(), 16);
    EXPECT_EQ(s->emote_page_text(), "1 / 1");
    EXPECT_TRUE(s->emote_cell(10)->disabled);
    EXPECT_TRUE(s->emote_cell(11)->disabled);
    EXPECT_FALSE(s->emote_cell(9)->disabled);
    // Quip 13 sits in slot 1 of the third page.
    EXPECT_EQ(s->quip_page_text(), "3 / 3");
    EXPECT_TRUE(s->quip_chip(1)->button_pressed());
    EXPECT_TRUE(s->quip_chip(4)->disabled);
    EXPECT_EQ(s->quip_chip(5)->text(), "");
    s->turn_quips(1);  // wraps to the first page
    EXPECT_EQ(s->quip_page_text(), "1 / 3");
    EXPECT_FALSE(s->quip_chip(1)->button_pressed());
    s->turn_quips(-1);
    EXPECT_EQ(s->quip_page_text(), "3 / 3");
    s->turn_emotes(1);
    EXPECT_EQ(s->emote_page_text(), "1 / 1");
}

// A quip too long for its chip is cut to the chip's width with an ellipsis;
// the chip, and so the column, keeps its width.
TEST_F(Panels, ALongQuipIsCutToItsChipWithAnEllipsis) {
    testing_support::TempDir dir;
    make_dirs(dir.file("assets/emotes"));
    const std::string long_quip = "This quip goes on and on far past the edge of any chip";
    ASSERT_TRUE(write_file_atomic(dir.file("assets/emotes/quips.json"),
                                  Json::array({"Hi", long_quip}).dump()));
    res::start(dir.path());
    UiEmotes::reset();
    UiProfile::loaded = true;
    UiProfile::quip = 0;
    MainMenu* m = open_menu();
    UiSettingsPanel* s = m->settings_panel();
    m->open_settings();
    step(1.0 / 60);
    const controls::Button* chip = s->quip_chip(1);
    EXPECT_FLOAT_EQ(chip->combined_minimum_size().x, 330.0f);
    std::string shown = chip->text();
    const bool cut = shown.ends_with("…") || shown.ends_with("...");
    EXPECT_TRUE(cut) << shown;
    if (cut) shown.resize(shown.size() - 3);  // "…" and "..." are three bytes each
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(long_quip.starts_with(shown)) << shown;
    EXPECT_EQ(s->quip_chip(0)->text(), "Hi");
    UiEmotes::reset();
    res::start(ZIBBLE_SOURCE_DIR);
}

TEST_F(Panels, PickingAnEmoteAnimatesItAloneAndReachesTheSession) {
    UiProfile::loaded = true;
    UiProfile::emote = 2;
    MainMenu* m = open_menu();
    UiSettingsPanel* s = m->settings_panel();
    UiProfile::player_name = "";  // the menu never leaves it empty; the panel copes
    s->open();
    EXPECT_EQ(s->preview_name(), "You");
    EXPECT_TRUE(s->emote_cell(2)->button_pressed());
    EXPECT_FALSE(s->emote_player(2)->still());
    s->pick_emote(4);
    EXPECT_EQ(UiProfile::emote, 4);
    EXPECT_EQ(session.player_emote, 4);
    EXPECT_TRUE(s->emote_cell(4)->button_pressed());
    EXPECT_FALSE(s->emote_cell(2)->button_pressed());
    EXPECT_FALSE(s->emote_player(4)->still());
    for (int i = 0; i < UiEmotes::emote_count() && i < 12; ++i) {
        if (i != 4) {
            EXPECT_TRUE(s->emote_player(i)->still()) << i;
        }
    }
    EXPECT_EQ(s->preview_emote()->emote_id(), 4);
    s->pick_emote(11);  // past the table: nothing
    EXPECT_EQ(UiProfile::emote, 4);
    s->pick_quip(3);
    EXPECT_EQ(UiProfile::quip, 3);
    EXPECT_EQ(session.player_quip, 3);
}

TEST_F(Panels, EscapeClosesSavesAndTellsTheMenuOnce) {
    MainMenu* m = open_menu();
    UiSettingsPanel* s = m->settings_panel();
    int closed = 0;
    s->closed.connect([&] { ++closed; });
    m->open_settings();
    UiProfile::sound = true;
    s->toggle_sound();
    EXPECT_FALSE(UiProfile::sound);
    EXPECT_EQ(s->sound_switch()->text(), "SOUND: OFF");
    EXPECT_EQ(m->sound_icon()->kind, UiIcon::Kind::SOUND_ON);  // until the panel closes
    remove_file(user_data_path("profile.cfg"));
    key(Key::Escape);
    key(Key::Escape);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(s->visible());
    EXPECT_TRUE(profile_saved());
    EXPECT_EQ(m->sound_icon()->kind, UiIcon::Kind::SOUND_OFF);
    // A desktop cannot vibrate: no switch. No player service: no invites switch.
    EXPECT_EQ(s->vibration_switch(), nullptr);
    EXPECT_EQ(s->invites_switch(), nullptr);
}

TEST_F(Panels, TheCreditsFitOnceAFrameWithinTheirClampsAndOkClosesOnlyThem) {
    MainMenu* m = open_menu();
    UiSettingsPanel* s = m->settings_panel();
    m->open_settings();
    s->open_credits();
    UiCreditsPanel* c = s->credits();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->visible());
    step(0.1);
    const int fits = c->fits();
    step(0.1);
    EXPECT_EQ(c->fits(), fits);  // a card that does not change is not fitted again
    // Several size changes within a frame: one fit at its end.
    c->card()->custom_minimum_size.y += 10;
    tree.call_deferred([&] { c->card()->custom_minimum_size.y += 10; });
    c->card()->custom_minimum_size.x = 1200;
    step(1.0 / 60);
    EXPECT_EQ(c->fits(), fits + 1);
    for (const auto& [area, scale] : std::vector<std::pair<Rect2, float>>{
             {Rect2(0, 0, 20000, 20000), 1.2f}, {Rect2(0, 0, 50, 50), 0.4f}}) {
        c->relayout(area);
        EXPECT_FLOAT_EQ(c->scale(), scale);
    }
    c->ok_button()->pressed.emit();
    EXPECT_FALSE(c->visible());
    EXPECT_TRUE(s->visible());
    // What the credits say is what the game ships: its own art and sounds, the
    // display font, and the default font that draws what the display font lacks.
    EXPECT_NE(std::string(UiCreditsPanel::FONT_TEXT).find("SIL Open Font License 1.1"),
              std::string::npos);
    if (gfx::Font::default_font()) {
        EXPECT_NE(std::string(UiCreditsPanel::FONT_TEXT).find("DejaVu Sans"), std::string::npos);
    }
    EXPECT_NE(std::string(UiCreditsPanel::SOUND_TEXT).find("made for Zibble Room"),
              std::string::npos);
    EXPECT_TRUE(file_exists(std::string(ZIBBLE_SOURCE_DIR) + "/tools/sfxgen/main.cpp"));
}

}  // namespace
}  // namespace zibble::ui::test
