#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/signal.h"
#include "platform/controls/style_box.h"
#include "platform/controls/theme.h"
#include "platform/engine/input_event.h"
#include "platform/engine/node.h"
#include "platform/gfx/draw_context.h"

namespace zibble::controls {

enum class MouseFilter {
    Stop,    // takes pointer events on its rectangle; nothing behind it sees them
    Pass,    // sees them and lets them go on to what lies behind
    Ignore,  // never sees them
};

enum class FocusMode { None, Click };

// Size flags: how a container places a child along each axis.
enum SizeFlags : int {
    kSizeShrinkBegin = 0,
    kSizeFill = 1,
    kSizeExpand = 2,
    kSizeExpandFill = 3,
    kSizeShrinkCenter = 4,
    kSizeShrinkEnd = 8,
};

enum class LayoutPreset {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Center,
    FullRect,
    TopWide,
    BottomWide,
    CenterTop,
    CenterBottom
};

// The base of interface controls: a rectangle in interface units laid out by
// its parent (anchors and offsets against the parent control, or the whole
// viewport for a control whose parent is not a control; containers place
// their children themselves), a minimum size, a theme, pointer and focus
// handling, and a drawing transform.
//
// The drawing transform (`draw_scale` and `draw_rotation` about `pivot`, the
// control's centre unless set, then `draw_translation`) and `opacity` change
// only how the control and its children are drawn: not its rectangle, its
// neighbours' layout, nor the area that receives its pointer input.
// `content_scale` is the one scale that input follows: it shrinks or grows the
// children as a whole (a card fitted into whatever room the screen has), so
// they are hit where they are seen.
class Control : public Node {
  public:
    explicit Control(std::string name = "Control");
    ~Control() override;

    // ----- layout
    float anchor_left = 0, anchor_top = 0, anchor_right = 0, anchor_bottom = 0;
    float offset_left = 0, offset_top = 0, offset_right = 0, offset_bottom = 0;
    void set_anchors_preset(LayoutPreset preset, bool keep_size = false);
    // Places the control at `pos` with `size` against the parent's top-left corner.
    void set_rect(const Rect2& r);

    Vec2 custom_minimum_size;
    int size_flags_horizontal = kSizeFill;
    int size_flags_vertical = kSizeFill;
    float stretch_ratio = 1.0f;

    // The control's own need (text, margins); containers add their children's.
    virtual Vec2 get_minimum_size() const { return {}; }
    Vec2 combined_minimum_size() const;

    // Position relative to the parent control, and size, as last laid out.
    Vec2 position() const { return rect_.pos; }
    Vec2 size() const { return rect_.size; }
    Rect2 rect() const { return rect_; }
    // Scales the children, drawn and hit alike, about this control's top-left
    // corner; the control's own rectangle and drawing stay as laid out.
    float content_scale = 1.0f;

    // In interface units of its screen layer: the ancestors' content scales
    // included, the drawing transform not.
    Rect2 global_rect() const;
    bool has_point(Vec2 global_point) const { return global_rect().contains(global_point); }
    // Whether a point (in the control's coordinates) takes pointer input:
    // the rectangle unless the control says otherwise (a round button may
    // answer a circle, reaching past its square's edges but not its corners).
    virtual bool has_local_point(Vec2 local) const { return Rect2({0, 0}, size()).contains(local); }

    // Lays out this control against a parent rectangle (the viewport for a
    // top-level control) and everything below it. Drawing does this every
    // frame for top-level controls; tests call it directly.
    void layout(Vec2 viewport_size);
    void layout_in(const Rect2& parent_rect);
    // Sets the rectangle a container computed and lays out the children.
    void apply_rect(const Rect2& r);

    // ----- drawing
    Vec2 draw_scale{1.0f, 1.0f};
    float draw_rotation = 0.0f;  // radians, clockwise on screen
    Vec2 draw_translation;
    std::optional<Vec2> pivot;  // in the control's coordinates; none: its centre
    float opacity = 1.0f;
    Color modulate;
    // Clips the control's drawing and its children's to its rectangle (under
    // the drawing transform); pointer input outside it does not reach the
    // children either.
    bool clip_contents = false;
    virtual void on_draw(Canvas& /*canvas*/) {}
    void draw(DrawContext& ctx) final;
    void draw_after_children(DrawContext& ctx) final;
    // Control coordinates to interface units, drawing transforms included (as last drawn).
    const gfx::Transform2D& draw_transform() const { return draw_xform_; }

    // ----- input
    // Controls inside an off-screen view take no pointer input at all.
    MouseFilter mouse_filter = MouseFilter::Stop;
    FocusMode focus_mode = FocusMode::None;
    bool is_hovered() const;
    bool has_focus() const;
    void grab_focus();
    void release_focus();
    static Control* focused(const SceneTree* tree);

    // A text shown in a small panel near the pointer once the pointer has
    // rested on the control for kTooltipDelay seconds; a press anywhere, or
    // the pointer leaving the control, takes it away. The panel is the
    // theme type "TooltipPanel" (a PanelContainer variation) holding a label
    // of the type "TooltipLabel" (a Label variation), on a screen layer of
    // order kTooltipLayer.
    std::string tooltip_text;
    static constexpr double kTooltipDelay = 0.5;
    static constexpr int kTooltipLayer = 1024;
    // The panel shown now, or null.
    static Control* tooltip_panel(const SceneTree* tree);
    // Pointer events on this control (mouse and touch; a touch or mouse
    // release also when it happens elsewhere) and key or text events while it
    // has focus; `local` is the pointer position in the control's coordinates.
    virtual void gui_input(InputEvent& /*event*/, Vec2 /*local*/) {}
    virtual void on_focus_changed(bool /*has_focus*/) {}
    virtual void on_hover_changed(bool /*hovered*/) {}
    void on_gui_input(InputEvent& event) final;
    void on_input(InputEvent& event) override;
    void on_exit_tree() override;

    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> focus_entered;
    Signal<> focus_exited;
    Signal<> resized;

    // ----- theme
    std::shared_ptr<Theme> theme;      // for this control and those below it
    std::string theme_type_variation;  // looked up before the control's own type
    virtual const char* type_name() const { return "Control"; }

    void add_color_override(const std::string& name, const Color& c) { color_overrides_[name] = c; }
    void add_constant_override(const std::string& name, float v) { constant_overrides_[name] = v; }
    void add_font_size_override(const std::string& name, float v) {
        font_size_overrides_[name] = v;
    }
    void add_font_override(const std::string& name, std::shared_ptr<gfx::Font> f) {
        font_overrides_[name] = std::move(f);
    }
    void add_stylebox_override(const std::string& name, std::shared_ptr<StyleBox> b);
    void remove_stylebox_override(const std::string& name);

    Color get_theme_color(const std::string& name, const Color& fallback = Color::white()) const;
    float get_theme_constant(const std::string& name, float fallback = 0.0f) const;
    float get_theme_font_size(const std::string& name = "font_size") const;
    std::shared_ptr<gfx::Font> get_theme_font(const std::string& name = "font") const;
    std::shared_ptr<StyleBox> get_theme_stylebox(const std::string& name) const;

    Control* parent_control() const;
    // The theme of this control or of the nearest control above it that has one.
    std::shared_ptr<Theme> nearest_theme() const;

  protected:
    // Type names to try: the variation, then this type and its class bases.
    virtual void theme_types(std::vector<std::string>& out) const;
    // Containers place their children here (after the control's own rect is set).
    virtual void layout_children();

  private:
    template <typename T, typename F>
    std::optional<T> lookup(F&& get) const;
    void set_hovered(bool on);
    void gui_touch(InputEvent& event);
    // Whether pointer input at `p` lies inside every clipping ancestor.
    bool inside_clips(Vec2 p) const;
    // A point of the screen layer in this control's coordinates.
    Vec2 to_local(Vec2 global_point) const;
    // The top-left corner in the screen layer, and the scale of this
    // control's coordinates there (its ancestors' content scales).
    Vec2 global_origin(float& scale) const;
    // Drawn into an off-screen picture: not on screen, so no pointer input.
    bool in_offscreen_view() const;

    Rect2 rect_;
    gfx::Transform2D draw_xform_;
    float draw_opacity_ = 1.0f;
    std::map<std::string, Color> color_overrides_;
    std::map<std::string, float> constant_overrides_;
    std::map<std::string, float> font_size_overrides_;
    std::map<std::string, std::shared_ptr<gfx::Font>> font_overrides_;
    std::map<std::string, std::shared_ptr<StyleBox>> box_overrides_;
};

}  // namespace zibble::controls
