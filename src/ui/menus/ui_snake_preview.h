#pragma once

#include <memory>
#include <vector>

#include "platform/controls/control.h"
#include "platform/gfx/texture.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

// The chosen skin's snake swimming in place over a dotted floor, for the
// main menu's skin card. Takes no pointer input.
class UiSnakePreview : public controls::Control {
  public:
    int segments = 15;       // body segments, head included (at least 2 are drawn)
    float radius = 30.0f;    // largest segment radius
    float amplitude = 0.2f;  // wave height as a share of the widget height
    float speed = 1.0f;      // clock speed factor
    bool floor_dots = true;

    UiSnakePreview();

    int skin() const { return skin_; }
    // Loads that skin's head image at once.
    void set_skin(int skin);
    bool has_head() const { return head_ != nullptr; }

    double clock() const { return t_; }
    void set_clock(double t) { t_ = t; }
    // The body as laid out for the widget's size at the current clock:
    // positions and radii, head first. Empty under 10 pixels of width.
    void lay_out();
    const std::vector<Vec2>& points() const { return points_; }
    const std::vector<float>& radii() const { return radii_; }
    float spacing() const { return spacing_; }

    void process(double delta) override;
    void on_draw(Canvas& canvas) override;

  private:
    int skin_ = 0;
    std::shared_ptr<gfx::Texture> head_;
    double t_ = 0.0;
    float spacing_ = 0.0f;
    std::vector<Vec2> points_;
    std::vector<float> radii_;
};

}  // namespace zibble::ui
