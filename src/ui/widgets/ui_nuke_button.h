#pragma once

#include <memory>

#include "core/signal.h"
#include "platform/controls/control.h"
#include "platform/engine/tween.h"
#include "platform/gfx/texture.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

// The big round, pulsing "NUKE!" button that comes up while the local snake
// may fire its nuke. It fires `fired` at most once per showing, however many
// taps, clicks (a touch's emulated mouse click is not one more) and key
// presses arrive; its round hit area reaches 0.56 of its width from the
// centre, past the square's edges.
class UiNukeButton : public controls::Control {
  public:
    UiNukeButton();

    Signal<> fired;
    bool key_hint = false;  // draws the "N" key badge

    bool shown() const { return shown_; }
    bool armed() const { return armed_; }
    float pop_scale() const { return pop_; }
    void set_shown(bool on);
    // Fires as if tapped (the key N).
    void press();

    bool has_local_point(Vec2 local) const override;
    void gui_input(InputEvent& event, Vec2 local) override;
    void process(double delta) override;
    void on_draw(Canvas& canvas) override;

  private:
    void fire();

    bool shown_ = false;
    bool armed_ = false;
    float pop_ = 0.0f;
    std::shared_ptr<Tween> pop_tween_;
    double t_ = 0.0;
    float depression_ = 0.0f;
    std::shared_ptr<gfx::Texture> bomb_;
};

}  // namespace zibble::ui
