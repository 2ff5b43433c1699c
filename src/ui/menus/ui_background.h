#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/rng.h"
#include "platform/controls/control.h"
#include "platform/gfx/texture.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

// The menus' animated backdrop: a blue gradient, light bands drifting to the
// right, soft bubbles and food images rising from the bottom. Fills its
// parent and takes no pointer input. Every backdrop starts from the same
// seed, so two of them begin with the same bubbles and foods.
class UiBackground : public controls::Control {
  public:
    static constexpr uint64_t SEED = 7;
    static constexpr Color TOP = Color::from_rgba8(0x2f, 0x6b, 0xff);
    static constexpr Color BOTTOM = Color::from_rgba8(0x4f, 0xd2, 0xff);

    int food_count = 16;    // read once, when the widget starts
    int bubble_count = 10;  // read once
    float dim = 0.0f;       // strength of a dark veil over everything, 0..1

    struct Bubble {
        float x = 0, y = 0;  // shares of the width and height
        float radius = 0;
        float vx = 0, vy = 0;  // shares per second
        float alpha = 0;
    };
    struct Food {
        std::shared_ptr<gfx::Texture> image;
        std::string name;
        float x = 0, y = 0;  // shares of the width and height
        float size = 0;      // pixels
        float rise = 0;      // heights per second
        float angle = 0, spin = 0, phase = 0, alpha = 0;
    };

    UiBackground();

    const std::vector<Bubble>& bubbles() const { return bubbles_; }
    const std::vector<Food>& foods() const { return foods_; }
    double clock() const { return t_; }
    // Moves everything on by dt (what every frame does).
    void advance(double dt);

    void on_ready() override;
    void process(double delta) override;
    void on_draw(Canvas& canvas) override;

  private:
    void start();
    Food new_food(bool anywhere);

    Rng rng_;
    bool started_ = false;
    double t_ = 0.0;
    std::vector<Bubble> bubbles_;
    std::vector<Food> foods_;
};

}  // namespace zibble::ui
