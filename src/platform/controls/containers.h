#pragma once

#include "platform/controls/control.h"

namespace zibble::controls {

// A control whose children are placed by it, not by their anchors.
class Container : public Control {
  public:
    explicit Container(std::string name = "Container") : Control(std::move(name)) {
        mouse_filter = MouseFilter::Pass;
    }
    const char* type_name() const override { return "Container"; }

  protected:
    // Places a child in `area` by its size flags (fill, or its minimum size
    // at the begin, centre or end).
    static void fit_child(Control& child, const Rect2& area);
    static void fit_child(Control& child, const Rect2& area, int hflags, int vflags);
    std::vector<Control*> visible_children() const;
};

// Children fill the rectangle less the margins "margin_left", "margin_top",
// "margin_right" and "margin_bottom" (theme constants).
class MarginContainer : public Container {
  public:
    explicit MarginContainer(std::string name = "MarginContainer") : Container(std::move(name)) {}
    const char* type_name() const override { return "MarginContainer"; }
    Vec2 get_minimum_size() const override;

  protected:
    void layout_children() override;

  private:
    Rect2 inner() const;
};

// Draws its "panel" style box and places children inside its content margins.
class PanelContainer : public Container {
  public:
    explicit PanelContainer(std::string name = "PanelContainer") : Container(std::move(name)) {
        mouse_filter = MouseFilter::Stop;
    }
    const char* type_name() const override { return "PanelContainer"; }
    Vec2 get_minimum_size() const override;
    void on_draw(Canvas& canvas) override;

  protected:
    void layout_children() override;
};

// Draws its "panel" style box; children keep their anchors.
class Panel : public Control {
  public:
    explicit Panel(std::string name = "Panel") : Control(std::move(name)) {}
    const char* type_name() const override { return "Panel"; }
    void on_draw(Canvas& canvas) override;
};

// Children in a row (or a column), "separation" apart. Children with the
// expand flag share the space left over by their stretch ratios; when none
// expands, `alignment` places the group.
class BoxContainer : public Container {
  public:
    enum class Alignment { Begin, Center, End };
    BoxContainer(bool vertical, std::string name)
        : Container(std::move(name)), vertical_(vertical) {}
    Alignment alignment = Alignment::Begin;
    bool vertical() const { return vertical_; }
    // Turns a row into a column or back (a layout that follows the screen's shape).
    void set_vertical(bool vertical) { vertical_ = vertical; }
    const char* type_name() const override { return vertical_ ? "VBoxContainer" : "HBoxContainer"; }
    Vec2 get_minimum_size() const override;

  protected:
    void layout_children() override;
    void theme_types(std::vector<std::string>& out) const override;

  private:
    bool vertical_;
};

class HBoxContainer : public BoxContainer {
  public:
    explicit HBoxContainer(std::string name = "HBoxContainer")
        : BoxContainer(false, std::move(name)) {}
};

class VBoxContainer : public BoxContainer {
  public:
    explicit VBoxContainer(std::string name = "VBoxContainer")
        : BoxContainer(true, std::move(name)) {}
};

// Each child at its minimum size, centred.
class CenterContainer : public Container {
  public:
    explicit CenterContainer(std::string name = "CenterContainer") : Container(std::move(name)) {}
    const char* type_name() const override { return "CenterContainer"; }
    Vec2 get_minimum_size() const override;

  protected:
    void layout_children() override;
};

}  // namespace zibble::controls
