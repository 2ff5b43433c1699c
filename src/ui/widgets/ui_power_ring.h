#pragma once

#include <memory>
#include <string>

#include "core/game_config.h"
#include "platform/controls/control.h"
#include "platform/engine/tween.h"
#include "platform/gfx/texture.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

// The countdown badge of one active power: its icon in a white disc, an arc
// that shrinks as the power runs out, its name below and, for punches, a
// badge with the punches left. It pops in when a power is set and shrinks
// away (showing the last power) when the kind becomes NONE; it glides
// sideways to `slide_x`.
class UiPowerRing : public controls::Control {
  public:
    UiPowerRing();

    float slide_x = 0.0f;

    void set_state(PowerUp kind, double time_left, double duration);
    void set_hits(int n);
    void snap_x();

    PowerUp kind() const { return kind_; }
    PowerUp shown_kind() const { return shown_kind_; }
    double remaining() const { return remaining_; }
    float pop_scale() const { return pop_; }
    float x() const { return x_; }
    float badge_bump() const { return bump_; }
    int hits() const { return hits_; }
    int redraws() const { return redraws_; }

    void process(double delta) override;
    void on_draw(Canvas& canvas) override;

  private:
    void pop_to(float from, float to, double time, Trans trans, Ease ease);

    PowerUp kind_ = PowerUp::NONE;
    PowerUp shown_kind_ = PowerUp::NONE;
    double remaining_ = 0.0;
    double time_left_ = 0.0;
    std::shared_ptr<gfx::Texture> icon_;
    Color color_ = Color::white();
    float pop_ = 0.0f;
    std::shared_ptr<Tween> pop_tween_;
    float x_ = 0.0f;
    bool placed_ = false;
    int hits_ = -1;
    std::string hits_text_;
    float bump_ = 0.0f;
    double t_ = 0.0;
    double since_redraw_ = 0.0;
    double drawn_t_ = 0.0;
    int redraws_ = 0;
};

}  // namespace zibble::ui
