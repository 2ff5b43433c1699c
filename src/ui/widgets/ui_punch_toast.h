#pragma once

#include <memory>
#include <string>

#include "platform/controls/control.h"
#include "platform/gfx/texture.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

// The "%s is punching you!" banner: it jumps in when the local snake is
// punched, jiggles on every hit, counts hits less than COMBO_GAP apart as a
// combo ("x%d" from the second) and fades out HOLD seconds after the last.
// It covers its parent and draws only its banner; input passes through.
class UiPunchToast : public controls::Control {
  public:
    static constexpr double HOLD = 1.6;
    static constexpr double COMBO_GAP = 2.2;

    UiPunchToast();

    float anchor_y = 0.62f;  // the banner's centre, as a share of the height
    int font_size = 42;

    void hit(const std::string& puncher_name);
    void clear();

    const std::string& text() const { return text_; }
    int combo() const { return combo_; }
    float opacity_now() const { return alpha_; }
    float pop_progress() const { return pop_; }
    float shake() const { return shake_; }

    void process(double delta) override;
    void on_draw(Canvas& canvas) override;

  private:
    std::string text_;
    float text_w_ = 0.0f;
    int combo_ = 0;
    std::string combo_text_;
    double since_hit_ = 100.0;
    float shake_ = 0.0f;
    float pop_ = 0.0f;
    float alpha_ = 0.0f;
    double t_ = 0.0;
    std::shared_ptr<gfx::Texture> glove_;
};

}  // namespace zibble::ui
