/*
 * Turns names, codes, positions, bodies and rankings into bytes and back, on top of ByteWriter and
 * ByteReader. Text is repaired to well-formed UTF-8 both when written and when read, so neither
 * side relies on the other for it. The list readers compare the stated count with the smallest
 * size it could take before they allocate, then check again per item, because items vary in
 * length.
 */
#include "net/protocol/codecs.h"

#include <algorithm>
#include <cstdlib>

#include "core/utf8.h"
#include "net/protocol/quant.h"

namespace zibble::Protocol {

namespace {

bool is_continuation(char c) {
    return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}

bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t start = i;
        // The decoder's U+FFFD marks a bad sequence, but a text may also contain that character
        // itself. Only the latter is spelled EF BF BD, so any other bytes behind it mean
        // ill-formed input.
        if (next_code_point(s, i) == REPLACEMENT_CHAR &&
            s.substr(start, i - start) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

void trim_trailing_spaces(std::u32string& s) {
    while (!s.empty() && s.back() == U' ')
        s.pop_back();
}

}  // namespace

bool is_dropped_from_name(char32_t cp) {
    return cp < 32 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

void put_str(ByteWriter& w, std::string_view text, int limit) {
    const std::size_t max = static_cast<std::size_t>(std::clamp(limit, 0, 255));
    std::string clean;
    // Repair comes before measuring because replacing bad bytes can change the length. clean is
    // declared outside this block since text goes on viewing it.
    if (!is_valid_utf8(text)) {
        clean = sanitize_utf8(text);
        text = clean;
    }
    std::size_t n = text.size();
    if (n > max) {
        // text[max] exists; back up to the start of the character it belongs to.
        n = max;
        // With a limit of 4, "abc" plus a two-byte character is 5 bytes; text[4] is a continuation
        // byte, so n drops to 3 and "abc" is written.
        while (n > 0 && is_continuation(text[n]))
            --n;
    }
    w.put_u8(static_cast<uint8_t>(n));
    w.put_bytes(ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), n));
}

bool get_str(ByteReader& r, std::string& out) {
    uint8_t n = 0;
    if (!r.get_u8(n)) return false;
    ByteSpan bytes;
    if (!r.get_bytes(n, bytes)) return false;
    out =
        sanitize_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}

std::string clean_name(std::string_view text) {
    // Held as code points, not bytes, so that the length limit counts characters and cannot split
    // one.
    std::u32string kept;
    kept.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = next_code_point(text, i);
        if (!is_dropped_from_name(cp)) kept.push_back(cp);
    }
    // Trimming follows the dropping, so spaces that stood behind a removed character at either end
    // go too.
    std::size_t first = 0;
    while (first < kept.size() && kept[first] == U' ')
        ++first;
    kept.erase(0, first);
    trim_trailing_spaces(kept);
    if (kept.size() > static_cast<std::size_t>(MAX_NAME_CHARS)) {
        kept.resize(MAX_NAME_CHARS);
        // The cut can expose a new trailing space: 15 letters, a space and a letter are cut to 16,
        // and this leaves the 15 letters.
        trim_trailing_spaces(kept);
    }
    if (kept.empty()) return "Player";
    std::string out;
    for (char32_t cp : kept)
        append_utf8(out, cp);
    return out;
}

std::string normalize_code(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = next_code_point(text, i);
        if (cp >= U'a' && cp <= U'z') cp = cp - U'a' + U'A';
        if (cp == 0x017F)
            cp = U'S';  // the long s is the only non-ASCII letter whose capital is ASCII
        // The range test must come before the cast: U+0141 narrowed to a char would pass as "A".
        // Characters outside the alphabet vanish without a gap, so "ab-1o2" becomes "AB2".
        if (cp < 0x80 && ROOM_CODE_ALPHABET.find(static_cast<char>(cp)) != std::string_view::npos)
            out.push_back(static_cast<char>(cp));
    }
    return out;
}

void put_code(ByteWriter& w, std::string_view code) {
    for (std::size_t i = 0; i < 4; ++i)
        w.put_u8(i < code.size() ? static_cast<uint8_t>(code[i]) : 0);
}

bool read_code(ByteReader& r, std::string& out) {
    ByteSpan bytes;
    if (!r.get_bytes(4, bytes)) return false;
    out.clear();
    // Zeros are skipped wherever they stand, which removes the padding of put_code: 41 42 00 00
    // reads as "AB".
    for (uint8_t b : bytes)
        if (b != 0) append_utf8(out, b);
    return true;
}

void put_pos(ByteWriter& w, const Vec2& p) {
    w.put_i16(q_pos(p.x));
    w.put_i16(q_pos(p.y));
}

bool get_pos(ByteReader& r, Vec2& out) {
    // Checking both halves at once means out is either fully replaced or untouched.
    if (r.remaining() < 4) return false;
    int16_t x = 0, y = 0;
    r.get_i16(x);
    r.get_i16(y);
    out = Vec2::of(dq_pos(x), dq_pos(y));
    return true;
}

void put_opt_u8(ByteWriter& w, int64_t v) {
    // The range is tested on the full 64-bit value; cast first, 256 would pass as 0 instead of
    // being sent as 255.
    w.put_u8(v >= 0 && v < 255 ? static_cast<uint8_t>(v) : 255);
}

void put_body(ByteWriter& w, std::span<const Vec2> points, std::size_t count) {
    const std::size_t n = std::min({count, points.size(), std::size_t{65535}});
    w.put_u16(static_cast<uint16_t>(n));
    if (n == 0) return;
    int px = q_pos(points[0].x);
    int py = q_pos(points[0].y);
    w.put_i16(static_cast<int16_t>(px));
    w.put_i16(static_cast<int16_t>(py));
    for (std::size_t i = 1; i < n; ++i) {
        // Deltas are taken between quantised values, the same integers the reader adds up, so
        // rounding errors do not build up along the body.
        const int qx = q_pos(points[i].x);
        const int qy = q_pos(points[i].y);
        const int dx = qx - px;
        const int dy = qy - py;
        // From 100 to 120 the delta 20 fits in a byte; from 120 to 400 it is 280, so the point
        // goes out as the escape and two absolutes, 5 bytes instead of 2. Stopping at -127 keeps
        // -128 free for the escape.
        if (std::abs(dx) <= 127 && std::abs(dy) <= 127) {
            w.put_i8(static_cast<int8_t>(dx));
            w.put_i8(static_cast<int8_t>(dy));
        } else {
            w.put_u8(0x80);
            w.put_i16(static_cast<int16_t>(qx));
            w.put_i16(static_cast<int16_t>(qy));
        }
        px = qx;
        py = qy;
    }
}

int get_body(ByteReader& r, std::vector<Vec2>& out) {
    out.clear();
    uint16_t count = 0;
    if (!r.get_u16(count)) return -1;
    if (count == 0) return 0;
    if (count > 2 * MAX_BODY_POINTS) return -1;
    // The least a body can take is 4 bytes for the first point and 2 for each further one, so a
    // count of 3 needs 8. Testing this before resize keeps a short packet from causing a large
    // allocation.
    if (r.remaining() < 4 + 2 * (static_cast<std::size_t>(count) - 1)) return -1;
    out.resize(count);
    int16_t x = 0;
    int16_t y = 0;
    r.get_i16(x);
    r.get_i16(y);
    int qx = x;
    int qy = y;
    out[0] = Vec2::of(dq_pos(qx), dq_pos(qy));
    for (std::size_t i = 1; i < count; ++i) {
        int8_t dx = 0;
        // Escaped points take 5 bytes, so the total checked above may run out early. Asking for 2
        // here also covers the dy read below.
        if (r.remaining() < 2 || !r.get_i8(dx)) {
            out.clear();
            return -1;
        }
        if (dx == -128) {
            if (!r.get_i16(x) || !r.get_i16(y)) {
                out.clear();
                return -1;
            }
            // The absolute pair becomes the new base for the deltas that follow.
            qx = x;
            qy = y;
        } else {
            int8_t dy = 0;
            r.get_i8(dy);
            qx += dx;
            qy += dy;
        }
        out[i] = Vec2::of(dq_pos(qx), dq_pos(qy));
    }
    return count;
}

void put_ranking(ByteWriter& w, std::span<const LeaderboardEntry> entries, int limit) {
    // The limit is clamped while still an int; a negative one cast directly to size_t would become
    // huge instead of 0.
    const std::size_t n =
        std::min({entries.size(), static_cast<std::size_t>(std::clamp(limit, 0, 255))});
    w.put_u8(static_cast<uint8_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const LeaderboardEntry& e = entries[i];
        w.put_u16(static_cast<uint16_t>(e.id));
        w.put_u8(static_cast<uint8_t>(e.skin));
        w.put_f32(e.mass);
        put_str(w, e.name, MAX_NAME_BYTES);
    }
}

bool get_ranking(ByteReader& r, std::vector<LeaderboardEntry>& out) {
    out.clear();
    uint8_t count = 0;
    if (!r.get_u8(count)) return false;
    // Every entry takes at least 8 bytes (7 before the name, 1 for its length).
    if (r.remaining() < 8 * static_cast<std::size_t>(count)) return false;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Names longer than empty use up more than the 8 bytes counted above, so the fixed part is
        // checked again for each entry.
        if (r.remaining() < 7) return false;
        LeaderboardEntry e;
        uint16_t id = 0;
        uint8_t skin = 0;
        double mass = 0.0;
        r.get_u16(id);
        r.get_u8(skin);
        // Failing here leaves the entries decoded so far in out, so its contents count only when
        // the result is true.
        if (!r.get_f32_finite(mass) || !get_str(r, e.name)) return false;
        e.id = id;
        e.skin = skin;
        e.mass = mass;
        out.push_back(std::move(e));
    }
    return true;
}

}  // namespace zibble::Protocol
