#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/controls/style_box.h"
#include "platform/gfx/font.h"

namespace zibble::controls {

// Named looks for controls: colours, constants, fonts, font sizes and style
// boxes, each stored under (item name, type name). A type variation is a type
// name of its own whose lookups fall back to its base type, so
// "PrimaryButton" can change a few items of "Button" and inherit the rest.
// Items missing everywhere come from the theme's defaults (or none).
class Theme {
  public:
    void set_color(const std::string& type, const std::string& name, const Color& c);
    void set_constant(const std::string& type, const std::string& name, float v);
    void set_font_size(const std::string& type, const std::string& name, float size);
    void set_font(const std::string& type, const std::string& name, std::shared_ptr<gfx::Font> f);
    void set_stylebox(const std::string& type, const std::string& name,
                      std::shared_ptr<StyleBox> box);
    // `variation` looks up in itself first, then in `base` (and its bases).
    void set_type_variation(const std::string& variation, const std::string& base);
    std::string variation_base(const std::string& type) const;

    // Lookups along the chain type, its base, its base's base, ...
    std::optional<Color> color(const std::string& type, const std::string& name) const;
    std::optional<float> constant(const std::string& type, const std::string& name) const;
    std::optional<float> font_size(const std::string& type, const std::string& name) const;
    std::shared_ptr<gfx::Font> font(const std::string& type, const std::string& name) const;
    std::shared_ptr<StyleBox> stylebox(const std::string& type, const std::string& name) const;

    std::shared_ptr<gfx::Font> default_font;
    float default_font_size = 16.0f;

    // The theme of controls that have none above them: the default font, plain boxes.
    static const std::shared_ptr<Theme>& fallback();

  private:
    using Key = std::pair<std::string, std::string>;  // (type, name)
    template <typename T>
    std::optional<T> find(const std::map<Key, T>& m, const std::string& type,
                          const std::string& name) const;
    std::map<Key, Color> colors_;
    std::map<Key, float> constants_;
    std::map<Key, float> font_sizes_;
    std::map<Key, std::shared_ptr<gfx::Font>> fonts_;
    std::map<Key, std::shared_ptr<StyleBox>> boxes_;
    std::map<std::string, std::string> bases_;
};

}  // namespace zibble::controls
