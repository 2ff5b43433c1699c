#pragma once

#include "platform/controls/control.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

// A slim bar of this life's largest mass against the personal best, labelled
// "BEST %d", glowing and changing colour as the player gets near (NEAR), very
// near (HOT) and beyond the best (NEW, "NEW BEST %d"). Nothing shows while
// the best is 0 or less. The fill eases toward value / best at 0.8 of the bar
// a second; the drawing is refreshed at most every 0.05 s, and only while the
// fill moves (or has not been drawn where it stopped) or the state is not
// NORMAL.
class UiBestBar : public controls::Control {
  public:
    enum class State { NORMAL, NEAR, HOT, NEW };

    UiBestBar();

    int best() const { return best_; }
    double value() const { return value_; }
    State state() const { return state_; }
    void set_best(int best);
    void set_value(double value);
    void set_state(State state);  // a different state redraws at once

    // As last drawn: the fill fraction, and how many times the drawing was refreshed.
    double shown_fraction() const { return shown_; }
    int redraws() const { return redraws_; }

    void process(double delta) override;
    void on_draw(Canvas& canvas) override;

  private:
    void redraw();

    int best_ = 0;
    double value_ = 0.0;
    State state_ = State::NORMAL;
    double fraction_ = 0.0;  // easing toward the target
    double t_ = 0.0;
    double since_redraw_ = 0.0;
    // The drawing as last refreshed.
    double shown_ = 0.0;
    double drawn_t_ = 0.0;
    int redraws_ = 0;
};

}  // namespace zibble::ui
