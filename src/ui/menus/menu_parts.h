#pragma once

#include <memory>
#include <string>

#include "platform/controls/button.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "ui/kit/ui_icon.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui::menu {

// The pieces the menus' screens are made of.

// A label of a theme type ("BigLabel", "DarkLabel", ...) at a text size (0:
// the type's own).
std::unique_ptr<controls::Label> label(std::string text, const char* type, float size = 0.0f);
// The same, its text centred across its width.
std::unique_ptr<controls::Label> centred_label(std::string text, const char* type,
                                               float size = 0.0f);
// A button of a theme type with a minimum size and a text size (0: the type's).
std::unique_ptr<controls::Button> button(std::string text, const char* type, Vec2 min = {},
                                         float size = 0.0f);
// Restyles a button to another theme type.
void restyle(controls::Button& b, const char* type);
std::unique_ptr<controls::HBoxContainer> hbox(
    float separation,
    controls::BoxContainer::Alignment align = controls::BoxContainer::Alignment::Center);
std::unique_ptr<controls::VBoxContainer> vbox(
    float separation,
    controls::BoxContainer::Alignment align = controls::BoxContainer::Alignment::Center);

// A round button with a drawn icon in its middle that sinks `sink` units
// while the button is held.
struct IconButton {
    controls::Button* button = nullptr;
    UiIcon* icon = nullptr;
};
IconButton round_icon_button(controls::Control& parent, const char* type, float side,
                             UiIcon::Kind kind, float icon_size, Color color, float outline,
                             float sink = 4.0f);
// Makes a control inside a button sink by `sink` while the button is held.
void sink_while_held(controls::Button& button, controls::Control& content, float sink);

// A modal's layer: a full-screen control holding the veil and a frame that
// fits the modal's card (added to the frame by the caller).
struct Modal {
    controls::Control* root = nullptr;
    class FitFrame* frame = nullptr;
};
Modal modal_root(controls::Control& parent, const char* name, float alpha);

// The menus' modal veil: the whole screen in (0.04, 0.07, 0.3) at `alpha`,
// taking every pointer event so nothing beneath sees it.
class Veil : public controls::Control {
  public:
    explicit Veil(float alpha, std::string name = "Veil");
    float alpha;
    void on_draw(Canvas& canvas) override;
};

// Holds one card and fits it into a rectangle of the screen: the card takes
// its minimum size and the frame scales it uniformly (input follows) so that
// it fits the rectangle within [lo, hi], centred. The frame covers its
// parent, which must sit at the screen's origin unscaled.
class FitFrame : public controls::Control {
  public:
    FitFrame();
    // Answers the scale.
    float fit(controls::Control& card, const Rect2& area, float lo, float hi);
    // The fit rule alone: the scale and the card's top-left corner on screen.
    static float fit_scale(Vec2 need, Vec2 area, float lo, float hi);
};

// Three bouncing dots: the connecting toast's spinner.
class Spinner : public controls::Control {
  public:
    Spinner();
    double clock = 0.0;
    void process(double delta) override;
    void on_draw(Canvas& canvas) override;
};

}  // namespace zibble::ui::menu
