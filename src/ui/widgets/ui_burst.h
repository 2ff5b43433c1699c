#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/control.h"
#include "platform/gfx/texture.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

class UiEmotePlayer;

// A full-screen celebration that removes itself: a big outlined title that
// pops in with an overshoot, shakes, tilts, sits on a wheel of turning rays
// and a glow, and fades while lifting away; optionally a subtitle, the
// player's kill emote with confetti, falling confetti alone, or a cloud image
// behind the title. Takes no pointer input.
class UiBurst : public controls::Control {
  public:
    UiBurst();

    std::string text = "REVENGE!";
    std::string sub;
    Color fill = Color::rgb(0xffd23f);
    Color inner_outline = Color::rgb(0xe8283c);
    Color ray_a = Color::rgb(0xff4d5e);
    Color ray_b = Color::rgb(0xffd23f);
    int font_size = 120;
    double life = 1.9;

    // Made, added to `parent` and stretched over it, so extras can be added
    // in the same frame.
    static UiBurst* spawn(Node* parent, const std::string& text, const std::string& sub = "",
                          Color fill = Color::rgb(0xffd23f), Color inner = Color::rgb(0xe8283c),
                          bool rays = true, int size = 120);
    void add_emote(int64_t raw);
    void add_cloud(std::shared_ptr<gfx::Texture> image);
    void add_confetti();

    struct Confetti {
        float u, vx, vy, spin, w;
        Color color;
    };
    const std::vector<Confetti>& confetti() const { return confetti_; }
    UiEmotePlayer* emote_player() const { return emote_; }
    double clock() const { return t_; }
    // The title's scale, lift and opacity at the current time.
    float title_scale() const;
    float lift() const;
    float fade_opacity() const;
    // The centre the title sits on, for a burst of this size.
    Vec2 centre() const;

    void process(double delta) override;
    void on_draw(Canvas& canvas) override;

  private:
    float fade() const;

    double t_ = 0.0;
    UiEmotePlayer* emote_ = nullptr;
    std::vector<Confetti> confetti_;
    std::shared_ptr<gfx::Texture> cloud_;
    bool done_ = false;
};

}  // namespace zibble::ui
