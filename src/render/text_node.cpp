/*
 * Draws one line of text centred on its node, with the width kept from the last change. The font,
 * style and text setters all end in measure, so on_draw can use the width as it stands.
 */
#include "render/text_node.h"

#include "platform/gfx/canvas.h"

namespace zibble {

std::shared_ptr<gfx::Font> display_font() {
    static const std::shared_ptr<gfx::Font> font =
        gfx::Font::load_or_default("assets/fonts/LilitaOne-Regular.ttf");
    return font;
}

void TextNode::set_font(std::shared_ptr<gfx::Font> font) {
    font_ = std::move(font);
    measure();
}

void TextNode::set_style(const gfx::TextStyle& style) {
    style_ = style;
    measure();
}

bool TextNode::set_text(std::string_view text) {
    // The same text returns before measuring, so a caller may set it every frame for the cost of
    // one comparison.
    if (text == text_) return false;
    text_.assign(text);
    measure();
    return true;
}

void TextNode::measure() {
    width_ = font_ && !text_.empty() ? font_->measure(text_, style_.size) : 0.0f;
}

void TextNode::on_draw(gfx::Canvas& canvas, DrawContext&) {
    if (!font_ || text_.empty()) return;
    // Centred on the node: half the width to the left, the line's middle on
    // the node's height.
    const float baseline = (font_->ascent(style_.size) + font_->descent(style_.size)) * 0.5f;
    canvas.draw_text(*font_, {-width_ * 0.5f, baseline}, text_, style_);
}

}  // namespace zibble
