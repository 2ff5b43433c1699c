/*
 * Stores theme items in one map per kind and resolves them by walking from a type to its bases.
 * The setters write under (type, name); the public lookups share find(), which follows the links
 * kept by set_type_variation(). A lookup that misses on the whole chain answers nullopt or null
 * and does not consult the default font or size itself. fallback() fills one shared theme through
 * the same setters.
 */
#include "platform/controls/theme.h"

namespace zibble::controls {

void Theme::set_color(const std::string& type, const std::string& name, const Color& c) {
    colors_[{type, name}] = c;
}
void Theme::set_constant(const std::string& type, const std::string& name, float v) {
    constants_[{type, name}] = v;
}
void Theme::set_font_size(const std::string& type, const std::string& name, float size) {
    font_sizes_[{type, name}] = size;
}
void Theme::set_font(const std::string& type, const std::string& name,
                     std::shared_ptr<gfx::Font> f) {
    fonts_[{type, name}] = std::move(f);
}
void Theme::set_stylebox(const std::string& type, const std::string& name,
                         std::shared_ptr<StyleBox> box) {
    boxes_[{type, name}] = std::move(box);
}
// A type named as its own base is ignored, and any base set earlier stays. Setting another base
// replaces the old one.
void Theme::set_type_variation(const std::string& variation, const std::string& base) {
    if (variation != base) bases_[variation] = base;
}
// The empty string means "no base" and is what ends the walk in find().
std::string Theme::variation_base(const std::string& type) const {
    auto it = bases_.find(type);
    return it == bases_.end() ? std::string() : it->second;
}

// The nearest type wins. In the fallback theme, "font_color" of "TooltipLabel" misses under its
// own name, moves to "Label" and finds white there.
template <typename T>
std::optional<T> Theme::find(const std::map<Key, T>& m, const std::string& type,
                             const std::string& name) const {
    std::string t = type;
    // At most 16 names are tried, the type itself included, so an item deeper in a chain is not
    // found.
    for (int depth = 0; depth < 16 && !t.empty(); ++depth) {  // bounded: cycles end here
        auto it = m.find({t, name});
        if (it != m.end()) return it->second;
        t = variation_base(t);
    }
    return std::nullopt;
}

std::optional<Color> Theme::color(const std::string& type, const std::string& name) const {
    return find(colors_, type, name);
}
std::optional<float> Theme::constant(const std::string& type, const std::string& name) const {
    return find(constants_, type, name);
}
std::optional<float> Theme::font_size(const std::string& type, const std::string& name) const {
    return find(font_sizes_, type, name);
}
std::shared_ptr<gfx::Font> Theme::font(const std::string& type, const std::string& name) const {
    auto f = find(fonts_, type, name);
    // Null stands both for a miss and for a stored null. A null stored on a variation ends the
    // search there and hides the base's font; stylebox() works the same way.
    return f ? *f : nullptr;
}
std::shared_ptr<StyleBox> Theme::stylebox(const std::string& type, const std::string& name) const {
    auto b = find(boxes_, type, name);
    return b ? *b : nullptr;
}

// Built on the first call and shared from then on, so a change made through the returned pointer
// shows for every user of it.
const std::shared_ptr<Theme>& Theme::fallback() {
    static std::shared_ptr<Theme> t = [] {
        auto th = std::make_shared<Theme>();
        th->default_font = gfx::Font::default_font();
        th->default_font_size = 16.0f;
        // Each call makes a separate box, so altering one state's box leaves the others alone. The
        // margin is halved vertically: 8 gives 8 left and right, 4 above and below, hence a
        // minimum size of 16 x 8.
        auto flat = [](Color bg, float margin) {
            auto b = std::make_shared<StyleBoxFlat>();
            b->bg_color = bg;
            b->corner_radius = CornerRadii(3);
            b->set_margins(margin, margin * 0.5f, margin, margin * 0.5f);
            return b;
        };
        th->set_stylebox("Button", "normal", flat({0.2f, 0.22f, 0.27f, 1}, 8));
        th->set_stylebox("Button", "hover", flat({0.26f, 0.28f, 0.34f, 1}, 8));
        th->set_stylebox("Button", "pressed", flat({0.12f, 0.13f, 0.16f, 1}, 8));
        // The normal colour at half opacity.
        th->set_stylebox("Button", "disabled", flat({0.2f, 0.22f, 0.27f, 0.5f}, 8));
        th->set_stylebox("LineEdit", "normal", flat({0.1f, 0.11f, 0.13f, 1}, 8));
        th->set_stylebox("Panel", "panel", flat({0.15f, 0.16f, 0.2f, 1}, 0));
        th->set_stylebox("PanelContainer", "panel", flat({0.15f, 0.16f, 0.2f, 1}, 0));
        // Links are resolved at lookup time, so a variation may be registered before its base has
        // any items.
        th->set_type_variation("TooltipPanel", "PanelContainer");
        th->set_type_variation("TooltipLabel", "Label");
        th->set_stylebox("TooltipPanel", "panel", flat({0.08f, 0.09f, 0.12f, 0.94f}, 8));
        th->set_font_size("TooltipLabel", "font_size", 14);
        th->set_color("Label", "font_color", Color::white());
        th->set_color("Button", "font_color", Color(0.88f, 0.88f, 0.88f));
        th->set_color("Button", "font_disabled_color", Color(0.88f, 0.88f, 0.88f, 0.5f));
        th->set_color("LineEdit", "font_color", Color(0.88f, 0.88f, 0.88f));
        th->set_color("LineEdit", "font_placeholder_color", Color(0.88f, 0.88f, 0.88f, 0.6f));
        th->set_color("LineEdit", "caret_color", Color(0.95f, 0.95f, 0.95f));
        th->set_color("LineEdit", "selection_color", Color(0.5f, 0.5f, 0.5f, 0.5f));
        // The three box containers have no variation link between them, so each needs its own
        // entry.
        th->set_constant("BoxContainer", "separation", 4);
        th->set_constant("HBoxContainer", "separation", 4);
        th->set_constant("VBoxContainer", "separation", 4);
        th->set_constant("Button", "h_separation", 4);
        th->set_constant("LineEdit", "caret_width", 1);
        return th;
    }();
    return t;
}

}  // namespace zibble::controls
