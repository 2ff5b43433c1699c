#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/color.h"
#include "platform/gfx/math2d.h"

namespace zibble::gfx {

class TextureBase;

// How a run of text looks. Sizes are in the units of the drawing (pixels on a
// screen layer, world units under a camera): distance-field glyphs stay sharp
// at any scale. The outline reaches `outline_size / 2` beyond the glyph edge;
// the shadow is the glyph (grown by `shadow_outline_size / 2`) in
// `shadow_color`, drawn first at `shadow_offset`.
struct TextStyle {
    float size = 32.0f;
    Color color = Color::white();
    float outline_size = 0.0f;
    Color outline_color = Color::black();
    Color shadow_color = Color::transparent();
    Vec2 shadow_offset;
    float shadow_outline_size = 0.0f;
};

// A TrueType or OpenType font read with stb_truetype. Glyphs are rendered on
// first use as signed distance fields at one base size into atlas pages of
// 1024 by 1024; pages are created as they fill. Measuring needs no GL context;
// drawing does (pages are uploaded when glyphs are added).
class Font {
  public:
    // Base size and spread of the distance-field glyphs, in atlas pixels.
    static constexpr float kSdfSize = 48.0f;
    static constexpr int kSdfPad = 12;
    static constexpr int kPageSize = 1024;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    static std::shared_ptr<Font> from_bytes(std::vector<uint8_t> bytes, std::string name = "");
    // From a resource path; nothing when missing or not a font.
    static std::shared_ptr<Font> load(std::string_view path);
    // The default font (DejaVu Sans from the system), loaded once; nothing when
    // the system has none.
    static std::shared_ptr<Font> default_font();
    // The font at `path`, or the default font when it is missing.
    static std::shared_ptr<Font> load_or_default(std::string_view path);

    const std::string& name() const { return name_; }
    // Used for characters this font does not have.
    void set_fallback(std::shared_ptr<Font> fallback) { fallback_ = std::move(fallback); }

    float ascent(float size) const { return ascent_ * size; }
    float descent(float size) const { return descent_ * size; }  // negative: below the baseline
    float line_height(float size) const { return (ascent_ - descent_ + line_gap_) * size; }
    bool has_glyph(uint32_t codepoint) const;

    // Width of one line of text (no wrapping; newlines are not special).
    float measure(std::string_view text, float size) const;

    // One glyph of laid-out text, ready to draw.
    struct Quad {
        Rect2 rect;               // in the text's units, relative to the pen origin
        Vec2 uv0, uv1;            // in the atlas page
        const TextureBase* page;  // the atlas page, uploaded
    };
    // Lays out one line starting at `origin` (the left end of the baseline)
    // and appends its glyph quads. Needs a current GL context.
    void layout_line(std::string_view text, float size, Vec2 origin, std::vector<Quad>& out);

    // Distance-field value (0..1) of the glyph edge and the value at which an
    // outline of `outline_size` (in text units, at `size`) ends.
    static float edge_value();
    static float outline_value(float outline_size, float size);

  private:
    struct Glyph {
        bool rendered = false;
        bool empty = true;  // no bitmap (space)
        int page = 0;
        int x = 0, y = 0, w = 0, h = 0;  // in the page
        float xoff = 0, yoff = 0;        // bitmap offset at the base size
    };
    struct Page;

    Font() = default;
    // Font and glyph index for a codepoint (this font, else the fallback's).
    const Font* resolve(uint32_t cp, int& glyph_index) const;
    float advance(int glyph_index) const;  // in units of size
    float kerning(int g1, int g2) const;
    Glyph& glyph(int glyph_index);
    bool place(int w, int h, int& page, int& x, int& y);

    std::string name_;
    std::vector<uint8_t> bytes_;
    struct Info;
    std::unique_ptr<Info> info_;
    float ascent_ = 0.8f, descent_ = -0.2f, line_gap_ = 0.0f;
    float unit_scale_ = 0.0f;  // font units to a size of 1
    float sdf_scale_ = 0.0f;   // font units to kSdfSize pixels
    std::shared_ptr<Font> fallback_;
    std::unordered_map<int, Glyph> glyphs_;
    std::vector<std::unique_ptr<Page>> pages_;
};

}  // namespace zibble::gfx
