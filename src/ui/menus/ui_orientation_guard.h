#pragma once

#include <memory>

#include "platform/controls/control.h"
#include "platform/engine/screen_layer.h"

namespace zibble::ui {

namespace menu {
class FitFrame;
}
class UiBackground;
class UiOrientationGuardTestAccess;

// The web build on a phone or tablet plays wide: while the page is taller
// than wide this layer covers everything with a card asking the player to
// turn the phone, offers fullscreen with a landscape lock where the browser
// has both, and pauses an offline match while the card shows (and undoes only
// its own pause). One per run, under the tree's root, above the menus, the
// game and the invites layer. Outside mobile web nothing of it exists.
class UiOrientationGuard : public ScreenLayer {
  public:
    static constexpr int LAYER = 100;
    static constexpr std::string_view NAME = "OrientationGuard";

    // The web build with the tag "web_ios", "web_android" or "web_mobile".
    static bool is_mobile_web();
    // On mobile web, when none lives: makes the guard and adds it under the
    // root at the end of the frame.
    static void ensure();
    // On mobile web: asks the page for fullscreen and a landscape lock.
    static void request_landscape_fullscreen();
    // The web build's page has fullscreen and an orientation lock (false elsewhere).
    static bool fullscreen_supported();
    // The guard when one lives.
    static UiOrientationGuard* instance();

    UiOrientationGuard();
    ~UiOrientationGuard() override;

    bool overlay_shown() const;
    bool paused_by_me() const { return paused_by_me_; }

    void on_ready() override;
    void on_exit_tree() override;
    void process(double delta) override;

  private:
    friend class UiOrientationGuardTestAccess;
    void check();
    void fit_card();
    void set_paused(bool on);

    // Units kept free around the card, inside the safe area.
    static constexpr float CARD_MARGIN = 32.0f;

    controls::Control* overlay_ = nullptr;
    menu::FitFrame* frame_ = nullptr;
    controls::Control* card_ = nullptr;
    bool paused_by_me_ = false;
    uint64_t size_id_ = 0;
};

}  // namespace zibble::ui
