/*
 * Turns font bytes into scaled metrics, and glyphs into distance-field bitmaps packed into atlas
 * pages. For each character, layout_line has resolve pick the font and glyph index, glyph render
 * the bitmap on first use and place find room for it; the new pixels stay in the page's CPU copy
 * until the end of the line, when the changed rows go to the texture. measure follows the same pen
 * arithmetic but touches neither atlas nor GL, so the two must change together or widths stop
 * matching the drawn text.
 */
#include "platform/gfx/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/utf8.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/resources.h"
#include "platform/gfx/texture.h"
#include "platform/sys/files.h"

namespace zibble::gfx {

namespace {

constexpr const char* kDefaultFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

// Field value on the glyph outline. It falls by 128 / 12, about 10.7, per atlas pixel outwards,
// reaching 0 at the kSdfPad distance.
constexpr float kOnEdge = 128.0f;

// A single-channel atlas page: a CPU copy and its texture, uploaded lazily.
class AlphaTexture : public TextureBase {
  public:
    AlphaTexture(int w, int h) {
        width_ = w;
        height_ = h;
    }
    // id_ doubles as the "created" flag. Constructing a page makes no GL call, so a context is
    // needed only from here on.
    void ensure_created() {
        if (id_) return;
        glGenTextures(1, &id_);
        glBindTexture(GL_TEXTURE_2D, id_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width_, height_, 0, GL_RED, GL_UNSIGNED_BYTE,
                     nullptr);
        // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
        // incomplete. Linear filtering also interpolates the distances between texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    void upload_rows(const uint8_t* pixels, int y0, int y1) {
        ensure_created();
        glBindTexture(GL_TEXTURE_2D, id_);
        // Rows are tightly packed single bytes, so alignment 1 suits any width. GL's default of 4
        // is put back afterwards for other uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, width_, y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
                        pixels + static_cast<size_t>(y0) * width_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
};

}  // namespace

struct Font::Info {
    stbtt_fontinfo font;
};

struct Font::Page {
    std::vector<uint8_t> pixels;
    AlphaTexture texture{kPageSize, kPageSize};
    int shelf_y = 0, shelf_h = 0, cursor_x = 0;
    // Rows [dirty_y0, dirty_y1) await upload. The inverted start values mean "none" and let min
    // and max take the first glyph's rows as they are.
    int dirty_y0 = kPageSize, dirty_y1 = 0;
    Page() : pixels(static_cast<size_t>(kPageSize) * kPageSize, 0) {}
};

// Defined here because the unique_ptr members need Info and Page to be complete types when they
// are destroyed.
Font::~Font() = default;

std::shared_ptr<Font> Font::from_bytes(std::vector<uint8_t> bytes, std::string name) {
    if (bytes.size() < 12) return nullptr;
    auto f = std::shared_ptr<Font>(new Font());
    // stb_truetype keeps a pointer into this data instead of copying it, so the bytes move to
    // their final home before the font is initialised and must not change or be reallocated
    // afterwards.
    f->bytes_ = std::move(bytes);
    f->name_ = std::move(name);
    f->info_ = std::make_unique<Info>();
    int offset = stbtt_GetFontOffsetForIndex(f->bytes_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->info_->font, f->bytes_.data(), offset)) return nullptr;
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->info_->font, &asc, &desc, &gap);
    // A size is the em square in text units, as pixel sizes of fonts usually are.
    f->unit_scale_ = stbtt_ScaleForMappingEmToPixels(&f->info_->font, 1.0f);
    if (!(f->unit_scale_ > 0.0f) || asc - desc <= 0) return nullptr;
    f->sdf_scale_ = kSdfSize * f->unit_scale_;
    f->ascent_ = asc * f->unit_scale_;
    f->descent_ = desc * f->unit_scale_;
    f->line_gap_ = gap * f->unit_scale_;
    return f;
}

std::shared_ptr<Font> Font::load(std::string_view path) {
    auto bytes = read_resource(path);
    if (!bytes) return nullptr;
    return from_bytes(std::move(*bytes), std::string(path));
}

std::shared_ptr<Font> Font::default_font() {
    static std::shared_ptr<Font> cached;
    static bool tried = false;
    if (!tried) {
        // Set before the search, so a failed search is remembered too and neither repeated nor
        // warned about again. A file that reads but does not parse just moves on to the next path.
        tried = true;
        for (const char* p : kDefaultFontPaths) {
            if (auto text = read_file(p)) {
                cached = from_bytes(std::vector<uint8_t>(text->begin(), text->end()), p);
                if (cached) break;
            }
        }
        if (!cached) gfx_warn("no default font found");
    }
    return cached;
}

std::shared_ptr<Font> Font::load_or_default(std::string_view path) {
    auto f = load(path);
    if (!f) return default_font();
    // A font that was its own fallback would own itself through the shared_ptr and never be freed.
    if (auto d = default_font(); d && d != f) f->set_fallback(d);
    return f;
}

bool Font::has_glyph(uint32_t cp) const {
    return stbtt_FindGlyphIndex(&info_->font, static_cast<int>(cp)) != 0;
}

// The index is only meaningful in the returned font, so callers must use the two together. Only
// one level is searched: the fallback's own fallback is not consulted.
const Font* Font::resolve(uint32_t cp, int& glyph_index) const {
    glyph_index = stbtt_FindGlyphIndex(&info_->font, static_cast<int>(cp));
    if (glyph_index != 0 || !fallback_) return this;
    int g = stbtt_FindGlyphIndex(&fallback_->info_->font, static_cast<int>(cp));
    if (g == 0) return this;  // neither has it: this font's missing-glyph box
    glyph_index = g;
    return fallback_.get();
}

float Font::advance(int glyph_index) const {
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info_->font, glyph_index, &adv, &lsb);
    return adv * unit_scale_;
}

float Font::kerning(int g1, int g2) const {
    return stbtt_GetGlyphKernAdvance(&info_->font, g1, g2) * unit_scale_;
}

float Font::measure(std::string_view text, float size) const {
    float w = 0.0f;
    int prev = -1;
    const Font* prev_font = nullptr;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = next_code_point(text, i);
        int g = 0;
        const Font* f = resolve(cp, g);
        // Kerning pairs glyph indices of one font, so none applies where the text switches between
        // this font and the fallback.
        if (prev >= 0 && f == prev_font) w += f->kerning(prev, g) * size;
        w += f->advance(g) * size;
        prev = g;
        prev_font = f;
    }
    return w;
}

float Font::edge_value() {
    return kOnEdge / 255.0f;
}

float Font::outline_value(float outline_size, float size) {
    if (outline_size <= 0.0f || size <= 0.0f) return edge_value();
    // Half the outline lies outside the edge, converted here to atlas pixels. An outline of 4 at
    // size 24 gives 4 * 0.5 * 48 / 24 = 4 pixels, hence (128 - 4 * 10.67) / 255, about 0.33
    // against 0.50 at the edge.
    float half_base = outline_size * 0.5f * (kSdfSize / size);
    float v = (kOnEdge - half_base * (kOnEdge / kSdfPad)) / 255.0f;
    return std::max(v, 0.5f / 255.0f);  // beyond the field's reach: as far as it goes
}

// Fills the last page shelf by shelf, left to right; earlier pages are not revisited. With the
// cursor at 1000, a 40-wide glyph would end at 1040, so it opens a new shelf; below a shelf at 0
// of height 60 that is row 61. The spare pixel keeps linear filtering from mixing neighbours. A
// taller glyph may still join the current shelf, as nothing lies below it yet.
bool Font::place(int w, int h, int& page_index, int& x, int& y) {
    if (w > kPageSize || h > kPageSize) return false;
    if (pages_.empty()) pages_.push_back(std::make_unique<Page>());
    Page* p = pages_.back().get();
    if (p->cursor_x + w > kPageSize) {
        p->shelf_y += p->shelf_h + 1;
        p->shelf_h = 0;
        p->cursor_x = 0;
    }
    if (p->shelf_y + h > kPageSize) {
        pages_.push_back(std::make_unique<Page>());
        p = pages_.back().get();
    }
    x = p->cursor_x;
    y = p->shelf_y;
    p->cursor_x += w + 1;
    p->shelf_h = std::max(p->shelf_h, h);
    page_index = static_cast<int>(pages_.size()) - 1;
    return true;
}

Font::Glyph& Font::glyph(int glyph_index) {
    Glyph& gl = glyphs_[glyph_index];
    if (gl.rendered) return gl;
    // Set before any early return, so a glyph with no bitmap, or one that could not be rendered or
    // placed, is not tried again. It stays empty: no quad, but the pen still advances.
    gl.rendered = true;
    if (stbtt_IsGlyphEmpty(&info_->font, glyph_index)) return gl;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&info_->font, sdf_scale_, glyph_index, kSdfPad,
                                           static_cast<unsigned char>(kOnEdge), kOnEdge / kSdfPad,
                                           &w, &h, &xoff, &yoff);
    if (!sdf) return gl;
    int page = 0, x = 0, y = 0;
    if (w > 0 && h > 0 && place(w, h, page, x, y)) {
        Page& p = *pages_[static_cast<size_t>(page)];
        for (int row = 0; row < h; ++row)
            std::memcpy(&p.pixels[static_cast<size_t>(y + row) * kPageSize + x],
                        sdf + static_cast<size_t>(row) * w, static_cast<size_t>(w));
        p.dirty_y0 = std::min(p.dirty_y0, y);
        p.dirty_y1 = std::max(p.dirty_y1, y + h);
        gl.empty = false;
        gl.page = page;
        gl.x = x;
        gl.y = y;
        gl.w = w;
        gl.h = h;
        gl.xoff = static_cast<float>(xoff);
        gl.yoff = static_cast<float>(yoff);
    }
    stbtt_FreeSDF(sdf, nullptr);
    return gl;
}

void Font::layout_line(std::string_view text, float size, Vec2 origin, std::vector<Quad>& out) {
    const float k = size / kSdfSize;  // atlas pixels to text units
    const float inv = 1.0f / kPageSize;
    float pen = origin.x;
    int prev = -1;
    const Font* prev_font = nullptr;
    std::vector<Font*> touched;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = next_code_point(text, i);
        int g = 0;
        Font* f = const_cast<Font*>(resolve(cp, g));
        if (prev >= 0 && f == prev_font) pen += f->kerning(prev, g) * size;
        // Control characters draw nothing, not even a missing-glyph box, yet still advance the pen
        // as in measure.
        if (cp != '\n' && cp != '\r' && cp != '\t') {
            Glyph& gl = f->glyph(g);
            if (!gl.empty) {
                Quad q;
                q.rect = Rect2(pen + gl.xoff * k, origin.y + gl.yoff * k, gl.w * k, gl.h * k);
                q.uv0 = {gl.x * inv, gl.y * inv};
                q.uv1 = {(gl.x + gl.w) * inv, (gl.y + gl.h) * inv};
                // Pages are held by unique_ptr, so this address survives growth of pages_ and
                // lasts as long as the font that owns the page, which may be the fallback.
                q.page = &f->pages_[static_cast<size_t>(gl.page)]->texture;
                out.push_back(q);
                if (std::find(touched.begin(), touched.end(), f) == touched.end())
                    touched.push_back(f);
            }
        }
        pen += f->advance(g) * size;
        prev = g;
        prev_font = f;
    }
    // Uploading after the loop sends each page at most once per line, however many glyphs were
    // added.
    for (Font* f : touched) {
        for (auto& p : f->pages_) {
            if (p->dirty_y1 > p->dirty_y0) {
                p->texture.upload_rows(p->pixels.data(), p->dirty_y0, p->dirty_y1);
                p->dirty_y0 = kPageSize;
                p->dirty_y1 = 0;
            } else {
                p->texture.ensure_created();
            }
        }
    }
}

}  // namespace zibble::gfx
