#pragma once

#include <memory>
#include <string>

#include "platform/gfx/font.h"
#include "platform/gfx/node2d.h"

namespace zibble {

// One line of text centred on the node, in its units (world units in the
// world, pixels on a screen layer), scaled and turned with it. The text is
// drawn as it is: nothing in it is interpreted.
class TextNode : public gfx::Node2D {
  public:
    explicit TextNode(std::string name = "Text") : Node2D(std::move(name)) {}

    void set_font(std::shared_ptr<gfx::Font> font);
    void set_style(const gfx::TextStyle& style);
    const gfx::TextStyle& style() const { return style_; }
    // Replaces the text; answers whether it changed.
    bool set_text(std::string_view text);
    const std::string& text() const { return text_; }
    float text_width() const { return width_; }

    void on_draw(gfx::Canvas& canvas, DrawContext& ctx) override;

  private:
    void measure();
    std::shared_ptr<gfx::Font> font_;
    gfx::TextStyle style_;
    std::string text_;
    float width_ = 0.0f;
};

// The display font, or the default font when it is missing; loaded once.
std::shared_ptr<gfx::Font> display_font();

}  // namespace zibble
