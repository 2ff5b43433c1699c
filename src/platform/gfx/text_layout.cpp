/*
 * Lays out text by measuring candidate strings with the font and keeping those that fit.
 * wrap_text() cuts at newlines and hands each paragraph to wrap_paragraph(), which fills lines
 * greedily; ellipsize() searches for the longest prefix that still leaves room for the dots. Both
 * cut inside words at the offsets from codepoint_starts(), so a multi-byte UTF-8 character is
 * never split.
 */
#include "platform/gfx/text_layout.h"

#include <algorithm>

#include "core/utf8.h"

namespace zibble::gfx {

namespace {

// Byte offsets of codepoint starts in s, plus s.size().
std::vector<size_t> codepoint_starts(std::string_view s) {
    // The closing s.size() lets cps[k] end the piece before character k without a special case; an
    // empty string gives {0}.
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size();) {
        starts.push_back(i);
        next_code_point(s, i);
    }
    starts.push_back(s.size());
    return starts;
}

void wrap_paragraph(const Font& font, std::string_view para, float size, float max_width,
                    std::vector<std::string>& out) {
    std::string line;
    size_t i = 0;
    bool any = false;
    while (i <= para.size()) {
        size_t sp = para.find(' ', i);
        if (sp == std::string_view::npos) sp = para.size();
        std::string_view word = para.substr(i, sp - i);
        i = sp + 1;
        if (word.empty()) {
            // Reached at the end of the text, for an empty paragraph or after a trailing space.
            if (sp >= para.size()) break;
            continue;  // runs of spaces collapse at line breaks
        }
        any = true;
        // Words are rejoined with one space, so a run of spaces shrinks to one within a line too.
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (font.measure(candidate, size) <= max_width) {
            line = std::move(candidate);
            continue;
        }
        if (!line.empty()) out.push_back(std::move(line));
        line.clear();
        if (font.measure(word, size) <= max_width) {
            line = std::string(word);
            continue;
        }
        // A word longer than a line: break it between characters.
        std::vector<size_t> cps = codepoint_starts(word);
        size_t from = 0;
        for (size_t k = 1; k < cps.size(); ++k) {
            std::string_view piece = word.substr(cps[from], cps[k] - cps[from]);
            // With room for three characters, "abcdefgh" overflows at k = 4 and emits "abc", then
            // at k = 7 and emits "def". Requiring two characters before a cut keeps a very narrow
            // width from emitting empty pieces.
            if (k - from > 1 && font.measure(piece, size) > max_width) {
                out.emplace_back(word.substr(cps[from], cps[k - 1] - cps[from]));
                from = k - 1;
            }
        }
        // The rest ("gh") stays open, so the next word may join it.
        line = std::string(word.substr(cps[from]));
    }
    // A paragraph without words still yields one empty line, which preserves blank lines.
    if (!line.empty() || !any) out.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> wrap_text(const Font& font, std::string_view text, float size,
                                   float max_width) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (max_width <= 0.0f)
            out.emplace_back(para);
        else
            wrap_paragraph(font, para, size, max_width, out);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

std::string ellipsize(const Font& font, std::string_view text, float size, float max_width) {
    if (font.measure(text, size) <= max_width) return std::string(text);
    const std::string dots = font.has_glyph(0x2026) ? "\xE2\x80\xA6" : "...";
    if (font.measure(dots, size) > max_width) return {};
    std::vector<size_t> cps = codepoint_starts(text);
    // The longest prefix that fits with the ellipsis (binary search on codepoints).
    size_t lo = 0, hi = cps.size() - 1;
    while (lo < hi) {
        // Rounding up makes lo = mid advance when hi is lo + 1; rounding down would loop forever.
        // lo = 0 is known to fit, since the dots alone were measured above.
        size_t mid = (lo + hi + 1) / 2;
        std::string candidate = std::string(text.substr(0, cps[mid])) + dots;
        if (font.measure(candidate, size) <= max_width)
            lo = mid;
        else
            hi = mid - 1;
    }
    std::string prefix(text.substr(0, cps[lo]));
    while (!prefix.empty() && prefix.back() == ' ')
        prefix.pop_back();
    return prefix + dots;
}

Vec2 measure_lines(const Font& font, const std::vector<std::string>& lines, float size,
                   float line_spacing) {
    float w = 0.0f;
    for (const auto& l : lines)
        w = std::max(w, font.measure(l, size));
    float n = static_cast<float>(lines.size());
    // Spacing goes between lines: three lines of height 20 with spacing 4 give 60 + 8 = 68.
    float h = n > 0 ? n * font.line_height(size) + (n - 1) * line_spacing : 0.0f;
    return {w, h};
}

}  // namespace zibble::gfx
