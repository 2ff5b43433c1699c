/*
 * Declares the settings menu panel: one set of methods opens, closes and lays it out, another
 * changes a pick, a page or a switch, and the getters expose the controls and page state. Controls
 * are held through plain pointers that start null, so a getter can return null until its control
 * has been set. The emote and quip grids are fixed-size arrays addressed by slot, and each grid
 * has its own page number.
 */
#pragma once

#include <array>
#include <memory>

#include "core/signal.h"
#include "platform/controls/button.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/controls/texture_rect.h"
#include "ui/menus/menu_parts.h"

namespace zibble::ui {

// Forward declarations are enough because only pointers to these types appear here. A source file
// that calls their members has to include their own headers.
class UiCreditsPanel;
class UiEmotePlayer;
class UiSpeechBubble;

// The main menu's settings: the sound, vibration and invites switches, the
// way to the credits, the player's kill emote and kill quip from the
// catalogue, and a live preview of what a player eaten by this one sees.
// Picks take effect at once and are written to the profile when it closes.
class UiSettingsPanel : public controls::Control {
  public:
    // The two page sizes also fix the lengths of the arrays below. Changing one changes the range
    // of valid slots, now 0 to 5 for quips and 0 to 11 for emotes.
    static constexpr int QUIPS_PER_PAGE = 6;
    static constexpr int EMOTES_PER_PAGE = 12;
    static constexpr float CELL = 104.0f;

    UiSettingsPanel();
    ~UiSettingsPanel() override;

    void open();
    void close();
    void relayout(const Rect2& area, bool portrait);
    Signal<> closed;

    controls::Control* card() const { return card_; }

    // --- for tests
    int emote_page() const { return emote_page_; }
    int quip_page() const { return quip_page_; }
    // Static, so the page counts can be asked for without a panel.
    static int emote_pages();
    static int quip_pages();
    // A slot is a position in the grid, from 0 to EMOTES_PER_PAGE - 1, and the index is not
    // range-checked. The same slot in emote_player() gives the matching entry of the parallel
    // array.
    controls::Button* emote_cell(int slot) const { return cells_[static_cast<std::size_t>(slot)]; }
    UiEmotePlayer* emote_player(int slot) const { return players_[static_cast<std::size_t>(slot)]; }
    controls::Button* quip_chip(int slot) const { return chips_[static_cast<std::size_t>(slot)]; }
    // Returned by reference: copy the text if it must outlast a later change or the panel itself.
    const std::string& emote_page_text() const;
    const std::string& quip_page_text() const;
    controls::Button* sound_switch() const { return sound_btn_; }
    controls::Button* vibration_switch() const { return vibrate_btn_; }
    controls::Button* invites_switch() const { return invites_btn_; }
    controls::Button* credits_button() const { return credits_btn_; }
    const std::string& preview_name() const;
    UiEmotePlayer* preview_emote() const { return preview_emote_; }
    UiSpeechBubble* preview_bubble() const { return bubble_; }
    UiCreditsPanel* credits() const { return credits_; }

    void pick_emote(int slot);
    void pick_quip(int slot);
    void turn_emotes(int dir);
    void turn_quips(int dir);
    void toggle_sound();
    void toggle_vibration();
    void toggle_invites();
    void open_credits();
    void tap_stage();

    void on_ready() override;
    void process(double delta) override;
    void on_unhandled_input(InputEvent& event) override;

  private:
    void build();
    void refresh();
    void update_preview(bool play);
    void relabel();
    // The caller owns the returned row until it hands it on.
    std::unique_ptr<controls::HBoxContainer> pager(int which);

    menu::Veil* veil_ = nullptr;
    menu::FitFrame* frame_ = nullptr;
    controls::Control* card_ = nullptr;
    controls::BoxContainer* columns_ = nullptr;
    std::array<controls::Button*, EMOTES_PER_PAGE> cells_{};
    std::array<UiEmotePlayer*, EMOTES_PER_PAGE> players_{};
    std::array<controls::Button*, QUIPS_PER_PAGE> chips_{};
    controls::Label* emote_page_label_ = nullptr;
    controls::Label* quip_page_label_ = nullptr;
    controls::TextureRect* preview_head_ = nullptr;
    controls::Label* preview_name_ = nullptr;
    UiSpeechBubble* bubble_ = nullptr;
    UiEmotePlayer* preview_emote_ = nullptr;
    controls::Button* sound_btn_ = nullptr;
    controls::Button* vibrate_btn_ = nullptr;
    controls::Button* invites_btn_ = nullptr;
    controls::Button* credits_btn_ = nullptr;
    UiCreditsPanel* credits_ = nullptr;
    int emote_page_ = 0;
    int quip_page_ = 0;
    // Starting area of 1280 by 720 at the origin, wider than tall, which agrees with portrait_
    // starting as false.
    Rect2 area_{0, 0, 1280, 720};
    bool portrait_ = false;
    uint64_t invites_id_ = 0;
};

}  // namespace zibble::ui
