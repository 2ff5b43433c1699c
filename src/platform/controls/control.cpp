/*
 * Gives controls their layout, drawing transform, input handling and theme lookup. A control
 * without a control parent starts layout from its own draw, and rectangles then pass down through
 * layout_in, apply_rect and layout_children before the children draw. Pointer events are mapped
 * back through the same rectangles by to_local and handed to the virtual gui_input. Focus, hover
 * and tooltip belong to the scene tree rather than to a control: they sit in one UiState per tree,
 * which on_exit_tree must clear when a control leaves. Theme values come from overrides first,
 * then from themes up the parent chain, then from the fallback theme.
 */
#include "platform/controls/control.h"

#include <algorithm>
#include <map>

#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/engine/scene_tree.h"
#include "platform/engine/screen_layer.h"
#include "platform/gfx/offscreen_view.h"

namespace zibble::controls {

namespace {

// At most one control per tree is focused and one hovered. tooltip_owner is set from the start of
// the delay, while the layer and panel are set only once the tooltip is shown.
struct UiState {
    NodeRef<Control> focused;
    NodeRef<Control> hovered;
    Vec2 pointer;  // the last pointer position seen by a control
    NodeRef<Control> tooltip_owner;
    std::shared_ptr<TreeTimer> tooltip_timer;
    NodeRef<Node> tooltip_layer;
    NodeRef<Control> tooltip_panel;
};

std::map<const SceneTree*, UiState>& ui_states() {
    // Built on first use, so it does not depend on the order of static initialisation. A map keeps
    // its elements in place when others are added, so a pointer from state_of survives the
    // insertion of another tree's state.
    static std::map<const SceneTree*, UiState> m;
    return m;
}

UiState* state_of(const SceneTree* tree) {
    if (!tree) return nullptr;
    // Indexing creates an empty state on the first request, so the result is null only for a null
    // tree.
    return &ui_states()[tree];
}

Vec2 event_point(const InputEvent& e) {
    return {e.position.x, e.position.y};
}

// Covers both phases of a tooltip: a timer still running is cancelled and a layer already shown is
// queued for freeing. With neither present it merely clears the references.
void hide_tooltip(UiState& s) {
    if (s.tooltip_timer) s.tooltip_timer->cancel();
    s.tooltip_timer.reset();
    s.tooltip_owner = NodeRef<Control>();
    s.tooltip_panel = NodeRef<Control>();
    if (Node* layer = s.tooltip_layer.get()) layer->queue_free();
    s.tooltip_layer = NodeRef<Node>();
}

// Below and right of the pointer, kept inside the visible area.
Vec2 tooltip_position(Vec2 pointer, Vec2 size, Vec2 visible) {
    constexpr float kGap = 16.0f;
    Vec2 p = pointer + Vec2{kGap, kGap};
    // The two axes differ: sideways the box slides back to the edge, downwards it flips above the
    // pointer so as not to cover it. With 800 by 600 visible, a 200 by 40 box and the pointer at
    // (700, 580), the result is (600, 524).
    if (p.x + size.x > visible.x) p.x = visible.x - size.x;
    if (p.y + size.y > visible.y) p.y = pointer.y - kGap - size.y;
    // A box too large for the area keeps its top left corner in view.
    return {std::max(p.x, 0.0f), std::max(p.y, 0.0f)};
}

void show_tooltip(SceneTree* tree) {
    UiState* s = state_of(tree);
    if (!s) return;
    s->tooltip_timer.reset();
    Control* owner = s->tooltip_owner.get();
    // The pointer may have moved on, or the text may have been emptied, during the delay.
    if (!owner || s->hovered.get() != owner || owner->tooltip_text.empty()) return;
    auto layer = std::make_unique<ScreenLayer>("Tooltip", Control::kTooltipLayer);
    auto* panel = layer->add_child(std::make_unique<PanelContainer>("TooltipPanel"));
    panel->theme_type_variation = "TooltipPanel";
    // Panel and label ignore the pointer, so the tooltip cannot take the hover from its owner.
    panel->mouse_filter = MouseFilter::Ignore;
    auto* label = panel->add_child(std::make_unique<Label>(owner->tooltip_text, "TooltipLabel"));
    label->theme_type_variation = "TooltipLabel";
    label->mouse_filter = MouseFilter::Ignore;
    // The tooltip hangs in its own layer outside the owner's parents, so it would not find the
    // owner's theme by itself. This has to come before the size is measured, since fonts and
    // margins come from the theme.
    panel->theme = owner->nearest_theme();
    const ScreenPoint vis = tree->viewport().visible_size();
    const Vec2 size = panel->combined_minimum_size();
    panel->set_rect(Rect2(tooltip_position(s->pointer, size, {vis.x, vis.y}), size));
    panel->layout({vis.x, vis.y});
    // Both references are taken before the layer is moved into the tree, because the move leaves
    // the local pointer empty.
    s->tooltip_panel = panel->ref_as<Control>();
    s->tooltip_layer = layer->ref();
    tree->root()->add_child(std::move(layer));
}

}  // namespace

Control::Control(std::string name) : Node(std::move(name)) {}

Control::~Control() = default;

Control* Control::parent_control() const {
    return dynamic_cast<Control*>(parent());
}

// ----- layout ------------------------------------------------------------------

void Control::set_anchors_preset(LayoutPreset preset, bool keep_size) {
    // Anchors are fractions of the parent's size, so 0 is its left or top edge and 1 its right or
    // bottom edge.
    float l = 0, t = 0, r = 0, b = 0;
    switch (preset) {
        case LayoutPreset::TopLeft:
            break;
        case LayoutPreset::TopRight:
            l = r = 1;
            break;
        case LayoutPreset::BottomLeft:
            t = b = 1;
            break;
        case LayoutPreset::BottomRight:
            l = r = t = b = 1;
            break;
        case LayoutPreset::Center:
            l = r = t = b = 0.5f;
            break;
        case LayoutPreset::FullRect:
            r = b = 1;
            break;
        case LayoutPreset::TopWide:
            r = 1;
            break;
        case LayoutPreset::BottomWide:
            t = b = r = 1;
            break;
        case LayoutPreset::CenterTop:
            l = r = 0.5f;
            break;
        case LayoutPreset::CenterBottom:
            l = r = 0.5f;
            t = b = 1;
            break;
    }
    anchor_left = l;
    anchor_top = t;
    anchor_right = r;
    anchor_bottom = b;
    // Without keep_size the size starts at zero, and layout_in grows it to the minimum in the
    // direction the anchors allow.
    Vec2 s = keep_size ? rect_.size : Vec2{};
    // Keep the size centred on the anchor where both anchors meet in the middle.
    auto span = [&](float a0, float a1, float size, float& o0, float& o1) {
        // Differing anchors stretch the axis with the parent, so the old size is dropped.
        // Otherwise the offsets carry it: an 80 wide control anchored at 1 gets -80 and 0, and
        // anchored at 0.5 gets -40 and 40.
        if (a0 != a1) {
            o0 = o1 = 0;
        } else if (a0 == 0.5f) {
            o0 = -size * 0.5f;
            o1 = size * 0.5f;
        } else if (a0 == 1.0f) {
            o0 = -size;
            o1 = 0;
        } else {
            o0 = 0;
            o1 = size;
        }
    };
    span(l, r, s.x, offset_left, offset_right);
    span(t, b, s.y, offset_top, offset_bottom);
}

// Stores the rectangle as offsets from the parent's top left corner. rect_ itself changes only at
// the next layout, and a container parent sets its own rectangle instead.
void Control::set_rect(const Rect2& r) {
    anchor_left = anchor_top = anchor_right = anchor_bottom = 0;
    offset_left = r.pos.x;
    offset_top = r.pos.y;
    offset_right = r.right();
    offset_bottom = r.bottom();
}

Vec2 Control::combined_minimum_size() const {
    Vec2 m = get_minimum_size();
    // The custom size can only raise the minimum that the content needs, not lower it.
    return {std::max(m.x, custom_minimum_size.x), std::max(m.y, custom_minimum_size.y)};
}

Rect2 Control::global_rect() const {
    float k = 1.0f;
    const Vec2 p = global_origin(k);
    return {p, rect_.size * k};
}

// Walks up the parents, scaling before adding each position. A control at (10, 5) in a parent at
// (100, 50) with content_scale 2 lands at (120, 60) with scale 2. A control's own content_scale
// applies to its children only. The draw_ translation, rotation and scale are not included, so
// they move the picture but not the area that takes input.
Vec2 Control::global_origin(float& scale) const {
    Vec2 p = rect_.pos;
    scale = 1.0f;
    for (Control* c = parent_control(); c; c = c->parent_control()) {
        p = c->rect_.pos + p * c->content_scale;
        scale *= c->content_scale;
    }
    return p;
}

Vec2 Control::to_local(Vec2 global_point) const {
    float k = 1.0f;
    const Vec2 d = global_point - global_origin(k);
    // A content_scale of zero in a parent would divide by zero, so the point is then left
    // unscaled.
    return k != 0.0f ? d / k : d;
}

void Control::layout(Vec2 viewport_size) {
    layout_in(Rect2({0, 0}, viewport_size));
}

void Control::layout_in(const Rect2& parent_rect) {
    const Vec2 ps = parent_rect.size;
    // Each edge is an anchor's share of the parent plus an offset. In a parent 200 wide, anchors
    // of 0.5 with offsets -40 and 40 give 60 to 140; a minimum of 100 then widens this to 50 to
    // 150.
    float l = anchor_left * ps.x + offset_left;
    float t = anchor_top * ps.y + offset_top;
    float r = anchor_right * ps.x + offset_right;
    float b = anchor_bottom * ps.y + offset_bottom;
    // A rectangle smaller than the minimum grows: both ways around a centre
    // anchor, toward the far side otherwise.
    Vec2 min = combined_minimum_size();
    auto grow = [](float& lo, float& hi, float need, float a0, float a1) {
        float have = hi - lo;
        if (have >= need) return;
        if (a0 == 0.5f && a1 == 0.5f) {
            float extra = (need - have) * 0.5f;
            lo -= extra;
            hi += extra;
        } else if (a0 == 1.0f && a1 == 1.0f) {
            lo = hi - need;
        } else {
            hi = lo + need;
        }
    };
    grow(l, r, min.x, anchor_left, anchor_right);
    grow(t, b, min.y, anchor_top, anchor_bottom);
    apply_rect(Rect2(parent_rect.pos.x + l, parent_rect.pos.y + t, r - l, b - t));
}

void Control::apply_rect(const Rect2& r) {
    // Checked again here because containers call this directly, without passing through layout_in.
    Vec2 min = combined_minimum_size();
    Rect2 nr(r.pos, {std::max(r.size.x, min.x), std::max(r.size.y, min.y)});
    bool size_changed = nr.size != rect_.size;
    rect_ = nr;
    // Runs even at an unchanged size, since a child's own offsets or minimum may have changed.
    // rect_ must be set first, as children are placed within it, and resized comes last so that
    // handlers find the children already in place.
    layout_children();
    if (size_changed) resized.emit();
}

// The default for controls that are not containers: each child is placed by its own anchors within
// this rectangle.
void Control::layout_children() {
    const Rect2 own({0, 0}, rect_.size);
    for (size_t i = 0; i < child_count(); ++i)
        if (auto* c = dynamic_cast<Control*>(child(i))) c->layout_in(own);
}

// ----- drawing -----------------------------------------------------------------

void Control::draw(DrawContext& ctx) {
    Control* pc = parent_control();
    // Only the topmost control lays out, and it does so at every draw; the rest are reached
    // through it. A control under a node that is not a control counts as topmost and gets the
    // whole visible size.
    if (!pc) layout(ctx.visible_size);
    const Vec2 piv = pivot.value_or(rect_.size * 0.5f);
    // Read from right to left: the pivot moves to the origin, scale and rotation act around it,
    // and the last step puts it back at the control's place. Without an explicit pivot this is the
    // centre of the rectangle.
    gfx::Transform2D local = gfx::Transform2D::translation(rect_.pos + piv + draw_translation) *
                             gfx::Transform2D::rotation(draw_rotation) *
                             gfx::Transform2D::scaling(draw_scale) *
                             gfx::Transform2D::translation(-piv);
    // Uses the parent's stored transform, so the parent must have drawn earlier in the same frame.
    // Its content_scale is applied here and not in its own transform, so its own drawing stays
    // unscaled.
    draw_xform_ = pc ? pc->draw_xform_ *
                           gfx::Transform2D::scaling({pc->content_scale, pc->content_scale}) * local
                     : local;
    // Opacity multiplies down the chain, so 0.5 inside 0.5 draws at 0.25, while modulate affects
    // this control alone.
    draw_opacity_ = (pc ? pc->draw_opacity_ : 1.0f) * opacity;
    Canvas& c = ctx.canvas;
    c.set_view(ctx.group_view);
    c.set_model(draw_xform_);
    Color m = modulate;
    m.a *= std::clamp(draw_opacity_, 0.0f, 1.0f);
    c.set_modulate(m);
    // Pushed even when the control is fully transparent, because draw_after_children pops on the
    // same flag. Changing clip_contents between the two calls would unbalance the clip stack.
    if (clip_contents) c.push_clip(Rect2({0, 0}, rect_.size));
    if (m.a > 0.0f) on_draw(c);
}

void Control::draw_after_children(DrawContext& ctx) {
    if (clip_contents) ctx.canvas.pop_clip();
}

bool Control::in_offscreen_view() const {
    // Walks all ancestor nodes, not just controls, since the view need not be a control.
    for (const Node* n = parent(); n; n = n->parent())
        if (dynamic_cast<const gfx::OffscreenView*>(n)) return true;
    return false;
}

bool Control::inside_clips(Vec2 p) const {
    // Starts at the parent, as a control's own clip limits only what is inside it.
    for (const Control* c = parent_control(); c; c = c->parent_control())
        if (c->clip_contents && !c->global_rect().contains(p)) return false;
    return true;
}

std::shared_ptr<Theme> Control::nearest_theme() const {
    // The search ends at the first ancestor that is not a control, so a theme above such a node is
    // not found.
    for (const Control* c = this; c; c = c->parent_control())
        if (c->theme) return c->theme;
    return nullptr;
}

// ----- input -------------------------------------------------------------------

bool Control::is_hovered() const {
    UiState* s = state_of(tree());
    return s && s->hovered.get() == this;
}

bool Control::has_focus() const {
    UiState* s = state_of(tree());
    return s && s->focused.get() == this;
}

Control* Control::focused(const SceneTree* tree) {
    UiState* s = state_of(tree);
    return s ? s->focused.get() : nullptr;
}

Control* Control::tooltip_panel(const SceneTree* tree) {
    UiState* s = state_of(tree);
    return s ? s->tooltip_panel.get() : nullptr;
}

void Control::grab_focus() {
    UiState* s = state_of(tree());
    if (!s || s->focused.get() == this) return;
    Control* old = s->focused.get();
    // The new owner is recorded before anyone is told, so handlers asking has_focus get the new
    // answer. The old control hears of its loss before this one hears of its gain.
    s->focused = ref_as<Control>();
    if (old) {
        old->on_focus_changed(false);
        old->focus_exited.emit();
    }
    on_focus_changed(true);
    focus_entered.emit();
}

void Control::release_focus() {
    UiState* s = state_of(tree());
    if (!s || s->focused.get() != this) return;
    s->focused = NodeRef<Control>();
    on_focus_changed(false);
    focus_exited.emit();
}

void Control::set_hovered(bool on) {
    UiState* s = state_of(tree());
    if (!s) return;
    Control* old = s->hovered.get();
    if (on) {
        // Motion within the control calls this again and again; returning here keeps the tooltip
        // delay from restarting each time.
        if (old == this) return;
        s->hovered = ref_as<Control>();
        hide_tooltip(*s);
        if (!tooltip_text.empty()) {
            SceneTree* t = tree();
            s->tooltip_owner = ref_as<Control>();
            // The callback captures the tree and not this control. show_tooltip looks the owner up
            // again, so a control that has gone during the delay is not touched.
            s->tooltip_timer = t->call_after(kTooltipDelay, [t] { show_tooltip(t); });
        }
        if (old) {
            old->on_hover_changed(false);
            old->mouse_exited.emit();
        }
        on_hover_changed(true);
        mouse_entered.emit();
    } else if (old == this) {
        s->hovered = NodeRef<Control>();
        if (s->tooltip_owner.get() == this) hide_tooltip(*s);
        on_hover_changed(false);
        mouse_exited.emit();
    }
}

void Control::on_input(InputEvent& event) {
    if (event.is_pointer_press())
        if (UiState* s = state_of(tree()); s && s->tooltip_layer.get()) hide_tooltip(*s);
    // A press anywhere but on the focused control takes its focus away. Seen
    // in the first stage, before any control can take the press.
    if (has_focus() && event.is_pointer_press() && !event.from_touch_emulation() &&
        event.type == InputEvent::Type::MouseButton && !has_point(event_point(event)))
        release_focus();
}

void Control::on_gui_input(InputEvent& event) {
    const bool touch =
        event.type == InputEvent::Type::TouchPress || event.type == InputEvent::Type::TouchDrag;
    const bool pointer = event.type == InputEvent::Type::MouseButton ||
                         event.type == InputEvent::Type::MouseMotion ||
                         event.type == InputEvent::Type::MouseWheel;
    if (touch) {
        gui_touch(event);
        return;
    }
    if (!pointer) {
        // Keys and typed text go to the focused control only.
        if ((event.type == InputEvent::Type::Key || event.type == InputEvent::Type::Text) &&
            has_focus())
            gui_input(event, {});
        return;
    }
    if (mouse_filter == MouseFilter::Ignore || in_offscreen_view()) {
        // A control that was switched to Ignore while hovered would otherwise keep its hover, as
        // the motion code below is not reached.
        if (is_hovered()) set_hovered(false);
        return;
    }
    const Vec2 p = event_point(event);
    // Recorded before the hit test, so a tooltip opens where the pointer is when the delay ends,
    // not where it entered.
    if (UiState* s = state_of(tree())) s->pointer = p;
    const Vec2 local = to_local(p);
    const bool inside = has_local_point(local) && inside_clips(p);
    if (event.type == InputEvent::Type::MouseMotion) {
        if (!inside) {
            if (is_hovered()) set_hovered(false);
            // A held press keeps receiving motion, so it can follow the pointer out.
            if (event.button_mask != 0) gui_input(event, local);
            return;
        }
        // Only motion sets the hover, so a press that arrives without any earlier motion does not.
        set_hovered(true);
    }
    if (!inside) {
        // Releases outside still reach a control that was pressed.
        if (event.type == InputEvent::Type::MouseButton && !event.pressed) gui_input(event, local);
        return;
    }
    // Focus moves before gui_input runs, so the control already has it while handling the press.
    if (event.is_pointer_press() && focus_mode == FocusMode::Click) grab_focus();
    gui_input(event, local);
    // With Pass the event stays unhandled and can go on to other controls, even though gui_input
    // has seen it.
    if (mouse_filter == MouseFilter::Stop) event.set_handled();
}

// Touches reach the control under the finger like mouse events, so a finger
// on a control that stops pointer input is not seen by the unhandled stage
// (the game's steering) either. A release or cancel anywhere reaches every
// control, so one that was pressed can let the finger go.
void Control::gui_touch(InputEvent& event) {
    if (mouse_filter == MouseFilter::Ignore || in_offscreen_view()) return;
    const Vec2 p = event_point(event);
    const Vec2 local = to_local(p);
    const bool inside = has_local_point(local) && inside_clips(p);
    const bool release = event.type == InputEvent::Type::TouchPress && !event.pressed;
    // Drags that leave the control are dropped and only the release gets through. Touches change
    // neither hover nor focus here.
    if (!inside) {
        if (release) gui_input(event, local);
        return;
    }
    gui_input(event, local);
    if (mouse_filter == MouseFilter::Stop) event.set_handled();
}

// Clears the shared state that names this control, so later lookups do not return one outside the
// tree. Only on_focus_changed is called; the hover callback and the exit signals are not sent.
void Control::on_exit_tree() {
    UiState* s = state_of(tree());
    if (!s) return;
    if (s->hovered.get() == this) s->hovered = NodeRef<Control>();
    if (s->tooltip_owner.get() == this) hide_tooltip(*s);
    if (s->focused.get() == this) {
        s->focused = NodeRef<Control>();
        on_focus_changed(false);
    }
}

// ----- theme -------------------------------------------------------------------

void Control::add_stylebox_override(const std::string& name, std::shared_ptr<StyleBox> b) {
    box_overrides_[name] = std::move(b);
}

void Control::remove_stylebox_override(const std::string& name) {
    box_overrides_.erase(name);
}

void Control::theme_types(std::vector<std::string>& out) const {
    // Listed first so that its entries win over those of the plain type within the same theme.
    if (!theme_type_variation.empty()) out.push_back(theme_type_variation);
    out.push_back(type_name());
}

template <typename T, typename F>
std::optional<T> Control::lookup(F&& get) const {
    std::vector<std::string> types;
    theme_types(types);
    // The theme is the outer loop and the type the inner one, so nearness counts more than
    // exactness: a plain type entry in the nearest theme beats a variation entry in one further
    // up. The fallback theme is asked last, with the same list of types.
    for (const Control* c = this; c; c = c->parent_control()) {
        if (!c->theme) continue;
        for (const auto& t : types)
            if (auto v = get(*c->theme, t)) return v;
    }
    for (const auto& t : types)
        if (auto v = get(*Theme::fallback(), t)) return v;
    return std::nullopt;
}

Color Control::get_theme_color(const std::string& name, const Color& fallback) const {
    if (auto it = color_overrides_.find(name); it != color_overrides_.end()) return it->second;
    auto v =
        lookup<Color>([&](const Theme& th, const std::string& t) { return th.color(t, name); });
    return v ? *v : fallback;
}

float Control::get_theme_constant(const std::string& name, float fallback) const {
    if (auto it = constant_overrides_.find(name); it != constant_overrides_.end())
        return it->second;
    auto v =
        lookup<float>([&](const Theme& th, const std::string& t) { return th.constant(t, name); });
    return v ? *v : fallback;
}

float Control::get_theme_font_size(const std::string& name) const {
    if (auto it = font_size_overrides_.find(name); it != font_size_overrides_.end())
        return it->second;
    auto v =
        lookup<float>([&](const Theme& th, const std::string& t) { return th.font_size(t, name); });
    if (v) return *v;
    // With no entry for the name, the nearest theme's default size applies, even if a theme
    // further up has another.
    for (const Control* c = this; c; c = c->parent_control())
        if (c->theme) return c->theme->default_font_size;
    return Theme::fallback()->default_font_size;
}

std::shared_ptr<gfx::Font> Control::get_theme_font(const std::string& name) const {
    // A null font override is passed over and the search goes on.
    if (auto it = font_overrides_.find(name); it != font_overrides_.end() && it->second)
        return it->second;
    auto v = lookup<std::shared_ptr<gfx::Font>>(
        [&](const Theme& th, const std::string& t) -> std::optional<std::shared_ptr<gfx::Font>> {
            auto f = th.font(t, name);
            // A null font becomes an empty optional; otherwise lookup would take it for a hit and
            // stop at the first theme.
            return f ? std::optional(f) : std::nullopt;
        });
    if (v) return *v;
    // Unlike the default size, a missing default font does not end the walk, so a theme that sets
    // only colours does not hide its parent's font.
    for (const Control* c = this; c; c = c->parent_control())
        if (c->theme && c->theme->default_font) return c->theme->default_font;
    return Theme::fallback()->default_font;
}

std::shared_ptr<StyleBox> Control::get_theme_stylebox(const std::string& name) const {
    // A null override is returned as it is, which hides the theme's box of that name, so callers
    // must test for null.
    if (auto it = box_overrides_.find(name); it != box_overrides_.end()) return it->second;
    auto v = lookup<std::shared_ptr<StyleBox>>(
        [&](const Theme& th, const std::string& t) -> std::optional<std::shared_ptr<StyleBox>> {
            auto b = th.stylebox(t, name);
            return b ? std::optional(b) : std::nullopt;
        });
    return v ? *v : nullptr;
}

}  // namespace zibble::controls
