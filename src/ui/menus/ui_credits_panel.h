#pragma once

#include "platform/controls/button.h"
#include "platform/controls/containers.h"
#include "ui/menus/menu_parts.h"

namespace zibble::ui {

// The credits card the settings panel opens: how the game's art and sounds
// were made, and the pieces from outside, the display font and the default
// font behind it, with buttons to the display font's licence and source pages.
class UiCreditsPanel : public controls::Control {
  public:
    static const char* const ART_TEXT;
    static const char* const SOUND_TEXT;
    static const char* const FONT_TEXT;
    static const char* const FONT_LICENCE_URL;
    static const char* const FONT_SOURCE_URL;

    UiCreditsPanel();

    void open();
    void relayout(const Rect2& area);
    controls::Control* card() const { return card_; }
    float scale() const { return frame_ ? frame_->content_scale : 1.0f; }
    int fits() const { return fits_; }
    controls::Button* licence_button() const { return licence_btn_; }
    controls::Button* source_button() const { return source_btn_; }
    controls::Button* ok_button() const { return ok_btn_; }

    void on_ready() override;
    void process(double delta) override;

  private:
    void build();
    void queue_fit();

    menu::Veil* veil_ = nullptr;
    menu::FitFrame* frame_ = nullptr;
    controls::Control* card_ = nullptr;
    controls::Button* licence_btn_ = nullptr;
    controls::Button* source_btn_ = nullptr;
    controls::Button* ok_btn_ = nullptr;
    Rect2 area_{0, 0, 1280, 720};
    Vec2 last_need_;
    bool fit_queued_ = false;
    int fits_ = 0;
};

}  // namespace zibble::ui
