#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/controls/control.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

// The game's two-line title with bobbing, rocking letters and a slow sway of
// the whole title, drawn in the display font (nothing without it). Takes no
// pointer input.
class UiTitle : public controls::Control {
  public:
    std::vector<std::pair<std::string, Color>> lines = {
        {"Zibble", Color::from_rgba8(0xff, 0xd2, 0x3f)}, {"Room", Color::white()}};
    int font_size = 150;
    float line_gap = 0.82f;  // baseline distance as a share of the font size
    float tilt = -0.05f;     // resting tilt of the whole title, radians
    float wobble = 1.0f;     // strength of every motion

    UiTitle();

    double clock() const { return t_; }
    void set_clock(double t) { t_ = t; }
    // The whole title's turn at the current clock.
    float sway() const;

    void process(double delta) override;
    void on_draw(Canvas& canvas) override;

  private:
    double t_ = 0.0;
};

}  // namespace zibble::ui
