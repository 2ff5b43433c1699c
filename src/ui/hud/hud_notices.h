#pragma once

#include <string>

#include "core/signal.h"
#include "ui/hud/hud_widgets.h"

namespace zibble::ui {

// Three bouncing dots: the reconnecting notice's "working on it".
class HudDots : public controls::Control {
  public:
    HudDots();
    double clock() const { return t_; }
    // Dot i's height above its rest, at the dots' clock.
    float lift(int i) const;
    void process(double delta) override;
    void on_draw(Canvas& canvas) override;

  private:
    double t_ = 0.0;
};

// "Reconnecting…" at the top centre of the screen while an online match
// finds its way back to the room; drawn over the cards.
class HudReconnectPill : public controls::PanelContainer {
  public:
    HudReconnectPill();
    // The attempt under way: 0 or 1 show the plain text, more "(try %d)".
    void set_attempt(int attempt);
    controls::Label* label() const { return label_; }
    HudDots* dots() const { return dots_; }

  private:
    controls::Label* label_ = nullptr;
    HudDots* dots_ = nullptr;
};

// The room-ready prompt after a challenge to a friend who was offline: send
// the room's code to them, or later. The match goes on around it.
class HudInvitePrompt : public controls::PanelContainer {
  public:
    HudInvitePrompt();
    // The texts for a room code and a friend ("" for none).
    void fill(const std::string& code, const std::string& friend_name);

    Signal<> send_pressed;
    Signal<> later_pressed;

    controls::Label* title() const { return title_; }
    controls::Label* text() const { return text_; }
    controls::Button* send_button() const { return send_; }
    controls::Button* later_button() const { return later_; }

  private:
    controls::Label* title_ = nullptr;
    controls::Label* text_ = nullptr;
    controls::Button* send_ = nullptr;
    controls::Button* later_ = nullptr;
};

}  // namespace zibble::ui
